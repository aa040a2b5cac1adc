#ifndef I_ORV_DAMAGE_SUPPORT_H_INCLUDED
#define I_ORV_DAMAGE_SUPPORT_H_INCLUDED

#include <irrTypes.h>

//! The shoot action implements this: the "damage" node variable reads and writes its damage, and a
//! game character that shoots with it attacks from within its range.
class IOrvDamageSupport
{
public:
	virtual ~IOrvDamageSupport() {}
	virtual irr::s32 getDamage() const = 0;
	virtual void setDamage(irr::s32 damage) = 0;
	virtual irr::f32 getWeaponRange() const { return 1000.f; }
};

#endif
