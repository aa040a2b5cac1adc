/*
 * Serves reads and seeks from bytes held in memory, around one position that stays between zero
 * and the size.
 */
#include "engine/CVindelMemoryReadFile.h"

#include <cstring>

using namespace irr;

CVindelMemoryReadFile::CVindelMemoryReadFile(core::array<u8>& bytes, const io::path& name)
    : Name(name), Position(0)
{
	Bytes.swap(bytes);
}

s32 CVindelMemoryReadFile::read(void* buffer, u32 sizeToRead)
{
	const long left = getSize() - Position;
	// With 10 bytes left, a request for 16 copies and returns 10; at the end it returns 0.
	const u32 count = long(sizeToRead) < left ? sizeToRead : u32(left);
	if (count == 0)
		return 0;
	std::memcpy(buffer, Bytes.const_pointer() + Position, count);
	Position += long(count);
	return s32(count);
}

bool CVindelMemoryReadFile::seek(long finalPos, bool relativeMovement)
{
	const long target = relativeMovement ? Position + finalPos : finalPos;
	if (target < 0 || target > getSize())
		return false;
	Position = target;
	return true;
}
