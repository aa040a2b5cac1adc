// Behaviour type of the rigid physics body, with the constructor defaults documents rely on.
#include "behaviours/CVindelAnimatorRigidPhysicsBody.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"

void registerVindelPhysicsBehaviourTypes();

void registerVindelPhysicsBehaviourTypes()
{
	CVindelBehaviourFactory::registerBehaviourType(EVBT_RIGID_PHYSICS_BODY,
	                                               &CVindelAnimatorRigidPhysicsBody::create);
}
