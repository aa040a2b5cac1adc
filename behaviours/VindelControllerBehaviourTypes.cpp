// Behaviour types of the camera and character controllers, and the collision response that keeps
// them out of the scene's geometry.
#include "behaviours/CVindelAnimatorCameraFPS.h"
#include "behaviours/CVindelAnimatorCollisionResponse.h"
#include "behaviours/CVindelAnimator3rdPersonCamera.h"
#include "behaviours/CVindelAnimatorCameraModelViewer.h"
#include "behaviours/CVindelAnimatorKeyboardControlled.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"

void registerVindelControllerBehaviourTypes();

// Links each controller type number to the static function that makes its behaviour. A new
// controller type needs its include above and a call here.
void registerVindelControllerBehaviourTypes()
{
	// Only the function's address is passed, so registering builds no behaviour. Naming the create
	// functions also makes the linker bring in their classes from a static library, which objects
	// registering themselves could not count on.
	CVindelBehaviourFactory::registerBehaviourType(EVBT_COLLISION_RESPONSE,
	                                               &CVindelAnimatorCollisionResponse::create);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_CAMERA_FPS, &CVindelAnimatorCameraFPS::create);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_CAMERA_MODEL_VIEWER,
	                                               &CVindelAnimatorCameraModelViewer::create);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_THIRD_PERSON_CAMERA,
	                                               &CVindelAnimator3rdPersonCamera::create);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_KEYBOARD_CONTROLLED,
	                                               &CVindelAnimatorKeyboardControlled::create);
}
