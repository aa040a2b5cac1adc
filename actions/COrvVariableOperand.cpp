#include "actions/COrvVariableOperand.h"

#include "actions/IOrvVariable.h"
#include "actions/OrvVariableComparison.h"

using namespace irr;

COrvVariableOperand::~COrvVariableOperand()
{
	if (Literal)
		Literal->drop();
}

IOrvVariable* COrvVariableOperand::get(IOrvControlInterface* control, s32 valueType,
                                       const core::stringc& value)
{
	if (valueType == EOVVT_VARIABLE)
		return Named.get(control, value, false);
	// The actions only read their operand, so one literal serves every run with that text.
	if (!Literal || LiteralText != value)
	{
		if (Literal)
			Literal->drop();
		Literal = createOrvVariableOperand(control, EOVVT_VALUE, value.c_str());
		LiteralText = value;
	}
	Literal->grab();
	return Literal;
}
