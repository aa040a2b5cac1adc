#ifndef C_VINDEL_VARIABLE_H_INCLUDED
#define C_VINDEL_VARIABLE_H_INCLUDED

#include "actions/IOrvVariable.h"

//! A document variable; only the field its type selects is meaningful.
class CVindelVariable : public IOrvVariable
{
public:
	enum EType
	{
		TYPE_STRING = 0,
		TYPE_INT = 1,
		TYPE_FLOAT = 2
	};

	const irr::c8* getName() const override { return Name.c_str(); }
	const irr::core::stringc& getNameString() const override { return Name; }
	bool isString() const override { return Type == TYPE_STRING; }
	bool isInt() const override { return Type == TYPE_INT; }
	bool isFloat() const override { return Type == TYPE_FLOAT; }
	void copyFrom(IOrvVariable* other) override;
	//! Converts into the string field without changing the type.
	const irr::c8* getValueAsString() override;
	irr::s32 getValueAsInt() const override;
	irr::f32 getValueAsFloat() const override;
	void setValueAsString(const irr::c8* text) override;
	void setValueAsInt(irr::s32 value) override;
	void setValueAsFloat(irr::f32 value) override;
	void setName(const irr::c8* name) override { Name = name ? name : ""; }

private:
	irr::core::stringc Name;
	irr::s32 Type = TYPE_INT;
	irr::core::stringc StringValue;
	irr::s32 IntValue = 0;
	irr::f32 FloatValue = 0.f;
	//! The float reading of StringValue, made on first use: a literal operand is read every run.
	mutable irr::f32 ParsedFloat = 0.f;
	mutable bool HasParsedFloat = false;
};

//! Truncation towards zero; values outside the 32-bit range and NaN give INT_MIN, as the x86
//! conversion does.
irr::s32 truncateToVariableInt(irr::f32 value);

#endif
