/*
 * Keeps a node from passing through the triangles of a world and lets it fall and jump. Each frame
 * it takes the distance the node was moved since LastPosition as a wish, then either sweeps an
 * ellipsoid along it with the engine's collision manager or hands it to a character body in the
 * physics world, and finally notes where the node ended up. A world must be set before anything
 * happens, and the first frame with a new node only records its place. The fall state and the jump
 * budget carry over from frame to frame.
 */
#include "behaviours/CVindelAnimatorCollisionResponse.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <ITriangleSelector.h>

#include <cmath>

#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "engine/CVindelSceneContext.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "physics/IBody.h"
#include "physics/IPhysicsSimulation.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

namespace
{
// These also stand in for radii and translations that are not finite numbers.
const core::vector3df DEFAULT_RADIUS(6.f, 12.f, 6.f);
const core::vector3df DEFAULT_TRANSLATION(0.f, 3.f, 0.f);
const f32 DEFAULT_SLIDING_VALUE = 0.0005f;
// A longer pause counts as this much: after a frame of 2000 ms, gravity and jump advance by 150
// ms.
const u32 MAX_STEP_MS = 150;
// The pull stops growing after this time in the air.
const f32 MAX_FALL_SECONDS = 5.f;
const f32 TOLERANCE = 0.000001f;
const u32 FLAG_INCLINATION = 1;
//! The node's movement per frame becomes the body's velocity per simulated second.
const f32 BODY_SPEED_FACTOR = 6.f;
const f32 BODY_MASS = 1.f;

bool isFinite(const core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// Accepts the engine's own camera type as well; animateNode relies on the answer to cast the node
// to a camera.
bool isCamera(const scene::ISceneNode* node)
{
	const u32 type = u32(node->getType());
	return type == EVNT_CAMERA || type == scene::ESNT_CAMERA;
}

bool isNearlyZero(const core::vector3df& v)
{
	return v.equals(core::vector3df(0.f, 0.f, 0.f), TOLERANCE);
}

//! The reference triangle: all corners zero, what the sweep leaves when it meets nothing.
const core::triangle3df& referenceTriangle()
{
	static const core::triangle3df zero(core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 0.f),
	                                    core::vector3df(0.f, 0.f, 0.f));
	return zero;
}
} // namespace

scene::ISceneNodeAnimator* CVindelAnimatorCollisionResponse::create(scene::ISceneManager* sceneManager,
                                                                    gui::ICursorControl*)
{
	return new CVindelAnimatorCollisionResponse(sceneManager);
}

CVindelAnimatorCollisionResponse::CVindelAnimatorCollisionResponse(scene::ISceneManager* sceneManager)
    : Radius(DEFAULT_RADIUS), Translation(DEFAULT_TRANSLATION), AffectedByGravity(true),
      EnableInclination(false), SlidingValue(DEFAULT_SLIDING_VALUE), SlidingValueLocked(false),
      AnimateTarget(true), SceneManager(sceneManager), World(nullptr), Target(nullptr), Callback(nullptr),
      LastTime(0), Falling(false), TargetIsCamera(false), FallStartTime(0), JumpBudget(0.f),
      UsePhysics(false), PhysicsTried(false), Body(nullptr), CollisionOccurred(false),
      CollisionTriangle(referenceTriangle()), CollisionNode(nullptr)
{
	// Set in the body because getVirtualTime goes through getManager, which reads SceneManager and
	// Target.
	LastTime = getVirtualTime();
}

CVindelAnimatorCollisionResponse::~CVindelAnimatorCollisionResponse()
{
	releaseBody();
	if (World)
		World->drop();
	if (Callback)
		Callback->drop();
}

scene::ISceneManager* CVindelAnimatorCollisionResponse::getManager() const
{
	if (SceneManager)
		return SceneManager;
	return Target ? Target->getSceneManager() : nullptr;
}

u32 CVindelAnimatorCollisionResponse::getVirtualTime() const
{
	return CVindelAnimatorFlyStraight::getVirtualTime(getManager());
}

