#ifndef C_VINDEL_ACTOR_INDEX_H_INCLUDED
#define C_VINDEL_ACTOR_INDEX_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrString.h>
#include <vector3d.h>

#include <unordered_map>
#include <vector>

namespace irr
{
namespace scene
{
class ISceneManager;
class ISceneNode;
} // namespace scene
} // namespace irr
class CVindelAnimatorGameAI;
class CVindelSceneContext;

//! The game characters of one scene on a grid over X and Z, so that an enemy search looks at the
//! characters near the searcher instead of walking the whole scene. It answers exactly what the
//! walk would: the nearest visible living character within the radius, the first in scene order
//! among equally near ones.
//!
//! The nodes are listed again from the scene on the first search of every drawing pass and after
//! any action list ran (actions move, show, clone and delete nodes). Within a pass a character's
//! place changes only when its node is animated, which each character notes; its entry is moved
//! on the next search from another node, when the move is complete.
class CVindelActorIndex : public virtual irr::IReferenceCounted
{
public:
	//! The index of the manager's scene, made when there is none; the caller drops it. None
	//! without a manager.
	static CVindelActorIndex* grabFor(irr::scene::ISceneManager* sceneManager);

	~CVindelActorIndex() override;

	//! Called by a character as its node is animated: its place is read again later.
	void noteAnimated(irr::scene::ISceneNode* node);
	//! Lists the scene's game characters again when a search would; animatedNode is the node being
	//! animated now, whose place is read once that is over. False without a scene context.
	bool refresh(irr::scene::ISceneNode* animatedNode);
	//! The nodes with a behaviour of the game character type, in scene order, as the last refresh
	//! listed them.
	irr::u32 getCharacterCount() const { return irr::u32(Entries.size()); }
	irr::scene::ISceneNode* getCharacter(irr::u32 index) const { return Entries[index].Node; }
	//! Borrowed; the nearest visible node within radius of searcherNode whose game character is
	//! not searcher, is alive and has wanted in its tags; none without one.
	irr::scene::ISceneNode* findNearest(const CVindelAnimatorGameAI* searcher,
	                                    irr::scene::ISceneNode* searcherNode, irr::f32 radius,
	                                    const irr::core::stringc& wanted);

private:
	struct SEntry
	{
		irr::scene::ISceneNode* Node;
		//! Scene order: ties go to the lower.
		irr::u32 Order;
		irr::s64 Cell;
		bool Placed;
		bool Dirty;
	};

	explicit CVindelActorIndex(irr::scene::ISceneManager* sceneManager);
	bool isStale(CVindelSceneContext* context) const;
	void rebuild(CVindelSceneContext* context);
	void collect(irr::scene::ISceneNode* node);
	//! The place of the entry from its node as it is now.
	void place(irr::u32 index);
	void unplace(irr::u32 index);
	void placeDirty(irr::scene::ISceneNode* searcherNode);
	bool cellOf(const irr::core::vector3df& position, irr::s64& cell) const;
	//! Whether the entry's node beats the best so far; updates best.
	void consider(irr::u32 index, const CVindelAnimatorGameAI* searcher, const irr::core::vector3df& position,
	              const irr::core::stringc& wanted, irr::f32& best, irr::s32& bestIndex);

	irr::scene::ISceneManager* SceneManager;
	//! Held so that a new context at the same address cannot pass for it.
	CVindelSceneContext* Context;
	irr::u32 DrawCount;
	irr::u32 RunCount;
	irr::f32 CellSize;
	std::vector<SEntry> Entries;
	std::unordered_map<irr::scene::ISceneNode*, irr::u32> ByNode;
	std::unordered_map<irr::s64, std::vector<irr::u32>> Cells;
	std::vector<irr::u32> DirtyList;
};

#endif
