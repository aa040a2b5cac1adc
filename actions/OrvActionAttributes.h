#ifndef ORV_ACTION_ATTRIBUTES_H_INCLUDED
#define ORV_ACTION_ATTRIBUTES_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace io
{
class IAttributes;
}
} // namespace irr
class IOrvActionHandler;

//! The attribute forms shared by every action (node targets are SOrvNodeTarget's).

//! A mode setting as an enumeration of its choice texts (a zero-terminated list, in index order);
//! an index without a choice writes the empty text.
void addOrvChoiceAttribute(irr::io::IAttributes* out, const irr::c8* name, irr::s32 index,
                           const irr::c8* const* choices);
//! The index of the attribute's text among the choices; current when the attribute is absent or
//! its text is none of them.
irr::s32 readOrvChoiceAttribute(irr::io::IAttributes* in, const irr::c8* name, const irr::c8* const* choices,
                                irr::s32 current);

//! The attribute kind that carries a nested action list: the engine has no kind of its own for
//! it, so a user pointer holds the list, which stays owned by whoever wrote it.
const irr::s32 ORV_ACTION_LIST_ATTRIBUTE_KIND = 23;

//! A nested action list; the attributes hold no reference, so the list must outlive them.
void addOrvActionListAttribute(irr::io::IAttributes* out, const irr::c8* name, IOrvActionHandler* list);
//! When an action-list attribute of that name is present, list becomes its list (grabbed, the
//! previous one dropped) and the answer is true; otherwise list stays.
bool readOrvActionListAttribute(irr::io::IAttributes* in, const irr::c8* name, IOrvActionHandler*& list);

#endif
