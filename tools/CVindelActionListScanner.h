#ifndef C_VINDEL_ACTION_LIST_SCANNER_H_INCLUDED
#define C_VINDEL_ACTION_LIST_SCANNER_H_INCLUDED

#include <irrTypes.h>

#include <vector>

//! Finds the action lists inside a behaviour's or an action's record without knowing the record's
//! own layout (that is the class's business): a list is a tag 29 chunk whose payload is tiled
//! exactly by one or more tag 30 chunks, each at least the four bytes of its type. An empty list
//! is too short to be told from other bytes and is not reported.
class CVindelActionListScanner
{
public:
	struct SAction;
	struct SActionList
	{
		//! Offset of the list's chunk header from the start of the scanned bytes.
		irr::u32 Offset = 0;
		std::vector<SAction> Actions;
	};
	struct SAction
	{
		irr::u32 Offset = 0;
		irr::s32 Type = -1;
		irr::u32 Size = 0;
		//! Offset of the action's own record, after its type.
		irr::u32 RecordOffset = 0;
		//! Lists inside the action's own record (If, play movie, ...).
		std::vector<SActionList> Lists;
	};

	//! Every list found in the bytes, in order; lists never overlap.
	static std::vector<SActionList> scan(const irr::u8* bytes, irr::u32 size);

private:
	//! The list whose chunk starts at offset, when the bytes there form one; depth bounds nesting.
	static bool readList(const irr::u8* bytes, irr::u32 size, irr::u32 offset, irr::u32 depth,
	                     SActionList& list);
	static std::vector<SActionList> scanRange(const irr::u8* bytes, irr::u32 begin, irr::u32 end,
	                                          irr::u32 depth);
};

#endif
