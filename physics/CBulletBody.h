#ifndef C_BULLET_BODY_H_INCLUDED
#define C_BULLET_BODY_H_INCLUDED

#include "physics/IBody.h"

class btCollisionShape;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace irr
{
namespace physics
{

//! A Bullet rigid body with its shape and motion state, which it owns. While it is in a world the
//! rigid body's user pointer leads back here.
class CBulletBody : public IBody
{
public:
	//! Takes the shape; the rigid body is made here and joins no world yet.
	CBulletBody(IPhysicsSimulation* simulation, s32 kind, f32 mass, btCollisionShape* shape,
	            const core::vector3df& position, const core::vector3df& rotation);
	//! Leaves the world it is in, then frees the Bullet objects.
	~CBulletBody() override;

	core::vector3df getPosition() const override;
	core::vector3df getRotation() const override;
	core::matrix4 getTransformation() const override;
	s32 getKind() const override { return Kind; }
	void setLinearVelocity(f32 x, f32 y, f32 z) override;
	core::vector3df getLinearVelocity() const override;
	u32 getLastCollisionTime() const override { return LastCollisionTime; }
	void setLastCollisionTime(u32 timeMs) override { LastCollisionTime = timeMs; }
	void setCollisionImpulse(f32 impulse) override { CollisionImpulse = impulse; }
	f32 getCollisionImpulse() const override { return CollisionImpulse; }
	IPhysicsSimulation* getSimulation() const override { return Simulation; }

	f32 getMass() const { return Mass; }
	//! Borrowed.
	btRigidBody* getRigidBody() const { return RigidBody; }
	//! Adds the rigid body to the world (not owned), which it leaves again in detach.
	void attach(btDiscreteDynamicsWorld* world);
	//! Out of the world and the simulation for good; the body keeps its last place.
	void detach();

private:
	IPhysicsSimulation* Simulation;
	btDiscreteDynamicsWorld* World;
	btCollisionShape* Shape;
	btRigidBody* RigidBody;
	s32 Kind;
	f32 Mass;
	u32 LastCollisionTime;
	f32 CollisionImpulse;
};

} // namespace physics
} // namespace irr

#endif
