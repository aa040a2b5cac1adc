#include "behaviours/CVindelBehaviour.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ITimer.h>
#include <chrono>

#include "actions/COrvActionHandler.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelNodeOperations.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

u32 CVindelBehaviour::getRealTime(scene::ISceneManager* sceneManager)
{
	CVindelSceneContext* context = CVindelSceneContext::get(sceneManager);
	if (context && context->getTimer())
		return context->getTimer()->getRealTime();
	// Wraps like the engine's clock: triggers compare times by unsigned difference.
	const auto now = std::chrono::steady_clock::now().time_since_epoch();
	return u32(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void CVindelBehaviour::readActionListSlot(CVindelDeserializer* reader, IOrvActionHandler*& list)
{
	if (!reader || reader->readU32() == 0)
		return;
	// The list takes its sound engine and device from the reader.
	IOrvActionHandler* read = new COrvActionHandler(nullptr, nullptr);
	read->readRecord(reader);
	// The list is over: a field that follows an empty list must not be taken for part of it.
	reader->seek(reader->getPosition());
	setActionList(list, read);
	read->drop();
}

void CVindelBehaviour::writeActionListSlot(CVindelSerializer* writer, IOrvActionHandler* list)
{
	if (!writer)
		return;
	writer->writeU32(list ? 1 : 0);
	if (list)
		list->writeRecord(writer);
}

IOrvActionHandler* CVindelBehaviour::cloneActionList(IOrvActionHandler* list)
{
	return list ? list->createClone() : nullptr;
}

void CVindelBehaviour::setActionList(IOrvActionHandler*& list, IOrvActionHandler* given)
{
	if (given == list)
		return;
	if (given)
		given->grab();
	if (list)
		list->drop();
	list = given;
}

void CVindelBehaviour::runActionList(IOrvActionHandler* list, scene::ISceneNode* currentNode,
                                     scene::ISceneManager* sceneManager)
{
	if (list && currentNode && sceneManager)
		list->execute(currentNode, sceneManager);
}

bool CVindelBehaviour::isPlayerScene() const
{
	return SceneManager && !CVindelSceneContext::isEditorMode(SceneManager);
}

bool CVindelBehaviour::isInScene(const scene::ISceneNode* node) const
{
	return isNodeInScene(SceneManager, node);
}

bool CVindelBehaviour::mayFireFor(scene::ISceneNode* node) const
{
	// The membership test comes first: only a node known to be alive is asked anything. A node
	// made later at the address of a removed one passes it, but does not carry this behaviour.
	return isPlayerScene() && isInScene(node) && isAttachedTo(node) && node->isTrulyVisible();
}

bool CVindelBehaviour::isAttachedTo(scene::ISceneNode* node) const
{
	const core::list<scene::ISceneNodeAnimator*>& animators = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin(); it != animators.end();
	     ++it)
		if (*it == this)
			return true;
	return false;
}

bool CVindelBehaviour::registerForEvents(bool mouseMoves)
{
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	if (!context)
		return false;
	context->registerEventAnimator(this, mouseMoves);
	return true;
}

void CVindelBehaviour::unregisterFromEvents()
{
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	if (!context)
		return;
	context->unregisterEventAnimator(this);
}
