/*
 * Fills the action factory with one creator function per action type, by walking a constant table
 * of type numbers and functions. A flag lets the first call do the work and makes later ones
 * return at once. After the table, control passes to registerOrvMediaActionTypes, which is defined
 * in its own source file and adds the sound, movie, web page and quit actions.
 */
#include "actions/OrvActionRegistration.h"

#include "actions/COrvActionChangeSceneNodePosition.h"
#include "actions/COrvActionChangeSceneNodeRotation.h"
#include "actions/COrvActionChangeSceneNodeScale.h"
#include "actions/COrvActionChangeSceneNodeTexture.h"
#include "actions/COrvActionCloneSceneNode.h"
#include "actions/COrvActionDeleteSceneNode.h"
#include "actions/COrvActionDoInTheFuture.h"
#include "actions/COrvActionExecuteJavaScript.h"
#include "actions/COrvActionExtensionScript.h"
#include "actions/COrvActionIf.h"
#include "actions/COrvActionMakeSceneNodeInvisible.h"
#include "actions/COrvActionReloadScene.h"
#include "actions/COrvActionRestartBehaviors.h"
#include "actions/COrvActionSetActiveCamera.h"
#include "actions/COrvActionSetCameraTarget.h"
#include "actions/COrvActionSetOverlayText.h"
#include "actions/COrvActionSetSceneNodeAnimation.h"
#include "actions/COrvActionShoot.h"
#include "actions/COrvActionSwitchToScene.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/COrvActionStoreLoadVariable.h"
#include "document/CVindelActionFactory.h"
#include "engine/VindelActionTypes.h"

using namespace irr;

namespace
{
struct SActionEntry
{
	s32 Type;
	VindelActionCreator Creator;
};

// Each instantiation is a plain function whose address fits the table, so a class listed there
// needs a constructor that takes no arguments. The new object starts with one reference, which
// passes to whoever called the creator.
template <class T> IOrvAction* createAction()
{
	return new T();
}

// One line per action class; a class joins the table when it lands.
const SActionEntry ACTION_TABLE[] = {
    {EOAT_SET_OR_CHANGE_A_VARIABLE, &createAction<COrvActionSetOrChangeAVariable>},
    {EOAT_STORE_LOAD_VARIABLE, &createAction<COrvActionStoreLoadVariable>},
    {EOAT_MAKE_SCENE_NODE_INVISIBLE, &createAction<COrvActionMakeSceneNodeInvisible>},
    {EOAT_CHANGE_SCENE_NODE_POSITION, &createAction<COrvActionChangeSceneNodePosition>},
    {EOAT_CHANGE_SCENE_NODE_ROTATION, &createAction<COrvActionChangeSceneNodeRotation>},
    {EOAT_CHANGE_SCENE_NODE_SCALE, &createAction<COrvActionChangeSceneNodeScale>},
    {EOAT_CHANGE_SCENE_NODE_TEXTURE, &createAction<COrvActionChangeSceneNodeTexture>},
    {EOAT_SET_SCENE_NODE_ANIMATION, &createAction<COrvActionSetSceneNodeAnimation>},
    {EOAT_SWITCH_TO_SCENE, &createAction<COrvActionSwitchToScene>},
    {EOAT_SET_ACTIVE_CAMERA, &createAction<COrvActionSetActiveCamera>},
    {EOAT_SET_CAMERA_TARGET, &createAction<COrvActionSetCameraTarget>},
    {EOAT_SET_OVERLAY_TEXT, &createAction<COrvActionSetOverlayText>},
    {EOAT_RESTART_BEHAVIORS, &createAction<COrvActionRestartBehaviors>},
    {EOAT_RELOAD_SCENE, &createAction<COrvActionReloadScene>},
    {EOAT_DO_IN_THE_FUTURE, &createAction<COrvActionDoInTheFuture>},
    {EOAT_CLONE_SCENE_NODE, &createAction<COrvActionCloneSceneNode>},
    {EOAT_DELETE_SCENE_NODE, &createAction<COrvActionDeleteSceneNode>},
    {EOAT_IF, &createAction<COrvActionIf>},
    {EOAT_EXECUTE_JAVASCRIPT, &createAction<COrvActionExecuteJavaScript>},
    {EOAT_EXTENSION_SCRIPT, &createAction<COrvActionExtensionScript>},
    {EOAT_SHOOT, &createAction<COrvActionShoot>},
};

// Shared by the whole process and not reset, so registration is not repeated for a further
// document.
bool Registered = false;
} // namespace

// Declared by hand because no included header does it; the signature must match the definition, or
// the program does not link.
void registerOrvMediaActionTypes();

void registerOrvActionTypes()
{
	if (Registered)
		return;
	// Set before the loop, so a nested call during registration would return at once.
	Registered = true;
	for (const SActionEntry& entry : ACTION_TABLE)
		CVindelActionFactory::registerActionType(entry.Type, entry.Creator);
	// Sits behind the same flag as the table, so the media types are also registered once.
	registerOrvMediaActionTypes();
}
