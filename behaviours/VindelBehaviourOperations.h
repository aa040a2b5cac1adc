#ifndef VINDEL_BEHAVIOUR_OPERATIONS_H_INCLUDED
#define VINDEL_BEHAVIOUR_OPERATIONS_H_INCLUDED

namespace irr
{
namespace scene
{
class ISceneNode;
}
} // namespace irr

//! Operations over the behaviours of whole nodes and trees.

//! For cloning code, once copy (cloned from source) and its subtree have their new ids: walks
//! source and copy in parallel, children in list order, stopping a child list at the first pair
//! whose node types differ. For every pair whose id changed, every behaviour in the copy's subtree
//! is told remapReferencedNodeId(source id, copy id), so that copied behaviours refer to copied
//! nodes. The source's side is never touched, and id -1 (no node) is never remapped.
void remapClonedNodeIds(irr::scene::ISceneNode* source, irr::scene::ISceneNode* copy);

//! Calls restart() on each behaviour of node in list order; the children are not touched.
void restartNodeBehaviours(irr::scene::ISceneNode* node);

#endif
