/*
 * Copies a scene node with its children when the action runs and then lets an optional action list
 * work on the copy. The raw engine clone still shares ids and triangle selectors with its source,
 * so cloneSceneNode repairs it in a fixed order: new ids, then the references to those ids, then
 * selectors that answer for the copied nodes. Both tree walks use an explicit stack instead of
 * recursion. The action owns its list by reference count.
 */
#include "actions/COrvActionCloneSceneNode.h"

#include <IAnimatedMesh.h>
#include <IAnimatedMeshSceneNode.h>
#include <IMeshManipulator.h>
#include <IMeshSceneNode.h>
#include <IMetaTriangleSelector.h>
#include <IRandomizer.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>
#include <cstdlib>

#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "behaviours/CVindelBehaviour.h"
#include "behaviours/VindelBehaviourOperations.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelTriangleSelectors.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/IVindelNodeReferenceSupport.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

namespace
{
//! The scene's own choice between the plain and the octree selector of a mesh.
const s32 OCTREE_POLYGON_THRESHOLD = 64;
const s32 OCTREE_MINIMAL_POLYGONS_PER_NODE = 32;

//! The engine's generator of the player's device; the C library's without one.
s32 drawRandom()
{
	kavrin::CKavrinServices* services = kavrin::getKavrinServices();
	IrrlichtDevice* device = services ? services->getDevice() : nullptr;
	IRandomizer* randomizer = device ? device->getRandomizer() : nullptr;
	const s32 value = randomizer ? randomizer->rand() : std::rand();
	return value < 0 ? -(value + 1) : value;
}

// One step of the id walk: a source node beside its copy, which must sit at the same place in the
// two trees.
struct SClonePair
{
	scene::ISceneNode* Source;
	scene::ISceneNode* Copy;
	//! The copy of the pair's parent, told of the pair through its child-clone hook; none at the top.
	scene::ISceneNode* CopyParent;
};
} // namespace

s32 COrvActionCloneSceneNode::drawFreeNodeId(scene::ISceneManager* sceneManager, s32 fallback)
{
	// The number of tries is bounded, so the search ends even when the draws keep hitting used
	// ids; the caller's fallback is returned then.
	for (s32 i = 0; i < ID_DRAWS; ++i)
	{
		s32 id = drawRandom();
		// Small draws are shifted up, which keeps new ids from falling below FIRST_FREE_ID.
		if (id < FIRST_FREE_ID)
			id += FIRST_FREE_ID;
		if (!sceneManager->getSceneNodeFromId(id))
			return id;
	}
	return fallback;
}

scene::ISceneNode* COrvActionCloneSceneNode::cloneSceneNode(scene::ISceneNode* target,
                                                            scene::ISceneManager* sceneManager,
                                                            bool makeVisible)
{
	// The parent is required because the clone call below passes none, and Irrlicht's nodes then
	// attach the copy to the source's parent.
	if (!target || !sceneManager || !target->getParent())
		return nullptr;
	scene::ISceneNode* copy = target->clone(nullptr, nullptr);
	if (!copy)
		return nullptr;
	// Only the top node is shown; copied children keep their own visibility.
	if (makeVisible)
		copy->setVisible(true);
	// The ids must be in place before the remapping, which gets nothing but the two trees and so
	// has to find the new ids in the copy.
	giveNewIds(target, copy, sceneManager);
	remapClonedNodeIds(target, copy);
	giveOwnSelector(target, copy, sceneManager);
	giveDescendantsOwnSelectors(copy, sceneManager);
	return copy;
}

