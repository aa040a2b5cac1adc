/*
 * Runs a Bullet world for a scene: bodies made by createBody, plus one static triangle body built
 * from the scene's selector. Each step turns the device timer's advance into fixed substeps,
 * during which Bullet calls noteContact to stamp time and impulse on the bodies that touched.
 * Deleted nodes merely mark the static body as out of date; step, rayTest and hasStaticBody
 * rebuild it before they use it. The Bodies array holds one reference to each body, and bodies are
 * detached before that reference is dropped, since others may still hold them.
 */
#include "physics/CBulletPhysicsSimulation.h"

#include <IMetaTriangleSelector.h>
#include <ISceneNode.h>
#include <IrrlichtDevice.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/CBulletBody.h"

namespace irr
{
namespace physics
{

namespace
{
const int POOL_SIZE = 4096;
// A 16 ms frame becomes 0.16 s, which is nine substeps with the rest carried over; from 17 ms on,
// the cap of ten is reached and Bullet discards the surplus.
const f32 SECONDS_PER_MS = 0.01f;
const int MAX_SUBSTEPS = 10;
const f32 FIXED_STEP = 1.f / 60.f;
//! Longer frames simulate no more than the substep cap anyway; the bound keeps Bullet's count of
//! due substeps far from overflowing after a jump of the clock.
const f32 LONGEST_STEP_SECONDS = 1.f;
const f32 SMALLEST_IMPULSE = 0.000001f;

bool isFinite(const core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

bool isFinite(const core::triangle3df& t)
{
	return isFinite(t.pointA) && isFinite(t.pointB) && isFinite(t.pointC);
}

btVector3 toBullet(const core::vector3df& v)
{
	return btVector3(v.X, v.Y, v.Z);
}

core::vector3df absolute(const core::vector3df& v)
{
	return core::vector3df(fabsf(v.X), fabsf(v.Y), fabsf(v.Z));
}

// The cast back from void is valid because CBulletBody stores its own this as the user pointer.
// The static body sets none, so it yields null here, as does a detached body.
CBulletBody* bodyOf(const void* object)
{
	return static_cast<CBulletBody*>(static_cast<const btCollisionObject*>(object)->getUserPointer());
}

//! Bullet's one process-wide hook: every contact point it keeps after a step's collision
//! detection, with the impulse the solver gave it.
bool noteContact(btManifoldPoint& point, void* first, void* second)
{
	// The solver's result is stored in the point, so a contact that has not yet been solved reads
	// 0 and is skipped.
	const f32 impulse = point.getAppliedImpulse();
	if (fabsf(impulse) <= SMALLEST_IMPULSE)
		return false;
	CBulletBody* bodies[2] = {bodyOf(first), bodyOf(second)};
	// Either side may be the static body, so the simulation is taken from whichever side has one.
	// The hook is shared by all simulations, which is why it is looked up for each contact.
	IPhysicsSimulation* simulation = bodies[0] ? bodies[0]->getSimulation() : nullptr;
	if (!simulation && bodies[1])
		simulation = bodies[1]->getSimulation();
	if (!simulation)
		return false;
	// The downcast holds because createBody passes its own simulation to the bodies it makes.
	const u32 time = static_cast<CBulletPhysicsSimulation*>(simulation)->getLastStepTime();
	// Time 0 means "no collision" to readers of the body, so it cannot be recorded as a contact
	// time.
	if (time == 0)
		return false;
	// One character in the pair silences the contact for both sides: a crate pushed by a walker
	// gets no collision time either.
	for (CBulletBody* body : bodies)
		if (body && body->getKind() == EBK_CHARACTER)
			return false;
	for (CBulletBody* body : bodies)
	{
		if (!body || body->getSimulation() != simulation)
			continue;
		body->setLastCollisionTime(time);
		body->setCollisionImpulse(impulse);
	}
	return false;
}
} // namespace

// Gravity is stored negated: an argument of 10 gives -10 along Y, and getGravity returns that
// negative value.
CBulletPhysicsSimulation::CBulletPhysicsSimulation(IrrlichtDevice* device, f32 gravity)
    : Device(device), StaticGeometry(nullptr), StaticMesh(nullptr), StaticShape(nullptr), StaticBody(nullptr),
      StaticRebuildDue(false), LastStepTime(0), Gravity(-gravity)
{
	if (Device)
		Device->grab();
	btDefaultCollisionConstructionInfo info;
	info.m_defaultMaxPersistentManifoldPoolSize = POOL_SIZE;
	info.m_defaultMaxCollisionAlgorithmPoolSize = POOL_SIZE;
	Configuration = new btDefaultCollisionConfiguration(info);
	Dispatcher = new btCollisionDispatcher(Configuration);
	Broadphase = new btDbvtBroadphase();
	Solver = new btSequentialImpulseConstraintSolver();
	World = new btDiscreteDynamicsWorld(Dispatcher, Broadphase, Solver, Configuration);
	World->setGravity(btVector3(0.f, Gravity, 0.f));
	gContactProcessedCallback = &noteContact;
}

CBulletPhysicsSimulation::~CBulletPhysicsSimulation()
{
	// Behaviours may hold bodies longer than the world lives: each leaves it first.
	for (u32 i = 0; i < Bodies.size(); ++i)
	{
		Bodies[i]->detach();
		Bodies[i]->drop();
	}
	Bodies.clear();
	// This needs the world alive, because the static body is removed from it first.
	removeStaticBody();
	if (StaticGeometry)
		StaticGeometry->drop();
	// The world goes first, as its destructor still uses the broadphase and dispatcher. The
	// dispatcher draws on pools owned by the configuration, so it goes before that.
	delete World;
	delete Solver;
	delete Dispatcher;
	delete Configuration;
	delete Broadphase;
	if (Device)
		Device->drop();
}

void CBulletPhysicsSimulation::logWarning(const c8* text) const
{
	if (Device && Device->getLogger())
		Device->getLogger()->log(text, ELL_WARNING);
}

// ---------------------------------------------------------------- static geometry

void CBulletPhysicsSimulation::setStaticGeometry(scene::IMetaTriangleSelector* selector)
{
	// Grabbing the new selector before dropping the old one keeps it alive when both are the same
	// object.
	if (selector)
		selector->grab();
	if (StaticGeometry)
		StaticGeometry->drop();
	StaticGeometry = selector;
	updateStaticGeometry(core::vector3df(0.f, 0.f, 0.f), 1000000.f);
}

void CBulletPhysicsSimulation::removeStaticBody()
{
	if (StaticBody)
	{
		World->removeRigidBody(StaticBody);
		delete StaticBody->getMotionState();
		delete StaticBody;
	}
	// The shape refers to the mesh without copying it, so the mesh is deleted after it. Deleting
	// null does nothing, and the pointers are cleared below, so this can run when there is no
	// static body.
	delete StaticShape;
	delete StaticMesh;
	StaticBody = nullptr;
	StaticShape = nullptr;
	StaticMesh = nullptr;
}

void CBulletPhysicsSimulation::updateStaticGeometry(const core::vector3df& offset, f32 extent)
{
	// Cleared first, so that a direct call also settles a rebuild that was pending. The region
	// arguments are not read.
	StaticRebuildDue = false;
	removeStaticBody();
	// Bodies resting on what was there must notice that it may be gone.
	wakeBodies();
	const s32 count = StaticGeometry ? StaticGeometry->getTriangleCount() : 0;
	if (count <= 0)
		return;
	std::vector<core::triangle3df> triangles(static_cast<size_t>(count));
	s32 found = 0;
	const core::matrix4 identity;
	StaticGeometry->getTriangles(triangles.data(), count, found, &identity);
	// The first flag selects 32-bit indices. Each triangle adds three vertices of its own, so
	// 16-bit indices would run out after 21845 triangles.
	btTriangleMesh* mesh = new btTriangleMesh(true, true);
	// The selector may deliver fewer triangles than it announced; entries beyond found were never
	// filled in.
	for (s32 i = 0; i < found && i < count; ++i)
	{
		const core::triangle3df& triangle = triangles[size_t(i)];
		if (isFinite(triangle))
			mesh->addTriangle(toBullet(triangle.pointA), toBullet(triangle.pointB),
			                  toBullet(triangle.pointC));
	}
	// A hierarchy over no triangles is not something Bullet can build.
	if (mesh->getNumTriangles() == 0)
	{
		delete mesh;
		return;
	}
	StaticMesh = mesh;
	StaticShape = new btBvhTriangleMeshShape(StaticMesh, true, true);
	btDefaultMotionState* motionState = new btDefaultMotionState(btTransform::getIdentity());
	btRigidBody::btRigidBodyConstructionInfo info(0.f, motionState, StaticShape, btVector3(0.f, 0.f, 0.f));
	StaticBody = new btRigidBody(info);
	World->addRigidBody(StaticBody);
}

void CBulletPhysicsSimulation::handleDeletedSceneNode(scene::ITriangleSelector* selector,
                                                      scene::ISceneNode* node)
{
	bool changed = false;
	if (StaticGeometry && selector)
	{
		// The count shows whether the selector really was part of the geometry; deleting a node
		// that gave none costs no rebuild.
		const u32 before = StaticGeometry->getSelectorCount();
		StaticGeometry->removeTriangleSelector(selector);
		changed = StaticGeometry->getSelectorCount() != before;
	}
	// If the node's own selector was the one removed above, a second removal finds nothing, but
	// changed stays true.
	if (node && removeSubtreeGeometry(node))
		changed = true;
	// A deletion queue lets many nodes go in one frame: one rebuild, later, serves them all and
	// reads only the nodes that are left.
	if (changed)
		StaticRebuildDue = true;
}

void CBulletPhysicsSimulation::rebuildStaticBodyIfDue()
{
	if (StaticRebuildDue)
		updateStaticGeometry(core::vector3df(0.f, 0.f, 0.f), 1000000.f);
}

bool CBulletPhysicsSimulation::hasStaticBody()
{
	rebuildStaticBodyIfDue();
	return StaticBody != nullptr;
}

// Walks the node and all its descendants, even after a hit, because each may have contributed its
// own selector. The node must not be null.
bool CBulletPhysicsSimulation::removeSubtreeGeometry(scene::ISceneNode* node)
{
	bool removed = false;
	if (StaticGeometry && node->getTriangleSelector())
		removed = StaticGeometry->removeTriangleSelector(node->getTriangleSelector());
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		if (removeSubtreeGeometry(*it))
			removed = true;
	return removed;
}

// ---------------------------------------------------------------- stepping

void CBulletPhysicsSimulation::step()
{
	// Without bodies LastStepTime stands still, so the first step after one appears spans the
	// whole gap, bounded below.
	if (Bodies.empty() || !World || !Device)
		return;
	rebuildStaticBodyIfDue();
	const u32 now = Device->getTimer()->getTime();
	// The subtraction is unsigned: a clock set back by 5 ms gives about 4.29 billion, which the
	// bound below cuts to one second.
	const f32 elapsedMs = f32(now - LastStepTime);
	// Must be set before stepSimulation, because noteContact runs inside it and stamps bodies with
	// this time.
	LastStepTime = now;
	f32 seconds = elapsedMs * SECONDS_PER_MS;
	if (seconds > LONGEST_STEP_SECONDS)
		seconds = LONGEST_STEP_SECONDS;
	World->stepSimulation(seconds, MAX_SUBSTEPS, FIXED_STEP);
}

void CBulletPhysicsSimulation::wakeBodies()
{
	// Forced activation also resets the sleep timer, so a body gets the full delay before it can
	// sleep again.
	for (u32 i = 0; i < Bodies.size(); ++i)
		Bodies[i]->getRigidBody()->activate(true);
}

// ---------------------------------------------------------------- bodies

btCollisionShape* CBulletPhysicsSimulation::createShape(s32 kind, const core::vector3df& given) const
{
	// Negative extents count as their absolute value. Bullet takes radii and half extents, hence
	// the halving below.
	const core::vector3df size = absolute(given);
	switch (kind)
	{
	case EBK_SPHERE:
		return new btSphereShape(size.X / 2.f);
	case EBK_BOX:
		return new btBoxShape(toBullet(size / 2.f));
	case EBK_CYLINDER:
		return new btCylinderShape(btVector3(size.X / 2.f, size.Y / 2.f, size.X / 2.f));
	case EBK_CAPSULE:
		// Bullet's capsule height runs between the centres of the caps: size X 1 and Y 2 stand 3
		// units tall in all.
		return new btCapsuleShape(size.X / 2.f, size.Y);
	case EBK_CHARACTER:
	{
		// A sphere shape cannot be stretched; a sphere set of one sphere can.
		const btVector3 centre(0.f, 0.f, 0.f);
		const btScalar radius = 1.f;
		btMultiSphereShape* shape = new btMultiSphereShape(&centre, &radius, 1);
		shape->setLocalScaling(btVector3(size.X / 2.f, size.Y / 2.f, size.X / 2.f));
		return shape;
	}
	default:
		logWarning(("Warning: Creating a box physics body for unknown type " + std::to_string(kind)).c_str());
		return new btBoxShape(toBullet(size));
	}
}

IBody* CBulletPhysicsSimulation::createBody(s32 kind, const core::vector3df& position,
                                            const core::vector3df& rotation, const core::vector3df& size,
                                            f32 mass, bool affectedByGravity)
{
	// Values that are no numbers would spread through the contacts into every body near.
	if (!isFinite(position) || !isFinite(rotation) || !isFinite(size) || !std::isfinite(mass) || mass < 0.f)
	{
		logWarning("Could not create a physics body: its place, size or mass is no usable number");
		return nullptr;
	}
	CBulletBody* body = new CBulletBody(this, kind, mass, createShape(kind, size), position, rotation);
	btRigidBody* rigidBody = body->getRigidBody();
	if (kind == EBK_CHARACTER)
	{
		// A character starts upright whatever rotation was asked for. The motion state is set as
		// well, since getTransformation reads from there.
		btTransform upright = rigidBody->getWorldTransform();
		upright.setBasis(btMatrix3x3::getIdentity());
		rigidBody->setWorldTransform(upright);
		rigidBody->getMotionState()->setWorldTransform(upright);
		rigidBody->setAngularFactor(0.f);
		// Bullet lets a body sleep when its speed is below the threshold, and no speed is below 0.
		rigidBody->setSleepingThresholds(0.f, 0.f);
	}
	if (!affectedByGravity)
	{
		// The flag has to be set before attach: adding a body to the world gives it the world's
		// gravity unless this flag is present.
		rigidBody->setFlags(rigidBody->getFlags() | BT_DISABLE_WORLD_GRAVITY);
		rigidBody->setGravity(btVector3(0.f, 0.f, 0.f));
	}
	body->attach(World);
	Bodies.push_back(body);
	return body;
}

void CBulletPhysicsSimulation::removeBody(IBody* body)
{
	for (u32 i = 0; i < Bodies.size(); ++i)
	{
		if (Bodies[i] != body)
			continue;
		CBulletBody* removed = Bodies[i];
		// Later bodies move down one place, so indices used with getBody change after a removal.
		Bodies.erase(i);
		// Others may hold references past the drop, so the body leaves the world first instead of
		// waiting for its destructor.
		removed->detach();
		removed->drop();
		// What rested on the body falls.
		wakeBodies();
		return;
	}
}

IBody* CBulletPhysicsSimulation::getBody(s32 index)
{
	return index >= 0 && index < s32(Bodies.size()) ? Bodies[u32(index)] : nullptr;
}

bool CBulletPhysicsSimulation::rayTest(const core::vector3df& start, const core::vector3df& end,
                                       core::vector3df& hit)
{
	// Otherwise the ray could hit geometry of nodes already deleted. On a miss, hit keeps its old
	// value.
	rebuildStaticBodyIfDue();
	const btVector3 from = toBullet(start), to = toBullet(end);
	btCollisionWorld::ClosestRayResultCallback result(from, to);
	World->rayTest(from, to, result);
	if (!result.hasHit())
		return false;
	hit.set(result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z());
	return true;
}

} // namespace physics
} // namespace irr
