/*
 * Changes one named variable by a single operation with an operand, which is a literal or another
 * variable. execute looks up the variable, then the operand, passes both to the static
 * applyOperation, reports the change to the control and drops its two references. The settings
 * travel in two forms: attributes are found by name and may be absent, while the record is purely
 * positional, so writeRecord and readRecord must keep the same order.
 */
#include "actions/COrvActionSetOrChangeAVariable.h"

#include <IAttributes.h>

#include "actions/CVindelVariable.h"
#include "actions/OrvActionAttributes.h"
#include "actions/OrvVariableComparison.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

// Both attribute methods pass this table, so a text altered here no longer matches Operation
// attributes saved with the old one.
const c8* const COrvActionSetOrChangeAVariable::OPERATION_NAMES[] = {"Set (=)",
                                                                     "Add (+)",
                                                                     "Substract (-)",
                                                                     "Divide (/)",
                                                                     "Divide integer ((int)/)",
                                                                     "Multiply (*)",
                                                                     "Multiply integer ((int)*)",
                                                                     nullptr};

s32 COrvActionSetOrChangeAVariable::getType() const
{
	return EOAT_SET_OR_CHANGE_A_VARIABLE;
}

// Target and Operand are not copied: the clone starts with its own empty lookups and resolves the
// names itself.
IOrvAction* COrvActionSetOrChangeAVariable::createClone()
{
	COrvActionSetOrChangeAVariable* clone = new COrvActionSetOrChangeAVariable();
	clone->VariableName = VariableName;
	clone->Operation = Operation;
	clone->ValueType = ValueType;
	clone->Value = Value;
	return clone;
}

void COrvActionSetOrChangeAVariable::applyOperation(s32 operation, IOrvVariable* variable,
                                                    IOrvVariable* operand)
{
	// Setting is handled before the float reads, so the operand is copied as it is and does not
	// pass through f32.
	if (operation == OPERATION_SET)
	{
		variable->copyFrom(operand);
		return;
	}
	const f32 left = variable->getValueAsFloat();
	const f32 right = operand->getValueAsFloat();
	switch (operation)
	{
	case OPERATION_ADD:
		variable->setValueAsFloat(left + right);
		break;
	case OPERATION_SUBTRACT:
		variable->setValueAsFloat(left - right);
		break;
	case OPERATION_DIVIDE:
		variable->setValueAsFloat(right == 0.f ? 0.f : left / right);
		break;
	case OPERATION_DIVIDE_INTEGER:
		// With 7 and 2 the quotient 3.5 is cut to an integer before it is stored, where
		// OPERATION_DIVIDE stores 3.5.
		variable->setValueAsInt(right == 0.f ? 0 : truncateToVariableInt(left / right));
		break;
	case OPERATION_MULTIPLY:
		variable->setValueAsFloat(left * right);
		break;
	case OPERATION_MULTIPLY_INTEGER:
		// The product is formed first and cut afterwards: 2.5 times 3 gives 7.5 and then 7, not 2
		// times 3.
		variable->setValueAsInt(truncateToVariableInt(left * right));
		break;
	default:
		break;
	}
}

void COrvActionSetOrChangeAVariable::execute(scene::ISceneNode* currentNode,
                                             scene::ISceneManager* sceneManager)
{
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	if (!control || VariableName.size() == 0)
		return;
	IOrvVariable* variable = Target.get(control, VariableName, true);
	if (!variable)
		return;
	IOrvVariable* operand = Operand.get(control, ValueType, Value);
	if (!operand)
	{
		// The variable is already held at this point, so this early way out has to release it too.
		variable->drop();
		return;
	}
	applyOperation(Operation, variable, operand);
	// Reported after the new value is in place and before the drop, while the variable is surely
	// alive. An unknown operation is reported as well, although it changed nothing.
	control->onVariableChanged(variable);
	variable->drop();
	operand->drop();
}

void COrvActionSetOrChangeAVariable::serializeAttributes(io::IAttributes* out,
                                                         scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	out->addString("VariableName", VariableName.c_str());
	addOrvChoiceAttribute(out, "Operation", Operation, OPERATION_NAMES);
	addOrvChoiceAttribute(out, "ValueType", ValueType, OrvVariableValueTypeNames);
	out->addString("Value", Value.c_str());
}

void COrvActionSetOrChangeAVariable::deserializeAttributes(io::IAttributes* in,
                                                           scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	if (in->existsAttribute("VariableName"))
		VariableName = in->getAttributeAsString("VariableName");
	Operation = readOrvChoiceAttribute(in, "Operation", OPERATION_NAMES, Operation);
	ValueType = readOrvChoiceAttribute(in, "ValueType", OrvVariableValueTypeNames, ValueType);
	if (in->existsAttribute("Value"))
		Value = in->getAttributeAsString("Value");
}

void COrvActionSetOrChangeAVariable::writeRecord(CVindelSerializer* writer)
{
	// A constant 0 leads the record. readRecord reads and discards it, and without that step each
	// later field would be read from the wrong place.
	writer->writeS32(0);
	writer->writeString(VariableName);
	writer->writeS32(Operation);
	writer->writeS32(ValueType);
	writer->writeString(Value);
}

void COrvActionSetOrChangeAVariable::readRecord(CVindelDeserializer* reader)
{
	reader->readS32();
	reader->readString(VariableName);
	Operation = reader->readS32();
	ValueType = reader->readS32();
	reader->readString(Value);
}
