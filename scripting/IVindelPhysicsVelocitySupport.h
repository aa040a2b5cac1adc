#ifndef I_VINDEL_PHYSICS_VELOCITY_SUPPORT_H_INCLUDED
#define I_VINDEL_PHYSICS_VELOCITY_SUPPORT_H_INCLUDED

#include <vector3d.h>

//! The collision response and the rigid physics body behaviours implement this: scripts set the
//! velocity of the physics body a behaviour drives (orvSetPhysicsVelocity). A behaviour without a
//! body ignores it.
class IVindelPhysicsVelocitySupport
{
public:
	virtual ~IVindelPhysicsVelocitySupport() {}
	virtual void setPhysicsVelocity(const irr::core::vector3df& velocity) = 0;
};

#endif