void COrvActionCloneSceneNode::giveNewIds(scene::ISceneNode* source, scene::ISceneNode* copy,
                                          scene::ISceneManager* sceneManager)
{
	// An explicit stack: documents may nest deeper than the call stack should go.
	core::array<SClonePair> pending;
	pending.push_back({source, copy, nullptr});
	while (!pending.empty())
	{
		// Taken by value, because getLast returns a reference into the array and the erase below
		// removes that element.
		const SClonePair pair = pending.getLast();
		pending.erase(pending.size() - 1);
		// If no free id is found, the copy keeps the id of its source.
		pair.Copy->setID(drawFreeNodeId(sceneManager, pair.Source->getID()));
		// For the top pair CopyParent is null, the cast gives null and the hook is skipped.
		if (IVindelNodeReferenceSupport* hook = dynamic_cast<IVindelNodeReferenceSupport*>(pair.CopyParent))
			hook->replaceNodeReference(pair.Source, pair.Copy);
		const core::list<scene::ISceneNode*>& sourceChildren = pair.Source->getChildren();
		const core::list<scene::ISceneNode*>& copyChildren = pair.Copy->getChildren();
		core::list<scene::ISceneNode*>::ConstIterator s = sourceChildren.begin();
		core::list<scene::ISceneNode*>::ConstIterator c = copyChildren.begin();
		// Children after the first pair of different types keep their source ids, as the walk that
		// remaps the behaviours stops there too.
		for (; s != sourceChildren.end() && c != copyChildren.end(); ++s, ++c)
		{
			// With source children of types A, B, C and copied children A, C, only the first pair
			// is queued: at the second place B meets C and the walk ends for this parent.
			if ((*s)->getType() != (*c)->getType())
				break;
			pending.push_back({*s, *c, pair.Copy});
		}
	}
}

void COrvActionCloneSceneNode::giveOwnSelector(scene::ISceneNode* source, scene::ISceneNode* copy,
                                               scene::ISceneManager* sceneManager)
{
	// The engine's member copy shares the source's selector, which answers with the source node.
	scene::ITriangleSelector* sourceSelector = source->getTriangleSelector();
	// Nothing was shared in this case, so the copy needs no selector and the world selector no
	// entry.
	if (!sourceSelector)
		return;
	scene::ITriangleSelector* selector = replaceSelector(copy, sourceSelector, sceneManager);
	CVindelSceneContext* context = CVindelSceneContext::get(sceneManager);
	// A null selector means none could be built for this kind of node, and a scene may have no
	// world selector.
	if (selector && context && context->getWorldSelector())
		context->getWorldSelector()->addTriangleSelector(selector);
}

void COrvActionCloneSceneNode::giveDescendantsOwnSelectors(scene::ISceneNode* copy,
                                                           scene::ISceneManager* sceneManager)
{
	// Their copies stay out of the world selector: deleting the copy takes only its own selector
	// out of it, and entries of removed children would answer with nodes that are gone.
	core::array<scene::ISceneNode*> pending;
	const core::list<scene::ISceneNode*>& top = copy->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = top.begin(); it != top.end(); ++it)
		pending.push_back(*it);
	while (!pending.empty())
	{
		scene::ISceneNode* node = pending.getLast();
		pending.erase(pending.size() - 1);
		// Nodes without a selector are left so; the walk still goes on to their children below.
		if (node->getTriangleSelector())
			replaceSelector(node, node->getTriangleSelector(), sceneManager);
		const core::list<scene::ISceneNode*>& children = node->getChildren();
		for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
			pending.push_back(*it);
	}
}

scene::ITriangleSelector* COrvActionCloneSceneNode::replaceSelector(scene::ISceneNode* copy,
                                                                    scene::ITriangleSelector* shared,
                                                                    scene::ISceneManager* sceneManager)
{
	// The terrain mark is read from the shared selector before setTriangleSelector replaces it, so
	// the copy's selector carries the same mark.
	scene::ITriangleSelector* selector =
	    createSelectorFor(copy, isTerrainTriangleSelector(shared), sceneManager);
	// Without a copy of its own the node keeps none rather than one that answers for another node.
	copy->setTriangleSelector(selector);
	// The node holds its own reference after setTriangleSelector. The returned pointer is
	// therefore borrowed and lasts as long as the node, or another owner, keeps the selector.
	if (selector)
		selector->drop();
	return selector;
}

