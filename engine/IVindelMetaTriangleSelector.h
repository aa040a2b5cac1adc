#ifndef I_VINDEL_META_TRIANGLE_SELECTOR_H_INCLUDED
#define I_VINDEL_META_TRIANGLE_SELECTOR_H_INCLUDED

#include <IMetaTriangleSelector.h>

//! The meta triangle selector of this system: the engine's meta selector with a node whose
//! triangles every query leaves out, and a terrain flag per entry.
class IVindelMetaTriangleSelector : public irr::scene::IMetaTriangleSelector
{
public:
	//! Adds a selector (grabbed) whose entry carries the given terrain flag. The plain
	//! addTriangleSelector takes the flag the selector was created with (isTerrainTriangleSelector).
	virtual void addTriangleSelector(irr::scene::ITriangleSelector* toAdd, bool isTerrain) = 0;
	using irr::scene::IMetaTriangleSelector::addTriangleSelector;

	//! While a node is set, every triangle query skips each entry made for that node; null ends it.
	//! The node is not grabbed and is only compared, never dereferenced.
	virtual void setNodeToIgnore(irr::scene::ISceneNode* node) = 0;
	virtual irr::scene::ISceneNode* getNodeToIgnore() const = 0;

	//! The terrain flag of entry index (the order of getSelector); false outside the list.
	virtual bool isTerrainEntry(irr::u32 index) const = 0;
};

//! Borrowed; the system's meta selector behind a selector, or none for any other selector.
inline IVindelMetaTriangleSelector* getVindelMetaTriangleSelector(irr::scene::ITriangleSelector* selector)
{
	return dynamic_cast<IVindelMetaTriangleSelector*>(selector);
}

//! A new meta selector of this system; the caller drops it.
IVindelMetaTriangleSelector* createVindelMetaTriangleSelector();

#endif