// Starting from the node's present position makes the first movement zero. The time is read last,
// since the manager may have to come from the new Target.
void CVindelAnimatorCollisionResponse::takeTarget(scene::ISceneNode* node)
{
	Target = node;
	if (node)
	{
		LastPosition = node->getPosition();
		TargetIsCamera = isCamera(node);
	}
	LastTime = getVirtualTime();
}

void CVindelAnimatorCollisionResponse::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (node != Target)
	{
		takeTarget(node);
		return;
	}
	if (!node || !World)
		return;
	// A clock set back gives no step: the node is not thrown by a difference of about fifty days.
	const s32 elapsed = s32(timeMs - LastTime);
	// With LastTime 1500 and timeMs 1000, elapsed is -500 and dt becomes 0.
	const u32 dt = elapsed > 0 ? core::min_(u32(elapsed), MAX_STEP_MS) : 0;
	LastTime = timeMs;
	// The old start of the fall could now lie in the future, so the fall is timed from here.
	if (elapsed < 0)
		FallStartTime = timeMs;
	// LastPosition stays as it is, so a movement made during this frame is still counted in the
	// next step.
	if (dt == 0)
		return;

	const core::vector3df position = node->getPosition();
	// This is a distance per frame and not per second: whatever else moved the node, such as a
	// camera controller, shows up here.
	const core::vector3df vel = position - LastPosition;
	scene::ICameraSceneNode* camera = TargetIsCamera ? static_cast<scene::ICameraSceneNode*>(node) : nullptr;
	// Taken before the node is moved, so that the same offset can be added to the corrected
	// position.
	const core::vector3df targetOffset = camera ? camera->getTarget() - position : core::vector3df();

	if (!PhysicsTried)
		tryCreateBody(node);
	if (UsePhysics && Body)
		physicsStep(node, vel);
	else
		sweepStep(node, position, vel, dt, timeMs);
	// The camera keeps its viewing direction; a model viewer keeps its own target.
	if (camera && !node->getPosition().equals(position, TOLERANCE) &&
	    !getAnimatorOfType(node, EVBT_CAMERA_MODEL_VIEWER))
		camera->setTarget(node->getPosition() + targetOffset);
	// Read back after the correction. Otherwise the next frame would mistake this behaviour's own
	// push or fall for a movement the node was given.
	LastPosition = node->getPosition();
}

// Gravity uses the fall state left by the previous frame, and the new state is stored only after
// the sweep. With neither pull nor movement, or with a flat ellipsoid, the step ends before the
// sweep and the old state stays.
void CVindelAnimatorCollisionResponse::sweepStep(scene::ISceneNode* node, const core::vector3df& position,
                                                 core::vector3df vel, u32 dt, u32 timeMs)
{
	const core::vector3df pull = getGravityStep(dt, timeMs);
	applyJump(vel, dt);
	if (isNearlyZero(pull + vel) || !hasSize())
		return;
	// Unless locked, the value follows the ellipsoid on each sweep and replaces a stored or set
	// one. The default radius has length 14.7, which gives about 0.0147.
	if (!SlidingValueLocked)
		SlidingValue = Radius.getLength() * 0.001f;

	bool falling = false;
	const core::vector3df swept = sweep(vel, pull, falling);
	updateFalling(falling, timeMs);
	// A callback that takes the collision lets the node go where it was sent.
	const bool taken = CollisionOccurred && Callback && Callback->onCollision(*this);
	// In the callback's case this is the place the node was moved to, without gravity or jump.
	const core::vector3df newPosition = taken ? position : swept;
	// With AnimateTarget off, the collision results and the fall state are still updated, but the
	// node is left where it is.
	if (!AnimateTarget || newPosition.equals(position, TOLERANCE))
		return;
	node->setPosition(newPosition);
	if (EnableInclination && !Falling && CollisionTriangle != referenceTriangle())
		tiltToSlope(node);
}

// ---------------------------------------------------------------- physics

