/*
 * Keeps a camera looking at a followed node and, depending on FollowMode, moves it along. The node
 * is stored by id, looked up by resolveFollowedNode when first needed, and from then on held by
 * reference. In a frame, animateNode aims the camera, measures FollowOffset if there is none yet,
 * lets placeCamera propose a place, has collide pull it in front of walls, and then moves the
 * camera. Moving is limited to the active camera of a running scene; aiming is not.
 */
#include "behaviours/CVindelAnimator3rdPersonCamera.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <ITriangleSelector.h>

#include <cmath>

#include "behaviours/VindelControllerSupport.h"
#include "engine/CVindelSceneContext.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

const c8* const CVindelAnimator3rdPersonCamera::FOLLOW_MODE_NAMES[] = {
    "Fixed, don't move", "Follow from behind", "Follow from behind, fixed rotation", nullptr};
const c8* const CVindelAnimator3rdPersonCamera::OBJECT_TO_FOLLOW = "Object to Follow";

namespace
{
const f32 EPSILON = 0.000001f;
//! A camera further than this many offset lengths from its place in mode 1 goes there at once.
const f32 JUMP_DISTANCE = 2.2f;
const u32 FLAG_COLLIDE_WITH_WORLD = 1;

bool isZero(const core::vector3df& v)
{
	return std::fabs(v.X) <= EPSILON && std::fabs(v.Y) <= EPSILON && std::fabs(v.Z) <= EPSILON;
}

core::matrix4 rotationMatrix(const core::vector3df& degrees)
{
	core::matrix4 matrix;
	matrix.setRotationDegrees(degrees);
	return matrix;
}
} // namespace

scene::ISceneNodeAnimator* CVindelAnimator3rdPersonCamera::create(scene::ISceneManager* sceneManager,
                                                                  gui::ICursorControl*)
{
	return new CVindelAnimator3rdPersonCamera(sceneManager);
}

CVindelAnimator3rdPersonCamera::CVindelAnimator3rdPersonCamera(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), FollowedNodeId(-1), FollowSmoothingSpeed(15.f), FollowMode(1),
      TargetHeight(0.f), CollideWithWorld(true), World(nullptr), FollowedNode(nullptr), Resolved(false),
      NewTarget(false), LastTime(0)
{
}

CVindelAnimator3rdPersonCamera::~CVindelAnimator3rdPersonCamera()
{
	releaseFollowedNode();
	setWorld(nullptr);
}

void CVindelAnimator3rdPersonCamera::setWorld(scene::ITriangleSelector* world)
{
	if (world == World)
		return;
	if (world)
		world->grab();
	if (World)
		World->drop();
	World = world;
}

void CVindelAnimator3rdPersonCamera::releaseFollowedNode()
{
	if (FollowedNode)
		FollowedNode->drop();
	FollowedNode = nullptr;
}

// Grabs before releasing, because node may be the one already followed and this the last reference
// to it. A null node leaves FollowedNodeId as it is, but Resolved then stops the id from being
// looked up again.
void CVindelAnimator3rdPersonCamera::setFollowedNode(scene::ISceneNode* node)
{
	if (node)
		node->grab();
	releaseFollowedNode();
	FollowedNode = node;
	Resolved = true;
	if (!node)
		return;
	FollowedNodeId = node->getID();
	NewTarget = true;
}

void CVindelAnimator3rdPersonCamera::setFollowedNodeId(s32 id)
{
	if (id == FollowedNodeId && Resolved && FollowedNode)
		return;
	FollowedNodeId = id;
	releaseFollowedNode();
	Resolved = false;
}

// An id is looked up once: after a miss, or once the node has left the scene, there is no new
// search until setFollowedNodeId clears Resolved.
bool CVindelAnimator3rdPersonCamera::resolveFollowedNode()
{
	if (!Resolved)
	{
		Resolved = true;
		scene::ISceneNode* node =
		    FollowedNodeId != -1 && SceneManager ? SceneManager->getSceneNodeFromId(FollowedNodeId) : nullptr;
		if (node)
			setFollowedNode(node);
	}
	// A node taken out of the scene is followed no longer; the reference kept it alive to here.
	if (FollowedNode && SceneManager && !isInScene(FollowedNode))
		releaseFollowedNode();
	return FollowedNode != nullptr;
}

