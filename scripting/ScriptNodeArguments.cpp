#include "scripting/ScriptNodeArguments.h"

#include <ISceneManager.h>

#include "engine/VindelNodeOperations.h"
#include "scripting/CScriptArguments.h"

using namespace irr;

scene::ISceneNode* getValidSceneNode(IScriptEngine* engine, const CScriptArguments& arguments, u32 index)
{
	const scene::ISceneNode* candidate = static_cast<const scene::ISceneNode*>(arguments.getPointer(index));
	scene::ISceneManager* sceneManager = engine->getSceneManager();
	if (!candidate || !sceneManager)
		return nullptr;
	scene::ISceneNode* root = sceneManager->getRootSceneNode();
	// Only once the walk has met the pointer is it known to be a living node.
	return isNodeInTree(root, candidate) ? const_cast<scene::ISceneNode*>(candidate) : nullptr;
}
