#ifndef C_ORV_ACTION_CLONE_SCENE_NODE_H_INCLUDED
#define C_ORV_ACTION_CLONE_SCENE_NODE_H_INCLUDED

#include "actions/COrvNodeTargetAction.h"

class IOrvActionHandler;
namespace irr
{
namespace scene
{
class ITriangleSelector;
}
} // namespace irr

//! Copies the target with its subtree beside it, gives the copies new ids, and runs a list of its
//! own for the copy. Remapping follows the target only; the list for the copy is left as it is.
class COrvActionCloneSceneNode : public COrvNodeTargetAction
{
public:
	//! Ids below this are never given out: the attribute form reads such numbers as names.
	enum
	{
		FIRST_FREE_ID = SOrvNodeTarget::FIRST_NODE_ID,
		ID_DRAWS = 1000
	};

	//! The clone procedure, shared with the script function: copies target into its own parent,
	//! visible when makeVisible is set, with new ids, behaviours following the copied nodes, a
	//! collision selector of its own in the scene's world selector, and selectors of their own for
	//! the nodes below it. Borrowed (the parent holds the copy); none for a target without a parent
	//! or one that cannot be copied.
	static irr::scene::ISceneNode* cloneSceneNode(irr::scene::ISceneNode* target,
	                                              irr::scene::ISceneManager* sceneManager, bool makeVisible);
	//! An id of FIRST_FREE_ID or more that no node of the scene has, from the engine's random
	//! generator; fallback when ID_DRAWS draws found none free.
	static irr::s32 drawFreeNodeId(irr::scene::ISceneManager* sceneManager, irr::s32 fallback);

	COrvActionCloneSceneNode() = default;
	~COrvActionCloneSceneNode() override;
	//! The list is owned: createClone clones it, an assignment could only share it.
	COrvActionCloneSceneNode& operator=(const COrvActionCloneSceneNode&) = delete;

	irr::s32 getType() const override;
	//! The clone has a clone of the list.
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! Borrowed; may be none.
	IOrvActionHandler* getCloneActions() const { return CloneActions; }
	//! Grabs list (none allowed) and drops the previous one.
	void setCloneActions(IOrvActionHandler* list);

private:
	//! The copy's subtree gets new ids along the walk that pairs source and copy children.
	static void giveNewIds(irr::scene::ISceneNode* source, irr::scene::ISceneNode* copy,
	                       irr::scene::ISceneManager* sceneManager);
	//! The copy's own collision selector, also in the scene's world selector.
	static void giveOwnSelector(irr::scene::ISceneNode* source, irr::scene::ISceneNode* copy,
	                            irr::scene::ISceneManager* sceneManager);
	//! Selectors of their own for the nodes below the copy, for picking; not in the world selector.
	static void giveDescendantsOwnSelectors(irr::scene::ISceneNode* copy,
	                                        irr::scene::ISceneManager* sceneManager);
	//! Borrowed (the node holds it); the node's new selector in place of shared, or none.
	static irr::scene::ITriangleSelector* replaceSelector(irr::scene::ISceneNode* copy,
	                                                      irr::scene::ITriangleSelector* shared,
	                                                      irr::scene::ISceneManager* sceneManager);
	//! A selector like the ones the scene builds, over copy's own geometry; the caller drops it.
	static irr::scene::ITriangleSelector* createSelectorFor(irr::scene::ISceneNode* copy, bool isTerrain,
	                                                        irr::scene::ISceneManager* sceneManager);

	IOrvActionHandler* CloneActions = nullptr;
};

#endif
