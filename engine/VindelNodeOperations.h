#ifndef VINDEL_NODE_OPERATIONS_H_INCLUDED
#define VINDEL_NODE_OPERATIONS_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace scene
{
class ISceneManager;
class ISceneNode;
class ISceneNodeAnimator;
} // namespace scene
} // namespace irr

//! Operations on any scene node that the engine's node interface lacks.

//! Makes child a child of parent (grabbed) at position index of the child list: 1 up to the list
//! length keeps that many children in front of it; 0, a negative index or one beyond the length
//! puts it at the front. The child leaves its old parent first (also when that is parent itself).
//! False, and nothing changes, for a null node, the parent itself or an ancestor of the parent.
bool insertChild(irr::scene::ISceneNode* parent, irr::scene::ISceneNode* child, irr::s32 index);

//! Adds animator to node (grabbed) at position index of the animator list, with the index rule of
//! insertChild; the list length appends. False for a null node or animator.
bool insertAnimator(irr::scene::ISceneNode* node, irr::scene::ISceneNodeAnimator* animator, irr::s32 index);

//! Borrowed; the first animator in list order whose getType is type, or none.
irr::scene::ISceneNodeAnimator* getAnimatorOfType(irr::scene::ISceneNode* node, irr::s32 type);

//! True when node is root or lies in root's subtree. Compares pointers only, depth first, so a node
//! pointer that may already be gone is never dereferenced.
bool isNodeInTree(irr::scene::ISceneNode* root, const irr::scene::ISceneNode* node);

//! True when node is the manager's root or lies in its tree, without dereferencing node: through
//! the manager's scene context when it has one (in constant time), by isNodeInTree otherwise.
bool isNodeInScene(irr::scene::ISceneManager* sceneManager, const irr::scene::ISceneNode* node);

#endif
