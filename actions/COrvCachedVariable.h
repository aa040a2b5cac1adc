#ifndef C_ORV_CACHED_VARIABLE_H_INCLUDED
#define C_ORV_CACHED_VARIABLE_H_INCLUDED

#include <irrString.h>

class IOrvVariable;
class IOrvControlInterface;

//! A variable looked up by name once and then kept, with a reference, for as long as the store
//! that holds it keeps the same generation and the name stays the same. Snapshots of special names
//! and names that find nothing are looked up again on every call: they stand for live values, or
//! for variables that may be made later. Not copyable, so a clone of an action starts empty.
class COrvCachedVariable
{
public:
	COrvCachedVariable() = default;
	~COrvCachedVariable();
	COrvCachedVariable(const COrvCachedVariable&) = delete;
	COrvCachedVariable& operator=(const COrvCachedVariable&) = delete;

	//! What control->getVariable(name, create) answers: a reference for the caller to drop, none
	//! when there is no such variable.
	IOrvVariable* get(IOrvControlInterface* control, const irr::core::stringc& name, bool create);
	//! Lets go of the kept variable; the next call looks the name up again.
	void forget();

private:
	IOrvVariable* Variable = nullptr;
	irr::core::stringc Name;
	irr::u64 Generation = 0;
};

#endif
