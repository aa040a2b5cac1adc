/*
 * Implements IVindelMetaDataContainer over an array of counted entry pointers, for classes that
 * carry metadata.
 */
#ifndef C_VINDEL_META_DATA_CONTAINER_H_INCLUDED
#define C_VINDEL_META_DATA_CONTAINER_H_INCLUDED

#include <irrArray.h>

#include "document/IVindelMetaDataContainer.h"

//! The metadata container that mesh nodes derive from.
class CVindelMetaDataContainer : public IVindelMetaDataContainer
{
public:
	CVindelMetaDataContainer() {}
	~CVindelMetaDataContainer() override;

	irr::s32 getEntryCount() const override { return irr::s32(Entries.size()); }
	IVindelMetaDataEntry* getEntry(irr::s32 index) const override;
	void addEntry(IVindelMetaDataEntry* entry) override;
	void removeEntry(IVindelMetaDataEntry* entry) override;
	IVindelMetaDataEntry* createEntry(irr::s32 type) override;
	void writeMetaData(CVindelSerializer* writer) override;
	void readMetaData(CVindelDeserializer* reader) override;
	void copyFrom(IVindelMetaDataContainer* other) override;

	//! Drops every entry.
	void removeAllEntries();

private:
	// Not copyable: a member-wise copy would duplicate the pointers without grabbing them, and
	// both destructors would drop them. copyFrom takes proper references instead.
	CVindelMetaDataContainer(const CVindelMetaDataContainer&) = delete;
	CVindelMetaDataContainer& operator=(const CVindelMetaDataContainer&) = delete;

	// Holds one reference per element and no null, because addEntry refuses it; the loops rely on
	// that.
	irr::core::array<IVindelMetaDataEntry*> Entries;
};

#endif
