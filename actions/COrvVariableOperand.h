#ifndef C_ORV_VARIABLE_OPERAND_H_INCLUDED
#define C_ORV_VARIABLE_OPERAND_H_INCLUDED

#include <irrString.h>

#include "actions/COrvCachedVariable.h"

//! The operand of an action that changes or compares a variable, kept between runs: a literal
//! is one string variable made again only when its text changes; a named variable is found
//! through a COrvCachedVariable, so each run reads its value at that moment. Not copyable.
class COrvVariableOperand
{
public:
	COrvVariableOperand() = default;
	~COrvVariableOperand();
	COrvVariableOperand(const COrvVariableOperand&) = delete;
	COrvVariableOperand& operator=(const COrvVariableOperand&) = delete;

	//! As createOrvVariableOperand(control, valueType, value): a reference for the caller to drop,
	//! none when the named variable does not exist.
	IOrvVariable* get(IOrvControlInterface* control, irr::s32 valueType, const irr::core::stringc& value);

private:
	COrvCachedVariable Named;
	IOrvVariable* Literal = nullptr;
	irr::core::stringc LiteralText;
};

#endif
