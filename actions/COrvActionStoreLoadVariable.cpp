/*
 * Moves one named variable between the control interface and its persistent storage, in the
 * direction given by Load. A run fetches the variable through the cached lookup, hands it to the
 * control interface and drops its reference. The settings pass through attributes as a name and a
 * mode choice, and through the record as a name and a bool.
 */
#include "actions/COrvActionStoreLoadVariable.h"

#include <IAttributes.h>

#include "actions/IOrvVariable.h"
#include "actions/OrvActionAttributes.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

// The order must match EMode, whose values index this list; the null ends it.
const c8* const COrvActionStoreLoadVariable::MODE_NAMES[] = {"Load Variable", "Save Variable", nullptr};

namespace
{
enum EMode
{
	MODE_LOAD = 0,
	MODE_SAVE = 1
};
} // namespace

s32 COrvActionStoreLoadVariable::getType() const
{
	return EOAT_STORE_LOAD_VARIABLE;
}

IOrvAction* COrvActionStoreLoadVariable::createClone()
{
	COrvActionStoreLoadVariable* clone = new COrvActionStoreLoadVariable();
	clone->VariableName = VariableName;
	clone->Load = Load;
	return clone;
}

void COrvActionStoreLoadVariable::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	if (!control || VariableName.size() == 0)
		return;
	// Loading makes a missing variable; saving one that was never used has nothing to save.
	IOrvVariable* variable = Target.get(control, VariableName, Load);
	if (!variable)
		return;
	control->storeOrLoadVariable(variable, Load);
	// The lookup hands out a reference on each successful call, even when the cache keeps one too,
	// so it is given back here.
	variable->drop();
}

void COrvActionStoreLoadVariable::serializeAttributes(io::IAttributes* out,
                                                      scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	out->addString("VariableName", VariableName.c_str());
	addOrvChoiceAttribute(out, "Mode", Load ? MODE_LOAD : MODE_SAVE, MODE_NAMES);
}

void COrvActionStoreLoadVariable::deserializeAttributes(io::IAttributes* in,
                                                        scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	if (in->existsAttribute("VariableName"))
		VariableName = in->getAttributeAsString("VariableName");
	// Any answer other than MODE_LOAD means saving.
	Load = readOrvChoiceAttribute(in, "Mode", MODE_NAMES, Load ? MODE_LOAD : MODE_SAVE) == MODE_LOAD;
}

void COrvActionStoreLoadVariable::writeRecord(CVindelSerializer* writer)
{
	// Leading integer that readRecord skips; both sides must keep it.
	writer->writeS32(0);
	writer->writeString(VariableName);
	writer->writeBool(Load);
}

void COrvActionStoreLoadVariable::readRecord(CVindelDeserializer* reader)
{
	reader->readS32();
	reader->readString(VariableName);
	Load = reader->readBool();
}
