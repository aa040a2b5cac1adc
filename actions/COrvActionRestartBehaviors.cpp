/*
 * Finds the target node when the action runs and hands it to restartNodeBehaviours, which does the
 * work. The target is the only setting, so cloning, attributes and the record deal with nothing
 * else.
 */
#include "actions/COrvActionRestartBehaviors.h"

#include <IAttributes.h>
#include <ISceneNode.h>

#include "behaviours/VindelBehaviourOperations.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

s32 COrvActionRestartBehaviors::getType() const
{
	return EOAT_RESTART_BEHAVIORS;
}

IOrvAction* COrvActionRestartBehaviors::createClone()
{
	// Copying by assignment is enough because the class adds no fields of its own to the
	// node-target base.
	return createAssignedClone(*this);
}

void COrvActionRestartBehaviors::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	scene::ISceneNode* node = resolveTarget(currentNode, sceneManager);
	if (!node)
		return;
	restartNodeBehaviours(node);
}

void COrvActionRestartBehaviors::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (out)
		Target.serializeAttribute(out, TARGET_ATTRIBUTE, sceneManager);
}

void COrvActionRestartBehaviors::deserializeAttributes(io::IAttributes* in,
                                                       scene::ISceneManager* sceneManager)
{
	if (in)
		Target.deserializeAttribute(in, TARGET_ATTRIBUTE, sceneManager);
}

void COrvActionRestartBehaviors::writeRecord(CVindelSerializer* writer)
{
	Target.writeRecord(writer);
	// This filler comes after the target, not before it as in several other actions, and
	// readRecord keeps to the same order.
	writer->writeS32(0);
}

void COrvActionRestartBehaviors::readRecord(CVindelDeserializer* reader)
{
	Target.readRecord(reader);
	reader->readS32();
}
