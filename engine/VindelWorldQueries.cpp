/*
 * Answers two questions about a line segment: which world triangle it meets first, and where it
 * enters an axis-aligned box. The first goes to the engine's collision manager, with the world
 * selector's ignored node swapped for the length of the call; the second is plain arithmetic.
 */
#include "engine/VindelWorldQueries.h"

#include <ISceneCollisionManager.h>
#include <ISceneManager.h>

#include "engine/IVindelMetaTriangleSelector.h"

using namespace irr;

bool getWorldCollisionPoint(scene::ISceneManager* sceneManager, scene::ITriangleSelector* world,
                            const core::line3df& line, scene::ISceneNode* ignored, core::vector3df& point,
                            scene::ISceneNode** hitNode)
{
	scene::ISceneCollisionManager* collision =
	    sceneManager ? sceneManager->getSceneCollisionManager() : nullptr;
	if (!collision || !world)
		return false;
	IVindelMetaTriangleSelector* meta = getVindelMetaTriangleSelector(world);
	scene::ISceneNode* previous = meta ? meta->getNodeToIgnore() : nullptr;
	// The setting outlives this call, so it is replaced even when ignored is null, and put back
	// after the query; otherwise later queries would skip the wrong node.
	if (meta)
		meta->setNodeToIgnore(ignored);
	core::triangle3df triangle;
	scene::ISceneNode* node = nullptr;
	const bool hit = collision->getCollisionPoint(line, world, point, triangle, node);
	if (meta)
		meta->setNodeToIgnore(previous);
	if (hitNode)
		*hitNode = hit ? node : nullptr;
	return hit;
}

bool getLineBoxEntry(const core::line3df& line, const core::aabbox3df& box, f32& fraction)
{
	// Slabs: the part of the segment inside each pair of planes, intersected.
	const f32 start[3] = {line.start.X, line.start.Y, line.start.Z};
	const f32 delta[3] = {line.end.X - line.start.X, line.end.Y - line.start.Y, line.end.Z - line.start.Z};
	const f32 low[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
	const f32 high[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
	f32 enter = 0.f, leave = 1.f;
	for (int axis = 0; axis < 3; ++axis)
	{
		// Parallel to this pair of planes: there is nothing to divide by, and the start alone
		// decides. A start exactly on a face counts as inside.
		if (delta[axis] == 0.f)
		{
			if (start[axis] < low[axis] || start[axis] > high[axis])
				return false;
			continue;
		}
		f32 a = (low[axis] - start[axis]) / delta[axis];
		f32 b = (high[axis] - start[axis]) / delta[axis];
		// Moving towards negative values meets the high plane first: from 2 to -2 through -1..1
		// gives a = 0.75 and b = 0.25, swapped so that the entry is 0.25.
		if (a > b)
			core::swap(a, b);
		enter = core::max_(enter, a);
		leave = core::min_(leave, b);
		if (enter > leave)
			return false;
	}
	fraction = enter;
	return true;
}
