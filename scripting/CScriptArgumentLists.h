#ifndef C_SCRIPT_ARGUMENT_LISTS_H_INCLUDED
#define C_SCRIPT_ARGUMENT_LISTS_H_INCLUDED

#include <new>
#include <string>
#include <EAttributes.h>
#include <irrArray.h>
#include <vector3d.h>

namespace irr
{
namespace io
{
class IAttributes;
class IFileSystem;
} // namespace io
namespace video
{
class IVideoDriver;
}
} // namespace irr

//! One converted argument of a native. Only the field of its kind holds a value, and the text
//! exists only for a string: every call converts its arguments, so setting one up costs little.
struct SScriptArgument
{
	SScriptArgument() : Int(0) {}
	~SScriptArgument()
	{
		if (Type == irr::io::EAT_STRING)
			Text.~basic_string();
	}
	SScriptArgument(const SScriptArgument&) = delete;
	SScriptArgument& operator=(const SScriptArgument&) = delete;

	//! Makes the argument an empty string and gives its text to fill.
	std::string& setString()
	{
		if (Type != irr::io::EAT_STRING)
		{
			new (&Text) std::string();
			Type = irr::io::EAT_STRING;
		}
		return Text;
	}
	irr::core::vector3df getVector() const
	{
		return irr::core::vector3df(Coordinates[0], Coordinates[1], Coordinates[2]);
	}
	void setVector(irr::f32 x, irr::f32 y, irr::f32 z)
	{
		Coordinates[0] = x;
		Coordinates[1] = y;
		Coordinates[2] = z;
	}

	//! Set through setString for a string; any other kind may be set directly.
	irr::io::E_ATTRIBUTE_TYPE Type = irr::io::EAT_INT;
	union
	{
		irr::s32 Int;
		irr::f32 Float;
		bool Bool;
		irr::f32 Coordinates[3];
		void* Pointer;
		//! Only while Type is a string.
		std::string Text;
	};
};

//! Hands out the attribute lists of native arguments. A native called again with arguments of the
//! same kinds gets the list of its last call back with new values, when nobody else holds it, so
//! a call costs no allocations of the engine's attribute objects.
class CScriptArgumentLists
{
public:
	CScriptArgumentLists(irr::io::IFileSystem* fileSystem, irr::video::IVideoDriver* driver);
	~CScriptArgumentLists();
	CScriptArgumentLists(const CScriptArgumentLists&) = delete;
	CScriptArgumentLists& operator=(const CScriptArgumentLists&) = delete;

	//! A list with one unnamed attribute per value, in order; the caller drops it.
	irr::io::IAttributes* createList(const SScriptArgument* values, irr::u32 count);
	//! The same list, always new and never kept; the caller drops it.
	static irr::io::IAttributes* createNewList(irr::io::IFileSystem* fileSystem,
	                                           irr::video::IVideoDriver* driver,
	                                           const SScriptArgument* values, irr::u32 count);

	enum
	{
		MAX_KEPT_ARGUMENTS = 15,
		MAX_KEPT_LISTS = 32
	};

private:
	struct SKeptList
	{
		irr::u64 Shape;
		irr::io::IAttributes* List;
	};

	static irr::u64 getShape(const SScriptArgument* values, irr::u32 count);
	static bool hasShape(irr::io::IAttributes* list, const SScriptArgument* values, irr::u32 count);
	static void fill(irr::io::IAttributes* list, const SScriptArgument* values, irr::u32 count);
	irr::io::IAttributes* createFreshList(const SScriptArgument* values, irr::u32 count);
	irr::s32 findKeptList(irr::u64 shape) const;

	irr::io::IFileSystem* FileSystem;
	irr::video::IVideoDriver* Driver;
	irr::core::array<SKeptList> KeptLists;
};

#endif
