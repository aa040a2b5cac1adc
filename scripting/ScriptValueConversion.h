#ifndef SCRIPT_VALUE_CONVERSION_H_INCLUDED
#define SCRIPT_VALUE_CONVERSION_H_INCLUDED

#include <cmath>
#include <cstddef>
#include <string>
#include <irrTypes.h>
#include <js/Class.h>
#include <js/Conversions.h>
#include <js/Object.h>

namespace irr
{
namespace scene
{
class ISceneNode;
}
} // namespace irr

//! Conversions between script values and the player's types. Strings are byte strings: each byte
//! is one character (Latin-1), so any bytes survive the trip into script and back.

//! A new "orvaneSceneNode" object holding the node (none allowed); it never keeps the node alive.
JSObject* newSceneNodeObject(JSContext* context, irr::scene::ISceneNode* node);
//! The class of the node objects, and the slot that holds the node.
extern const JSClass OrvSceneNodeClass;
const irr::u32 ORV_SCENE_NODE_SLOT = 0;
inline bool isSceneNodeObject(JSObject* object)
{
	return object && JS::GetClass(object) == &OrvSceneNodeClass;
}
//! The node held by an "orvaneSceneNode" object; none for other objects.
irr::scene::ISceneNode* getSceneNodeOfObject(JSObject* object);
//! False for an object of another class; otherwise true, with the node it holds (may be none).
//! Inline: every object argument asks.
inline bool readSceneNodeObject(JSObject* object, irr::scene::ISceneNode*& node)
{
	if (!isSceneNodeObject(object))
		return false;
	node = JS::GetMaybePtrFromReservedSlot<irr::scene::ISceneNode>(object, ORV_SCENE_NODE_SLOT);
	return true;
}

//! Whether a script number arrives as an integer: no fractional part (within 1e-8) and a 32-bit
//! conversion within 0.1 of it. The integer goes to value. Inline: every number argument asks.
inline bool isIntegralScriptNumber(double number, irr::s32& value)
{
	// number - trunc(number) is exactly fmod(number, 1), without the division. Within the range of
	// a 64-bit integer the conversion to one truncates the same way, without a call into libm.
	const double truncated =
	    std::fabs(number) < 9223372036854775808.0 ? double(irr::s64(number)) : std::trunc(number);
	if (!(std::fabs(number - truncated) < 1e-8))
		return false;
	const irr::s32 converted = JS::ToInt32(number);
	if (!(std::fabs(double(converted) - number) <= 0.1))
		return false;
	value = converted;
	return true;
}

//! The number the text "%0.6f" gives for the value reads back as, so results carry at most six
//! decimals.
double roundToSixDecimals(irr::f32 value);

//! The characters of the string, one byte each (characters beyond 255 keep their low byte).
bool copyStringBytes(JSContext* context, JSString* text, std::string& bytes);
//! A new script string with one character per byte; none when out of memory.
JSString* newStringFromBytes(JSContext* context, const irr::c8* data, std::size_t length);

//! Latin-1 bytes inflated to the two-byte characters SpiderMonkey compiles.
void inflateBytes(const irr::c8* data, std::size_t length, std::u16string& chars);
//! SpiderMonkey's UTF-8 texts (messages) back to one byte per character; characters beyond 255
//! become '?'.
std::string utf8ToBytes(const irr::c8* text);

#endif
