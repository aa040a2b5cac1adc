/*
 * Lets scripts run one of the player's action handlers and choose which events the running
 * extension behaviour hears about. Both natives start from the single CPlayer instance and do
 * nothing without it. The register function ties each native to the name scripts call it by.
 */
#include "scripting/ScriptFunctions.h"

#include <irrlicht.h>

#include "actions/IOrvActionHandler.h"
#include "behaviours/CVindelAnimatorExtensionScript.h"
#include "player/CPlayer.h"
#include "scripting/CScriptArguments.h"
#include "scripting/ScriptNodeArguments.h"

using namespace irr;

namespace
{
void orvInvokeAction(IScriptEngine* engine)
{
	CPlayer* player = CPlayer::getInstance();
	scene::ISceneManager* sceneManager = player ? player->getCurrentSceneManager() : nullptr;
	if (!sceneManager)
		return;
	IOrvActionHandler* list = nullptr;
	scene::ISceneNode* node = nullptr;
	{
		// Read and released before the list runs, which may call natives again.
		CScriptArguments arguments(engine);
		// A node in place of the index is no index, though its integer reads as 0.
		if (arguments.count() > 0 && arguments.type(0) != io::EAT_USER_POINTER)
			list = player->getActionHandler(arguments.getInt(0));
		node = getValidSceneNode(engine, arguments, 1);
	}
	// A missing or invalid second argument makes the scene's root node the target, so
	// orvInvokeAction(3) runs handler 3 on the root.
	if (list)
		list->execute(node ? node : sceneManager->getRootSceneNode(), sceneManager);
}

void orvRegisterBehaviorEventReceiver(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	if (!player || arguments.count() != 2)
		return;
	// The cast gives null for an extension of another class, and the call is then ignored.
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
