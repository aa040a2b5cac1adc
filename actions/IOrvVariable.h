#ifndef I_ORV_VARIABLE_H_INCLUDED
#define I_ORV_VARIABLE_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrString.h>

//! A named document variable holding a string, an integer or a float.
class IOrvVariable : public virtual irr::IReferenceCounted
{
public:
	virtual const irr::c8* getName() const = 0;
	virtual const irr::core::stringc& getNameString() const = 0;
	virtual bool isString() const = 0;
	virtual bool isInt() const = 0;
	virtual bool isFloat() const = 0;
	//! Copies type and value, not the name; none changes nothing.
	virtual void copyFrom(IOrvVariable* other) = 0;
	virtual const irr::c8* getValueAsString() = 0;
	virtual irr::s32 getValueAsInt() const = 0;
	virtual irr::f32 getValueAsFloat() const = 0;
	virtual void setValueAsString(const irr::c8* text) = 0;
	virtual void setValueAsInt(irr::s32 value) = 0;
	virtual void setValueAsFloat(irr::f32 value) = 0;
	virtual void setName(const irr::c8* name) = 0;
};

#endif
