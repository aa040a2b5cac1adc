#include "behaviours/VindelNodePicking.h"

#include <ICameraSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <ITriangleSelector.h>
#include <cmath>

#include "behaviours/IVindelHotspotPickSupport.h"
#include "behaviours/IVindelOverlayPickSupport.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelNodeTypes.h"
#include "engine/VindelTriangleSelectors.h"

using namespace irr;

namespace
{
//! The distance to the world when nothing of it lies on the way.
const f32 NO_OCCLUDER = 1e12f;

bool isInside(const core::recti& rect, const core::position2di& point)
{
	return rect.UpperLeftCorner.X <= point.X && point.X <= rect.LowerRightCorner.X &&
	       rect.UpperLeftCorner.Y <= point.Y && point.Y <= rect.LowerRightCorner.Y;
}

bool isHotspotHit(scene::ISceneManager* sceneManager, scene::ISceneNode* node, const core::position2di& point)
{
	IVindelHotspotPickSupport* hotspot = dynamic_cast<IVindelHotspotPickSupport*>(node);
	if (!hotspot)
		return false;
	// Clicks hit where the picture is drawn, centred on the point and scaled to the screen.
	core::recti drawn;
	return hotspot->getScreenRect(sceneManager->getActiveCamera(), drawn) && isInside(drawn, point);
}

bool isOverlayHit(scene::ISceneNode* node, const core::position2di& point)
{
	IVindelOverlayPickSupport* overlay = dynamic_cast<IVindelOverlayPickSupport*>(node);
	return overlay && isInside(overlay->computeRect(false), point);
}

//! How far from start the segment first meets the world, leaving out the picked node's own entries.
f32 distanceToOccluder(scene::ISceneManager* sceneManager, scene::ITriangleSelector* world,
                       scene::ISceneNode* picked, const core::vector3df& start, const core::vector3df& end)
{
	if (!world)
		return NO_OCCLUDER;
	// A collidable node is part of the world itself; its own surface must not hide it.
	IVindelMetaTriangleSelector* meta = getVindelMetaTriangleSelector(world);
	scene::ISceneNode* ignoredBefore = meta ? meta->getNodeToIgnore() : nullptr;
	if (meta)
		meta->setNodeToIgnore(picked);
	core::vector3df hit;
	core::triangle3df triangle;
	scene::ISceneNode* hitNode = nullptr;
	const bool found = sceneManager->getSceneCollisionManager()->getCollisionPoint(
	    core::line3df(start, end), world, hit, triangle, hitNode);
	if (meta)
		meta->setNodeToIgnore(ignoredBefore);
	return found ? f32(hit.getDistanceFrom(start)) : NO_OCCLUDER;
}

//! Borrowed; the node's selector, made from its mesh and attached when it has none.
scene::ITriangleSelector* getPickSelector(scene::ISceneManager* sceneManager, scene::ISceneNode* node)
{
	if (scene::ITriangleSelector* selector = node->getTriangleSelector())
		return selector;
	scene::IMeshSceneNode* meshNode = dynamic_cast<scene::IMeshSceneNode*>(node);
	scene::ITriangleSelector* made =
	    meshNode ? createVindelTriangleSelector(sceneManager, meshNode->getMesh(), node, false) : nullptr;
	if (!made)
		return nullptr;
	node->setTriangleSelector(made);
	made->drop();
	return made;
}

bool isSegmentInBox(scene::ISceneNode* node, const core::line3df& ray)
{
	core::matrix4 toNode;
	if (!node->getAbsoluteTransformation().getInverse(toNode))
		return false;
	core::line3df local(ray);
	toNode.transformVect(local.start);
	toNode.transformVect(local.end);
	return node->getBoundingBox().intersectsWithLine(local);
}

bool isMeshHit(scene::ISceneManager* sceneManager, scene::ISceneNode* node,
               scene::ITriangleSelector* selector, const core::line3df& ray,
               const SVindelPickOptions& options)
{
	core::vector3df point;
	core::triangle3df triangle;
	scene::ISceneNode* hitNode = nullptr;
	if (!sceneManager->getSceneCollisionManager()->getCollisionPoint(ray, selector, point, triangle, hitNode))
		return false;
	if (!options.OcclusionTest)
		return true;
	const f32 occluder = distanceToOccluder(sceneManager, options.World, node, ray.start, point);
	return point.getDistanceFrom(ray.start) <= occluder;
}

bool isBoxHit(scene::ISceneManager* sceneManager, scene::ISceneNode* node, const core::line3df& ray,
              const SVindelPickOptions& options)
{
	if (!options.OcclusionTest)
		return true;
	const core::aabbox3df box = node->getTransformedBoundingBox();
	const core::vector3df centre = box.getCenter();
	const core::vector3df half = box.getExtent() * 0.5f;
	const f32 radius = core::max_(half.X, half.Y, half.Z);
	const f32 occluder = distanceToOccluder(sceneManager, options.World, node, ray.start, centre);
	const f32 nearSide = f32(centre.getDistanceFrom(ray.start)) - sqrtf(2.f * radius * radius);
	return nearSide <= occluder;
}
} // namespace

bool isVindelNodeHit(scene::ISceneManager* sceneManager, scene::ISceneNode* node,
                     const core::position2di& point, const SVindelPickOptions& options)
{
	if (!sceneManager || !node)
		return false;
	const u32 type = u32(node->getType());
	if (type == EVNT_HOTSPOT)
		return isHotspotHit(sceneManager, node, point);
	if (type == EVNT_2D_OVERLAY || type == EVNT_2D_MOBILE_INPUT)
		return isOverlayHit(node, point);
	scene::ICameraSceneNode* camera = sceneManager->getActiveCamera();
	if (!camera)
		return false;
	const core::line3df ray =
	    sceneManager->getSceneCollisionManager()->getRayFromScreenCoordinates(point, camera);
	return isVindelNodeHitByRay(sceneManager, node, ray, options);
}

bool isVindelNodeHitByRay(scene::ISceneManager* sceneManager, scene::ISceneNode* node,
                          const core::line3df& ray, const SVindelPickOptions& options)
{
	if (!sceneManager || !node || !isSegmentInBox(node, ray))
		return false;
	if (!options.BoundingBoxTestOnly && u32(node->getType()) == EVNT_MESH)
		if (scene::ITriangleSelector* selector = getPickSelector(sceneManager, node))
			return isMeshHit(sceneManager, node, selector, ray, options);
	return isBoxHit(sceneManager, node, ray, options);
}
