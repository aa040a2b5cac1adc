#ifndef I_ORV_PHYSICS_WORLD_H_INCLUDED
#define I_ORV_PHYSICS_WORLD_H_INCLUDED

#include <IReferenceCounted.h>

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
	//! A node left the scene: rebuild the static geometry without it.
	virtual void handleDeletedSceneNode(irr::scene::ITriangleSelector* selector, irr::scene::ISceneNode* node) = 0;
};

#endif
