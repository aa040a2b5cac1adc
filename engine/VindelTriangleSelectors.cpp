/*
 * Builds selectors in two layers: an inner one supplies the triangles, and an outer
 * CVindelTriangleSelector carries the terrain flag. The factories check their arguments, make the
 * inner selector through the scene manager or directly, and hand it to wrap. The flag can later be
 * asked of the outer object alone.
 */
#include "engine/VindelTriangleSelectors.h"

#include <ISceneManager.h>

#include "engine/CVindelBoundingBoxTriangleSelector.h"
#include "engine/CVindelTriangleSelector.h"

using namespace irr;

namespace
{
scene::ITriangleSelector* wrap(scene::ITriangleSelector* inner, bool isTerrain)
{
	if (!inner)
		return nullptr;
	scene::ITriangleSelector* selector = new CVindelTriangleSelector(inner, isTerrain);
	// Gives up the creation reference, so the wrapper is the one object the caller has to drop.
	inner->drop();
	return selector;
}
} // namespace

scene::ITriangleSelector* createVindelTriangleSelector(scene::ISceneManager* sceneManager, scene::IMesh* mesh,
                                                       scene::ISceneNode* node, bool isTerrain)
{
	if (!sceneManager || !mesh)
		return nullptr;
	return wrap(sceneManager->createTriangleSelector(mesh, node), isTerrain);
}

scene::ITriangleSelector* createVindelOctreeTriangleSelector(scene::ISceneManager* sceneManager,
                                                             scene::IMesh* mesh, scene::ISceneNode* node,
                                                             s32 minimalPolysPerNode, bool isTerrain)
{
	if (!sceneManager || !mesh)
		return nullptr;
	return wrap(sceneManager->createOctreeTriangleSelector(mesh, node, minimalPolysPerNode), isTerrain);
}

scene::ITriangleSelector* createVindelBoundingBoxTriangleSelector(scene::ISceneNode* node,
                                                                  const core::aabbox3df& box, bool isTerrain)
{
	if (!node)
		return nullptr;
	return wrap(new CVindelBoundingBoxTriangleSelector(node, box), isTerrain);
}

bool isTerrainTriangleSelector(const scene::ITriangleSelector* selector)
{
	// The cast gives null for a null pointer and for a selector of another class, so both answer
	// false.
	const CVindelTriangleSelector* own = dynamic_cast<const CVindelTriangleSelector*>(selector);
	return own && own->isTerrain();
}
