#include "scripting/ScriptFunctions.h"

#include <irrlicht.h>

#include "actions/IOrvActionHandler.h"
#include "behaviours/CVindelAnimatorExtensionScript.h"
#include "engine/VindelNodeOperations.h"
#include "player/CPlayer.h"
#include "scripting/CScriptArguments.h"

using namespace irr;

namespace
{
//! The list at the index of the first argument, or none.
IOrvActionHandler* getInvokedList(CPlayer* player, io::IAttributes* arguments)
{
	// A node's pointer attribute would read its integer through the pointer.
	if (arguments->getAttributeCount() < 1 || arguments->getAttributeType(0) == io::EAT_USER_POINTER)
		return nullptr;
	return player->getActionHandler(arguments->getAttributeAsInt(0));
}

//! The node of the second argument when it lies in the scene, else the scene's root: the pointer
//! may name a node that is gone, so it is only compared with living nodes.
scene::ISceneNode* getInvocationNode(io::IAttributes* arguments, scene::ISceneManager* sceneManager)
{
	scene::ISceneNode* root = sceneManager->getRootSceneNode();
	if (arguments->getAttributeCount() < 2 || arguments->getAttributeType(1) != io::EAT_USER_POINTER)
		return root;
	scene::ISceneNode* node = static_cast<scene::ISceneNode*>(arguments->getAttributeAsUserPointer(1));
	return node && isNodeInTree(root, node) ? node : root;
}

void orvInvokeAction(IScriptEngine* engine)
{
	CPlayer* player = CPlayer::getInstance();
	scene::ISceneManager* sceneManager = player ? player->getCurrentSceneManager() : nullptr;
	io::IAttributes* arguments = sceneManager ? engine->getArguments() : nullptr;
	if (!arguments)
		return;
	IOrvActionHandler* list = getInvokedList(player, arguments);
	scene::ISceneNode* node = getInvocationNode(arguments, sceneManager);
	arguments->drop();
	if (list)
		list->execute(node, sceneManager);
}

void orvRegisterBehaviorEventReceiver(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	if (!player || arguments.count() != 2)
		return;
	CVindelAnimatorExtensionScript* behaviour =
	    dynamic_cast<CVindelAnimatorExtensionScript*>(player->getRunningExtensionScript());
	if (behaviour)
		behaviour->setEventInterest(arguments.getBool(0), arguments.getBool(1));
}
} // namespace

void registerExtensionScriptFunctions(IScriptEngine* engine)
{
	engine->registerFunction(&orvInvokeAction, "orvInvokeAction");
	engine->registerFunction(&orvRegisterBehaviorEventReceiver, "orvRegisterBehaviorEventReceiver");
}
