#include "actions/CVindelVariable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fast_atof.h>

using namespace irr;

void CVindelVariable::copyFrom(IOrvVariable* other)
{
	if (!other || other == this)
		return;
	if (other->isString())
		setValueAsString(other->getValueAsString());
	else if (other->isFloat())
		setValueAsFloat(other->getValueAsFloat());
	else
		setValueAsInt(other->getValueAsInt());
}

const c8* CVindelVariable::getValueAsString()
{
	if (Type == TYPE_INT)
	{
		StringValue = core::stringc(IntValue);
	}
	else if (Type == TYPE_FLOAT)
	{
		const f32 fraction = f32(fmod(FloatValue, 1.0));
		if (fraction <= 1e-6f && fraction >= -1e-6f)
		{
			StringValue = core::stringc(s32(FloatValue));
		}
		else
		{
			c8 buffer[64];
			snprintf(buffer, sizeof(buffer), "%f", FloatValue);
			StringValue = buffer;
		}
	}
	return StringValue.c_str();
}

s32 CVindelVariable::getValueAsInt() const
{
	if (Type == TYPE_STRING)
		return atoi(StringValue.c_str());
	if (Type == TYPE_FLOAT)
		return s32(FloatValue);
	return IntValue;
}

f32 CVindelVariable::getValueAsFloat() const
{
	if (Type == TYPE_STRING)
		return core::fast_atof(StringValue.c_str());
	if (Type == TYPE_INT)
		return f32(IntValue);
	return FloatValue;
}

void CVindelVariable::setValueAsString(const c8* text)
{
	Type = TYPE_STRING;
	StringValue = text ? text : "";
}

void CVindelVariable::setValueAsInt(s32 value)
{
	Type = TYPE_INT;
	IntValue = value;
}

void CVindelVariable::setValueAsFloat(f32 value)
{
	Type = TYPE_FLOAT;
	FloatValue = value;
}
