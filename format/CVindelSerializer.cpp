/*
 * Builds a document as one growing byte buffer, with numbers stored low byte first on every
 * platform. The typed writers break their values down until they reach writeU8 or writeBytes,
 * which append to Data. Chunks nest through OpenChunks, a stack with the offsets of size fields
 * not yet known, so each beginChunk needs its endChunk before the buffer is handed out by
 * createReadFile or writeToFile.
 */
#include "format/CVindelSerializer.h"

#include <IFileSystem.h>
#include <IReadFile.h>
#include <IWriteFile.h>
#include <ITexture.h>

#include <cstring>

using namespace irr;

CVindelSerializer::CVindelSerializer() {}

void CVindelSerializer::writeHeader(const c8* version, const c8* magic)
{
	c8 header[12];
	// Clearing first leaves bytes 8 to 11 zero; magic fills 0 to 3 and version 4 to 7. Both copies
	// take four bytes regardless of terminators, so a string passed in must have at least four
	// characters.
	std::memset(header, 0, sizeof(header));
	std::memcpy(header, magic ? magic : "vndl", 4);
	std::memcpy(header + 4, version ? version : "0530", 4);
	writeBytes(header, sizeof(header));
}

void CVindelSerializer::beginChunk(u16 tag)
{
	writeU16(tag);
	// An offset and not a pointer, since Data may move when it grows. It is taken after the tag,
	// so it names the size field itself.
	OpenChunks.push_back(Data.size());
	writeU32(0);
}

void CVindelSerializer::endChunk()
{
	if (OpenChunks.empty())
		return;
	const u32 sizeField = OpenChunks.getLast();
	OpenChunks.erase(OpenChunks.size() - 1);
	// The size counts the payload without tag or size field. A chunk begun at offset 12 has its
	// size field at 14; with 8 payload bytes Data ends at 26, and 26 - 14 - 4 = 8. Nested chunks
	// count in full, headers included.
	patchU32(sizeField, Data.size() - sizeField - 4);
}

void CVindelSerializer::writeU8(u8 value)
{
	Data.push_back(value);
}

void CVindelSerializer::writeBool(bool value)
{
	writeU8(value ? 1 : 0);
}

void CVindelSerializer::writeU16(u16 value)
{
	writeU8(u8(value & 0xFF));
	writeU8(u8(value >> 8));
}

void CVindelSerializer::writeS16(s16 value)
{
	writeU16(u16(value));
}

void CVindelSerializer::writeU32(u32 value)
{
	for (u32 i = 0; i < 4; ++i)
		writeU8(u8((value >> (8 * i)) & 0xFF));
}

void CVindelSerializer::writeS32(s32 value)
{
	writeU32(u32(value));
}

void CVindelSerializer::writeF32(f32 value)
{
	u32 bits;
	// Copies the bit pattern without converting the value: 1.0 becomes 0x3F800000, stored as 00 00
	// 80 3F.
	std::memcpy(&bits, &value, sizeof(bits));
	writeU32(bits);
}

void CVindelSerializer::writeColor(video::SColor color)
{
	// The packed colour holds alpha in its top byte, so the stored order is blue, green, red,
	// alpha.
	writeU32(color.color);
}

void CVindelSerializer::writeColorf(const video::SColorf& color)
{
	writeF32(color.r);
	writeF32(color.g);
	writeF32(color.b);
	writeF32(color.a);
}

void CVindelSerializer::writeVector3(const core::vector3df& v)
{
	writeF32(v.X);
	writeF32(v.Y);
	writeF32(v.Z);
}

void CVindelSerializer::writeVector2(const core::vector2df& v)
{
	writeF32(v.X);
	writeF32(v.Y);
}

void CVindelSerializer::writeBox(const core::aabbox3df& box)
{
	writeVector3(box.MinEdge);
	writeVector3(box.MaxEdge);
}

void CVindelSerializer::writeMatrix(const core::matrix4& m)
{
	for (u32 i = 0; i < 16; ++i)
		writeF32(m[i]);
}

void CVindelSerializer::writeString(const c8* text)
{
	const u32 length = text ? u32(std::strlen(text)) : 0;
	writeU32(length);
	writeBytes(text, length);
}

void CVindelSerializer::writeString(const core::stringc& text)
{
	writeU32(text.size());
	writeBytes(text.c_str(), text.size());
}

void CVindelSerializer::writeTexture(video::ITexture* texture)
{
	if (texture)
		writeString(texture->getName().getPath());
	else
		writeString("");
}

void CVindelSerializer::writeBytes(const void* data, u32 count)
{
	if (!data || !count)
		return;
	// With 100 bytes used and allocated, adding 10 reserves max(110, 200) = 200.
	const u32 start = Data.size();
	// set_used alone grows to the exact size; doubling keeps long documents linear to write.
	if (Data.allocated_size() < start + count)
		Data.reallocate(core::max_(start + count, Data.allocated_size() * 2));
	Data.set_used(start + count);
	std::memcpy(Data.pointer() + start, data, count);
}

void CVindelSerializer::patchU32(u32 offset, u32 value)
{
	// Patching never extends the buffer: a field that does not lie wholly inside the written bytes
	// is left out.
	if (offset + 4 > Data.size())
		return;
	for (u32 i = 0; i < 4; ++i)
		Data[offset + i] = u8((value >> (8 * i)) & 0xFF);
}

io::IReadFile* CVindelSerializer::createReadFile(io::IFileSystem* fileSystem, const io::path& name) const
{
	if (!fileSystem)
		return nullptr;
	// The memory file deletes the copy with delete[] when it is dropped.
	c8* copy = new c8[Data.size() ? Data.size() : 1];
	if (Data.size())
		std::memcpy(copy, Data.const_pointer(), Data.size());
	return fileSystem->createMemoryReadFile(copy, s32(Data.size()), name, true);
}

bool CVindelSerializer::writeToFile(io::IWriteFile* file) const
{
	if (!file)
		return false;
	if (Data.empty())
		return true;
	return file->write(Data.const_pointer(), Data.size()) == s32(Data.size());
}
