/*
 * Holds the scene manager, timer and context that a document scene works on, and answers questions
 * about its node tree. Construction, replacement and destruction go through setSceneManager, so
 * the context is exchanged together with the manager it was attached to. The base record helpers
 * handle the name and the background colour, which lives in the context rather than in the scene.
 * createWorldSelector looks nodes up by type, makes a selector for each suitable one and gathers
 * them in one meta selector. Without a manager the node functions return early, with null where
 * they have a result.
 */
#include "document/CVindelScene.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <IMeshSceneNode.h>
#include <IAnimatedMeshSceneNode.h>
#include <ICameraSceneNode.h>
#include <ISkinnedMesh.h>
#include <IMeshManipulator.h>
#include <ITimer.h>

#include "engine/CVindelSceneContext.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelTriangleSelectors.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/IVindelActiveCameraSupport.h"
#include "nodes/IVindelCollisionSupport.h"

using namespace irr;

namespace
{
//! Meshes above this many polygons get an octree selector.
const s32 OCTREE_POLYGON_THRESHOLD = 64;
const s32 OCTREE_MINIMAL_POLYGONS_PER_NODE = 32;
const f32 DEGENERATE_BOX_TOLERANCE = 0.000001f;

// Looks at the direct parent only: a mesh two levels below a terrain node does not count as a
// piece of it.
bool isTerrainPiece(scene::ISceneNode* node)
{
	scene::ISceneNode* parent = node->getParent();
	return parent && u32(parent->getType()) == EVNT_TERRAIN;
}

// A node without the collision interface counts as collidable, so only a node that has it can opt
// out.
bool takesPartInCollision(scene::ISceneNode* node)
{
	// The mesh node's Collision flag is on unless the node says otherwise.
	IVindelCollisionSupport* collision = dynamic_cast<IVindelCollisionSupport*>(node);
	return !collision || collision->isCollisionEnabled();
}
} // namespace

// SceneManager starts as null so that setSceneManager finds nothing old to release. The timer has
// to be in place before that call, because the new context is attached with it.
CVindelScene::CVindelScene(scene::ISceneManager* sceneManager, ITimer* timer)
    : SceneManager(nullptr), Timer(timer), SceneContext(nullptr)
{
	if (Timer)
		Timer->grab();
	setSceneManager(sceneManager);
}

CVindelScene::~CVindelScene()
{
	// Releases the context before the timer, since the context was attached with that timer.
	setSceneManager(nullptr);
	if (Timer)
		Timer->drop();
}

void CVindelScene::setSceneManager(scene::ISceneManager* sceneManager)
{
	// Setting the same manager again keeps the current context, including its background colour.
	if (sceneManager == SceneManager)
		return;
	if (SceneContext)
	{
		// The context is detached while this scene still holds a reference to the old manager, so
		// the manager cannot vanish under it. The drop follows further down.
		SceneContext->detach();
		SceneContext->drop();
		SceneContext = nullptr;
	}
	if (sceneManager)
		sceneManager->grab();
	if (SceneManager)
		SceneManager->drop();
	SceneManager = sceneManager;
	if (SceneManager)
		SceneContext = CVindelSceneContext::attach(SceneManager, Timer);
}

void CVindelScene::readBaseRecord(CVindelDeserializer* reader, long sceneEnd, bool keepSettings)
{
	const long childStart = reader->getPosition();
	if (childStart >= sceneEnd)
		return;
	const u16 tag = reader->readChunkHeader();
	if (tag == EVCT_NONE)
		return;
	if (tag != EVCT_SCENE_BASE)
	{
		// Editors always begin a scene with its base record; whatever came instead is read again
		// as one of the scene's children.
		reader->seek(childStart);
		return;
	}
	const core::stringc name = reader->readString();
	const video::SColor background = reader->readColor();
	// Both values are read before this test, so the reader moves past them even when the scene
	// keeps its own.
	if (keepSettings)
		return;
	Name = name;
	if (SceneContext)
		SceneContext->setBackgroundColor(background);
}

void CVindelScene::writeBaseRecord(CVindelSerializer* writer) const
{
	writer->beginChunk(EVCT_SCENE_BASE);
	writer->writeString(Name);
	// The record needs a colour in any case, so a scene without a context writes this fixed one.
	writer->writeColor(SceneContext ? SceneContext->getBackgroundColor() : video::SColor(0x80414141));
	writer->endChunk();
}

void CVindelScene::removeAllNodes()
{
	if (!SceneManager)
		return;
	if (SceneContext)
		SceneContext->clearScene();
	else
	{
		// Without a context the root is emptied directly, and the change of the tree has to be
		// reported by hand.
		SceneManager->getRootSceneNode()->removeAll();
		CVindelSceneContext::noteTreeChanged();
	}
}