scene::ITriangleSelector* COrvActionCloneSceneNode::createSelectorFor(scene::ISceneNode* copy, bool isTerrain,
                                                                      scene::ISceneManager* sceneManager)
{
	if (scene::IMeshSceneNode* meshNode = dynamic_cast<scene::IMeshSceneNode*>(copy))
	{
		scene::IMesh* mesh = meshNode->getMesh();
		if (!mesh)
			return nullptr;
		// A mesh with 64 polygons still gets the plain selector; from 65 on the octree one is
		// used.
		if (sceneManager->getMeshManipulator()->getPolyCount(mesh) > OCTREE_POLYGON_THRESHOLD)
			return createVindelOctreeTriangleSelector(sceneManager, mesh, copy,
			                                          OCTREE_MINIMAL_POLYGONS_PER_NODE, isTerrain);
		return createVindelTriangleSelector(sceneManager, mesh, copy, isTerrain);
	}
	if (scene::IAnimatedMeshSceneNode* animatedNode = dynamic_cast<scene::IAnimatedMeshSceneNode*>(copy))
	{
		scene::IAnimatedMesh* mesh = animatedNode->getMesh();
		// Animated meshes are represented by the mesh's bounding box rather than by their
		// triangles.
		return mesh ? createVindelBoundingBoxTriangleSelector(copy, mesh->getBoundingBox(), isTerrain)
		            : nullptr;
	}
	// Other kinds of node get no selector, and replaceSelector then clears the shared one.
	return nullptr;
}

COrvActionCloneSceneNode::~COrvActionCloneSceneNode()
{
	if (CloneActions)
		CloneActions->drop();
}

s32 COrvActionCloneSceneNode::getType() const
{
	return EOAT_CLONE_SCENE_NODE;
}

IOrvAction* COrvActionCloneSceneNode::createClone()
{
	COrvActionCloneSceneNode* clone = new COrvActionCloneSceneNode();
	clone->Target = Target;
	// The list is cloned as well, so changing the clone's actions does not alter this action's.
	// The local reference is dropped once the clone has been given the list.
	IOrvActionHandler* list = CVindelBehaviour::cloneActionList(CloneActions);
	clone->setCloneActions(list);
	if (list)
		list->drop();
	return clone;
}

void COrvActionCloneSceneNode::setCloneActions(IOrvActionHandler* list)
{
	CVindelBehaviour::setActionList(CloneActions, list);
}

void COrvActionCloneSceneNode::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	// cloneSceneNode accepts a null target, so an unresolved one ends here in the same way as a
	// failed copy.
	scene::ISceneNode* copy = cloneSceneNode(resolveTarget(currentNode, sceneManager), sceneManager, true);
	if (!copy)
		return;
	// The list may delete or re-clone; the copy stays valid while it runs.
	copy->grab();
	// The copy is passed as the current node, so actions that work on the current node affect the
	// copy and not the source.
	CVindelBehaviour::runActionList(CloneActions, copy, sceneManager);
	copy->drop();
}

void COrvActionCloneSceneNode::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	Target.serializeAttribute(out, "Clone which SceneNode", sceneManager);
	addOrvActionListAttribute(out, "Action to do with clone", CloneActions);
}

void COrvActionCloneSceneNode::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	Target.deserializeAttribute(in, "Clone which SceneNode", sceneManager);
	readOrvActionListAttribute(in, "Action to do with clone", CloneActions);
}

void COrvActionCloneSceneNode::writeRecord(CVindelSerializer* writer)
{
	Target.writeRecord(writer);
	// A placeholder between target and list that readRecord skips; leaving it out would shift the
	// start of the list.
	writer->writeS32(0);
	CVindelBehaviour::writeActionListSlot(writer, CloneActions);
}

void COrvActionCloneSceneNode::readRecord(CVindelDeserializer* reader)
{
	Target.readRecord(reader);
	reader->readS32();
	// Comes last, as in writeRecord, after the target and the skipped value.
	CVindelBehaviour::readActionListSlot(reader, CloneActions);
}
