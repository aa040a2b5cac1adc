#include "behaviours/VindelNodePicking.h"

#include <ICameraSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <ITriangleSelector.h>
#include <cmath>

#include "behaviours/IVindelHotspotPickSupport.h"
#include "behaviours/IVindelOverlayPickSupport.h"
#include "engine/CVindelSceneContext.h"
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

//! What the pick tests of one event share (see CVindelSceneContext::isPickEpochOpen): the ray of a
//! screen point, and how far along the whole ray the world, nothing left out, first lies.
struct SPickShare
{
	u32 Epoch = 0;
	const scene::ISceneManager* Manager = nullptr;
	const scene::ICameraSceneNode* Camera = nullptr;
	core::position2di Point;
	core::line3df Ray;
	const scene::ITriangleSelector* World = nullptr;
	f32 WorldDistance = NO_OCCLUDER;
};
SPickShare Share;

bool isSamePoint(const core::vector3df& a, const core::vector3df& b)
{
	// Exactly: the engine's comparison allows a rounding error.
	return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

bool isSameLine(const core::line3df& a, const core::line3df& b)
{
	return isSamePoint(a.start, b.start) && isSamePoint(a.end, b.end);
}

bool isShared(const scene::ISceneManager* sceneManager)
{
	return CVindelSceneContext::isPickEpochOpen() && Share.Epoch == CVindelSceneContext::getPickEpoch() &&
	       Share.Manager == sceneManager;
}

core::line3df rayFromScreen(scene::ISceneManager* sceneManager, scene::ICameraSceneNode* camera,
                            const core::position2di& point)
{
	if (isShared(sceneManager) && Share.Camera == camera && Share.Point == point)
		return Share.Ray;
	const core::line3df ray = sceneManager->getSceneCollisionManager()->getRayFromScreenCoordinates(point, camera);
	if (!CVindelSceneContext::isPickEpochOpen())
		return ray;
	Share = SPickShare();
	Share.Epoch = CVindelSceneContext::getPickEpoch();
	Share.Manager = sceneManager;
	Share.Camera = camera;
	Share.Point = point;
	Share.Ray = ray;
	return ray;
}

f32 firstHitDistance(scene::ISceneManager* sceneManager, scene::ITriangleSelector* world,
                     const core::line3df& segment)
{
	core::vector3df hit;
	core::triangle3df triangle;
	scene::ISceneNode* hitNode = nullptr;
	const bool found =
	    sceneManager->getSceneCollisionManager()->getCollisionPoint(segment, world, hit, triangle, hitNode);
	return found ? f32(hit.getDistanceFrom(segment.start)) : NO_OCCLUDER;
}

//! True when nothing of the world, the picked node's own entries included, lies on the ray of this
//! event before end (a point on it): then no narrower test can find an occluder either.
bool isClearAlongSharedRay(scene::ISceneManager* sceneManager, scene::ITriangleSelector* world,
                           const core::line3df& ray, const core::vector3df& end)
{
	if (!world || !isShared(sceneManager) || !isSameLine(Share.Ray, ray))
		return false;
	if (Share.World != world)
	{
		IVindelMetaTriangleSelector* meta = getVindelMetaTriangleSelector(world);
		scene::ISceneNode* ignoredBefore = meta ? meta->getNodeToIgnore() : nullptr;
		if (meta)
			meta->setNodeToIgnore(nullptr);
		Share.WorldDistance = firstHitDistance(sceneManager, world, ray);
		if (meta)
			meta->setNodeToIgnore(ignoredBefore);
		Share.World = world;
	}
	// A margin for rounding: near the end the exact test decides.
	return Share.WorldDistance > f32(end.getDistanceFrom(ray.start)) * 1.001f + 0.001f;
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
	if (isClearAlongSharedRay(sceneManager, options.World, ray, point))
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
	return isVindelNodeHitByRay(sceneManager, node, rayFromScreen(sceneManager, camera, point), options);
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
