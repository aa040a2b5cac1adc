/*
 * Fills the argument values from the engine's attribute list when the engine gives no values
 * itself, and builds a list from the values when a conversion first needs one. Both ways store the
 * list in Attributes, which the destructor drops, so one object never holds two.
 */
#include "scripting/CScriptArguments.h"

using namespace irr;

void CScriptArguments::readList()
{
	Attributes = Engine->getArguments();
	const u32 count = Attributes ? Attributes->getAttributeCount() : 0;
	Values.reset(count);
	for (u32 i = 0; i < count; ++i)
	{
		SScriptArgument& value = Values[i];
		const s32 index = s32(i);
		const io::E_ATTRIBUTE_TYPE kind = Attributes->getAttributeType(index);
		switch (kind)
		{
		case io::EAT_STRING:
			value.setString() = Attributes->getAttributeAsString(index).c_str();
			// Skips the assignment of the type below, since setString has already set it along
			// with constructing the text.
			continue;
		case io::EAT_INT:
			value.Int = Attributes->getAttributeAsInt(index);
			break;
		case io::EAT_FLOAT:
			value.Float = Attributes->getAttributeAsFloat(index);
			break;
		case io::EAT_BOOL:
			value.Bool = Attributes->getAttributeAsBool(index);
			break;
		case io::EAT_VECTOR3D:
		{
			const core::vector3df vector = Attributes->getAttributeAsVector3d(index);
			value.setVector(vector.X, vector.Y, vector.Z);
			break;
		}
		case io::EAT_USER_POINTER:
			value.Pointer = Attributes->getAttributeAsUserPointer(index);
			break;
		default:
			// Other kinds are answered by the list alone.
			break;
		}
		// A kind without a case above is recorded too, which makes the getters turn to the list.
		value.Type = kind;
	}
}

io::IAttributes* CScriptArguments::getList() const
{
	if (Attributes)
		return Attributes;
	IrrlichtDevice* device = Engine->getDevice();
	if (device)
		Attributes = CScriptArgumentLists::createNewList(device->getFileSystem(), device->getVideoDriver(),
		                                                 Values.values(), Values.count());
	return Attributes;
}
