#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/CVindelNodeSet.h"

using namespace irr;

namespace
{
const scene::ISceneNode* fakeNode(u32 i)
{
	// Only compared, never followed: any aligned address will do.
	return reinterpret_cast<const scene::ISceneNode*>(std::uintptr_t(0x10000) + std::uintptr_t(i) * 48);
}
} // namespace

TEST(EngineNodeSet, KeepsWhatWasInsertedThroughErasuresGrowthAndClearing)
{
	CVindelNodeSet set;
	EXPECT_FALSE(set.contains(fakeNode(1))) << "an empty set";
	const u32 count = 5000;
	for (u32 i = 0; i < count; ++i)
		set.insert(fakeNode(i));
	set.insert(fakeNode(7));
	set.insert(nullptr);
	EXPECT_EQ(set.size(), count) << "no duplicates, no null";
	for (u32 i = 0; i < count; i += 3)
		set.erase(fakeNode(i));
	set.erase(fakeNode(count + 1));
	for (u32 i = 0; i < count; ++i)
		ASSERT_EQ(set.contains(fakeNode(i)), i % 3 != 0) << i;
	// Erased slots are taken again, and what lies behind them is still found.
	for (u32 i = 0; i < count; i += 3)
		set.insert(fakeNode(i));
	for (u32 i = 0; i < 2 * count; ++i)
		ASSERT_EQ(set.contains(fakeNode(i)), i < count) << i;
	EXPECT_EQ(set.size(), count);
	set.clear();
	EXPECT_EQ(set.size(), 0u);
	EXPECT_FALSE(set.contains(fakeNode(3)));
}
