/*
 * Works on the behaviours attached to nodes, either pointing a cloned tree's behaviours at the
 * cloned ids or restarting those of one node. Both operations first gather grabbed pointers into
 * an array, then call the behaviours, then drop them. The gathering step keeps the calls
 * independent of the lists they may change.
 */
#include "behaviours/VindelBehaviourOperations.h"

#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>

#include "engine/IVindelAnimatorExtras.h"

using namespace irr;

namespace
{
struct SIdPair
{
	s32 SourceId;
	s32 CopyId;
};

//! Grabbed; the behaviours of node, in list order.
void collectNodeBehaviours(scene::ISceneNode* node, core::array<scene::ISceneNodeAnimator*>& behaviours)
{
	const core::list<scene::ISceneNodeAnimator*>& list = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = list.begin(); it != list.end(); ++it)
	{
		(*it)->grab();
		behaviours.push_back(*it);
	}
}

// Gives back the references taken by collectNodeBehaviours. The array holds plain pointers and
// releases nothing itself, so each gathering needs this call before the array goes away.
void dropAll(core::array<scene::ISceneNodeAnimator*>& behaviours)
{
	for (u32 i = 0; i < behaviours.size(); ++i)
		behaviours[i]->drop();
	behaviours.clear();
}

//! Pairs and behaviours are gathered first so that no remap runs while the trees are walked. An
//! explicit stack: documents may nest deeper than the call stack should go.
void collect(scene::ISceneNode* source, scene::ISceneNode* copy, core::array<SIdPair>& pairs,
             core::array<scene::ISceneNodeAnimator*>& behaviours)
{
	core::array<scene::ISceneNode*> pending;
	pending.push_back(source);
	pending.push_back(copy);
	while (!pending.empty())
	{
		// The copy was pushed after its source, so it comes off first; the two pushes and two pops
		// must keep this order or source and copy swap roles.
		scene::ISceneNode* to = pending.getLast();
		pending.erase(pending.size() - 1);
		scene::ISceneNode* from = pending.getLast();
		pending.erase(pending.size() - 1);
		SIdPair pair = {from->getID(), to->getID()};
		pairs.push_back(pair);
		collectNodeBehaviours(to, behaviours);
		const core::list<scene::ISceneNode*>& fromChildren = from->getChildren();
		const core::list<scene::ISceneNode*>& toChildren = to->getChildren();
		core::list<scene::ISceneNode*>::ConstIterator f = fromChildren.begin();
		core::list<scene::ISceneNode*>::ConstIterator t = toChildren.begin();
		for (; f != fromChildren.end() && t != toChildren.end(); ++f, ++t)
		{
			// Past a mismatch the positions no longer tell which child was copied from which, so
			// the later siblings and their subtrees are left out too.
			if ((*f)->getType() != (*t)->getType())
				break;
			pending.push_back(*f);
			pending.push_back(*t);
		}
	}
}

void remap(const core::array<SIdPair>& pairs, core::array<scene::ISceneNodeAnimator*>& behaviours)
{
	for (u32 p = 0; p < pairs.size(); ++p)
	{
		if (pairs[p].SourceId == pairs[p].CopyId || pairs[p].SourceId == -1)
			continue;
		// Each pair goes to all gathered behaviours, because one may refer to a node anywhere in
		// the tree. If node 5 was copied as 12, a reference to 5 held by a sibling's behaviour
		// also becomes 12.
		for (u32 b = 0; b < behaviours.size(); ++b)
			if (IVindelAnimatorExtras* extras = getAnimatorExtras(behaviours[b]))
				extras->remapReferencedNodeId(pairs[p].SourceId, pairs[p].CopyId);
	}
}
} // namespace

void remapClonedNodeIds(scene::ISceneNode* source, scene::ISceneNode* copy)
{
	if (!source || !copy || source == copy)
		return;
	core::array<SIdPair> pairs;
	core::array<scene::ISceneNodeAnimator*> behaviours;
	collect(source, copy, pairs, behaviours);
	remap(pairs, behaviours);
	dropAll(behaviours);
}

void restartNodeBehaviours(scene::ISceneNode* node)
{
	if (!node)
		return;
	// A restart may change the node's list; the behaviours it had stay alive until all are done.
	core::array<scene::ISceneNodeAnimator*> behaviours;
	// The children's behaviours are not gathered, and animators without the extras interface are
	// held but skipped below.
	collectNodeBehaviours(node, behaviours);
	for (u32 i = 0; i < behaviours.size(); ++i)
		if (IVindelAnimatorExtras* extras = getAnimatorExtras(behaviours[i]))
			extras->restart();
	dropAll(behaviours);
}