void CVindelAnimator3rdPersonCamera::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	scene::ICameraSceneNode* camera = getCameraNode(node);
	if (!camera || !resolveFollowedNode())
		return;
	// Held for the frame: the camera's own moves never release it, but nothing here relies on that.
	scene::ISceneNode* followed = FollowedNode;
	followed->grab();
	camera->setTarget(followed->getAbsolutePosition() + TargetOffset +
	                  core::vector3df(0.f, TargetHeight, 0.f));
	if (NewTarget)
	{
		followed->updateAbsolutePosition();
		camera->updateAbsolutePosition();
		// Aims at half the node's height: a box 1.8 high gives 0.9, with TargetHeight added on
		// top.
		TargetOffset = core::vector3df(0.f, followed->getBoundingBox().getExtent().Y * 0.5f, 0.f);
		LastTime = timeMs;
		NewTarget = false;
	}
	const bool running = isPlayerScene() || !SceneManager;
	if (running && (!SceneManager || SceneManager->getActiveCamera() == camera))
	{
		// A zero offset means none has been taken. Once measured, it also serves later targets.
		if (isZero(FollowOffset))
			takeFollowOffset(camera);
		const f32 dt = f32(timeMs - LastTime);
		LastTime = timeMs;
		core::vector3df place;
		if (placeCamera(camera, dt, place))
		{
			collide(camera, place);
			const core::vector3df& current = camera->getPosition();
			if (!place.equals(current, EPSILON))
				camera->setPosition(place);
		}
	}
	followed->drop();
}

// Stores the way from camera to node, turned back by the node's rotation into its own axes. For an
// unrotated node at the origin and a camera at (0, 5, -10) this is (0, -5, 10), which placeCamera
// subtracts to get (0, 5, -10) again.
void CVindelAnimator3rdPersonCamera::takeFollowOffset(scene::ICameraSceneNode* camera)
{
	FollowOffset = FollowedNode->getAbsolutePosition() - camera->getAbsolutePosition();
	core::matrix4 inverse;
	rotationMatrix(FollowedNode->getRotation()).getInverse(inverse);
	inverse.rotateVect(FollowOffset);
}

// Returns false for the fixed mode and for values outside the known ones; the camera then merely
// turns.
bool CVindelAnimator3rdPersonCamera::placeCamera(scene::ICameraSceneNode* camera, f32 dt,
                                                 core::vector3df& place) const
{
	const core::vector3df followed = FollowedNode->getAbsolutePosition();
	if (FollowMode == EFM_FOLLOW_FIXED_ROTATION)
	{
		place = followed - FollowOffset;
		return true;
	}
	if (FollowMode != EFM_FOLLOW_FROM_BEHIND)
		return false;
	// AdditionalRotation turns the offset first and the node's rotation after it, so the extra
	// angle is relative to the node.
	core::vector3df offset = FollowOffset;
	(rotationMatrix(FollowedNode->getRotation()) * rotationMatrix(AdditionalRotation)).rotateVect(offset);
	const core::vector3df destination = followed - offset;
	const f32 distance = f32(camera->getAbsolutePosition().getDistanceFrom(destination));
	// With an offset 10 long, a camera more than 22 away from its destination jumps. A smoothing
	// speed of zero jumps as well.
	if (std::fabs(FollowSmoothingSpeed) <= EPSILON || distance > JUMP_DISTANCE * FollowOffset.getLength())
	{
		place = destination;
		return true;
	}
	// The square root softens the slowing near the goal, and the cap prevents overshooting: 9
	// units away, 20 ms and a speed of 15 give 3 * 0.02 * 15 = 0.9, while from 0.04 away the 0.06
	// is cut to 0.04.
	const f32 step = core::min_(std::sqrt(distance) * (dt / 1000.f) * FollowSmoothingSpeed, distance);
	const core::vector3df& position = camera->getPosition();
	place = position + (destination - position).setLength(step);
	return true;
}

void CVindelAnimator3rdPersonCamera::collide(scene::ICameraSceneNode* camera, core::vector3df& place) const
{
	if (!CollideWithWorld || !World || !SceneManager || place.equals(camera->getPosition(), EPSILON))
		return;
	scene::ISceneCollisionManager* collisions = SceneManager->getSceneCollisionManager();
	if (!collisions)
		return;
	// The ray starts at or near the followed node, whose own triangles could otherwise stop it at
	// once.
	IVindelMetaTriangleSelector* meta = getVindelMetaTriangleSelector(World);
	if (meta)
		meta->setNodeToIgnore(FollowedNode);
	// The ray reaches a little behind the place, so that the camera keeps that margin from a wall.
	const f32 margin = FollowOffset.getLength() / 10.f;
	const core::vector3df target = camera->getTarget();
	const core::vector3df away = place - target;
	const core::line3df ray(target, place + core::vector3df(away).setLength(margin));
	core::vector3df hit;
	core::triangle3df triangle;
	scene::ISceneNode* hitNode = nullptr;
	if (collisions->getCollisionPoint(ray, World, hit, triangle, hitNode))
	{
		// With a margin of 1, a hit 6 from the target puts the camera at 5, and a hit at 0.5 puts
		// it on the target instead of behind it. The outer bound keeps the camera from going past
		// its proposed place.
		const f32 reach =
		    core::min_(core::max_(f32(hit.getDistanceFrom(target)), margin) - margin, f32(away.getLength()));
		place = target + core::vector3df(away).setLength(reach);
	}
	// The selector can be shared, as createClone does, so the exception must not outlast this
	// query.
	if (meta)
		meta->setNodeToIgnore(nullptr);
}

