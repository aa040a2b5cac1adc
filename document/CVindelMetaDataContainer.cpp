/*
 * Keeps an ordered list of metadata entries and moves it to and from chunks. Reading walks the
 * entry chunks, has createEntry pick a class by type code and lets the entry read its own fields;
 * writing mirrors that layout. The list holds one reference per stored pointer, taken in addEntry
 * and given back on removal or destruction.
 */
#include "document/CVindelMetaDataContainer.h"

#include "document/CVindelMetaDataEntryRoomMesh.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;

CVindelMetaDataContainer::~CVindelMetaDataContainer()
{
	removeAllEntries();
}

IVindelMetaDataEntry* CVindelMetaDataContainer::getEntry(s32 index) const
{
	if (index < 0 || index >= getEntryCount())
		return nullptr;
	return Entries[u32(index)];
}

void CVindelMetaDataContainer::addEntry(IVindelMetaDataEntry* entry)
{
	if (!entry)
		return;
	entry->grab();
	Entries.push_back(entry);
}

void CVindelMetaDataContainer::removeEntry(IVindelMetaDataEntry* entry)
{
	for (u32 i = 0; i < Entries.size(); ++i)
	{
		if (Entries[i] == entry)
		{
			// Only the first match goes: an entry added twice holds two references, and one call
			// gives back one of them.
			Entries.erase(i);
			entry->drop();
			return;
		}
	}
}

void CVindelMetaDataContainer::removeAllEntries()
{
	for (u32 i = 0; i < Entries.size(); ++i)
		Entries[i]->drop();
	Entries.clear();
}

IVindelMetaDataEntry* CVindelMetaDataContainer::createEntry(s32 type)
{
	if (type == IVindelMetaDataEntry::TYPE_ROOM_MESH)
		return new CVindelMetaDataEntryRoomMesh();
	return nullptr;
}

void CVindelMetaDataContainer::writeMetaData(CVindelSerializer* writer)
{
	writer->beginChunk(EVCT_METADATA_LIST);
	for (u32 i = 0; i < Entries.size(); ++i)
	{
		writer->beginChunk(EVCT_METADATA_ENTRY);
		writer->writeS32(Entries[i]->getType());
		Entries[i]->writeRecord(writer);
		writer->endChunk();
	}
	writer->endChunk();
}

void CVindelMetaDataContainer::readMetaData(CVindelDeserializer* reader)
{
	const long end = reader->getChunkEnd();
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		if (reader->readChunkHeader() != EVCT_METADATA_ENTRY)
		{
			reader->skipChunk();
			continue;
		}
		IVindelMetaDataEntry* entry = createEntry(reader->readS32());
		if (!entry)
		{
			reader->skipChunk();
			continue;
		}
		const bool confined = reader->beginChunkRecord();
		entry->readRecord(reader);
		reader->endChunkRecord(confined);
		addEntry(entry);
		// addEntry took its own reference, so the one from creation is given back here.
		entry->drop();
	}
}

void CVindelMetaDataContainer::copyFrom(IVindelMetaDataContainer* other)
{
	// Copying from itself would empty the list before it is read.
	if (other == this)
		return;
	removeAllEntries();
	if (!other)
		return;
	// The entry objects are shared, not cloned: a change made through one container shows in the
	// other.
	for (s32 i = 0; i < other->getEntryCount(); ++i)
		addEntry(other->getEntry(i));
}