void CVindelAnimatorCollisionResponse::tryCreateBody(scene::ISceneNode* node)
{
	// Once: without a world now, this behaviour sweeps for good.
	PhysicsTried = true;
	// Without an interface or a physics world, UsePhysics stays off and animateNode uses sweepStep
	// until restart clears PhysicsTried.
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	physics::IPhysicsSimulation* simulation = control ? control->getPhysicsWorld() : nullptr;
	if (!simulation)
		return;
	// Whatever moved the node since the last frame has not reached its absolute place yet.
	node->updateAbsolutePosition();
	// The body is the ellipsoid, whose centre lies the translation below the node: made at the
	// node itself, it would lift the node by the translation on its first step.
	Body = simulation->createBody(physics::EBK_CHARACTER, node->getAbsolutePosition() - Translation,
	                              node->getRotation(), core::vector3df(Radius.X, 2.f * Radius.Y, Radius.X),
	                              BODY_MASS, AffectedByGravity);
	if (!Body)
		return;
	// This reference keeps the body alive until releaseBody has taken it out of the simulation and
	// drops it.
	Body->grab();
	BodyOffset.makeIdentity();
	UsePhysics = true;
}

// First brings the node to where the body is now, then gives the body its velocity for the
// simulation to come. The node's wish therefore shows in its position only after the simulation
// has moved the body.
void CVindelAnimatorCollisionResponse::physicsStep(scene::ISceneNode* node, const core::vector3df& vel)
{
	const core::matrix4 place = Body->getTransformation() * BodyOffset;
	if (AnimateTarget)
	{
		// Undoes the shift made in tryCreateBody, where the body was placed the translation below
		// the node.
		node->setPosition(place.getTranslation() + Translation);
		// A character body stays upright: the node keeps the heading its controller gives it.
		if (Body->getKind() != physics::EBK_CHARACTER)
			node->setRotation(place.getRotationDegrees());
	}
	// A movement of 0.5 units in this frame becomes a velocity of 3.
	core::vector3df velocity = vel * BODY_SPEED_FACTOR;
	const core::vector3df bodyVelocity = Body->getLinearVelocity();
	// The body keeps falling under the world's gravity.
	if (AffectedByGravity)
		velocity.Y += bodyVelocity.Y;
	// A jump speed of 4 gives a budget of 400 and a lift of 400 * 0.01 * 6 = 24; the body takes
	// off only while its vertical speed is below 0.24. Unlike in applyJump, the whole budget goes
	// in one frame.
	if (JumpBudget > 0.f)
	{
		// Only a body that neither rises nor falls takes off; a jump asked for in the air is gone.
		const f32 lift = JumpBudget * 0.01f * BODY_SPEED_FACTOR;
		if (fabsf(bodyVelocity.Y) < lift * 0.01f)
			velocity.Y += lift;
		JumpBudget = 0.f;
	}
	Body->setLinearVelocity(velocity.X, velocity.Y, velocity.Z);
}

// May be called with no body. The body is removed from its simulation while this object still
// holds a reference, and the pointer is cleared so that a second call does nothing.
void CVindelAnimatorCollisionResponse::releaseBody()
{
	UsePhysics = false;
	if (!Body)
		return;
	if (physics::IPhysicsSimulation* simulation = Body->getSimulation())
		simulation->removeBody(Body);
	Body->drop();
	Body = nullptr;
}

// Lasts until the next physicsStep, which sets X and Z anew from the node's movement and carries
// the vertical part on only under gravity.
void CVindelAnimatorCollisionResponse::setPhysicsVelocity(const core::vector3df& velocity)
{
	if (Body)
		Body->setLinearVelocity(velocity.X, velocity.Y, velocity.Z);
}

// Target is a plain pointer without a reference, so it has to be forgotten when the node goes.
void CVindelAnimatorCollisionResponse::onSceneNodeDeleted()
{
	Target = nullptr;
	releaseBody();
}

// ---------------------------------------------------------------- sweep

