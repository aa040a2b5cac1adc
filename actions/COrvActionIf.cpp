/*
 * Branches an action list: execute fetches a variable and an operand, compares them, and runs
 * either the then list or the else list. Both lists are owned by reference and change hands
 * through the two setters, which cloning and the destructor use as well. The two cached lookup
 * members serve execute alone and are neither cloned nor stored. In attributes and records the
 * settings come first, followed by the then list and the else list.
 */
#include "actions/COrvActionIf.h"

#include <IAttributes.h>

#include "actions/IOrvActionHandler.h"
#include "actions/IOrvVariable.h"
#include "actions/OrvActionAttributes.h"
#include "actions/OrvVariableComparison.h"
#include "behaviours/CVindelBehaviour.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

namespace
{
const c8* const VARIABLE_ATTRIBUTE = "VariableName";
const c8* const COMPARISON_ATTRIBUTE = "If";
const c8* const VALUE_TYPE_ATTRIBUTE = "ValueType";
const c8* const VALUE_ATTRIBUTE = "Value";
const c8* const THEN_ATTRIBUTE = "Action";
const c8* const ELSE_ATTRIBUTE = "Else";
} // namespace

COrvActionIf::~COrvActionIf()
{
	// Setting null gives back the reference held on the list.
	setThenActions(nullptr);
	setElseActions(nullptr);
}

s32 COrvActionIf::getType() const
{
	return EOAT_IF;
}

IOrvAction* COrvActionIf::createClone()
{
	// Copied field by field because the lists need clones of their own. Target and Operand are
	// left out, so the clone starts with fresh lookups.
	COrvActionIf* clone = new COrvActionIf();
	clone->VariableName = VariableName;
	clone->Comparison = Comparison;
	clone->ValueType = ValueType;
	clone->Value = Value;
	IOrvActionHandler* thenList = CVindelBehaviour::cloneActionList(ThenActions);
	IOrvActionHandler* elseList = CVindelBehaviour::cloneActionList(ElseActions);
	clone->setThenActions(thenList);
	clone->setElseActions(elseList);
	// The setter has grabbed the list, so the reference from cloning is dropped; otherwise the
	// list would outlive the cloned action.
	if (thenList)
		thenList->drop();
	if (elseList)
		elseList->drop();
	return clone;
}

void COrvActionIf::setThenActions(IOrvActionHandler* list)
{
	CVindelBehaviour::setActionList(ThenActions, list);
}

void COrvActionIf::setElseActions(IOrvActionHandler* list)
{
	CVindelBehaviour::setActionList(ElseActions, list);
}

void COrvActionIf::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	if (!control || VariableName.empty())
		return;
	// The lookup returns a reference that execute must give back, which is why each path below
	// drops what it has obtained.
	IOrvVariable* variable = Target.get(control, VariableName, true);
	if (!variable)
		return;
	// A missing operand variable is no false comparison: neither list runs.
	IOrvVariable* operand = Operand.get(control, ValueType, Value);
	if (!operand)
	{
		variable->drop();
		return;
	}
	// The outcome is fixed before a list runs. If the then list changes the variable so that the
	// comparison would now fail, the else list still does not run in this pass.
	const bool holds = compareOrvVariables(variable, Comparison, operand);
	variable->drop();
	operand->drop();
	CVindelBehaviour::runActionList(holds ? ThenActions : ElseActions, currentNode, sceneManager);
}

void COrvActionIf::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	out->addString(VARIABLE_ATTRIBUTE, VariableName.c_str());
	addOrvChoiceAttribute(out, COMPARISON_ATTRIBUTE, Comparison, OrvVariableComparisonNames);
	addOrvChoiceAttribute(out, VALUE_TYPE_ATTRIBUTE, ValueType, OrvVariableValueTypeNames);
	out->addString(VALUE_ATTRIBUTE, Value.c_str());
	addOrvActionListAttribute(out, THEN_ATTRIBUTE, ThenActions);
	addOrvActionListAttribute(out, ELSE_ATTRIBUTE, ElseActions);
}

void COrvActionIf::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	// Absent attributes leave the name and the value as they are, so a partial set can be applied
	// to a configured action.
	if (in->existsAttribute(VARIABLE_ATTRIBUTE))
		VariableName = in->getAttributeAsString(VARIABLE_ATTRIBUTE);
	Comparison = readOrvChoiceAttribute(in, COMPARISON_ATTRIBUTE, OrvVariableComparisonNames, Comparison);
	ValueType = readOrvChoiceAttribute(in, VALUE_TYPE_ATTRIBUTE, OrvVariableValueTypeNames, ValueType);
	if (in->existsAttribute(VALUE_ATTRIBUTE))
		Value = in->getAttributeAsString(VALUE_ATTRIBUTE);
	readOrvActionListAttribute(in, THEN_ATTRIBUTE, ThenActions);
	readOrvActionListAttribute(in, ELSE_ATTRIBUTE, ElseActions);
}

void COrvActionIf::writeRecord(CVindelSerializer* writer)
{
	// The flag is set even when there is no else list, because the else slot below is written in
	// either case. Dropping one without the other would shift what the reader takes next.
	writer->writeS32(FLAG_HAS_ELSE_PART);
	writer->writeString(VariableName);
	writer->writeS32(Comparison);
	writer->writeS32(ValueType);
	writer->writeString(Value);
	CVindelBehaviour::writeActionListSlot(writer, ThenActions);
	CVindelBehaviour::writeActionListSlot(writer, ElseActions);
}

void COrvActionIf::readRecord(CVindelDeserializer* reader)
{
	const s32 flags = reader->readS32();
	reader->readString(VariableName);
	Comparison = reader->readS32();
	ValueType = reader->readS32();
	reader->readString(Value);
	CVindelBehaviour::readActionListSlot(reader, ThenActions);
	// Only the lowest bit counts: flags 3 gives 3 & 1 = 1 and the slot is read, flags 2 gives 0
	// and it is not. Without the bit ElseActions stays as it was, which is null in a newly made
	// action.
	if (flags & FLAG_HAS_ELSE_PART)
		CVindelBehaviour::readActionListSlot(reader, ElseActions);
}
