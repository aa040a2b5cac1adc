#ifndef VINDEL_BEHAVIOUR_TYPES_H_INCLUDED
#define VINDEL_BEHAVIOUR_TYPES_H_INCLUDED

#include <irrTypes.h>

//! Type numbers of this system's behaviours: what getType answers and what a document's behaviour
//! record stores. The engine's stock animators keep their own numbers (0 to 8).
enum EVINDEL_BEHAVIOUR_TYPE
{
	EVBT_ROTATION = 100,
	EVBT_FLY_STRAIGHT = 101,
	EVBT_FLY_CIRCLE = 102,
	EVBT_COLLISION_RESPONSE = 103,
	EVBT_CAMERA_FPS = 104,
	EVBT_CAMERA_MODEL_VIEWER = 105,
	EVBT_FOLLOW_PATH = 106,
	EVBT_ON_CLICK = 107,
	EVBT_ON_COLLIDE = 108,
	EVBT_ANIMATE_TEXTURES = 109,
	EVBT_ON_MOUSE_MOVE = 110,
	EVBT_TIMER = 111,
	EVBT_ON_KEY_PRESS = 112,
	EVBT_GAME_AI = 113,
	EVBT_THIRD_PERSON_CAMERA = 114,
	EVBT_KEYBOARD_CONTROLLED = 115,
	EVBT_ON_FIRST_FRAME = 116,
	EVBT_EXTENSION_SCRIPT = 117,
	EVBT_RIGID_PHYSICS_BODY = 118,

	EVBT_FIRST = EVBT_ROTATION,
	EVBT_LAST = EVBT_RIGID_PHYSICS_BODY
};

inline bool isVindelBehaviourType(irr::s32 type)
{
	return type >= EVBT_FIRST && type <= EVBT_LAST;
}

//! The class name of a behaviour type, for logs and tools; null outside 100 to 118.
inline const irr::c8* getVindelBehaviourTypeName(irr::s32 type)
{
	static const irr::c8* const names[] = {
	    "CVindelAnimatorRotation",        "CVindelAnimatorFlyStraight",
	    "CVindelAnimatorFlyCircle",       "CVindelAnimatorCollisionResponse",
	    "CVindelAnimatorCameraFPS",       "CVindelAnimatorCameraModelViewer",
	    "CVindelAnimatorFollowPath",      "CVindelAnimatorOnClick",
	    "CVindelAnimatorOnCollide",       "CVindelAnimatorAnimateTextures",
	    "CVindelAnimatorOnMouseMove",     "CVindelAnimatorTimer",
	    "CVindelAnimatorOnKeyPress",      "CVindelAnimatorGameAI",
	    "CVindelAnimator3rdPersonCamera", "CVindelAnimatorKeyboardControlled",
	    "CVindelAnimatorOnFirstFrame",    "CVindelAnimatorExtensionScript",
	    "CVindelAnimatorRigidPhysicsBody"};
	return isVindelBehaviourType(type) ? names[type - EVBT_FIRST] : nullptr;
}

#endif
