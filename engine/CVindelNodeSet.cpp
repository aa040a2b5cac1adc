/*
 * Keeps the set in one flat table: slotOf gives a pointer's first slot, and insert, erase and
 * contains step on from there, wrapping at the end, until they meet the node or an empty slot. An
 * erased slot keeps a tombstone, so that searches running past it still reach the nodes behind.
 * Count holds the nodes alone, Used the tombstones as well; growth goes by Used, so that empty
 * slots remain to end a search.
 */
#include "engine/CVindelNodeSet.h"

#include <algorithm>

using namespace irr;

namespace
{
const scene::ISceneNode* const TOMBSTONE = reinterpret_cast<const scene::ISceneNode*>(std::uintptr_t(1));
const u32 SMALLEST_TABLE = 64;
} // namespace

void CVindelNodeSet::clear()
{
	std::fill(Slots.begin(), Slots.end(), nullptr);
	Count = 0;
	Used = 0;
}

void CVindelNodeSet::reserve(u32 count)
{
	// At most half full, so that probes stay short.
	u32 size = SMALLEST_TABLE;
	// For 100 entries the size goes 64, 128, 256, since 200 slots do not fit in 128.
	while (size < count * 2)
		size *= 2;
	if (size <= Slots.size())
		return;
	std::vector<const scene::ISceneNode*> old;
	old.swap(Slots);
	Slots.assign(size, nullptr);
	Count = 0;
	Used = 0;
	for (const scene::ISceneNode* node : old)
		if (node && node != TOMBSTONE)
			insert(node);
}

u32 CVindelNodeSet::slotOf(const scene::ISceneNode* node) const
{
	// Nodes are aligned heap blocks: the low bits say nothing, the multiplication spreads the rest.
	const std::uint64_t key = std::uint64_t(reinterpret_cast<std::uintptr_t>(node)) >> 4;
	return u32((key * 0x9E3779B97F4A7C15ull) >> 32) & u32(Slots.size() - 1);
}

void CVindelNodeSet::grow()
{
	// A table of 64 asks for 64 entries and so becomes 128; the refill leaves the tombstones
	// behind.
	reserve(Slots.empty() ? SMALLEST_TABLE / 2 : u32(Slots.size()));
}

void CVindelNodeSet::insert(const scene::ISceneNode* node)
{
	if (!node || node == TOMBSTONE)
		return;
	if ((Used + 1) * 2 > Slots.size())
		grow();
	u32 slot = slotOf(node);
	const u32 mask = u32(Slots.size() - 1);
	// A tombstone is noted but not filled at once, as the node may still sit further along.
	s64 firstFree = -1;
	while (Slots[slot])
	{
		if (Slots[slot] == node)
			return;
		if (Slots[slot] == TOMBSTONE && firstFree < 0)
			firstFree = slot;
		slot = (slot + 1) & mask;
	}
	if (firstFree >= 0)
		slot = u32(firstFree);
	else
		++Used;
	Slots[slot] = node;
	++Count;
}

void CVindelNodeSet::erase(const scene::ISceneNode* node)
{
	if (Slots.empty() || !node || node == TOMBSTONE)
		return;
	const u32 mask = u32(Slots.size() - 1);
	for (u32 slot = slotOf(node); Slots[slot]; slot = (slot + 1) & mask)
		if (Slots[slot] == node)
		{
			Slots[slot] = TOMBSTONE;
			--Count;
			return;
		}
}

bool CVindelNodeSet::contains(const scene::ISceneNode* node) const
{
	if (Slots.empty() || !node || node == TOMBSTONE)
		return false;
	const u32 mask = u32(Slots.size() - 1);
	for (u32 slot = slotOf(node); Slots[slot]; slot = (slot + 1) & mask)
		if (Slots[slot] == node)
			return true;
	return false;
}
