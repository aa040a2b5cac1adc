/*
 * Joins several triangle selectors into one. The three getTriangles forms differ only in the call
 * they hand to collect, which fills one output buffer entry after entry and records how many
 * triangles each entry wrote. getSceneNodeForTriangle uses these counts to lead an index in that
 * output back to an entry and its node. The counts match the entries by position, so a change of
 * the list forgets them.
 */
#include "engine/CVindelMetaTriangleSelector.h"

#include <ISceneNode.h>

#include "engine/VindelTriangleSelectors.h"

using namespace irr;

IVindelMetaTriangleSelector* createVindelMetaTriangleSelector()
{
	return new CVindelMetaTriangleSelector();
}

CVindelMetaTriangleSelector::CVindelMetaTriangleSelector() : NodeToIgnore(nullptr) {}

CVindelMetaTriangleSelector::~CVindelMetaTriangleSelector()
{
	removeAllTriangleSelectors();
}

s32 CVindelMetaTriangleSelector::getTriangleCount() const
{
	// Ignored entries count too, so the sum can be more than a query writes.
	s32 count = 0;
	for (u32 i = 0; i < Entries.size(); ++i)
		count += Entries[i].Selector->getTriangleCount();
	return count;
}

bool CVindelMetaTriangleSelector::isIgnored(const SEntry& entry) const
{
	// The node of triangle 0 stands for the whole entry; with no node to ignore, the selector is
	// not even asked.
	return NodeToIgnore && entry.Selector->getSceneNodeForTriangle(0) == NodeToIgnore;
}

template <class TQuery>
void CVindelMetaTriangleSelector::collect(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                          const TQuery& query) const
{
	LastQueryCounts.set_used(Entries.size());
	s32 written = 0;
	for (u32 i = 0; i < Entries.size(); ++i)
	{
		s32 count = 0;
		// Each entry gets the room its predecessors left: with arraySize 100 and 60 written, the
		// next one starts at triangles + 60 and may write 40. An ignored entry, or one reached
		// when the buffer is full, records 0, which keeps the counts in step with Entries.
		if (written < arraySize && !isIgnored(Entries[i]))
			query(Entries[i].Selector, triangles + written, arraySize - written, count);
		LastQueryCounts[i] = count;
		written += count;
	}
	outTriangleCount = written;
}

void CVindelMetaTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize,
                                               s32& outTriangleCount, const core::matrix4* transform) const
{
	collect(triangles, arraySize, outTriangleCount,
	        [transform](scene::ITriangleSelector* selector, core::triangle3df* out, s32 size, s32& count)
	        { selector->getTriangles(out, size, count, transform); });
}

void CVindelMetaTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize,
                                               s32& outTriangleCount, const core::aabbox3d<f32>& box,
                                               const core::matrix4* transform) const
{
	collect(triangles, arraySize, outTriangleCount,
	        [&box, transform](scene::ITriangleSelector* selector, core::triangle3df* out, s32 size,
	                          s32& count) { selector->getTriangles(out, size, count, box, transform); });
}

void CVindelMetaTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize,
                                               s32& outTriangleCount, const core::line3d<f32>& line,
                                               const core::matrix4* transform) const
{
	collect(triangles, arraySize, outTriangleCount,
	        [&line, transform](scene::ITriangleSelector* selector, core::triangle3df* out, s32 size,
	                           s32& count) { selector->getTriangles(out, size, count, line, transform); });
}

scene::ISceneNode* CVindelMetaTriangleSelector::getSceneNodeForTriangle(u32 triangleIndex) const
{
	// The engine's collision manager names a triangle by its index in the output of the query it
	// just made, which for box and line queries is not its index in the full list.
	const bool useLastQuery = LastQueryCounts.size() == Entries.size();
	u32 first = 0;
	for (u32 i = 0; i < Entries.size(); ++i)
	{
		const s32 count = useLastQuery ? LastQueryCounts[i] : Entries[i].Selector->getTriangleCount();
		// With counts 5, 0 and 7, index 8 passes the first entry, skips the empty one and becomes
		// index 3 of the third.
		if (count > 0 && triangleIndex < first + u32(count))
			return Entries[i].Selector->getSceneNodeForTriangle(triangleIndex - first);
		first += u32(core::max_(count, 0));
	}
	return nullptr;
}

scene::ITriangleSelector* CVindelMetaTriangleSelector::getSelector(u32 index)
{
	return index < Entries.size() ? Entries[index].Selector : nullptr;
}

const scene::ITriangleSelector* CVindelMetaTriangleSelector::getSelector(u32 index) const
{
	return index < Entries.size() ? Entries[index].Selector : nullptr;
}

void CVindelMetaTriangleSelector::addTriangleSelector(scene::ITriangleSelector* toAdd)
{
	addTriangleSelector(toAdd, isTerrainTriangleSelector(toAdd));
}

void CVindelMetaTriangleSelector::addTriangleSelector(scene::ITriangleSelector* toAdd, bool isTerrain)
{
	// Holding itself, the selector would call itself without end on a query, and its own reference
	// would keep it alive.
	if (!toAdd || toAdd == this)
		return;
	toAdd->grab();
	SEntry entry;
	entry.Selector = toAdd;
	entry.IsTerrain = isTerrain;
	Entries.push_back(entry);
	forgetLastQuery();
}

bool CVindelMetaTriangleSelector::removeTriangleSelector(scene::ITriangleSelector* toRemove)
{
	// Only the first match goes: a selector added twice has two entries and two references, and
	// takes two removals.
	for (u32 i = 0; i < Entries.size(); ++i)
	{
		if (Entries[i].Selector != toRemove)
			continue;
		Entries.erase(i);
		forgetLastQuery();
		// Dropped last, as this may be the final reference; the list no longer names the selector
		// by then.
		toRemove->drop();
		return true;
	}
	return false;
}

void CVindelMetaTriangleSelector::removeAllTriangleSelectors()
{
	for (u32 i = 0; i < Entries.size(); ++i)
		Entries[i].Selector->drop();
	Entries.clear();
	forgetLastQuery();
}

bool CVindelMetaTriangleSelector::isTerrainEntry(u32 index) const
{
	return index < Entries.size() && Entries[index].IsTerrain;
}
