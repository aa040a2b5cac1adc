#ifndef I_ORV_PHYSICS_WORLD_H_INCLUDED
#define I_ORV_PHYSICS_WORLD_H_INCLUDED

#include <IReferenceCounted.h>
#include <vector3d.h>

namespace irr { namespace scene { class ISceneNode; class IMetaTriangleSelector; class ITriangleSelector; } }

//! The rigid-body world of one shown scene.
class IOrvPhysicsWorld : public virtual irr::IReferenceCounted
{
public:
	//! Advances the simulation by one frame.
	virtual void step() = 0;
	//! Builds the static geometry from the selector; the world grabs it.
	virtual void setStaticGeometry(irr::scene::IMetaTriangleSelector* selector) = 0;
	//! Borrowed; none before setStaticGeometry.
	virtual irr::scene::IMetaTriangleSelector* getStaticGeometry() = 0;
	//! Rebuilds the static geometry from its selector, for nodes scripts have moved; offset and
	//! extent describe the region to rebuild, which an implementation may widen to everything.
	virtual void updateStaticGeometry(const irr::core::vector3df& offset, irr::f32 extent) = 0;
	//! A node left the scene: rebuild the static geometry without it.
	virtual void handleDeletedSceneNode(irr::scene::ITriangleSelector* selector, irr::scene::ISceneNode* node) = 0;
};

#endif
