#ifndef VINDEL_NODE_PICKING_H_INCLUDED
#define VINDEL_NODE_PICKING_H_INCLUDED

#include <line3d.h>
#include <position2d.h>

namespace irr
{
namespace scene
{
class ISceneManager;
class ISceneNode;
class ITriangleSelector;
} // namespace scene
} // namespace irr

//! The pick test of the click and mouse-over triggers.

//! How a 3D node is tested, and what may hide it.
struct SVindelPickOptions
{
	//! Tests the node's bounding box even where its triangles could be tested.
	bool BoundingBoxTestOnly = false;
	//! Nearer geometry of World hides the node.
	bool OcclusionTest = true;
	//! The scene's collidable geometry; none hides nothing. Not grabbed.
	irr::scene::ITriangleSelector* World = nullptr;
};

//! True when the screen point (window pixels) lies on node: the hit rectangle of a hotspot or a 2D
//! node, inclusive on every border, or for a 3D node the ray from the point through the manager's
//! active camera (no camera: a miss).
bool isVindelNodeHit(irr::scene::ISceneManager* sceneManager, irr::scene::ISceneNode* node,
                     const irr::core::position2di& point, const SVindelPickOptions& options);

//! The 3D part of the test for a ray in world space: the node's box first, then the triangles of a
//! static mesh node (creating and attaching its selector when it has none) or the box itself, then
//! the occlusion test against the world. The picked node's own geometry never hides it.
bool isVindelNodeHitByRay(irr::scene::ISceneManager* sceneManager, irr::scene::ISceneNode* node,
                          const irr::core::line3df& ray, const SVindelPickOptions& options);

#endif
