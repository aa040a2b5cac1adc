#ifndef C_ORV_ACTION_IF_H_INCLUDED
#define C_ORV_ACTION_IF_H_INCLUDED

#include <irrString.h>

#include "actions/COrvVariableOperand.h"
#include "actions/IOrvAction.h"

class IOrvActionHandler;

//! Compares a variable with a value or another variable and runs one of two lists.
class COrvActionIf : public IOrvAction
{
public:
	//! Bit of the record's flags: a has-else field and the else list follow the then list.
	static constexpr irr::s32 FLAG_HAS_ELSE_PART = 1;

	~COrvActionIf() override;

	irr::s32 getType() const override;
	//! Both lists are cloned.
	IOrvAction* createClone() override;
	//! Neither list runs without a control interface, a variable name, the variable or the operand
	//! variable named by Value.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;
	// The nested lists keep their node references: the if action has none of its own.

	//! Borrowed; may be none.
	IOrvActionHandler* getThenActions() const { return ThenActions; }
	IOrvActionHandler* getElseActions() const { return ElseActions; }
	//! Grab list (none allowed) and drop the previous one.
	void setThenActions(IOrvActionHandler* list);
	void setElseActions(IOrvActionHandler* list);

	irr::core::stringc VariableName;
	//! An EORV_VARIABLE_COMPARISON.
	irr::s32 Comparison = 0;
	//! An EORV_VARIABLE_VALUE_TYPE: Value is a literal or the name of another variable.
	irr::s32 ValueType = 0;
	irr::core::stringc Value = "1";

private:
	IOrvActionHandler* ThenActions = nullptr;
	IOrvActionHandler* ElseActions = nullptr;
	COrvCachedVariable Target;
	COrvVariableOperand Operand;
};

#endif
