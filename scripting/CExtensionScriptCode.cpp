/*
 * Writes extension-script properties as JavaScript assignments. Each property's name is checked
 * first, then its kind decides how the value is written, and the pieces are joined into one string
 * in property order. Strings pass through the quoting method and floats through the float
 * formatter, which vectors use for their three parts too. Building the code is not free of side
 * effects: action lists are registered with the control interface on the way.
 */
#include "scripting/CExtensionScriptCode.h"

#include <ILogger.h>
#include <ITexture.h>
#include <cmath>
#include <cstdio>

#include "player/IOrvControlInterface.h"
#include "scripting/CExtensionScriptProperties.h"

using namespace irr;

namespace
{
const s32 NO_NODE_ID = -1;

bool isIdentifierStart(c8 c)
{
	// A plain char may be signed, which would make bytes from 0x80 up negative and fail the last
	// comparison.
	const u8 byte = u8(c);
	return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte == '$' ||
	       byte >= 0x80;
}

bool isIdentifierPart(c8 c)
{
	return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

core::stringc formatVector(const core::vector3df& v)
{
	return core::stringc("new vector3d(") + CExtensionScriptCode::formatFloat(v.X) + ", " +
	       CExtensionScriptCode::formatFloat(v.Y) + ", " + CExtensionScriptCode::formatFloat(v.Z) + "); ";
}

core::stringc textureName(video::ITexture* texture)
{
	// No texture gives an empty name, which the caller writes as an empty string literal.
	return texture ? core::stringc(texture->getName().getPath()) : core::stringc();
}

//! The value text and terminator of one property; false for kinds that have none.
bool appendValue(core::stringc& code, const SExtensionScriptProperty& property, IOrvControlInterface* control)
{
	switch (property.Kind)
	{
	case EESPK_FLOAT:
		code += CExtensionScriptCode::formatFloat(property.FloatValue) + "; ";
		return true;
	case EESPK_STRING:
		code += CExtensionScriptCode::quote(property.StringValue.c_str()) + "; ";
		return true;
	case EESPK_BOOL:
		code += property.IntValue ? "true; " : "false; ";
		return true;
	case EESPK_VECTOR:
		code += formatVector(property.VectorValue);
		return true;
	case EESPK_TEXTURE:
		code += CExtensionScriptCode::quote(textureName(property.Texture).c_str()) + "; ";
		return true;
	case EESPK_SCENE_NODE:
		// Looking up -1 would find the scene's root, whose id it is: no node chosen is no node.
		if (property.IntValue == NO_NODE_ID)
			code += "undefined; ";
		else
			code += core::stringc("orvGetSceneNodeFromId(") + core::stringc(property.IntValue) + "); ";
		return true;
	case EESPK_ACTION_LIST:
		// The script receives a number, not the list itself, and can hand it back to name the
		// handler.
		code += core::stringc(control ? control->registerActionHandler(property.Actions) : -1) + "; ";
		return true;
	case EESPK_INTEGER:
	case EESPK_INTEGER_OTHER:
	// Colours are written as signed decimals: 0xFFFFFFFF becomes -1, with the same 32 bits.
	case EESPK_COLOR:
		code += core::stringc(property.IntValue) + "; ";
		return true;
	default:
		// An unknown kind adds nothing, and the caller then discards the name it had already
		// written.
		return false;
	}
}
} // namespace

// With prefix "b.", a float property Speed of 2 becomes "b.Speed = 2.000000; ".
core::stringc CExtensionScriptCode::createAssignmentCode(const CExtensionScriptProperties& properties,
                                                         const c8* prefix, IOrvControlInterface* control,
                                                         ILogger* logger)
{
	core::stringc code;
	for (u32 i = 0; i < properties.size(); ++i)
	{
		const SExtensionScriptProperty& property = *properties.get(i);
		if (!isIdentifier(property.Name.c_str()))
		{
			if (logger)
				logger->log("Extension script property left out, its name is no script identifier",
				            property.Name.c_str(), ELL_WARNING);
			continue;
		}
		// Built apart from the result, so that a property without a value leaves no half
		// assignment behind.
		core::stringc assignment = core::stringc(prefix) + property.Name + " = ";
		if (appendValue(assignment, property, control))
			code += assignment;
	}
	return code;
}

core::stringc CExtensionScriptCode::quote(const c8* text)
{
	core::stringc literal = "\"";
	// Null is treated as empty text and gives a pair of quotes.
	for (const c8* c = text ? text : ""; *c; ++c)
	{
		switch (*c)
		{
		case '"':
			literal += "\\\"";
			break;
		case '\\':
			literal += "\\\\";
			break;
		case '\n':
			literal += "\\n";
			break;
		case '\r':
			literal += "\\r";
			break;
		default:
			literal.append(*c);
			break;
		}
	}
	literal += "\"";
	return literal;
}

core::stringc CExtensionScriptCode::formatFloat(f32 value)
{
	// Handled before printing, since printf would write "nan" or "inf", which are no JavaScript
	// values.
	if (std::isnan(value))
		return "NaN";
	if (std::isinf(value))
		return value > 0.f ? "Infinity" : "-Infinity";
	// Large enough for the longest float: a sign, 39 digits, the point, 6 decimals and the NUL
	// make 48.
	c8 buffer[64];
	snprintf(buffer, sizeof(buffer), "%0.6f", double(value));
	return buffer;
}

bool CExtensionScriptCode::isIdentifier(const c8* name)
{
	// An empty name fails here too, because its NUL cannot start an identifier.
	if (!name || !isIdentifierStart(name[0]))
		return false;
	for (const c8* c = name + 1; *c; ++c)
		if (!isIdentifierPart(*c))
			return false;
	return true;
}
