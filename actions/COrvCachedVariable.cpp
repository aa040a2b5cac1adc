#include "actions/COrvCachedVariable.h"

#include "actions/CVindelVariableStore.h"
#include "actions/IOrvVariable.h"
#include "player/IOrvControlInterface.h"

using namespace irr;

COrvCachedVariable::~COrvCachedVariable()
{
	forget();
}

void COrvCachedVariable::forget()
{
	if (Variable)
		Variable->drop();
	Variable = nullptr;
}

IOrvVariable* COrvCachedVariable::get(IOrvControlInterface* control, const core::stringc& name, bool create)
{
	CVindelVariableStore* store = control->getVariableStore();
	// A generation belongs to one store only, so a match also means the same store.
	if (Variable && store && store->getGeneration() == Generation && Name == name)
	{
		Variable->grab();
		return Variable;
	}
	forget();
	IOrvVariable* variable = control->getVariable(name.c_str(), create);
	if (!variable || !store || !store->holds(variable))
		return variable;
	variable->grab();
	Variable = variable;
	Name = name;
	// Read after the lookup, which may have made the variable and so changed the generation.
	Generation = store->getGeneration();
	return variable;
}
