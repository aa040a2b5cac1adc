#ifndef C_BULLET_PHYSICS_SIMULATION_H_INCLUDED
#define C_BULLET_PHYSICS_SIMULATION_H_INCLUDED

#include <irrArray.h>

#include "physics/IPhysicsSimulation.h"

class btBroadphaseInterface;
class btBvhTriangleMeshShape;
class btCollisionDispatcher;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTriangleMesh;

namespace irr
{
class IrrlichtDevice;
namespace physics
{
class CBulletBody;

//! The simulation on Bullet's discrete dynamics world. Simulated time runs a hundredth of a second
//! per millisecond of the device's virtual time, in steps of 1/60 s, at most ten of them a frame.
class CBulletPhysicsSimulation : public IPhysicsSimulation
{
public:
	//! The device (grabbed) gives the step time; gravity pulls along minus Y.
	CBulletPhysicsSimulation(IrrlichtDevice* device, f32 gravity);
	//! Takes every body out of the world, then frees the world.
	~CBulletPhysicsSimulation() override;

	void setStaticGeometry(scene::IMetaTriangleSelector* selector) override;
	scene::IMetaTriangleSelector* getStaticGeometry() override { return StaticGeometry; }
	//! Always rebuilds everything.
	void updateStaticGeometry(const core::vector3df& offset, f32 extent) override;
	void step() override;
	IBody* createBody(s32 kind, const core::vector3df& position, const core::vector3df& rotation,
	                  const core::vector3df& size, f32 mass, bool affectedByGravity) override;
	s32 getBodyCount() const override { return s32(Bodies.size()); }
	void removeBody(IBody* body) override;
	IBody* getBody(s32 index) override;
	s32 getEngineType() const override { return 1; }
	bool rayTest(const core::vector3df& start, const core::vector3df& end, core::vector3df& hit) override;
	//! When the node's subtree gave some of the geometry, the static body is rebuilt once before
	//! the next step or ray test, however many nodes leave in between.
	void handleDeletedSceneNode(scene::ITriangleSelector* selector, scene::ISceneNode* node) override;

	//! Virtual time of the last step; 0 before the first.
	u32 getLastStepTime() const { return LastStepTime; }
	f32 getGravity() const { return Gravity; }
	//! True while a static body stands for the static geometry.
	bool hasStaticBody();
	//! Borrowed; for measurements beside a bare world.
	btDiscreteDynamicsWorld* getWorld() const { return World; }

private:
	btCollisionShape* createShape(s32 kind, const core::vector3df& size) const;
	void removeStaticBody();
	void rebuildStaticBodyIfDue();
	bool removeSubtreeGeometry(scene::ISceneNode* node);
	void wakeBodies();
	void logWarning(const c8* text) const;

	IrrlichtDevice* Device;
	scene::IMetaTriangleSelector* StaticGeometry;
	btTriangleMesh* StaticMesh;
	btBvhTriangleMeshShape* StaticShape;
	btRigidBody* StaticBody;
	//! Set when deleted nodes took geometry away since the static body was built.
	bool StaticRebuildDue;
	u32 LastStepTime;
	core::array<CBulletBody*> Bodies;
	f32 Gravity;
	btDefaultCollisionConfiguration* Configuration;
	btCollisionDispatcher* Dispatcher;
	btBroadphaseInterface* Broadphase;
	btSequentialImpulseConstraintSolver* Solver;
	btDiscreteDynamicsWorld* World;
};

} // namespace physics
} // namespace irr

#endif
