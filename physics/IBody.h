#ifndef I_BODY_H_INCLUDED
#define I_BODY_H_INCLUDED

#include <IReferenceCounted.h>
#include <matrix4.h>
#include <vector3d.h>

namespace irr
{
namespace physics
{
class IPhysicsSimulation;

//! One body of a physics simulation.
class IBody : public virtual IReferenceCounted
{
public:
	virtual core::vector3df getPosition() const = 0;
	//! Degrees.
	virtual core::vector3df getRotation() const = 0;
	//! Rotation and translation, as drawn this frame.
	virtual core::matrix4 getTransformation() const = 0;
	virtual s32 getKind() const = 0;
	//! Wakes the body when the velocity is not nearly zero.
	virtual void setLinearVelocity(f32 x, f32 y, f32 z) = 0;
	virtual core::vector3df getLinearVelocity() const = 0;
	//! Step time of the last hard enough contact; 0 for none since it was last cleared.
	virtual u32 getLastCollisionTime() const = 0;
	virtual void setLastCollisionTime(u32 timeMs) = 0;
	virtual void setCollisionImpulse(f32 impulse) = 0;
	virtual f32 getCollisionImpulse() const = 0;
	//! Borrowed; the simulation the body is in, none once it has been taken out.
	virtual IPhysicsSimulation* getSimulation() const = 0;
};

} // namespace physics
} // namespace irr

#endif
