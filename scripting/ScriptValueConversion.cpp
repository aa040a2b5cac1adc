#include "scripting/ScriptValueConversion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jsapi.h>
#include <js/Conversions.h>
#include <js/Object.h>

using namespace irr;

// No hooks: the wrapper holds a plain pointer and has nothing to finalise.
const JSClass OrvSceneNodeClass = {
    "orvaneSceneNode", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};

JSObject* newSceneNodeObject(JSContext* context, scene::ISceneNode* node)
{
	JSObject* object = JS_NewObject(context, &OrvSceneNodeClass);
	if (object)
		JS::SetReservedSlot(object, ORV_SCENE_NODE_SLOT, JS::PrivateValue(node));
	return object;
}

scene::ISceneNode* getSceneNodeOfObject(JSObject* object)
{
	if (!isSceneNodeObject(object))
		return nullptr;
	return JS::GetMaybePtrFromReservedSlot<scene::ISceneNode>(object, ORV_SCENE_NODE_SLOT);
}

double roundToSixDecimals(f32 value)
{
	// A float times 10^6 needs at most 38 bits of mantissa, so the product is exact; its nearest
	// integer (ties to even, as the formatting rounds) stays exact below 2^53, and dividing it by
	// 10^6 rounds once, to the double nearest the six-decimal number, as reading the text does.
	const double scaled = double(value) * 1e6;
	if (std::fabs(scaled) < 9007199254740992.0)
		return std::nearbyint(scaled) / 1e6;
	// Beyond that, and for values that are no number, through the text itself.
	c8 text[64];
	snprintf(text, sizeof(text), "%0.6f", double(value));
	return strtod(text, nullptr);
}

bool copyStringBytes(JSContext* context, JSString* text, std::string& bytes)
{
	bytes.resize(JS_GetStringLength(text));
	if (bytes.empty())
		return true;
	return JS_EncodeStringToBuffer(context, text, &bytes[0], bytes.size());
}

JSString* newStringFromBytes(JSContext* context, const c8* data, std::size_t length)
{
	return JS_NewStringCopyN(context, data ? data : "", data ? length : 0);
}

void inflateBytes(const c8* data, std::size_t length, std::u16string& chars)
{
	chars.resize(length);
	for (std::size_t i = 0; i < length; ++i)
		chars[i] = char16_t(u8(data[i]));
}

namespace
{
//! Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot start one.
u32 sequenceLength(u8 lead)
{
	if (lead < 0x80)
		return 1;
	if ((lead & 0xE0) == 0xC0)
		return 2;
	if ((lead & 0xF0) == 0xE0)
		return 3;
	if ((lead & 0xF8) == 0xF0)
		return 4;
	return 0;
}
} // namespace

std::string utf8ToBytes(const c8* text)
{
	std::string bytes;
	if (!text)
		return bytes;
	const u8* at = reinterpret_cast<const u8*>(text);
	while (*at)
	{
		const u32 length = sequenceLength(*at);
		u32 codePoint = length == 1 ? *at : (length ? (*at & (0x7F >> length)) : '?');
		u32 taken = 1;
		for (; taken < length && (at[taken] & 0xC0) == 0x80; ++taken)
			codePoint = (codePoint << 6) | (at[taken] & 0x3F);
		if (length == 0 || taken < length)
			codePoint = '?';
		bytes.push_back(codePoint <= 0xFF ? c8(codePoint) : '?');
		at += taken;
	}
	return bytes;
}
