#ifndef I_VINDEL_WORLD_RECEIVER_H_INCLUDED
#define I_VINDEL_WORLD_RECEIVER_H_INCLUDED

namespace irr { namespace scene { class ITriangleSelector; } }

//! Behaviours that collide with or pick the scene's geometry get the world selector through this
//! when their scene is first shown.
class IVindelWorldReceiver
{
public:
	virtual ~IVindelWorldReceiver() {}
	virtual void setWorld(irr::scene::ITriangleSelector* world) = 0;
};

#endif
