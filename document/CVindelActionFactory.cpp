/*
 * Maps action type numbers to creator functions and frames lists of actions in the chunk format. A
 * list is read in two steps: beginActionListRecord takes the header, then readActionRecords
 * creates, fills and adds one action per record through the handler. Each action chunk starts with
 * its type number, because the reader needs it before there is an object to read the rest.
 */
#include "document/CVindelActionFactory.h"

#include "actions/IOrvAction.h"
#include "actions/IOrvActionHandler.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;

namespace
{
// One slot per type, 27 in all. The table starts out zeroed, and a null slot means the type is
// unknown.
VindelActionCreator Creators[CVindelActionFactory::LAST_TYPE - CVindelActionFactory::FIRST_TYPE + 1] = {};

bool isActionType(s32 typeId)
{
	return typeId >= CVindelActionFactory::FIRST_TYPE && typeId <= CVindelActionFactory::LAST_TYPE;
}
} // namespace

bool CVindelActionFactory::registerActionType(s32 typeId, VindelActionCreator creator)
{
	if (!isActionType(typeId))
		return false;
	Creators[typeId - FIRST_TYPE] = creator;
	return true;
}

VindelActionCreator CVindelActionFactory::getCreator(s32 typeId)
{
	return isActionType(typeId) ? Creators[typeId - FIRST_TYPE] : nullptr;
}

IOrvAction* CVindelActionFactory::createAction(s32 typeId)
{
	VindelActionCreator creator = getCreator(typeId);
	return creator ? creator() : nullptr;
}

bool CVindelActionFactory::beginActionListRecord(CVindelDeserializer* reader)
{
	if (reader->readChunkHeader() == EVCT_ACTION_LIST)
		return true;
	reader->skipChunk();
	return false;
}

void CVindelActionFactory::readActionRecords(CVindelDeserializer* reader, IOrvActionHandler* handler)
{
	const long end = reader->getChunkEnd();
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		if (reader->readChunkHeader() != EVCT_ACTION)
		{
			reader->skipChunk();
			continue;
		}
		// Kept here because readRecord may read headers of its own, such as those of a nested
		// action list, after which getChunkEnd no longer gives this action's end.
		const long actionEnd = reader->getChunkEnd();
		IOrvAction* action = handler ? handler->createActionByType(reader->readS32()) : nullptr;
		if (!action)
		{
			reader->skipChunk();
			continue;
		}
		const bool confined = reader->beginChunkRecord();
		action->readRecord(reader);
		reader->endChunkRecord(confined);
		handler->addAction(action);
		// Gives up the reference from creation; the action lives on through the handler's list.
		action->drop();
		// A record that reads less than its chunk holds must not leave the rest to the next header.
		reader->seek(actionEnd);
	}
	// Fields of the record that holds the list come after it, also when the list is empty.
	reader->seek(end);
}

void CVindelActionFactory::writeActionListRecord(CVindelSerializer* writer, IOrvActionHandler* handler)
{
	writer->beginChunk(EVCT_ACTION_LIST);
	// Without a handler an empty list chunk is still written, so a reader finds the header it
	// expects before the fields that follow.
	const s32 count = handler ? handler->getActionCount() : 0;
	for (s32 i = 0; i < count; ++i)
	{
		IOrvAction* action = handler->getAction(i);
		if (!action)
			continue;
		writer->beginChunk(EVCT_ACTION);
		writer->writeS32(action->getType());
		action->writeRecord(writer);
		writer->endChunk();
	}
	writer->endChunk();
}
