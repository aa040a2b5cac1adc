/*
 * Fixes the number of each action type and turns a number back into a class name. The range check
 * uses the two bounds, and the name table is indexed by the distance from the first value, so the
 * enum values, bounds and table must change together.
 */
#ifndef VINDEL_ACTION_TYPES_H_INCLUDED
#define VINDEL_ACTION_TYPES_H_INCLUDED

#include <irrTypes.h>

//! Type numbers of the actions: what an action answers for its type and what a document's action
//! record stores.
enum EORV_ACTION_TYPE
{
	// Stored documents hold these numbers, so changing or reusing one would make existing records
	// mean a different action. The run has no gaps, and the name table relies on that.
	EOAT_MAKE_SCENE_NODE_INVISIBLE = 0,
	EOAT_CHANGE_SCENE_NODE_POSITION = 1,
	EOAT_CHANGE_SCENE_NODE_ROTATION = 2,
	EOAT_CHANGE_SCENE_NODE_SCALE = 3,
	EOAT_CHANGE_SCENE_NODE_TEXTURE = 4,
	EOAT_PLAY_SOUND = 5,
	EOAT_STOP_SOUND = 6,
	EOAT_EXECUTE_JAVASCRIPT = 7,
	EOAT_OPEN_WEBPAGE = 8,
	EOAT_SET_SCENE_NODE_ANIMATION = 9,
	EOAT_SWITCH_TO_SCENE = 10,
	EOAT_SET_ACTIVE_CAMERA = 11,
	EOAT_SET_CAMERA_TARGET = 12,
	EOAT_SHOOT = 13,
	EOAT_QUIT_APPLICATION = 14,
	EOAT_SET_OVERLAY_TEXT = 15,
	EOAT_SET_OR_CHANGE_A_VARIABLE = 16,
	EOAT_IF = 17,
	EOAT_RESTART_BEHAVIORS = 18,
	EOAT_STORE_LOAD_VARIABLE = 19,
	EOAT_RELOAD_SCENE = 20,
	EOAT_DO_IN_THE_FUTURE = 21,
	EOAT_CLONE_SCENE_NODE = 22,
	EOAT_DELETE_SCENE_NODE = 23,
	EOAT_EXTENSION_SCRIPT = 24,
	EOAT_PLAY_MOVIE = 25,
	EOAT_STOP_SPECIFIC_SOUND = 26,

	EOAT_FIRST = EOAT_MAKE_SCENE_NODE_INVISIBLE,
	// Has to move to the newest type when one is added; otherwise isOrvActionType rejects the new
	// number and its name comes back as null.
	EOAT_LAST = EOAT_STOP_SPECIFIC_SOUND
};

// Takes a plain integer, so a number read from a record can be tested before it is treated as an
// enum value. Both ends count: 0 and 26 pass, -1 and 27 do not.
inline bool isOrvActionType(irr::s32 type)
{
	return type >= EOAT_FIRST && type <= EOAT_LAST;
}

//! The class name of an action type, for logs and tools; null outside 0 to 26.
inline const irr::c8* getOrvActionTypeName(irr::s32 type)
{
	// The order must match the enum, since position is the only link between a name and its type.
	static const irr::c8* const names[] = {"COrvActionMakeSceneNodeInvisible",
	                                       "COrvActionChangeSceneNodePosition",
	                                       "COrvActionChangeSceneNodeRotation",
	                                       "COrvActionChangeSceneNodeScale",
	                                       "COrvActionChangeSceneNodeTexture",
	                                       "COrvActionPlaySound",
	                                       "COrvActionStopSound",
	                                       "COrvActionExecuteJavaScript",
	                                       "COrvActionOpenWebpage",
	                                       "COrvActionSetSceneNodeAnimation",
	                                       "COrvActionSwitchToScene",
	                                       "COrvActionSetActiveCamera",
	                                       "COrvActionSetCameraTarget",
	                                       "COrvActionShoot",
	                                       "COrvActionQuitApplication",
	                                       "COrvActionSetOverlayText",
	                                       "COrvActionSetOrChangeAVariable",
	                                       "COrvActionIf",
	                                       "COrvActionRestartBehaviors",
	                                       "COrvActionStoreLoadVariable",
	                                       "COrvActionReloadScene",
	                                       "COrvActionDoInTheFuture",
	                                       "COrvActionCloneSceneNode",
	                                       "COrvActionDeleteSceneNode",
	                                       "COrvActionExtensionScript",
	                                       "COrvActionPlayMovie",
	                                       "COrvActionStopSpecificSound"};
	// The range check comes before the table is read. Type 17 reads names[17 - 0], COrvActionIf;
	// 27 gives null. The result is a string literal, so the caller must not free it.
	return isOrvActionType(type) ? names[type - EOAT_FIRST] : nullptr;
}

#endif
