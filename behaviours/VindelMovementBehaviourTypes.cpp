// Behaviour types of the circle, path and texture movements, with the constructor defaults
// documents rely on.
#include "behaviours/CVindelAnimatorAnimateTextures.h"
#include "behaviours/CVindelAnimatorFlyCircle.h"
#include "behaviours/CVindelAnimatorFollowPath.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"

void registerVindelMovementBehaviourTypes();

void registerVindelMovementBehaviourTypes()
{
	CVindelBehaviourFactory::registerBehaviourType(EVBT_FLY_CIRCLE, &CVindelAnimatorFlyCircle::create);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_FOLLOW_PATH, &CVindelAnimatorFollowPath::create);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_ANIMATE_TEXTURES,
	                                               &CVindelAnimatorAnimateTextures::create);
}
