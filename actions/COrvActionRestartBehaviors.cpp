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
	COrvActionRestartBehaviors* clone = new COrvActionRestartBehaviors();
	clone->Target = Target;
	return clone;
}

void COrvActionRestartBehaviors::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (!currentNode || !sceneManager)
		return;
	scene::ISceneNode* node = Target.resolve(currentNode, sceneManager);
	if (!node)
		return;
	restartNodeBehaviours(node);
}

void COrvActionRestartBehaviors::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (out)
		Target.serializeAttribute(out, "Change which SceneNode", sceneManager);
}

void COrvActionRestartBehaviors::deserializeAttributes(io::IAttributes* in,
                                                       scene::ISceneManager* sceneManager)
{
	if (in)
		Target.deserializeAttribute(in, "Change which SceneNode", sceneManager);
}

void COrvActionRestartBehaviors::remapReferencedNodeId(s32 oldId, s32 newId)
{
	Target.remapReferencedNodeId(oldId, newId);
}

void COrvActionRestartBehaviors::writeRecord(CVindelSerializer* writer)
{
	Target.writeRecord(writer);
	writer->writeS32(0);
}

void COrvActionRestartBehaviors::readRecord(CVindelDeserializer* reader)
{
	Target.readRecord(reader);
	reader->readS32();
}
