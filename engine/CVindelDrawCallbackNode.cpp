#include "engine/CVindelDrawCallbackNode.h"

#include <ISceneManager.h>

#include "engine/ISceneDrawCallbacks.h"

using namespace irr;

CVindelDrawCallbackNode::CVindelDrawCallbackNode(scene::ISceneManager* sceneManager)
    : ISceneNode(nullptr, sceneManager), Callbacks(nullptr), Called(false)
{
	// Never culled, never animated: it is registered directly, not through a tree.
	setAutomaticCulling(scene::EAC_OFF);
}

void CVindelDrawCallbackNode::render()
{
	Called = true;
	if (Callbacks)
		Callbacks->OnCameraTransformationsSet(SceneManager->getVideoDriver());
}
