/*
 * Turns converted script arguments into attribute lists and keeps up to 32 of them for reuse, one
 * for each shape, a number packed from the argument count and kinds. createList looks a kept list
 * up by shape, checks that nobody else holds it and that its attributes still match, and then
 * overwrites the values in place. In other cases it builds a new list, which is kept if there is
 * room.
 */
#include "scripting/CScriptArgumentLists.h"

#include <IAttributes.h>
#include <IFileSystem.h>

using namespace irr;

CScriptArgumentLists::CScriptArgumentLists(io::IFileSystem* fileSystem, video::IVideoDriver* driver)
    : FileSystem(fileSystem), Driver(driver)
{
}

CScriptArgumentLists::~CScriptArgumentLists()
{
	// Gives up only the reference of the cache; a list still held elsewhere lives on until its
	// holder drops it.
	for (u32 i = 0; i < KeptLists.size(); ++i)
		KeptLists[i].List->drop();
}

namespace
{
//! A four-bit code for each kind an argument can have.
u64 getKindCode(io::E_ATTRIBUTE_TYPE type)
{
	switch (type)
	{
	case io::EAT_INT:
		return 1;
	case io::EAT_FLOAT:
		return 2;
	case io::EAT_STRING:
		return 3;
	case io::EAT_BOOL:
		return 4;
	case io::EAT_VECTOR3D:
		return 5;
	case io::EAT_USER_POINTER:
		return 6;
	default:
		// Kinds without a code of their own share this one, so equal shapes do not prove equal
		// kinds; hasShape compares the real types.
		return 7;
	}
}
} // namespace

u64 CScriptArgumentLists::getShape(const SScriptArgument* values, u32 count)
{
	// Four bits of count, then four bits per kind: only lists short enough to fit are kept.
	u64 shape = count;
	// An integer followed by a string gives 2 + (1 << 4) + (3 << 8), or 0x312. The fifteenth code
	// fills the top four bits; a sixteenth would need a shift by 64, which is undefined for a
	// 64-bit number.
	for (u32 i = 0; i < count; ++i)
		shape |= getKindCode(values[i].Type) << (4 * (i + 1));
	return shape;
}

bool CScriptArgumentLists::hasShape(io::IAttributes* list, const SScriptArgument* values, u32 count)
{
	// The native that last held the list may have added or changed attributes.
	if (list->getAttributeCount() != count)
		return false;
	for (u32 i = 0; i < count; ++i)
		if (list->getAttributeType(s32(i)) != values[i].Type)
			return false;
	return true;
}

void CScriptArgumentLists::fill(io::IAttributes* list, const SScriptArgument* values, u32 count)
{
	// Writes by position and adds nothing, so the list must have passed hasShape for these same
	// values.
	for (u32 i = 0; i < count; ++i)
	{
		const SScriptArgument& value = values[i];
		const s32 index = s32(i);
		switch (value.Type)
		{
		case io::EAT_FLOAT:
			list->setAttribute(index, value.Float);
			break;
		case io::EAT_STRING:
			list->setAttribute(index, value.Text.c_str());
			break;
		case io::EAT_BOOL:
			list->setAttribute(index, value.Bool);
			break;
		case io::EAT_VECTOR3D:
			list->setAttribute(index, value.getVector());
			break;
		case io::EAT_USER_POINTER:
			list->setAttribute(index, value.Pointer);
			break;
		default:
			list->setAttribute(index, value.Int);
			break;
		}
	}
}

io::IAttributes* CScriptArgumentLists::createFreshList(const SScriptArgument* values, u32 count)
{
	return createNewList(FileSystem, Driver, values, count);
}

io::IAttributes* CScriptArgumentLists::createNewList(io::IFileSystem* fileSystem, video::IVideoDriver* driver,
                                                     const SScriptArgument* values, u32 count)
{
	io::IAttributes* list = fileSystem->createEmptyAttributes(driver);
	for (u32 i = 0; i < count; ++i)
	{
		const SScriptArgument& value = values[i];
		switch (value.Type)
		{
		case io::EAT_FLOAT:
			list->addFloat("", value.Float);
			break;
		case io::EAT_STRING:
			list->addString("", value.Text.c_str());
			break;
		case io::EAT_BOOL:
			list->addBool("", value.Bool);
			break;
		case io::EAT_VECTOR3D:
			list->addVector3d("", value.getVector());
			break;
		case io::EAT_USER_POINTER:
			list->addUserPointer("", value.Pointer);
			break;
		default:
			list->addInt("", value.Int);
			break;
		}
	}
	return list;
}

s32 CScriptArgumentLists::findKeptList(u64 shape) const
{
	for (u32 i = 0; i < KeptLists.size(); ++i)
		if (KeptLists[i].Shape == shape)
			return s32(i);
	return -1;
}

io::IAttributes* CScriptArgumentLists::createList(const SScriptArgument* values, u32 count)
{
	if (!FileSystem)
		return nullptr;
	if (count > MAX_KEPT_ARGUMENTS)
		return createFreshList(values, count);
	const u64 shape = getShape(values, count);
	const s32 kept = findKeptList(shape);
	if (kept >= 0)
	{
		io::IAttributes* list = KeptLists[u32(kept)].List;
		// Held elsewhere (a native still running, or one that kept it): the caller gets its own.
		if (list->getReferenceCount() != 1)
			return createFreshList(values, count);
		if (hasShape(list, values, count))
		{
			fill(list, values, count);
			// The caller's reference raises the count to 2, so a nested call of the same shape
			// gets a fresh list until the caller drops this one.
			list->grab();
			return list;
		}
		// The kept reference is the last one, so this destroys the changed list and frees its
		// place for the new one below.
		list->drop();
		KeptLists.erase(u32(kept));
	}
	io::IAttributes* list = createFreshList(values, count);
	if (KeptLists.size() < MAX_KEPT_LISTS)
	{
		// A second reference for the cache; the one from creation belongs to the caller. When the
		// cache is full, nothing is evicted and the list is simply not kept.
		list->grab();
		SKeptList entry = {shape, list};
		KeptLists.push_back(entry);
	}
	return list;
}
