#ifndef ORV_VARIABLE_COMPARISON_H_INCLUDED
#define ORV_VARIABLE_COMPARISON_H_INCLUDED

#include <irrTypes.h>

class IOrvVariable;
class IOrvControlInterface;

//! The operand of the variable actions and the comparison of the if action.

enum EORV_VARIABLE_VALUE_TYPE
{
	//! The operand is the literal text.
	EOVVT_VALUE = 0,
	//! The operand is the variable that the text names.
	EOVVT_VARIABLE = 1
};

enum EORV_VARIABLE_COMPARISON
{
	EOVC_EQUAL = 0,
	EOVC_NOT_EQUAL = 1,
	EOVC_BIGGER = 2,
	EOVC_SMALLER = 3
};

//! Choice texts of the value type, in index order, zero-terminated.
extern const irr::c8* const OrvVariableValueTypeNames[];
//! Choice texts of the comparison modes, in index order, zero-terminated.
extern const irr::c8* const OrvVariableComparisonNames[];

//! The operand for value: with EOVVT_VARIABLE the existing variable of that name (none when there
//! is none or no control interface), otherwise a new string variable holding the text, so that a
//! literal always compares as text against a string. The caller drops the result.
IOrvVariable* createOrvVariableOperand(IOrvControlInterface* control, irr::s32 valueType,
                                       const irr::c8* value);

//! Equality compares texts when both are strings, else the floats within 1e-6; bigger and
//! smaller compare the floats. Unknown modes and missing variables give false.
bool compareOrvVariables(IOrvVariable* variable, irr::s32 mode, IOrvVariable* operand);

#endif
