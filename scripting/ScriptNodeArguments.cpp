#include "scripting/ScriptNodeArguments.h"

#include <ISceneManager.h>

#include "engine/VindelNodeOperations.h"
#include "scripting/CScriptArguments.h"

using namespace irr;

scene::ISceneNode* getValidSceneNode(IScriptEngine* engine, const CScriptArguments& arguments, u32 index)
{
	scene::ISceneNode* candidate = static_cast<scene::ISceneNode*>(arguments.getPointer(index));
	scene::ISceneManager* sceneManager = engine->getSceneManager();
	if (!candidate || !sceneManager)
		return nullptr;
	// Only once the walk has met the pointer is it known to be a living node.
	return isNodeInScene(sceneManager, candidate) ? candidate : nullptr;
}
