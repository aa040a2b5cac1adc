#ifndef I_VINDEL_COLLISION_SUPPORT_H_INCLUDED
#define I_VINDEL_COLLISION_SUPPORT_H_INCLUDED

//! Mesh nodes implement this: the flag puts their geometry into the scene's collision world.
class IVindelCollisionSupport
{
public:
	virtual ~IVindelCollisionSupport() {}
	virtual bool isCollisionEnabled() const = 0;
};

#endif
