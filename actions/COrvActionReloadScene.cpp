/*
 * Passes a stored scene name to the player's control interface, which does the reloading; the node
 * and manager given to execute play no part. The name goes through the attribute helpers of
 * COrvActionSwitchToScene, so both actions share one attribute format.
 */
#include "actions/COrvActionReloadScene.h"

#include "actions/COrvActionSwitchToScene.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

s32 COrvActionReloadScene::getType() const
{
	return EOAT_RELOAD_SCENE;
}

IOrvAction* COrvActionReloadScene::createClone()
{
	COrvActionReloadScene* clone = new COrvActionReloadScene();
	clone->SceneName = SceneName;
	return clone;
}

void COrvActionReloadScene::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (SceneName.size() == 0)
		return;
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	// Without a control interface the request is dropped, not kept for later.
	if (control)
		control->reloadScene(SceneName.c_str());
}

void COrvActionReloadScene::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	COrvActionSwitchToScene::addSceneAttribute(out, SceneName);
}

void COrvActionReloadScene::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	COrvActionSwitchToScene::readSceneAttribute(in, SceneName);
}

void COrvActionReloadScene::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(0);
	writer->writeString(SceneName);
}

void COrvActionReloadScene::readRecord(CVindelDeserializer* reader)
{
	// The leading integer is written as 0 and ignored here, but has to be consumed before the
	// name.
	reader->readS32();
	reader->readString(SceneName);
}
