#include "tools/CVindelActionListScanner.h"

#include "format/EVindelChunkTag.h"

using namespace irr;

namespace
{
const u32 CHUNK_HEADER_SIZE = 6;
//! Deeper lists than this are not followed; documents stay far below it.
const u32 MAX_DEPTH = 64;

u16 readU16(const u8* bytes, u32 offset)
{
	return u16(bytes[offset] | (bytes[offset + 1] << 8));
}

u32 readU32(const u8* bytes, u32 offset)
{
	return u32(bytes[offset]) | (u32(bytes[offset + 1]) << 8) | (u32(bytes[offset + 2]) << 16) |
	       (u32(bytes[offset + 3]) << 24);
}

//! The end of the chunk starting at offset with the given tag, or 0 when there is none inside end.
u32 chunkEnd(const u8* bytes, u32 offset, u32 end, u16 tag)
{
	if (end < CHUNK_HEADER_SIZE || offset > end - CHUNK_HEADER_SIZE || readU16(bytes, offset) != tag)
		return 0;
	const u64 chunkEnd = u64(offset) + CHUNK_HEADER_SIZE + readU32(bytes, offset + 2);
	return chunkEnd <= end ? u32(chunkEnd) : 0;
}
} // namespace

std::vector<CVindelActionListScanner::SActionList> CVindelActionListScanner::scan(const u8* bytes, u32 size)
{
	if (!bytes)
		return std::vector<SActionList>();
	return scanRange(bytes, 0, size, 0);
}

std::vector<CVindelActionListScanner::SActionList>
CVindelActionListScanner::scanRange(const u8* bytes, u32 begin, u32 end, u32 depth)
{
	std::vector<SActionList> lists;
	if (depth >= MAX_DEPTH)
		return lists;
	u32 offset = begin;
	while (offset + CHUNK_HEADER_SIZE <= end)
	{
		SActionList list;
		if (readList(bytes, end, offset, depth, list))
		{
			offset = chunkEnd(bytes, offset, end, EVCT_ACTION_LIST);
			lists.push_back(list);
			continue;
		}
		++offset;
	}
	return lists;
}

bool CVindelActionListScanner::readList(const u8* bytes, u32 size, u32 offset, u32 depth, SActionList& list)
{
	const u32 listEnd = chunkEnd(bytes, offset, size, EVCT_ACTION_LIST);
	const u32 payload = offset + CHUNK_HEADER_SIZE;
	if (listEnd <= payload)
		return false;
	// The tiling is checked before anything nested is looked at, so that bytes which only begin
	// like a list cost no more than one pass.
	for (u32 position = payload; position < listEnd;)
	{
		const u32 actionEnd = chunkEnd(bytes, position, listEnd, EVCT_ACTION);
		if (actionEnd < position + CHUNK_HEADER_SIZE + 4)
			return false;
		position = actionEnd;
	}
	list.Offset = offset;
	for (u32 position = payload; position < listEnd;)
	{
		const u32 actionEnd = chunkEnd(bytes, position, listEnd, EVCT_ACTION);
		SAction action;
		action.Offset = position;
		action.Size = actionEnd - position - CHUNK_HEADER_SIZE;
		action.Type = s32(readU32(bytes, position + CHUNK_HEADER_SIZE));
		action.RecordOffset = position + CHUNK_HEADER_SIZE + 4;
		action.Lists = scanRange(bytes, position + CHUNK_HEADER_SIZE + 4, actionEnd, depth + 1);
		list.Actions.push_back(action);
		position = actionEnd;
	}
	return true;
}
