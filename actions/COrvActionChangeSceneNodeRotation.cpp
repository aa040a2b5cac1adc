/*
 * Turns a scene node when the action runs: execute resolves the target, derives the final angles
 * from the mode and either sets them at once or hands them to a rotation animator that works on
 * the scene's virtual time. The same settings are saved as named attributes and as a sequential
 * record, whose reader must take the fields in the order they were written.
 */
#include "actions/COrvActionChangeSceneNodeRotation.h"

#include <IAttributes.h>
#include <ISceneNode.h>

#include "actions/OrvActionAttributes.h"
#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "behaviours/CVindelAnimatorRotation.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

const c8* const COrvActionChangeSceneNodeRotation::ROTATION_MODE_NAMES[] = {
    "Set absolute rotation", "Rotate by the rotation", nullptr};

namespace
{
const u32 FLAG_ANIMATED = 1;
} // namespace

s32 COrvActionChangeSceneNodeRotation::getType() const
{
	return EOAT_CHANGE_SCENE_NODE_ROTATION;
}

IOrvAction* COrvActionChangeSceneNodeRotation::createClone()
{
	return createAssignedClone(*this);
}

void COrvActionChangeSceneNodeRotation::execute(scene::ISceneNode* currentNode,
                                                scene::ISceneManager* sceneManager)
{
	scene::ISceneNode* node = resolveTarget(currentNode, sceneManager);
	if (!node)
		return;
	core::vector3df rotation(0.f, 0.f, 0.f);
	// The angles are added per component and not wrapped: a node at (0, 350, 0) with Vector (0,
	// 20, 0) gets (0, 370, 0).
	if (RotationMode == ROTATION_ABSOLUTE)
		rotation = Vector;
	else if (RotationMode == ROTATION_BY_VECTOR)
		rotation = node->getRotation() + Vector;
	// A timed turn without time would never end; like the position action, it happens at once.
	if (Animated && TimeMs > 0)
		rotateAnimated(node, rotation, sceneManager);
	else
		node->setRotation(rotation);
}

void COrvActionChangeSceneNodeRotation::rotateAnimated(scene::ISceneNode* node,
                                                       const core::vector3df& rotation,
                                                       scene::ISceneManager* sceneManager) const
{
	// One clock reading serves as both start and base of the end time, so the turn spans exactly
	// TimeMs: from 5000 with 1000 ms it ends at 6000.
	const u32 now = CVindelAnimatorFlyStraight::getVirtualTime(sceneManager);
	CVindelAnimatorRotation* turn = new CVindelAnimatorRotation(now, core::vector3df(0.f, 0.f, 0.f));
	turn->setRotateTo(rotation, node->getRotation(), now + u32(TimeMs));
	// The node holds its own reference from here on, so the drop below releases only the one from
	// new.
	node->addAnimator(turn);
	turn->drop();
}

void COrvActionChangeSceneNodeRotation::serializeAttributes(io::IAttributes* out,
                                                            scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	addOrvChoiceAttribute(out, "Set rotation type", RotationMode, ROTATION_MODE_NAMES);
	Target.serializeAttribute(out, TARGET_ATTRIBUTE, sceneManager);
	out->addVector3d("Vector", Vector);
	out->addBool("Rotate Animated", Animated);
	out->addInt("Time to rotate (ms)", TimeMs);
}

void COrvActionChangeSceneNodeRotation::deserializeAttributes(io::IAttributes* in,
                                                              scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	RotationMode = readOrvChoiceAttribute(in, "Set rotation type", ROTATION_MODE_NAMES, RotationMode);
	Target.deserializeAttribute(in, TARGET_ATTRIBUTE, sceneManager);
	if (in->existsAttribute("Vector"))
		Vector = in->getAttributeAsVector3d("Vector");
	if (in->existsAttribute("Rotate Animated"))
		Animated = in->getAttributeAsBool("Rotate Animated");
	// A negative time is raised to 0, which makes execute turn the node at once even when Animated
	// is set.
	if (in->existsAttribute("Time to rotate (ms)"))
		TimeMs = core::max_(in->getAttributeAsInt("Time to rotate (ms)"), 0);
}

void COrvActionChangeSceneNodeRotation::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(RotationMode);
	Target.writeRecord(writer);
	writer->writeVector3(Vector);
	writer->writeS32(Animated ? FLAG_ANIMATED : 0);
	// The time is in the record only when the flag is set, and readRecord must test the same bit
	// before reading it. Otherwise whatever is read next would start at the wrong place.
	if (Animated)
		writer->writeS32(TimeMs);
}

void COrvActionChangeSceneNodeRotation::readRecord(CVindelDeserializer* reader)
{
	RotationMode = reader->readS32();
	Target.readRecord(reader);
	Vector = reader->readVector3();
	Animated = (u32(reader->readS32()) & FLAG_ANIMATED) != 0;
	// Unlike the attribute path, the time is taken as it comes; execute's test for a positive
	// value covers zero and negative ones.
	if (Animated)
		TimeMs = reader->readS32();
}
