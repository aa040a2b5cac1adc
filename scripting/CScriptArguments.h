#ifndef C_SCRIPT_ARGUMENTS_H_INCLUDED
#define C_SCRIPT_ARGUMENTS_H_INCLUDED

#include <IAttributes.h>
#include <ILogger.h>
#include <IrrlichtDevice.h>
#include <SColor.h>

#include "scripting/IScriptEngine.h"

//! The arguments of the running native, read once and released at the end of the native.
class CScriptArguments
{
public:
	explicit CScriptArguments(IScriptEngine* engine) : Engine(engine), Attributes(engine->getArguments()) {}
	~CScriptArguments()
	{
		if (Attributes)
			Attributes->drop();
	}
	CScriptArguments(const CScriptArguments&) = delete;
	CScriptArguments& operator=(const CScriptArguments&) = delete;

	irr::u32 count() const { return Attributes ? Attributes->getAttributeCount() : 0; }
	irr::io::E_ATTRIBUTE_TYPE type(irr::u32 index) const
	{
		return index < count() ? Attributes->getAttributeType(index) : irr::io::EAT_UNKNOWN;
	}
	//! 0 for a node: the engine's pointer attribute reads its integer through the pointer.
	irr::s32 getInt(irr::u32 index) const
	{
		if (index >= count() || type(index) == irr::io::EAT_USER_POINTER)
			return 0;
		return Attributes->getAttributeAsInt(index);
	}
	irr::f32 getFloat(irr::u32 index) const
	{
		return index < count() ? Attributes->getAttributeAsFloat(index) : 0.f;
	}
	bool getBool(irr::u32 index) const { return index < count() && Attributes->getAttributeAsBool(index); }
	//! The vector of an object argument (a plain object's x, y and z); zero past the last argument.
	irr::core::vector3df getVector(irr::u32 index) const
	{
		return index < count() ? Attributes->getAttributeAsVector3d(index) : irr::core::vector3df();
	}
	//! The pointer a node argument carries, unchecked: it may name a node that is gone, so only
	//! compare it with living nodes. None for every other value.
	void* getPointer(irr::u32 index) const
	{
		return type(index) == irr::io::EAT_USER_POINTER ? Attributes->getAttributeAsUserPointer(index) : nullptr;
	}
	irr::core::stringc getString(irr::u32 index) const
	{
		return index < count() ? Attributes->getAttributeAsString(index) : irr::core::stringc();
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
			const irr::f32 number = Attributes->getAttributeAsFloat(index);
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
	IScriptEngine* Engine;
	irr::io::IAttributes* Attributes;
};

#endif
