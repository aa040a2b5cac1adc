#ifndef I_VINDEL_MOVE_SPEED_SUPPORT_H_INCLUDED
#define I_VINDEL_MOVE_SPEED_SUPPORT_H_INCLUDED

#include <irrTypes.h>

//! Controllers that walk their node implement this (the keyboard-controlled character; a
//! first-person camera may use the engine's own camera interface instead): the "movementspeed"
//! node variable reads and writes it.
class IVindelMoveSpeedSupport
{
public:
	virtual ~IVindelMoveSpeedSupport() {}
	virtual irr::f32 getMoveSpeed() const = 0;
	virtual void setMoveSpeed(irr::f32 speed) = 0;
};

#endif
