#include "document/CVindelScene.h"

#include <ISceneManager.h>
#include <IMetaTriangleSelector.h>
#include <ITimer.h>

#include "engine/CVindelSceneContext.h"

using namespace irr;

CVindelScene::CVindelScene(scene::ISceneManager* sceneManager, ITimer* timer)
	: SceneManager(nullptr), Timer(timer), SceneContext(nullptr)
{
	if (Timer)
		Timer->grab();
	setSceneManager(sceneManager);
}

CVindelScene::~CVindelScene()
{
	setSceneManager(nullptr);
	if (Timer)
		Timer->drop();
}

void CVindelScene::setSceneManager(scene::ISceneManager* sceneManager)
{
	if (sceneManager == SceneManager)
		return;
	if (SceneContext)
	{
		SceneContext->detach();
		SceneContext->drop();
		SceneContext = nullptr;
	}
	if (sceneManager)
		sceneManager->grab();
	if (SceneManager)
		SceneManager->drop();
	SceneManager = sceneManager;
	if (SceneManager)
		SceneContext = CVindelSceneContext::attach(SceneManager, Timer);
}

scene::IMetaTriangleSelector* CVindelScene::createWorldSelector(bool assignToNodes)
{
	if (!SceneManager)
		return nullptr;
	return SceneManager->createMetaTriangleSelector();
}

scene::ICameraSceneNode* CVindelScene::findActiveCamera()
{
	return nullptr;
}
