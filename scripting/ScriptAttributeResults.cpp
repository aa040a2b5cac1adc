/*
 * Turns one entry of an attribute list into the running native's result, picking the setter by the
 * entry's type.
 */
#include "scripting/ScriptAttributeResults.h"

#include <IAttributes.h>

#include "scripting/IScriptEngine.h"

using namespace irr;

void returnAttributeValue(IScriptEngine* engine, io::IAttributes* attributes, s32 index)
{
	switch (attributes->getAttributeType(index))
	{
	case io::EAT_INT:
		engine->setReturnValueInt(attributes->getAttributeAsInt(index));
		break;
	case io::EAT_FLOAT:
		engine->setReturnValueFloat(attributes->getAttributeAsFloat(index));
		break;
	case io::EAT_STRING:
	case io::EAT_ENUM:
	case io::EAT_TEXTURE:
		engine->setReturnValueString(attributes->getAttributeAsString(index).c_str());
		break;
	case io::EAT_BOOL:
		engine->setReturnValueBool(attributes->getAttributeAsBool(index));
		break;
	case io::EAT_COLOR:
	case io::EAT_COLORF:
	case io::EAT_VECTOR3D:
	{
		// A vector3d holds three numbers, so a fourth colour component cannot reach the script.
		const core::vector3df vector = attributes->getAttributeAsVector3d(index);
		engine->setReturnValueVector3d(vector.X, vector.Y, vector.Z);
		break;
	}
	// The script cannot tell an unsupported kind from a bool attribute holding false.
	default:
		engine->setReturnValueBool(false);
		break;
	}
}
