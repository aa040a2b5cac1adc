#ifndef I_VINDEL_META_DATA_CONTAINER_H_INCLUDED
#define I_VINDEL_META_DATA_CONTAINER_H_INCLUDED

#include <irrTypes.h>

class IVindelMetaDataEntry;
class CVindelDeserializer;
class CVindelSerializer;

//! The metadata of a mesh node: an ordered list of entries, each held by one reference. Mesh
//! nodes derive from the container, so the document reader finds it from the node.
class IVindelMetaDataContainer
{
public:
	virtual ~IVindelMetaDataContainer() {}
	virtual irr::s32 getEntryCount() const = 0;
	//! Borrowed; none outside 0..count-1.
	virtual IVindelMetaDataEntry* getEntry(irr::s32 index) const = 0;
	//! Appends and grabs the entry; none is ignored.
	virtual void addEntry(IVindelMetaDataEntry* entry) = 0;
	//! Drops the first entry equal to this one and closes the gap.
	virtual void removeEntry(IVindelMetaDataEntry* entry) = 0;
	//! A new entry of the type (a room mesh entry for 0), or none; the caller drops it.
	virtual IVindelMetaDataEntry* createEntry(irr::s32 type) = 0;
	//! Writes the metadata list chunk with one entry chunk per entry. Named apart from the node's
	//! own writeRecord, which mesh nodes have beside this.
	virtual void writeMetaData(CVindelSerializer* writer) = 0;
	//! Reads a metadata list chunk's payload; the reader stands behind its header.
	virtual void readMetaData(CVindelDeserializer* reader) = 0;
	//! Replaces every entry by the other container's entries, shared.
	virtual void copyFrom(IVindelMetaDataContainer* other) = 0;
};

#endif
