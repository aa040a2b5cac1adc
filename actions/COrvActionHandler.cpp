/*
 * Keeps an ordered list of reference-counted actions and runs them one after another on a node.
 * Actions enter through addAction, which takes a reference, and leave through removal or the
 * destructor, which give it back. The sound engine and device held here are passed to new actions
 * that support them, so they must be in place before a document's actions are read. Cloning and
 * remapping are forwarded to each action in turn.
 */
#include "actions/COrvActionHandler.h"

#include <ISceneManager.h>
#include <ISceneNode.h>

#include "actions/IOrvEngineObjectsSupport.h"
#include "actions/OrvActionRegistration.h"
#include "document/CVindelActionFactory.h"
#include "format/CVindelDeserializer.h"
#include "platform/IOrvSoundEngine.h"

using namespace irr;

COrvActionHandler::COrvActionHandler(IOrvSoundEngine* soundEngine, IrrlichtDevice* device)
    : SoundEngine(nullptr), Device(device)
{
	// SoundEngine must already be null here, because the setter drops whatever it finds there.
	setSoundEngine(soundEngine);
	// Lists are what documents create actions through, so the action classes are known by then.
	registerOrvActionTypes();
}

COrvActionHandler::~COrvActionHandler()
{
	for (u32 i = 0; i < Actions.size(); ++i)
		Actions[i]->drop();
	setSoundEngine(nullptr);
}

void COrvActionHandler::setSoundEngine(IOrvSoundEngine* soundEngine)
{
	// Grabbing comes before dropping: if the same engine is passed again and this list holds its
	// last reference, the other order would destroy it.
	if (soundEngine)
		soundEngine->grab();
	if (SoundEngine)
		SoundEngine->drop();
	SoundEngine = soundEngine;
}

IOrvActionHandler* COrvActionHandler::createClone()
{
	COrvActionHandler* clone = new COrvActionHandler(SoundEngine, nullptr);
	for (u32 i = 0; i < Actions.size(); ++i)
	{
		IOrvAction* action = Actions[i]->createClone();
		clone->addAction(action);
		// addAction took its own reference, so the one from creation is given back. An action that
		// yields no clone is left out, which makes the cloned list shorter.
		if (action)
			action->drop();
	}
	return clone;
}

u32 COrvActionHandler::RunCount = 0;

void COrvActionHandler::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	// Counted before the first action, so code running inside the pass already sees the new
	// number. An empty list counts too.
	++RunCount;
	// An action may remove itself, delete the node or drop the behaviour that owns this list:
	// everything in use stays alive until the pass is over.
	grab();
	if (currentNode)
		currentNode->grab();
	if (sceneManager)
		sceneManager->grab();
	for (u32 i = 0; i < Actions.size(); ++i)
	{
		IOrvAction* action = Actions[i];
		action->grab();
		action->execute(currentNode, sceneManager);
		action->drop();
	}
	if (sceneManager)
		sceneManager->drop();
	if (currentNode)
		currentNode->drop();
	// This may release the last reference and destroy the list, so no member may be touched after
	// it.
	drop();
}

IOrvAction* COrvActionHandler::getAction(s32 index)
{
	return index >= 0 && u32(index) < Actions.size() ? Actions[index] : nullptr;
}

void COrvActionHandler::addAction(IOrvAction* action)
{
	if (!action)
		return;
	action->grab();
	Actions.push_back(action);
}

void COrvActionHandler::removeAction(IOrvAction* action)
{
	// The search returns the first match, or -1 if there is none. An action added twice therefore
	// loses its first entry and keeps the second.
	const s32 index = Actions.linear_search(action);
	if (index >= 0)
		removeActionByIndex(index);
}

void COrvActionHandler::removeActionByIndex(s32 index)
{
	if (index < 0 || u32(index) >= Actions.size())
		return;
	IOrvAction* action = Actions[index];
	// The entry goes before the reference does, so the array does not hold a pointer to a
	// destroyed action while destructors run.
	Actions.erase(u32(index));
	action->drop();
}

IOrvAction* COrvActionHandler::findActionByType(s32 type)
{
	for (u32 i = 0; i < Actions.size(); ++i)
		if (Actions[i]->getType() == type)
			return Actions[i];
	return nullptr;
}

IOrvAction* COrvActionHandler::createActionByType(s32 type)
{
	// The new action is not added to this list; the caller does that. For a type that gives no
	// action the cast yields null as well, and null is returned.
	IOrvAction* action = CVindelActionFactory::createAction(type);
	if (IOrvEngineObjectsSupport* user = dynamic_cast<IOrvEngineObjectsSupport*>(action))
	{
		user->setSoundEngine(SoundEngine);
		user->setDevice(Device);
	}
	return action;
}

void COrvActionHandler::remapReferencedNodeId(s32 oldId, s32 newId)
{
	for (u32 i = 0; i < Actions.size(); ++i)
		Actions[i]->remapReferencedNodeId(oldId, newId);
}

void COrvActionHandler::writeRecord(CVindelSerializer* writer)
{
	if (writer)
		CVindelActionFactory::writeActionListRecord(writer, this);
}

void COrvActionHandler::readRecord(CVindelDeserializer* reader)
{
	if (!reader || !CVindelActionFactory::beginActionListRecord(reader))
		return;
	// The reader's engine and device only fill gaps, and do so before the actions are read,
	// because createActionByType hands these members out.
	if (!SoundEngine)
		setSoundEngine(reader->getSoundEngine());
	if (!Device)
		Device = reader->getDevice();
	CVindelActionFactory::readActionRecords(reader, this);
}