bool CVindelAnimatorCollisionResponse::hasSize() const
{
	// The engine's sweep divides by every component; a flat ellipsoid meets nothing.
	return Radius.X != 0.f && Radius.Y != 0.f && Radius.Z != 0.f;
}

// The pull grows with the time spent falling. At gravity 10 and dt 16 the step is -16: half a
// second into a fall the node is pulled down by 8 units in this frame, after five seconds or more
// by 80.
core::vector3df CVindelAnimatorCollisionResponse::getGravityStep(u32 dt, u32 timeMs) const
{
	if (!AffectedByGravity)
		return core::vector3df(0.f, 0.f, 0.f);
	CVindelSceneContext* context = CVindelSceneContext::get(getManager());
	const f32 gravity = context ? context->getGravity() : 10.f;
	const f32 step = f32(dt) * gravity * -0.1f;
	// A standing node is pulled as if it had fallen for one millisecond, 0.016 units in the
	// example, so the sweep still has a downward pull with which to notice missing ground.
	if (!Falling)
		return core::vector3df(0.f, step * 0.001f, 0.f);
	const s32 fallMs = core::max_(s32(timeMs - FallStartTime), 0);
	const f32 seconds = core::min_(f32(fallMs) / 1000.f, MAX_FALL_SECONDS);
	return core::vector3df(0.f, step * seconds, 0.f);
}

// Spreads a jump over several frames with a fading push. A budget of 400 lasts 400 ms: a frame of
// 16 ms adds 6.4 units and leaves 384, the next adds 6.144.
void CVindelAnimatorCollisionResponse::applyJump(core::vector3df& vel, u32 dt)
{
	if (JumpBudget <= 0.f)
		return;
	vel.Y += f32(dt) * 0.001f * JumpBudget;
	JumpBudget = core::max_(JumpBudget - f32(dt), 0.f);
}

// Works on the ellipsoid's centre, which lies Translation below the node: with the default of 3, a
// node at height 15 is swept from 12, and the translation is added to the result again.
core::vector3df CVindelAnimatorCollisionResponse::sweep(const core::vector3df& vel,
                                                        const core::vector3df& pull, bool& falling)
{
	scene::ISceneManager* manager = getManager();
	scene::ISceneCollisionManager* collisions = manager ? manager->getSceneCollisionManager() : nullptr;
	// Without a collision manager the node moves freely, and gravity is left out too.
	if (!collisions)
	{
		falling = false;
		return LastPosition + vel;
	}
	// The node's own triangles may be part of the world, and it must not collide with itself. The
	// exception is lifted right after the sweep because the selector can be shared.
	IVindelMetaTriangleSelector* meta = getVindelMetaTriangleSelector(World);
	if (meta)
		meta->setNodeToIgnore(Target);
	// Has to be reset before each sweep, as a triangle left from an earlier hit would count as a
	// new collision below.
	CollisionTriangle = referenceTriangle();
	CollisionNode = nullptr;
	falling = false;
	CollisionResultPosition = collisions->getCollisionResultPosition(
	    World, LastPosition - Translation, Radius, vel, CollisionTriangle, CollisionPoint, falling,
	    CollisionNode, SlidingValue, pull);
	if (meta)
		meta->setNodeToIgnore(nullptr);
	CollisionOccurred = CollisionTriangle != referenceTriangle();
	return CollisionResultPosition + Translation;
}

// The start time is set only when a fall begins, so the pull can build up over the frames that
// follow.
void CVindelAnimatorCollisionResponse::updateFalling(bool falling, u32 timeMs)
{
	if (falling && !Falling)
		FallStartTime = timeMs;
	Falling = falling;
}