scene::IMetaTriangleSelector* CVindelScene::createWorldSelector(bool assignToNodes)
{
	if (!SceneManager)
		return nullptr;
	IVindelMetaTriangleSelector* world = createVindelMetaTriangleSelector();
	addMeshSelectors(world, assignToNodes);
	addSkinnedMeshSelectors(world, assignToNodes);
	return world;
}

void CVindelScene::addMeshSelectors(IVindelMetaTriangleSelector* world, bool assignToNodes)
{
	core::array<scene::ISceneNode*> nodes;
	SceneManager->getSceneNodesFromType(scene::ESCENE_NODE_TYPE(EVNT_MESH), nodes);
	for (u32 i = 0; i < nodes.size(); ++i)
	{
		scene::IMeshSceneNode* node = dynamic_cast<scene::IMeshSceneNode*>(nodes[i]);
		scene::IMesh* mesh = node ? node->getMesh() : nullptr;
		if (!mesh || !takesPartInCollision(node))
			continue;
		const bool terrain = isTerrainPiece(node);
		// The comparison is strict: a mesh of 64 polygons gets the plain selector, one of 65 the
		// octree.
		scene::ITriangleSelector* selector =
		    SceneManager->getMeshManipulator()->getPolyCount(mesh) > OCTREE_POLYGON_THRESHOLD
		        ? createVindelOctreeTriangleSelector(SceneManager, mesh, node,
		                                             OCTREE_MINIMAL_POLYGONS_PER_NODE, terrain)
		        : createVindelTriangleSelector(SceneManager, mesh, node, terrain);
		addSelector(world, selector, node, terrain, assignToNodes);
	}
}

void CVindelScene::addSkinnedMeshSelectors(IVindelMetaTriangleSelector* world, bool assignToNodes)
{
	core::array<scene::ISceneNode*> nodes;
	SceneManager->getSceneNodesFromType(scene::ESCENE_NODE_TYPE(EVNT_ANIMATED_MESH), nodes);
	for (u32 i = 0; i < nodes.size(); ++i)
	{
		scene::IAnimatedMeshSceneNode* node = dynamic_cast<scene::IAnimatedMeshSceneNode*>(nodes[i]);
		scene::IAnimatedMesh* mesh = node ? node->getMesh() : nullptr;
		scene::ISkinnedMesh* skinned = mesh && mesh->getMeshType() == scene::EAMT_SKINNED
		                                   ? dynamic_cast<scene::ISkinnedMesh*>(mesh)
		                                   : nullptr;
		// Only meshes that never move their joints keep the box their selector is made from.
		if (!skinned || !skinned->isStatic())
			continue;
		const core::aabbox3df& box = mesh->getBoundingBox();
		// Skips the box only when its corners agree on all three axes. A flat box from (0,0,0) to
		// (5,0,5) still gets a selector.
		if (box.MinEdge.equals(box.MaxEdge, DEGENERATE_BOX_TOLERANCE))
			continue;
		const bool terrain = isTerrainPiece(node);
		addSelector(world, createVindelBoundingBoxTriangleSelector(node, box, terrain), node, terrain,
		            assignToNodes);
	}
}

// Takes over the caller's reference to the selector. A null selector is ignored, so callers can
// pass a creation result straight on.
void CVindelScene::addSelector(IVindelMetaTriangleSelector* world, scene::ITriangleSelector* selector,
                               scene::ISceneNode* node, bool isTerrain, bool assignToNodes)
{
	if (!selector)
		return;
	world->addTriangleSelector(selector, isTerrain);
	// A selector the node already has stays in place; the world still receives the new one.
	if (assignToNodes && !node->getTriangleSelector())
		node->setTriangleSelector(selector);
	selector->drop();
}

// Both casts must succeed: one interface tells whether the camera is active, the other is the type
// returned. If several are active, the first in the manager's list wins.
scene::ICameraSceneNode* CVindelScene::findActiveCamera()
{
	if (!SceneManager)
		return nullptr;
	core::array<scene::ISceneNode*> cameras;
	SceneManager->getSceneNodesFromType(scene::ESCENE_NODE_TYPE(EVNT_CAMERA), cameras);
	for (u32 i = 0; i < cameras.size(); ++i)
	{
		IVindelActiveCameraSupport* active = dynamic_cast<IVindelActiveCameraSupport*>(cameras[i]);
		scene::ICameraSceneNode* camera = dynamic_cast<scene::ICameraSceneNode*>(cameras[i]);
		if (active && camera && active->isActive())
			return camera;
	}
	return nullptr;
}
