#ifndef I_PHYSICS_SIMULATION_H_INCLUDED
#define I_PHYSICS_SIMULATION_H_INCLUDED

#include <IReferenceCounted.h>
#include <vector3d.h>

namespace irr
{
namespace scene
{
class ISceneNode;
class IMetaTriangleSelector;
class ITriangleSelector;
} // namespace scene
namespace physics
{
class IBody;

//! Body kinds of createBody.
enum E_BODY_KIND
{
	EBK_SPHERE = 0,
	EBK_BOX = 1,
	EBK_CYLINDER = 2,
	EBK_CAPSULE = 3,
	//! An upright ellipsoid that never turns and never sleeps, for walking characters.
	EBK_CHARACTER = 4
};

//! The rigid-body world of one shown scene: dynamic bodies and one static body made of the
//! scene's collidable geometry.
class IPhysicsSimulation : public virtual IReferenceCounted
{
public:
	//! Replaces the static geometry (grabbed) and rebuilds the static body from it.
	virtual void setStaticGeometry(scene::IMetaTriangleSelector* selector) = 0;
	//! Borrowed; none before setStaticGeometry.
	virtual scene::IMetaTriangleSelector* getStaticGeometry() = 0;
	//! Rebuilds the static body from the selector's triangles, for nodes that have moved; offset
	//! and extent describe the region to rebuild, which an implementation may widen to everything.
	virtual void updateStaticGeometry(const core::vector3df& offset, f32 extent) = 0;
	//! Advances the world by the virtual time since the last step.
	virtual void step() = 0;
	//! Borrowed (the simulation keeps the creating reference until removeBody); none when the
	//! values cannot make a body. Rotation in degrees; size as the kind reads it.
	virtual IBody* createBody(s32 kind, const core::vector3df& position, const core::vector3df& rotation,
	                          const core::vector3df& size, f32 mass, bool affectedByGravity) = 0;
	virtual s32 getBodyCount() const = 0;
	//! Takes the body out of the world at once and drops the simulation's reference; nothing for
	//! a body of another simulation or none.
	virtual void removeBody(IBody* body) = 0;
	//! Borrowed; none outside [0, getBodyCount()).
	virtual IBody* getBody(s32 index) = 0;
	//! The physics engine behind the simulation: 1 for Bullet.
	virtual s32 getEngineType() const = 0;
	//! The closest hit of the segment; false when nothing lies on it.
	virtual bool rayTest(const core::vector3df& start, const core::vector3df& end, core::vector3df& hit) = 0;
	//! A node left the scene: its geometry and that of its subtree leaves the static body.
	virtual void handleDeletedSceneNode(scene::ITriangleSelector* selector, scene::ISceneNode* node) = 0;
};

} // namespace physics
} // namespace irr

#endif
