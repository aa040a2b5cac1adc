#ifndef C_SCRIPT_ARGUMENTS_H_INCLUDED
#define C_SCRIPT_ARGUMENTS_H_INCLUDED

#include <IAttributes.h>
#include <IFileSystem.h>
#include <ILogger.h>
#include <IrrlichtDevice.h>
#include <SColor.h>

#include "scripting/CScriptArgumentValues.h"
#include "scripting/IScriptEngine.h"

//! The arguments of the running native, read once and released at the end of the native. Each
//! value answers directly where an attribute list would give it back unchanged (a number as a
//! number, a string as its text...); every other conversion (a number's text, a string's number, a
//! float as an integer...) is the list's own, on a list of the same values built the first time
//! one is asked for.
class CScriptArguments
{
public:
	explicit CScriptArguments(IScriptEngine* engine) : Engine(engine), Attributes(nullptr)
	{
		if (!engine->getArgumentValues(Values))
			readList();
	}
	~CScriptArguments()
	{
		if (Attributes)
			Attributes->drop();
	}
	CScriptArguments(const CScriptArguments&) = delete;
	CScriptArguments& operator=(const CScriptArguments&) = delete;

	irr::u32 count() const { return Values.count(); }
	irr::io::E_ATTRIBUTE_TYPE type(irr::u32 index) const
	{
		return index < Values.count() ? Values[index].Type : irr::io::EAT_UNKNOWN;
	}
	//! 0 for a node: the engine's pointer attribute reads its integer through the pointer.
	irr::s32 getInt(irr::u32 index) const
	{
		const irr::io::E_ATTRIBUTE_TYPE kind = type(index);
		if (kind == irr::io::EAT_INT)
			return Values[index].Int;
		if (kind == irr::io::EAT_UNKNOWN || kind == irr::io::EAT_USER_POINTER)
			return 0;
		irr::io::IAttributes* list = getList();
		return list ? list->getAttributeAsInt(index) : 0;
	}
	irr::f32 getFloat(irr::u32 index) const
	{
		const irr::io::E_ATTRIBUTE_TYPE kind = type(index);
		if (kind == irr::io::EAT_FLOAT)
			return Values[index].Float;
		if (kind == irr::io::EAT_INT)
			return irr::f32(Values[index].Int);
		if (kind == irr::io::EAT_UNKNOWN)
			return 0.f;
		irr::io::IAttributes* list = getList();
		return list ? list->getAttributeAsFloat(index) : 0.f;
	}
	bool getBool(irr::u32 index) const
	{
		const irr::io::E_ATTRIBUTE_TYPE kind = type(index);
		if (kind == irr::io::EAT_BOOL)
			return Values[index].Bool;
		if (kind == irr::io::EAT_UNKNOWN)
			return false;
		irr::io::IAttributes* list = getList();
		return list && list->getAttributeAsBool(index);
	}
	//! The vector of an object argument (a plain object's x, y and z); zero past the last argument.
	irr::core::vector3df getVector(irr::u32 index) const
	{
		const irr::io::E_ATTRIBUTE_TYPE kind = type(index);
		if (kind == irr::io::EAT_VECTOR3D)
			return Values[index].getVector();
		if (kind == irr::io::EAT_UNKNOWN)
			return irr::core::vector3df();
		irr::io::IAttributes* list = getList();
		return list ? list->getAttributeAsVector3d(index) : irr::core::vector3df();
	}
	//! The pointer a node argument carries, unchecked: it may name a node that is gone, so only
	//! compare it with living nodes. None for every other value.
	void* getPointer(irr::u32 index) const
	{
		return type(index) == irr::io::EAT_USER_POINTER ? Values[index].Pointer : nullptr;
	}
	//! A string argument's text up to its first zero byte, as the list keeps it.
	irr::core::stringc getString(irr::u32 index) const
	{
		const irr::io::E_ATTRIBUTE_TYPE kind = type(index);
		if (kind == irr::io::EAT_STRING)
			return irr::core::stringc(Values[index].Text.c_str());
		if (kind == irr::io::EAT_UNKNOWN)
			return irr::core::stringc();
		irr::io::IAttributes* list = getList();
		return list ? list->getAttributeAsString(index) : irr::core::stringc();
	}
	//! The same text without a copy, valid while the native runs; none for any other value.
	const irr::c8* getText(irr::u32 index) const
	{
		return type(index) == irr::io::EAT_STRING ? Values[index].Text.c_str() : nullptr;
	}
	//! The text as wide characters, one per byte.
	irr::core::stringw getWideString(irr::u32 index) const
	{
		const irr::core::stringc bytes = getString(index);
		irr::core::stringw wide;
		wide.reserve(bytes.size() + 1);
		for (irr::u32 i = 0; i < bytes.size(); ++i)
			wide.append(wchar_t(irr::u8(bytes[i])));
		return wide;
	}
	//! A 32-bit ARGB colour. Numbers beyond the signed range arrive as floats; they wrap to the
	//! unsigned value instead of saturating, so 0xFFFF0000 stays opaque red.
	irr::video::SColor getColor(irr::u32 index) const
	{
		if (type(index) == irr::io::EAT_FLOAT)
		{
			const irr::f32 number = getFloat(index);
			const bool inRange = number > -4294967296.f && number < 4294967296.f;
			return irr::video::SColor(inRange ? irr::u32(irr::s64(number)) : 0u);
		}
		return irr::video::SColor(irr::u32(getInt(index)));
	}

	//! Writes one line to the device log; hint may be none.
	void log(const irr::c8* text, const irr::c8* hint = nullptr,
	         irr::ELOG_LEVEL level = irr::ELL_WARNING) const
	{
		irr::IrrlichtDevice* device = Engine->getDevice();
		if (!device)
			return;
		if (hint)
			device->getLogger()->log(text, hint, level);
		else
			device->getLogger()->log(text, level);
	}

private:
	//! Takes the engine's list, for an engine that gives no values, and reads the value of each
	//! attribute of a kind the values can hold.
	void readList();
	//! Borrowed; the list of the values, built on first use; none without a device.
	irr::io::IAttributes* getList() const;

	IScriptEngine* Engine;
	mutable irr::io::IAttributes* Attributes;
	CScriptArgumentValues Values;
};

#endif
