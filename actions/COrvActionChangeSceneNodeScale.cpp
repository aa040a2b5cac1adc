/*
 * Resizes a scene node in a single step when the action runs, either replacing its scale or
 * multiplying it by Vector. Like the settings of the other node actions, these are saved both as
 * named attributes and as a sequential record with a fixed field order.
 */
#include "actions/COrvActionChangeSceneNodeScale.h"

#include <IAttributes.h>
#include <ISceneNode.h>

#include "actions/OrvActionAttributes.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

// The index of a name is the EScaleMode value it stands for, and nullptr ends the list.
const c8* const COrvActionChangeSceneNodeScale::SCALE_MODE_NAMES[] = {"Set absolute scale",
                                                                      "Scale by the vector", nullptr};

s32 COrvActionChangeSceneNodeScale::getType() const
{
	return EOAT_CHANGE_SCENE_NODE_SCALE;
}

IOrvAction* COrvActionChangeSceneNodeScale::createClone()
{
	return createAssignedClone(*this);
}

void COrvActionChangeSceneNodeScale::execute(scene::ISceneNode* currentNode,
                                             scene::ISceneManager* sceneManager)
{
	scene::ISceneNode* node = resolveTarget(currentNode, sceneManager);
	if (!node)
		return;
	// Multiplying (1, 2, 1) by (2, 2, 0.5) gives (2, 4, 0.5), and running the action again
	// multiplies once more. An unknown mode leaves the scale untouched.
	if (ScaleMode == SCALE_ABSOLUTE)
		node->setScale(Vector);
	else if (ScaleMode == SCALE_BY_VECTOR)
		node->setScale(node->getScale() * Vector);
}

void COrvActionChangeSceneNodeScale::serializeAttributes(io::IAttributes* out,
                                                         scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	addOrvChoiceAttribute(out, "Set scale type", ScaleMode, SCALE_MODE_NAMES);
	Target.serializeAttribute(out, TARGET_ATTRIBUTE, sceneManager);
	out->addVector3d("Vector", Vector);
}

void COrvActionChangeSceneNodeScale::deserializeAttributes(io::IAttributes* in,
                                                           scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	ScaleMode = readOrvChoiceAttribute(in, "Set scale type", SCALE_MODE_NAMES, ScaleMode);
	Target.deserializeAttribute(in, TARGET_ATTRIBUTE, sceneManager);
	if (in->existsAttribute("Vector"))
		Vector = in->getAttributeAsVector3d("Vector");
}

void COrvActionChangeSceneNodeScale::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(ScaleMode);
	Target.writeRecord(writer);
	writer->writeVector3(Vector);
	// This action has no flags to store, but readRecord expects the value, so it must be written.
	writer->writeS32(0);
}

void COrvActionChangeSceneNodeScale::readRecord(CVindelDeserializer* reader)
{
	ScaleMode = reader->readS32();
	Target.readRecord(reader);
	Vector = reader->readVector3();
	// The value is discarded, yet it has to be consumed so that the next read starts after this
	// record.
	reader->readS32();
}
