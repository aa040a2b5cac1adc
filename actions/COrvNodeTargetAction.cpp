/*
 * Forwards remapping, assignment and lookup to the Target member. Derived actions call
 * resolveTarget at the start of a run and get null when the node or scene manager they were given
 * is null.
 */
#include "actions/COrvNodeTargetAction.h"

using namespace irr;

const c8* const COrvNodeTargetAction::TARGET_ATTRIBUTE = "Change which SceneNode";

void COrvNodeTargetAction::remapReferencedNodeId(s32 oldId, s32 newId)
{
	Target.remapReferencedNodeId(oldId, newId);
}

COrvNodeTargetAction& COrvNodeTargetAction::operator=(const COrvNodeTargetAction& other)
{
	Target = other.Target;
	return *this;
}

scene::ISceneNode* COrvNodeTargetAction::resolveTarget(scene::ISceneNode* currentNode,
                                                       scene::ISceneManager* sceneManager) const
{
	if (!currentNode || !sceneManager)
		return nullptr;
	return Target.resolve(currentNode, sceneManager);
}
