/*
 * Moves two kinds of action setting through engine attributes: a mode index travels as the text of
 * its choice, a nested action list as a raw pointer. Each write function has a read counterpart
 * that leaves the caller's value alone when the attribute is absent or does not fit.
 */
#include "actions/OrvActionAttributes.h"

#include <EAttributes.h>
#include <IAttributes.h>
#include <cstring>

#include "actions/IOrvActionHandler.h"

using namespace irr;

// The header spells the kind as a plain number, without the engine's enumeration; compilation
// stops here if the two differ.
static_assert(ORV_ACTION_LIST_ATTRIBUTE_KIND == io::EAT_USER_POINTER, "action lists travel as user pointers");

namespace
{
s32 countChoices(const c8* const* choices)
{
	s32 count = 0;
	while (choices && choices[count])
		++count;
	return count;
}
} // namespace

void addOrvChoiceAttribute(io::IAttributes* out, const c8* name, s32 index, const c8* const* choices)
{
	if (!out || !choices)
		return;
	// With three choices, index 3 would pick the terminator, so the range is tested before the
	// subscript.
	const bool known = index >= 0 && index < countChoices(choices);
	out->addEnum(name, known ? choices[index] : "", choices);
}

s32 readOrvChoiceAttribute(io::IAttributes* in, const c8* name, const c8* const* choices, s32 current)
{
	if (!in || !choices || !in->existsAttribute(name))
		return current;
	const core::stringc text = in->getAttributeAsString(name);
	for (s32 i = 0; choices[i]; ++i)
		if (text == choices[i])
			return i;
	return current;
}

void addOrvActionListAttribute(io::IAttributes* out, const c8* name, IOrvActionHandler* list)
{
	// The pointer names the reference-counted base, so that reading can check what it got.
	if (out)
		out->addUserPointer(name, list ? static_cast<IReferenceCounted*>(list) : nullptr);
}

bool readOrvActionListAttribute(io::IAttributes* in, const c8* name, IOrvActionHandler*& list)
{
	if (!in || !in->existsAttribute(name) || in->getAttributeType(name) != io::EAT_USER_POINTER)
		return false;
	IReferenceCounted* counted = static_cast<IReferenceCounted*>(in->getAttributeAsUserPointer(name));
	IOrvActionHandler* given = counted ? dynamic_cast<IOrvActionHandler*>(counted) : nullptr;
	// A null pointer counts as an empty list and is accepted; an object of another class is
	// refused before list is touched.
	if (counted && !given)
		return false;
	// Grabbing before the drop keeps the object alive when given and list are the same object.
	if (given)
		given->grab();
	if (list)
		list->drop();
	list = given;
	return true;
}