// FollowOffset and the held node are not copied: the clone measures its own offset and looks the
// id up itself.
scene::ISceneNodeAnimator* CVindelAnimator3rdPersonCamera::createClone(scene::ISceneNode* node,
                                                                       scene::ISceneManager* newManager)
{
	scene::ISceneManager* manager = newManager ? newManager : SceneManager;
	CVindelAnimator3rdPersonCamera* clone = new CVindelAnimator3rdPersonCamera(manager);
	clone->FollowedNodeId = FollowedNodeId;
	clone->FollowSmoothingSpeed = FollowSmoothingSpeed;
	clone->AdditionalRotation = AdditionalRotation;
	clone->FollowMode = FollowMode;
	clone->TargetHeight = TargetHeight;
	clone->CollideWithWorld = CollideWithWorld;
	// A copy in the same scene meets the same walls; one in another scene takes that scene's world.
	if (manager == SceneManager)
		clone->setWorld(World);
	else if (CVindelSceneContext* context = CVindelSceneContext::get(manager))
		clone->setWorld(context->getWorldSelector());
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimator3rdPersonCamera::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_THIRD_PERSON_CAMERA);
}

void CVindelAnimator3rdPersonCamera::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (FollowedNodeId == oldId && oldId != newId)
		setFollowedNodeId(newId);
}

// If the camera hangs below the followed node, this reference would otherwise keep the node, the
// camera and this behaviour alive in a circle.
void CVindelAnimator3rdPersonCamera::onSceneNodeDeleted()
{
	releaseFollowedNode();
}

void CVindelAnimator3rdPersonCamera::serializeAttributes(io::IAttributes* out,
                                                         io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	out->addInt(OBJECT_TO_FOLLOW, FollowedNodeId);
	// readRecord takes a mode as it comes, so one outside the table is written as fixed here
	// rather than read past the names.
	const s32 mode =
	    FollowMode >= EFM_FIXED && FollowMode <= EFM_FOLLOW_FIXED_ROTATION ? FollowMode : EFM_FIXED;
	out->addEnum("FollowMode", FOLLOW_MODE_NAMES[mode], FOLLOW_MODE_NAMES);
	out->addVector3d("AdditionalRotationForLooking", AdditionalRotation);
	if (FollowMode == EFM_FOLLOW_FROM_BEHIND)
		out->addFloat("FollowSmoothingSpeed", FollowSmoothingSpeed);
	out->addFloat("TargetHeight", TargetHeight);
	out->addBool("CollideWithWorld", CollideWithWorld);
}

void CVindelAnimator3rdPersonCamera::deserializeAttributes(io::IAttributes* in,
                                                           io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	if (in->existsAttribute(OBJECT_TO_FOLLOW))
		setFollowedNodeId(in->getAttributeAsInt(OBJECT_TO_FOLLOW));
	if (in->existsAttribute("FollowMode"))
	{
		const s32 mode = in->getAttributeAsEnumeration("FollowMode", FOLLOW_MODE_NAMES);
		if (mode >= 0)
			FollowMode = mode;
	}
	readVectorAttribute(in, "AdditionalRotationForLooking", AdditionalRotation);
	readFloatAttribute(in, "FollowSmoothingSpeed", FollowSmoothingSpeed);
	readFloatAttribute(in, "TargetHeight", TargetHeight);
	readBoolAttribute(in, "CollideWithWorld", CollideWithWorld);
}

// The values carry no names here, so readRecord must read them in this same order.
void CVindelAnimator3rdPersonCamera::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(FollowedNodeId);
	writer->writeVector3(AdditionalRotation);
	writer->writeS32(FollowMode);
	writer->writeF32(FollowSmoothingSpeed);
	writer->writeF32(TargetHeight);
	writer->writeU32(CollideWithWorld ? FLAG_COLLIDE_WITH_WORLD : 0);
}

void CVindelAnimator3rdPersonCamera::readRecord(CVindelDeserializer* reader)
{
	setFollowedNodeId(reader->readS32());
	readFiniteVector3(reader, AdditionalRotation);
	FollowMode = reader->readS32();
	readFiniteF32(reader, FollowSmoothingSpeed);
	readFiniteF32(reader, TargetHeight);
	CollideWithWorld = (reader->readU32() & FLAG_COLLIDE_WITH_WORLD) != 0;
	// If the followed node is not loaded yet, the id stays unresolved and the first animated frame
	// looks it up.
	if (FollowedNodeId != -1 && SceneManager)
		if (scene::ISceneNode* node = SceneManager->getSceneNodeFromId(FollowedNodeId))
			setFollowedNode(node);
}
