/*
 * Lists the nodes of a scene that carry a game character behaviour and sorts them into square
 * cells on X and Z, to find the nearest match for a searcher. findNearest first has refresh
 * rebuild the list when the draw count or the action run count has changed, then placeDirty moves
 * the entries that noteAnimated marked, and then consider compares candidates. ByNode, Cells and
 * DirtyList hold positions in Entries, so they are cleared and filled together with it. The nodes
 * are not grabbed, so the list is to be read only after a refresh.
 */
#include "behaviours/CVindelActorIndex.h"

#include <ISceneManager.h>
#include <ISceneNode.h>

#include <cmath>
#include <cstring>

#include "actions/COrvActionHandler.h"
#include "behaviours/CVindelAnimatorGameAI.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"

using namespace irr;

namespace
{
//! The indexes alive, by the manager they were made for; each removes itself when it goes.
std::unordered_map<scene::ISceneManager*, CVindelActorIndex*>& getIndexes()
{
	static std::unordered_map<scene::ISceneManager*, CVindelActorIndex*> indexes;
	return indexes;
}

const f32 SMALLEST_CELL = 1.f;
const f32 LARGEST_CELL = 1e6f;
//! Beyond this many cells a search looks at every entry instead.
const s64 MOST_CELLS = 64;
// Small enough for a signed 32-bit number, which makeCell relies on to keep different cells apart.
const f64 LARGEST_CELL_INDEX = 1e9;

CVindelAnimatorGameAI* getActor(scene::ISceneNode* node)
{
	return dynamic_cast<CVindelAnimatorGameAI*>(getAnimatorOfType(node, EVBT_GAME_AI));
}

// Packs x into the upper and z into the lower 32 bits; the mask keeps the sign bits of a negative
// z out of x's half.
s64 makeCell(s64 x, s64 z)
{
	return s64((u64(x) << 32) ^ (u64(z) & 0xffffffffULL));
}
} // namespace

// The map holds no reference of its own: a new index starts with the caller's one, and a found one
// is grabbed for the caller.
CVindelActorIndex* CVindelActorIndex::grabFor(scene::ISceneManager* sceneManager)
{
	if (!sceneManager)
		return nullptr;
	auto found = getIndexes().find(sceneManager);
	if (found != getIndexes().end())
	{
		found->second->grab();
		return found->second;
	}
	CVindelActorIndex* index = new CVindelActorIndex(sceneManager);
	getIndexes()[sceneManager] = index;
	return index;
}

CVindelActorIndex::CVindelActorIndex(scene::ISceneManager* sceneManager)
    : SceneManager(sceneManager), Context(nullptr), DrawCount(0), RunCount(0), CellSize(SMALLEST_CELL)
{
}

CVindelActorIndex::~CVindelActorIndex()
{
	auto found = getIndexes().find(SceneManager);
	if (found != getIndexes().end() && found->second == this)
		getIndexes().erase(found);
	if (Context)
		Context->drop();
}

bool CVindelActorIndex::isStale(CVindelSceneContext* context) const
{
	return !context || context != Context || context->getDrawCount() != DrawCount ||
	       COrvActionHandler::getRunCount() != RunCount;
}

// A stale list is left alone, since the coming rebuild reads the places anew. The Dirty flag keeps
// an entry from being listed twice.
void CVindelActorIndex::noteAnimated(scene::ISceneNode* node)
{
	if (isStale(Context))
		return;
	auto found = ByNode.find(node);
	if (found == ByNode.end() || Entries[found->second].Dirty)
		return;
	Entries[found->second].Dirty = true;
	DirtyList.push_back(found->second);
}

void CVindelActorIndex::rebuild(CVindelSceneContext* context)
{
	if (context != Context)
	{
		context->grab();
		if (Context)
			Context->drop();
		Context = context;
	}
	DrawCount = context->getDrawCount();
	RunCount = COrvActionHandler::getRunCount();
	Entries.clear();
	ByNode.clear();
	Cells.clear();
	DirtyList.clear();
	// Starts small again and is widened by collect, so no entry can be placed until the whole tree
	// has been walked.
	CellSize = SMALLEST_CELL;
	collect(SceneManager->getRootSceneNode());
	CellSize = core::min_(CellSize, LARGEST_CELL);
	for (u32 i = 0; i < Entries.size(); ++i)
		place(i);
}

void CVindelActorIndex::collect(scene::ISceneNode* node)
{
	// Every node with a behaviour of the character type is listed, as bullets hit any of them;
	// searches take only the game characters among them.
	if (scene::ISceneNodeAnimator* animator = getAnimatorOfType(node, EVBT_GAME_AI))
	{
		ByNode[node] = u32(Entries.size());
		Entries.push_back({node, u32(Entries.size()), 0, false, false});
		// Cells as wide as the widest search: a search looks at the cells round its own.
		CVindelAnimatorGameAI* actor = dynamic_cast<CVindelAnimatorGameAI*>(animator);
		const f32 radius = actor ? actor->getActivationRadius() : 0.f;
		if (std::isfinite(radius) && radius > CellSize)
			CellSize = radius;
	}
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		collect(*it);
}

// Floor rather than truncation keeps cells equally wide across zero: with cells of 50, X = -10
// falls in cell -1 and X = 10 in cell 0.
bool CVindelActorIndex::cellOf(const core::vector3df& position, s64& cell) const
{
	const f64 x = std::floor(f64(position.X) / f64(CellSize));
	const f64 z = std::floor(f64(position.Z) / f64(CellSize));
	// Places that are not finite are never within any radius; far ones share the border cells.
	if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(position.Y))
		return false;
	cell = makeCell(s64(core::clamp(x, -LARGEST_CELL_INDEX, LARGEST_CELL_INDEX)),
	                s64(core::clamp(z, -LARGEST_CELL_INDEX, LARGEST_CELL_INDEX)));
	return true;
}

