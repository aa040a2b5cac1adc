#ifndef C_ORV_ACTION_SET_OR_CHANGE_A_VARIABLE_H_INCLUDED
#define C_ORV_ACTION_SET_OR_CHANGE_A_VARIABLE_H_INCLUDED

#include <irrString.h>
#include "actions/COrvVariableOperand.h"
#include "actions/IOrvAction.h"

class IOrvVariable;

//! Sets a variable to an operand, or changes it by one arithmetic step with it.
class COrvActionSetOrChangeAVariable : public IOrvAction
{
public:
	enum EOperation
	{
		OPERATION_SET = 0,
		OPERATION_ADD = 1,
		OPERATION_SUBTRACT = 2,
		OPERATION_DIVIDE = 3,
		OPERATION_DIVIDE_INTEGER = 4,
		OPERATION_MULTIPLY = 5,
		OPERATION_MULTIPLY_INTEGER = 6
	};
	//! Choice texts of the operations, in index order, zero-terminated.
	static const irr::c8* const OPERATION_NAMES[];

	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! Applies operation to variable with operand; unknown operations change nothing. Division by
	//! zero gives 0.
	static void applyOperation(irr::s32 operation, IOrvVariable* variable, IOrvVariable* operand);

	irr::core::stringc VariableName;
	irr::s32 Operation = OPERATION_SET;
	//! An EORV_VARIABLE_VALUE_TYPE: Value is a literal or the name of another variable.
	irr::s32 ValueType = 0;
	irr::core::stringc Value = "0";

private:
	COrvCachedVariable Target;
	COrvVariableOperand Operand;
};

#endif
