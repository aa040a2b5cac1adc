#include "actions/CVindelVariable.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fast_atof.h>

using namespace irr;

namespace
{
//! Below this a float's fractional part counts as none, so 2.0000005 reads as the text 2.
const f32 WHOLE_NUMBER_TOLERANCE = 1e-6f;

bool fitsInt(f32 value)
{
	return value > -2147483904.f && value < 2147483648.f;
}
} // namespace

s32 truncateToVariableInt(f32 value)
{
	// Out of range (and NaN) gives what the x86 conversion instruction answers, without the
	// undefined behaviour of the plain cast.
	return fitsInt(value) ? s32(value) : INT_MIN;
}

void CVindelVariable::copyFrom(IOrvVariable* other)
{
	if (!other || other == this)
		return;
	if (CVindelVariable* same = dynamic_cast<CVindelVariable*>(other))
	{
		Type = same->Type;
		StringValue = same->StringValue;
		IntValue = same->IntValue;
		FloatValue = same->FloatValue;
		ParsedFloat = same->ParsedFloat;
		HasParsedFloat = same->HasParsedFloat;
		return;
	}
	if (other->isString())
		setValueAsString(other->getValueAsString());
	else if (other->isFloat())
		setValueAsFloat(other->getValueAsFloat());
	else
		setValueAsInt(other->getValueAsInt());
}

const c8* CVindelVariable::getValueAsString()
{
	c8 buffer[64];
	if (Type == TYPE_INT)
	{
		snprintf(buffer, sizeof(buffer), "%d", IntValue);
		StringValue = buffer;
		HasParsedFloat = false;
	}
	else if (Type == TYPE_FLOAT)
	{
		const f32 fraction = f32(fmod(FloatValue, 1.0));
		if (fraction <= WHOLE_NUMBER_TOLERANCE && fraction >= -WHOLE_NUMBER_TOLERANCE)
		{
			// Whole numbers beyond 32 bits keep their own digits instead of a wrapped integer.
			if (fitsInt(FloatValue))
				snprintf(buffer, sizeof(buffer), "%d", s32(FloatValue));
			else
				snprintf(buffer, sizeof(buffer), "%.0f", double(truncf(FloatValue)));
		}
		else
		{
			snprintf(buffer, sizeof(buffer), "%f", double(FloatValue));
		}
		StringValue = buffer;
		HasParsedFloat = false;
	}
	return StringValue.c_str();
}

s32 CVindelVariable::getValueAsInt() const
{
	if (Type == TYPE_STRING)
	{
		// atoi's reading, with overflow clamped instead of undefined.
		const long value = strtol(StringValue.c_str(), nullptr, 10);
		if (value > INT_MAX)
			return INT_MAX;
		if (value < INT_MIN)
			return INT_MIN;
		return s32(value);
	}
	if (Type == TYPE_FLOAT)
		return truncateToVariableInt(FloatValue);
	return IntValue;
}

f32 CVindelVariable::getValueAsFloat() const
{
	if (Type == TYPE_STRING)
	{
		if (!HasParsedFloat)
		{
			ParsedFloat = core::fast_atof(StringValue.c_str());
			HasParsedFloat = true;
		}
		return ParsedFloat;
	}
	if (Type == TYPE_INT)
		return f32(IntValue);
	return FloatValue;
}

void CVindelVariable::setValueAsString(const c8* text)
{
	Type = TYPE_STRING;
	StringValue = text ? text : "";
	HasParsedFloat = false;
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
