#include "actions/COrvVariableOperand.h"

#include "actions/CVindelVariable.h"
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
	// A literal stays a string variable: the actions only read their operand.
	if (!Literal || LiteralText != value)
	{
		if (Literal)
			Literal->drop();
		Literal = new CVindelVariable();
		Literal->setValueAsString(value.c_str());
		LiteralText = value;
	}
	Literal->grab();
	return Literal;
}
