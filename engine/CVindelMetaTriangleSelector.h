#ifndef C_VINDEL_META_TRIANGLE_SELECTOR_H_INCLUDED
#define C_VINDEL_META_TRIANGLE_SELECTOR_H_INCLUDED

#include <irrArray.h>

#include "engine/IVindelMetaTriangleSelector.h"

//! Holds sub-selectors (grabbed) in the order they were added and answers every query as their
//! union, leaving out the entries made for the node to ignore.
class CVindelMetaTriangleSelector : public IVindelMetaTriangleSelector
{
public:
	CVindelMetaTriangleSelector();
	~CVindelMetaTriangleSelector() override;

	irr::s32 getTriangleCount() const override;
	void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
	                  const irr::core::matrix4* transform = 0) const override;
	void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
	                  const irr::core::aabbox3d<irr::f32>& box,
	                  const irr::core::matrix4* transform = 0) const override;
	void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
	                  const irr::core::line3d<irr::f32>& line,
	                  const irr::core::matrix4* transform = 0) const override;
	//! The node of triangle index of the most recent query's output (the engine's collision manager
	//! asks with such an index); before any query, of the full triangle list.
	irr::scene::ISceneNode* getSceneNodeForTriangle(irr::u32 triangleIndex) const override;
	irr::u32 getSelectorCount() const override { return Entries.size(); }
	irr::scene::ITriangleSelector* getSelector(irr::u32 index) override;
	const irr::scene::ITriangleSelector* getSelector(irr::u32 index) const override;

	void addTriangleSelector(irr::scene::ITriangleSelector* toAdd) override;
	void addTriangleSelector(irr::scene::ITriangleSelector* toAdd, bool isTerrain) override;
	bool removeTriangleSelector(irr::scene::ITriangleSelector* toRemove) override;
	void removeAllTriangleSelectors() override;

	void setNodeToIgnore(irr::scene::ISceneNode* node) override { NodeToIgnore = node; }
	irr::scene::ISceneNode* getNodeToIgnore() const override { return NodeToIgnore; }
	bool isTerrainEntry(irr::u32 index) const override;

private:
	struct SEntry
	{
		irr::scene::ITriangleSelector* Selector;
		bool IsTerrain;
	};

	//! One query shape over every entry that is not ignored; remembers each entry's share of the
	//! output for getSceneNodeForTriangle.
	template <class TQuery>
	void collect(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
	             const TQuery& query) const;
	bool isIgnored(const SEntry& entry) const;
	void forgetLastQuery() { LastQueryCounts.clear(); }

	irr::core::array<SEntry> Entries;
	irr::scene::ISceneNode* NodeToIgnore;
	//! Triangles each entry wrote in the last query; empty when none was made since the list changed.
	mutable irr::core::array<irr::s32> LastQueryCounts;
};

#endif
