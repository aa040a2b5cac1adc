#include "actions/OrvActionRegistration.h"

#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/COrvActionStoreLoadVariable.h"
#include "document/CVindelActionFactory.h"
#include "engine/VindelActionTypes.h"

using namespace irr;

namespace
{
struct SActionEntry
{
	s32 Type;
	VindelActionCreator Creator;
};

template <class T> IOrvAction* createAction()
{
	return new T();
}

// One line per action class; a class joins the table when it lands.
const SActionEntry ACTION_TABLE[] = {
    {EOAT_SET_OR_CHANGE_A_VARIABLE, &createAction<COrvActionSetOrChangeAVariable>},
    {EOAT_STORE_LOAD_VARIABLE, &createAction<COrvActionStoreLoadVariable>},
};

bool Registered = false;
} // namespace

void registerOrvActionTypes()
{
	if (Registered)
		return;
	Registered = true;
	for (const SActionEntry& entry : ACTION_TABLE)
		CVindelActionFactory::registerActionType(entry.Type, entry.Creator);
}
