#ifndef I_VINDEL_META_DATA_ENTRY_H_INCLUDED
#define I_VINDEL_META_DATA_ENTRY_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>

class CVindelDeserializer;
class CVindelSerializer;

//! One typed entry of the metadata the editing tool attaches to a mesh node.
class IVindelMetaDataEntry : public virtual irr::IReferenceCounted
{
public:
	enum EType
	{
		TYPE_ROOM_MESH = 0
	};

	virtual irr::s32 getType() const = 0;
	//! Writes the entry's data (the container writes the type before it).
	virtual void writeRecord(CVindelSerializer* writer) = 0;
	//! Reads the entry's data; the container has read the type.
	virtual void readRecord(CVindelDeserializer* reader) = 0;
	//! A new entry with the same content; the caller drops it.
	virtual IVindelMetaDataEntry* createCopy() = 0;
};

#endif
