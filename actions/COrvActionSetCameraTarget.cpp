/*
 * Points a camera at a new target, at once or by a timed move. execute works out the end point
 * from the mode, then either sets it or adds an animator that goes there from the present target.
 * Two node references are in play: Target is the camera to change, and Relative is a node to aim
 * by, used in one mode only. Both have to be remapped when node ids change.
 */
#include "actions/COrvActionSetCameraTarget.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>

#include "actions/COrvActionSetActiveCamera.h"
#include "actions/OrvActionAttributes.h"
#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

const c8* const COrvActionSetCameraTarget::TARGET_MODE_NAMES[] = {"Set fixed 3D Position", "Move by a vector",
                                                                  "Set relative to a scene node", nullptr};

namespace
{
const u32 FLAG_ANIMATED = 1;
} // namespace

s32 COrvActionSetCameraTarget::getType() const
{
	return EOAT_SET_CAMERA_TARGET;
}

IOrvAction* COrvActionSetCameraTarget::createClone()
{
	return createAssignedClone(*this);
}

void COrvActionSetCameraTarget::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	scene::ICameraSceneNode* camera =
	    COrvActionSetActiveCamera::asCamera(resolveTarget(currentNode, sceneManager));
	if (!camera)
		return;
	// The present target is the fallback: an unknown mode, or a relative node that cannot be
	// found, leaves the camera aimed there.
	core::vector3df target = camera->getTarget();
	if (TargetMode == TARGET_FIXED)
	{
		target = Vector;
	}
	else if (TargetMode == TARGET_FROM_CAMERA)
	{
		// Measured from the camera, not from its old target: a camera at (0, 5, -10) with Vector
		// (0, 0, 10) looks at (0, 5, 0).
		target = camera->getPosition() + Vector;
	}
	else if (TargetMode == TARGET_RELATIVE_TO_NODE)
	{
		scene::ISceneNode* relative = Relative.resolve(currentNode, sceneManager);
		if (relative)
			target = relative->getPosition() + Vector;
	}
	// A time of 0 or less means a jump; the test also keeps negative values out of the u32 cast
	// below, where -1 would become 4294967295 ms.
	if (!Animated || TimeMs <= 0)
	{
		camera->setTarget(target);
		return;
	}
	CVindelAnimatorFlyStraight* move = new CVindelAnimatorFlyStraight(
	    camera->getTarget(), target, u32(TimeMs), false,
	    CVindelAnimatorFlyStraight::getVirtualTime(sceneManager), true, true, nullptr);
	camera->addAnimator(move);
	// addAnimator takes its own reference, so from here on the camera keeps the animator alive.
	move->drop();
}

void COrvActionSetCameraTarget::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	addOrvChoiceAttribute(out, "Set position type", TargetMode, TARGET_MODE_NAMES);
	Target.serializeAttribute(out, "Change which Camera", sceneManager);
	// The attribute's name follows the mode; reading accepts either name and prefers "Vector".
	out->addVector3d(TargetMode == TARGET_FROM_CAMERA ? "Vector" : "Position", Vector);
	if (TargetMode == TARGET_RELATIVE_TO_NODE)
		Relative.serializeAttribute(out, "Relative to which SceneNode", sceneManager);
	out->addBool("Move Animated", Animated);
	out->addInt("Time to move (ms)", TimeMs);
}

void COrvActionSetCameraTarget::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	TargetMode = readOrvChoiceAttribute(in, "Set position type", TARGET_MODE_NAMES, TargetMode);
	Target.deserializeAttribute(in, "Change which Camera", sceneManager);
	if (in->existsAttribute("Vector"))
		Vector = in->getAttributeAsVector3d("Vector");
	else if (in->existsAttribute("Position"))
		Vector = in->getAttributeAsVector3d("Position");
	Relative.deserializeAttribute(in, "Relative to which SceneNode", sceneManager);
	if (in->existsAttribute("Move Animated"))
		Animated = in->getAttributeAsBool("Move Animated");
	// A negative time becomes 0, which execute treats as a jump.
	if (in->existsAttribute("Time to move (ms)"))
		TimeMs = core::max_(in->getAttributeAsInt("Time to move (ms)"), 0);
}

void COrvActionSetCameraTarget::remapReferencedNodeId(s32 oldId, s32 newId)
{
	COrvNodeTargetAction::remapReferencedNodeId(oldId, newId);
	Relative.remapReferencedNodeId(oldId, newId);
}

void COrvActionSetCameraTarget::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(TargetMode);
	Target.writeRecord(writer);
	writer->writeVector3(Vector);
	writer->writeBool(Relative.UseCurrentNode);
	writer->writeS32(Relative.SceneNodeId);
	writer->writeS32(Animated ? FLAG_ANIMATED : 0);
	if (Animated)
		writer->writeS32(TimeMs);
}

void COrvActionSetCameraTarget::readRecord(CVindelDeserializer* reader)
{
	TargetMode = reader->readS32();
	Target.readRecord(reader);
	Vector = reader->readVector3();
	Relative.UseCurrentNode = reader->readBool();
	Relative.SceneNodeId = reader->readS32();
	Animated = (u32(reader->readS32()) & FLAG_ANIMATED) != 0;
	// The time is in the record only when the flag is set; reading it regardless would swallow the
	// value that follows. Without it TimeMs stays as it was.
	if (Animated)
		TimeMs = reader->readS32();
}
