/*
 * Builds the operand of a variable action and tests a variable against it. A literal operand is a
 * string variable, so the other side decides the comparison for equality: text against a string,
 * float values against a number.
 */
#include "actions/OrvVariableComparison.h"

#include <cstring>

#include "actions/CVindelVariable.h"
#include "player/IOrvControlInterface.h"

using namespace irr;

// The position of a text is its enumeration value, so both lists must keep the order of their
// enumerations.
const c8* const OrvVariableValueTypeNames[] = {"Value", "Variable", nullptr};
const c8* const OrvVariableComparisonNames[] = {"Is equal to (=)", "Is not equal to (<>)",
                                                "Is bigger than (>)", "Is smaller than (<)", nullptr};

namespace
{
const f32 EQUALITY_TOLERANCE = 1e-6f;

bool areEqual(IOrvVariable* variable, IOrvVariable* operand)
{
	if (variable->isString() && operand->isString())
		return strcmp(variable->getValueAsString(), operand->getValueAsString()) == 0;
	// One numeric side is enough to get here. The tolerance makes 1.0 equal to 1.0000005 but not
	// to 1.00001.
	const f32 left = variable->getValueAsFloat();
	const f32 right = operand->getValueAsFloat();
	return left - EQUALITY_TOLERANCE <= right && right <= left + EQUALITY_TOLERANCE;
}
} // namespace

IOrvVariable* createOrvVariableOperand(IOrvControlInterface* control, s32 valueType, const c8* value)
{
	if (valueType == EOVVT_VARIABLE)
		return control ? control->getVariable(value, false) : nullptr;
	CVindelVariable* literal = new CVindelVariable();
	literal->setValueAsString(value);
	return literal;
}

bool compareOrvVariables(IOrvVariable* variable, s32 mode, IOrvVariable* operand)
{
	// A missing side gives false even for the not-equal mode.
	if (!variable || !operand)
		return false;
	switch (mode)
	{
	case EOVC_EQUAL:
		return areEqual(variable, operand);
	case EOVC_NOT_EQUAL:
		return !areEqual(variable, operand);
	case EOVC_BIGGER:
		return variable->getValueAsFloat() > operand->getValueAsFloat();
	case EOVC_SMALLER:
		return variable->getValueAsFloat() < operand->getValueAsFloat();
	default:
		return false;
	}
}
