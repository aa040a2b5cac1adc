#ifndef SCRIPT_ATTRIBUTE_RESULTS_H_INCLUDED
#define SCRIPT_ATTRIBUTE_RESULTS_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace io
{
class IAttributes;
}
} // namespace irr
class IScriptEngine;

//! Hands attribute index of the list to the running native as its result, by the attribute's
//! kind: integers, floats and bools as they are; strings, enumerations and textures as their text;
//! colours and vectors as a vector3d of the attribute's vector form; false for every other kind.
void returnAttributeValue(IScriptEngine* engine, irr::io::IAttributes* attributes, irr::s32 index);

#endif
