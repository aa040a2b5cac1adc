#include "engine/VindelNodeOperations.h"

#include "engine/CVindelSceneContext.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>

using namespace irr;

namespace
{
// The engine's node interface only appends to its lists; this reaches the lists themselves so that
// an entry appended through the engine (which takes care of parents, managers and references) can
// be moved to its position. A pointer to a protected member named through a derived class is
// legal to apply to any node.
struct SNodeListAccess : public scene::ISceneNode
{
	static core::list<scene::ISceneNode*>& children(scene::ISceneNode* node)
	{
		return node->*(&SNodeListAccess::Children);
	}
	static core::list<scene::ISceneNodeAnimator*>& animators(scene::ISceneNode* node)
	{
		return node->*(&SNodeListAccess::Animators);
	}
};

bool isFrontIndex(s32 index, u32 length)
{
	return index <= 0 || u32(index) > length;
}

//! Moves the last entry of the list (which must be entry) so that position entries precede it.
template <class T> void moveLastTo(core::list<T>& list, T entry, s32 index, u32 lengthBefore)
{
	typename core::list<T>::Iterator last = list.getLast();
	if (last == list.end() || *last != entry)
		return;
	if (!isFrontIndex(index, lengthBefore) && u32(index) == lengthBefore)
		return;
	list.erase(last);
	if (isFrontIndex(index, lengthBefore))
	{
		list.push_front(entry);
		return;
	}
	typename core::list<T>::Iterator it = list.begin();
	for (s32 i = 0; i < index; ++i)
		++it;
	list.insert_before(it, entry);
}

bool isAncestorOrSelf(const scene::ISceneNode* candidate, const scene::ISceneNode* node)
{
	for (const scene::ISceneNode* n = node; n; n = n->getParent())
		if (n == candidate)
			return true;
	return false;
}
} // namespace

bool insertChild(scene::ISceneNode* parent, scene::ISceneNode* child, s32 index)
{
	if (!parent || !child || isAncestorOrSelf(child, parent))
		return false;
	u32 length = parent->getChildren().size();
	if (child->getParent() == parent)
		--length;
	parent->addChild(child);
	moveLastTo(SNodeListAccess::children(parent), child, index, length);
	return true;
}

bool insertAnimator(scene::ISceneNode* node, scene::ISceneNodeAnimator* animator, s32 index)
{
	if (!node || !animator)
		return false;
	const u32 length = node->getAnimators().size();
	node->addAnimator(animator);
	moveLastTo(SNodeListAccess::animators(node), animator, index, length);
	return true;
}

scene::ISceneNodeAnimator* getAnimatorOfType(scene::ISceneNode* node, s32 type)
{
	if (!node)
		return nullptr;
	const core::list<scene::ISceneNodeAnimator*>& animators = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin(); it != animators.end();
	     ++it)
		if (s32((*it)->getType()) == type)
			return *it;
	return nullptr;
}

bool isNodeInTree(scene::ISceneNode* root, const scene::ISceneNode* node)
{
	if (!root || !node)
		return false;
	// An explicit stack: a document may nest nodes deeper than the call stack should go.
	core::array<scene::ISceneNode*> pending;
	pending.push_back(root);
	while (!pending.empty())
	{
		scene::ISceneNode* current = pending.getLast();
		pending.erase(pending.size() - 1);
		if (current == node)
			return true;
		const core::list<scene::ISceneNode*>& children = current->getChildren();
		// Pushed last to first so that the first child is visited first.
		for (core::list<scene::ISceneNode*>::ConstIterator it = children.getLast(); it != children.end();
		     --it)
			pending.push_back(*it);
	}
	return false;
}

bool isNodeInScene(scene::ISceneManager* sceneManager, const scene::ISceneNode* node)
{
	if (!sceneManager || !node)
		return false;
	if (CVindelSceneContext* context = CVindelSceneContext::get(sceneManager))
		return context->containsNode(node);
	return isNodeInTree(sceneManager->getRootSceneNode(), node);
}