// Turns the triangle back by the node's yaw, so that its normal is seen from the node's heading,
// and reads pitch and roll from that normal. Flat ground with normal (0, 1, 0) gives 0 for both; a
// normal leaning equally towards Y and Z gives a pitch of 45 degrees. The yaw itself is kept.
void CVindelAnimatorCollisionResponse::tiltToSlope(scene::ISceneNode* node) const
{
	const f32 yaw = node->getRotation().Y;
	const f32 c = std::cos(yaw * core::DEGTORAD);
	const f32 s = std::sin(yaw * core::DEGTORAD);
	const core::vector3df centre =
	    (CollisionTriangle.pointA + CollisionTriangle.pointB + CollisionTriangle.pointC) / 3.f;
	core::vector3df corners[3] = {CollisionTriangle.pointA, CollisionTriangle.pointB,
	                              CollisionTriangle.pointC};
	for (core::vector3df& corner : corners)
	{
		const f32 dx = corner.X - centre.X;
		const f32 dz = corner.Z - centre.Z;
		corner.X = centre.X + c * dx - s * dz;
		corner.Z = centre.Z + s * dx + c * dz;
	}
	const core::vector3df n = (corners[1] - corners[0]).crossProduct(corners[2] - corners[0]);
	node->setRotation(
	    core::vector3df(std::atan2(n.Z, n.Y) * core::RADTODEG, yaw, -std::atan2(n.X, n.Y) * core::RADTODEG));
}

// Each component is judged by itself: (-6, NaN, 8) becomes (6, 12, 8). A zero is kept and makes
// hasSize stop the sweep.
void CVindelAnimatorCollisionResponse::setEllipsoidRadius(const core::vector3df& radius)
{
	const f32 given[3] = {radius.X, radius.Y, radius.Z};
	const f32 fallback[3] = {DEFAULT_RADIUS.X, DEFAULT_RADIUS.Y, DEFAULT_RADIUS.Z};
	f32 taken[3];
	for (u32 i = 0; i < 3; ++i)
		taken[i] = std::isfinite(given[i]) ? std::fabs(given[i]) : fallback[i];
	Radius.set(taken[0], taken[1], taken[2]);
}

// One component that is not finite replaces the whole vector, unlike in setEllipsoidRadius.
void CVindelAnimatorCollisionResponse::setEllipsoidTranslation(const core::vector3df& translation)
{
	Translation = isFinite(translation) ? translation : DEFAULT_TRANSLATION;
}

// Only whether Y differs from zero matters; the strength comes from the scene, so (0, -10, 0) and
// (0, 1, 0) have the same effect.
void CVindelAnimatorCollisionResponse::setGravity(const core::vector3df& gravity)
{
	AffectedByGravity = !core::equals(gravity.Y, 0.f, TOLERANCE);
}

core::vector3df CVindelAnimatorCollisionResponse::getGravity() const
{
	if (!AffectedByGravity)
		return core::vector3df(0.f, 0.f, 0.f);
	// Uses the same fallback of 10 as getGravityStep, which gives a Y of -1; the two should be
	// changed together.
	CVindelSceneContext* context = CVindelSceneContext::get(getManager());
	return core::vector3df(0.f, (context ? context->getGravity() : 10.f) * -0.1f, 0.f);
}

// Ignored while an earlier jump still has budget left, so repeated calls cannot add up. A speed of
// 4 gives a budget of 400.
void CVindelAnimatorCollisionResponse::jump(f32 jumpSpeed)
{
	if (core::equals(JumpBudget, 0.f, TOLERANCE) && std::isfinite(jumpSpeed))
		JumpBudget = jumpSpeed * 100.f;
}

// Setting the same world again still ends the fall and restarts the clock. For a new one, the
// reference is taken before the old one is dropped.
void CVindelAnimatorCollisionResponse::setWorld(scene::ITriangleSelector* world)
{
	Falling = false;
	LastTime = getVirtualTime();
	if (world == World)
		return;
	if (world)
		world->grab();
	if (World)
		World->drop();
	World = world;
}

void CVindelAnimatorCollisionResponse::setTargetNode(scene::ISceneNode* node)
{
	takeTarget(node);
}

void CVindelAnimatorCollisionResponse::setCollisionCallback(scene::ICollisionCallback* callback)
{
	if (callback == Callback)
		return;
	if (callback)
		callback->grab();
	if (Callback)
		Callback->drop();
	Callback = callback;
}

