#ifndef VINDEL_TRIANGLE_SELECTORS_H_INCLUDED
#define VINDEL_TRIANGLE_SELECTORS_H_INCLUDED

#include <irrTypes.h>
#include <aabbox3d.h>

namespace irr
{
namespace scene
{
class ISceneManager;
class ISceneNode;
class IMesh;
class ITriangleSelector;
} // namespace scene
} // namespace irr

//! Selectors for the world selector. Each remembers whether it was made for a terrain piece (a mesh
//! node whose parent is a terrain node); the caller drops the result. Null without a manager, mesh
//! or node, or when the engine makes no selector.

//! The engine's plain selector over every triangle of mesh, placed by node.
irr::scene::ITriangleSelector* createVindelTriangleSelector(irr::scene::ISceneManager* sceneManager,
                                                            irr::scene::IMesh* mesh,
                                                            irr::scene::ISceneNode* node, bool isTerrain);

//! The engine's octree selector, for meshes with many polygons.
irr::scene::ITriangleSelector* createVindelOctreeTriangleSelector(irr::scene::ISceneManager* sceneManager,
                                                                  irr::scene::IMesh* mesh,
                                                                  irr::scene::ISceneNode* node,
                                                                  irr::s32 minimalPolysPerNode,
                                                                  bool isTerrain);

//! The twelve triangles of box in node's space.
irr::scene::ITriangleSelector* createVindelBoundingBoxTriangleSelector(irr::scene::ISceneNode* node,
                                                                       const irr::core::aabbox3df& box,
                                                                       bool isTerrain);

//! The terrain flag a selector was made with; false for selectors not made here.
bool isTerrainTriangleSelector(const irr::scene::ITriangleSelector* selector);

#endif
