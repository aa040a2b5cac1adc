// Behaviour types that walk nodes through the scene: the first-person camera and the collision
// response that keeps nodes out of the scene's geometry.
#include "behaviours/CVindelAnimatorCameraFPS.h"
#include "behaviours/CVindelAnimatorCollisionResponse.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"

void registerVindelControllerBehaviourTypes();

void registerVindelControllerBehaviourTypes()
{
	CVindelBehaviourFactory::registerBehaviourType(EVBT_COLLISION_RESPONSE,
	                                               &CVindelAnimatorCollisionResponse::create);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_CAMERA_FPS, &CVindelAnimatorCameraFPS::create);
}
