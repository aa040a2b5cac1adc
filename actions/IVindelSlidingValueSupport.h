#ifndef I_VINDEL_SLIDING_VALUE_SUPPORT_H_INCLUDED
#define I_VINDEL_SLIDING_VALUE_SUPPORT_H_INCLUDED

#include <irrTypes.h>

//! The collision response behaviour implements this: the "colsmalldistance" node variable reads
//! the sliding value, and writing it locks the value against the behaviour's own default.
class IVindelSlidingValueSupport
{
public:
	virtual ~IVindelSlidingValueSupport() {}
	virtual irr::f32 getSlidingValue() const = 0;
	virtual void setSlidingValue(irr::f32 value) = 0;
	virtual void lockSlidingValue() = 0;
};

#endif
