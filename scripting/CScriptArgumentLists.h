#ifndef C_SCRIPT_ARGUMENT_LISTS_H_INCLUDED
#define C_SCRIPT_ARGUMENT_LISTS_H_INCLUDED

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

//! One converted argument of a native.
struct SScriptArgument
{
	irr::io::E_ATTRIBUTE_TYPE Type = irr::io::EAT_INT;
	irr::s32 Int = 0;
	irr::f32 Float = 0.f;
	bool Bool = false;
	irr::core::vector3df Vector;
	void* Pointer = nullptr;
	std::string Text;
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