void CVindelActorIndex::place(u32 index)
{
	SEntry& entry = Entries[index];
	s64 cell = 0;
	if (!cellOf(entry.Node->getAbsolutePosition(), cell))
		return;
	entry.Cell = cell;
	entry.Placed = true;
	Cells[cell].push_back(index);
}

// Fills the gap with the cell's last index. The order inside a cell may change, as consider
// settles ties by Order.
void CVindelActorIndex::unplace(u32 index)
{
	SEntry& entry = Entries[index];
	if (!entry.Placed)
		return;
	entry.Placed = false;
	std::vector<u32>& cell = Cells[entry.Cell];
	for (u32 i = 0; i < cell.size(); ++i)
		if (cell[i] == index)
		{
			cell[i] = cell.back();
			cell.pop_back();
			return;
		}
}

void CVindelActorIndex::placeDirty(scene::ISceneNode* searcherNode)
{
	// The searcher's node is still being animated: its place is read once that is over.
	u32 kept = 0;
	// Kept indexes are packed to the front of the same list; kept does not pass i, so nothing
	// unread is overwritten. They stay Dirty, so noteAnimated does not add them again.
	for (u32 i = 0; i < DirtyList.size(); ++i)
	{
		const u32 index = DirtyList[i];
		if (Entries[index].Node == searcherNode)
		{
			DirtyList[kept++] = index;
			continue;
		}
		unplace(index);
		place(index);
		Entries[index].Dirty = false;
	}
	DirtyList.resize(kept);
}

// Tests the distance first, so that the cast, the tag search and the visibility check are spent on
// candidates that could win. Of two matches at distance 40 with Order 3 and 7, the one with 3 wins
// whichever is looked at first. Tags match as a substring: "orc" is also found in "orcs".
void CVindelActorIndex::consider(u32 index, const CVindelAnimatorGameAI* searcher,
                                 const core::vector3df& position, const core::stringc& wanted, f32& best,
                                 s32& bestIndex)
{
	scene::ISceneNode* node = Entries[index].Node;
	const f32 distance = f32(node->getAbsolutePosition().getDistanceFrom(position));
	if (distance > best ||
	    (distance == best && (bestIndex < 0 || Entries[index].Order > Entries[bestIndex].Order)))
		return;
	CVindelAnimatorGameAI* actor = getActor(node);
	if (!actor || actor == searcher || !actor->isAlive() ||
	    !std::strstr(actor->getTags().c_str(), wanted.c_str()))
		return;
	if (!node->isTrulyVisible())
		return;
	best = distance;
	bestIndex = s32(index);
}

bool CVindelActorIndex::refresh(scene::ISceneNode* animatedNode)
{
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	if (!context)
		return false;
	if (isStale(context))
	{
		rebuild(context);
		// The animated node may be in mid-move, so the place just read for it is marked to be read
		// again.
		noteAnimated(animatedNode);
	}
	return true;
}

scene::ISceneNode* CVindelActorIndex::findNearest(const CVindelAnimatorGameAI* searcher,
                                                  scene::ISceneNode* searcherNode, f32 radius,
                                                  const core::stringc& wanted)
{
	if (!searcherNode || !(radius > 0.f) || !refresh(searcherNode))
		return nullptr;
	placeDirty(searcherNode);
	const core::vector3df position = searcherNode->getAbsolutePosition();
	f32 best = radius;
	s32 bestIndex = -1;
	// The radius itself is not within: a candidate exactly at it never beats the start.
	// Clamped as places are, so that far searches see the border cells.
	const auto cellIndex = [this](f64 v)
	{ return core::clamp(std::floor(v / f64(CellSize)), -LARGEST_CELL_INDEX, LARGEST_CELL_INDEX); };
	const f64 x0 = cellIndex(f64(position.X) - radius), x1 = cellIndex(f64(position.X) + radius);
	const f64 z0 = cellIndex(f64(position.Z) - radius), z1 = cellIndex(f64(position.Z) + radius);
	// With cells of 50, a searcher at X = 120, Z = 10 and a radius of 50 spans cells 1 to 3 and -1
	// to 1, nine in all. The test comes before the casts to s64 below, which values that are not
	// finite would break.
	const bool local = std::isfinite(x0) && std::isfinite(x1) && std::isfinite(z0) && std::isfinite(z1) &&
	                   (x1 - x0 + 1.0) * (z1 - z0 + 1.0) <= f64(MOST_CELLS);
	if (!local)
	{
		for (u32 i = 0; i < Entries.size(); ++i)
			consider(i, searcher, position, wanted, best, bestIndex);
	}
	else
	{
		for (s64 x = s64(x0); x <= s64(x1); ++x)
			for (s64 z = s64(z0); z <= s64(z1); ++z)
			{
				// Unlike indexing, find adds no empty cells to the map.
				auto cell = Cells.find(makeCell(x, z));
				if (cell == Cells.end())
					continue;
				for (u32 index : cell->second)
					consider(index, searcher, position, wanted, best, bestIndex);
			}
		// The searcher's own node may carry another character first, and is not placed yet.
		auto own = ByNode.find(searcherNode);
		if (own != ByNode.end())
			consider(own->second, searcher, position, wanted, best, bestIndex);
	}
	if (bestIndex < 0 || !(best < radius))
		return nullptr;
	return Entries[bestIndex].Node;
}
