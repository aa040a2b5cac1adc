#ifndef C_ORV_NODE_TARGET_ACTION_H_INCLUDED
#define C_ORV_NODE_TARGET_ACTION_H_INCLUDED

#include "actions/IOrvAction.h"
#include "actions/SOrvNodeTarget.h"

//! The part of the actions that act on one target node: the target, its resolution at the start of
//! a run, its remapping after a clone, and clones made by assignment.
class COrvNodeTargetAction : public IOrvAction
{
public:
	//! The name most of these actions give their target in the attribute form.
	static const irr::c8* const TARGET_ATTRIBUTE;

	//! Follows the target; actions with a second node reference add theirs.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;

	SOrvNodeTarget Target;

protected:
	COrvNodeTargetAction() = default;
	//! A copy would take the engine's reference count along with the settings.
	COrvNodeTargetAction(const COrvNodeTargetAction&) = delete;
	//! The target only: the reference count stays each object's own, so the actions' own
	//! assignments copy their settings and nothing of the engine's.
	COrvNodeTargetAction& operator=(const COrvNodeTargetAction& other);

	//! A new action of source's class given source's settings by the class's assignment; its
	//! reference count is its own 1. The caller drops it.
	template <class TAction> static TAction* createAssignedClone(const TAction& source)
	{
		TAction* clone = new TAction();
		*clone = source;
		return clone;
	}

	//! Borrowed; the node this run acts on: none without a current node, a scene manager, or a
	//! target found in the scene.
	irr::scene::ISceneNode* resolveTarget(irr::scene::ISceneNode* currentNode,
	                                      irr::scene::ISceneManager* sceneManager) const;
};

#endif
