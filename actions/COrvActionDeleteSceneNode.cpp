/*
 * Hands a scene node to the deletion queue of the scene's context instead of removing it on the
 * spot. The target and the delay are the whole state, and the attribute and record methods each
 * carry both, the target first.
 */
#include "actions/COrvActionDeleteSceneNode.h"

#include <IAttributes.h>
#include <ISceneManager.h>

#include "engine/CVindelSceneContext.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

s32 COrvActionDeleteSceneNode::getType() const
{
	return EOAT_DELETE_SCENE_NODE;
}

IOrvAction* COrvActionDeleteSceneNode::createClone()
{
	return createAssignedClone(*this);
}

void COrvActionDeleteSceneNode::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	scene::ISceneNode* node = resolveTarget(currentNode, sceneManager);
	CVindelSceneContext* context = CVindelSceneContext::get(sceneManager);
	// The root is the scene itself and never leaves it.
	if (!node || !context || node == sceneManager->getRootSceneNode())
		return;
	// DelayMs is signed but the queue takes an unsigned time: -1 cast directly would become
	// 4294967295 ms, about 49 days, so zero and negative values are passed as 0.
	context->addToDeletionQueue(node, DelayMs > 0 ? u32(DelayMs) : 0);
}

void COrvActionDeleteSceneNode::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	Target.serializeAttribute(out, "Delete which SceneNode", sceneManager);
	out->addInt("Time until Deletion (ms)", DelayMs);
}

void COrvActionDeleteSceneNode::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	Target.deserializeAttribute(in, "Delete which SceneNode", sceneManager);
	// A missing attribute leaves the present delay, so a partial set changes only what it names.
	if (in->existsAttribute("Time until Deletion (ms)"))
		DelayMs = in->getAttributeAsInt("Time until Deletion (ms)");
}

void COrvActionDeleteSceneNode::writeRecord(CVindelSerializer* writer)
{
	Target.writeRecord(writer);
	writer->writeS32(DelayMs);
	writer->writeS32(0);
}

void COrvActionDeleteSceneNode::readRecord(CVindelDeserializer* reader)
{
	Target.readRecord(reader);
	DelayMs = reader->readS32();
	// The closing field is written as 0 and its value is dropped here, but it has to be consumed
	// so that the reader stands at the end of the record.
	reader->readS32();
}