void CVindelAnimatorCollisionResponse::setSlidingValue(f32 value)
{
	if (std::isfinite(value))
		SlidingValue = value;
}

// Forgetting the target makes the next frame take the node's position afresh, so a jump to a new
// place is not swept as a movement. Clearing PhysicsTried lets a new body be made there.
void CVindelAnimatorCollisionResponse::restart()
{
	Target = nullptr;
	LastTime = getVirtualTime();
	// A node placed anew (a move without collision) must not be pulled back to the old body.
	releaseBody();
	PhysicsTried = false;
}

// The target, the callback, the body and the fall and jump state are not copied; the clone finds
// its node on its first frame. setWorld takes the clone's own reference to the world.
scene::ISceneNodeAnimator* CVindelAnimatorCollisionResponse::createClone(scene::ISceneNode* node,
                                                                         scene::ISceneManager* newManager)
{
	CVindelAnimatorCollisionResponse* clone =
	    new CVindelAnimatorCollisionResponse(newManager ? newManager : SceneManager);
	clone->Radius = Radius;
	clone->Translation = Translation;
	clone->AffectedByGravity = AffectedByGravity;
	clone->EnableInclination = EnableInclination;
	clone->SlidingValue = SlidingValue;
	clone->SlidingValueLocked = SlidingValueLocked;
	clone->AnimateTarget = AnimateTarget;
	clone->setWorld(World);
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorCollisionResponse::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_COLLISION_RESPONSE);
}

void CVindelAnimatorCollisionResponse::serializeAttributes(io::IAttributes* out,
                                                           io::SAttributeReadWriteOptions*) const
{
	if (!out)
		return;
	out->addVector3d("Size", Radius);
	out->addVector3d("RelativePosition", Translation);
	out->addBool("AffectedByGravity", AffectedByGravity);
	out->addBool("EnableInclination", EnableInclination);
}

// Size and position go through the setters, so numbers that are not finite are replaced here as
// well. Missing attributes leave their settings unchanged.
void CVindelAnimatorCollisionResponse::deserializeAttributes(io::IAttributes* in,
                                                             io::SAttributeReadWriteOptions*)
{
	if (!in)
		return;
	if (in->existsAttribute("Size"))
		setEllipsoidRadius(in->getAttributeAsVector3d("Size"));
	if (in->existsAttribute("RelativePosition"))
		setEllipsoidTranslation(in->getAttributeAsVector3d("RelativePosition"));
	if (in->existsAttribute("AffectedByGravity"))
		AffectedByGravity = in->getAttributeAsBool("AffectedByGravity");
	if (in->existsAttribute("EnableInclination"))
		EnableInclination = in->getAttributeAsBool("EnableInclination");
}

void CVindelAnimatorCollisionResponse::writeRecord(CVindelSerializer* writer)
{
	writer->writeVector3(Radius);
	// Stored as a vector because readRecord passes it to setGravity, which looks only at whether Y
	// is zero.
	writer->writeVector3(core::vector3df(0.f, AffectedByGravity ? 1.f : 0.f, 0.f));
	writer->writeVector3(Translation);
	writer->writeU32(EnableInclination ? FLAG_INCLINATION : 0);
	// These two zeros hold places in the record that readRecord reads and ignores; leaving one out
	// would shift the sliding value.
	writer->writeU32(0);
	writer->writeU32(0);
	writer->writeF32(SlidingValue);
}

void CVindelAnimatorCollisionResponse::readRecord(CVindelDeserializer* reader)
{
	setEllipsoidRadius(reader->readVector3());
	setGravity(reader->readVector3());
	setEllipsoidTranslation(reader->readVector3());
	EnableInclination = (reader->readU32() & FLAG_INCLINATION) != 0;
	reader->readU32();
	reader->readU32();
	const f32 sliding = reader->readF32();
	// A value that is not finite becomes the default here, whereas setSlidingValue keeps the old
	// one.
	SlidingValue = std::isfinite(sliding) ? sliding : DEFAULT_SLIDING_VALUE;
}
