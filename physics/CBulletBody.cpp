/*
 * Ties one Bullet rigid body to Irrlicht's types: the start place goes in as a matrix, and
 * position and rotation come back out of the motion state through getTransformation. The
 * constructor builds the Bullet objects, attach puts the body in a world, and detach takes it out
 * and cuts its links to the simulation. The destructor calls detach again, which is harmless after
 * an earlier one because a null World skips the removal.
 */
#include "physics/CBulletBody.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace irr
{
namespace physics
{

namespace
{
const f32 WAKING_SPEED = 0.000001f;

btTransform makeTransform(const core::vector3df& position, const core::vector3df& rotation)
{
	core::matrix4 matrix;
	matrix.setRotationDegrees(rotation);
	matrix.setTranslation(position);
	btTransform transform;
	// Both keep the matrix column by column with the translation in the last column.
	transform.setFromOpenGLMatrix(matrix.pointer());
	return transform;
}
} // namespace

CBulletBody::CBulletBody(IPhysicsSimulation* simulation, s32 kind, f32 mass, btCollisionShape* shape,
                         const core::vector3df& position, const core::vector3df& rotation)
    : Simulation(simulation), World(nullptr), Shape(shape), RigidBody(nullptr), Kind(kind), Mass(mass),
      LastCollisionTime(0), CollisionImpulse(0.f)
{
	btVector3 inertia(0.f, 0.f, 0.f);
	// Mass 0 makes a Bullet body static, and such a body keeps zero inertia.
	if (mass != 0.f)
		shape->calculateLocalInertia(mass, inertia);
	// The rigid body reads its start transform from the motion state while it is constructed, so
	// the state has to exist first.
	btDefaultMotionState* motionState = new btDefaultMotionState(makeTransform(position, rotation));
	btRigidBody::btRigidBodyConstructionInfo info(mass, motionState, shape, inertia);
	RigidBody = new btRigidBody(info);
	RigidBody->setUserPointer(this);
	RigidBody->setCollisionFlags(RigidBody->getCollisionFlags() |
	                             btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

CBulletBody::~CBulletBody()
{
	detach();
	// Bullet leaves the motion state to its creator and no field here keeps it, so it must be
	// fetched before the body goes.
	delete RigidBody->getMotionState();
	delete RigidBody;
	delete Shape;
}

void CBulletBody::attach(btDiscreteDynamicsWorld* world)
{
	World = world;
	World->addRigidBody(RigidBody);
}

void CBulletBody::detach()
{
	if (World)
		World->removeRigidBody(RigidBody);
	World = nullptr;
	Simulation = nullptr;
	RigidBody->setUserPointer(nullptr);
}

core::matrix4 CBulletBody::getTransformation() const
{
	btTransform transform;
	// Bullet writes the transform interpolated between fixed steps here; the body's own world
	// transform would move in jumps of whole steps.
	RigidBody->getMotionState()->getWorldTransform(transform);
	core::matrix4 matrix;
	transform.getOpenGLMatrix(matrix.pointer());
	return matrix;
}

core::vector3df CBulletBody::getPosition() const
{
	return getTransformation().getTranslation();
}

core::vector3df CBulletBody::getRotation() const
{
	return getTransformation().getRotationDegrees();
}

void CBulletBody::setLinearVelocity(f32 x, f32 y, f32 z)
{
	// A velocity that is no number would spread into every body this one touches.
	if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
		return;
	const btVector3 velocity(x, y, z);
	RigidBody->setLinearVelocity(velocity);
	// Setting a zero velocity leaves a sleeping body asleep.
	if (velocity.length() > WAKING_SPEED)
		RigidBody->activate(true);
}

core::vector3df CBulletBody::getLinearVelocity() const
{
	const btVector3& velocity = RigidBody->getLinearVelocity();
	return core::vector3df(velocity.x(), velocity.y(), velocity.z());
}

} // namespace physics
} // namespace irr
