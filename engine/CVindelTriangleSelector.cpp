/*
 * Passes triangle queries through to the wrapped selector unchanged, so triangle counts, selection
 * by box or line, and transforms are the inner selector's own work. The wrapper adds its terrain
 * flag and one reference on the inner selector, held from construction to destruction.
 */
#include "engine/CVindelTriangleSelector.h"

using namespace irr;

CVindelTriangleSelector::CVindelTriangleSelector(scene::ITriangleSelector* inner, bool isTerrain)
    : Inner(inner), IsTerrain(isTerrain)
{
	// inner must not be null: it is used here and by the later queries without a check.
	Inner->grab();
}

CVindelTriangleSelector::~CVindelTriangleSelector()
{
	Inner->drop();
}

void CVindelTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                           const core::matrix4* transform) const
{
	Inner->getTriangles(triangles, arraySize, outTriangleCount, transform);
}

void CVindelTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                           const core::aabbox3d<f32>& box,
                                           const core::matrix4* transform) const
{
	Inner->getTriangles(triangles, arraySize, outTriangleCount, box, transform);
}

void CVindelTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                           const core::line3d<f32>& line,
                                           const core::matrix4* transform) const
{
	Inner->getTriangles(triangles, arraySize, outTriangleCount, line, transform);
}

// triangleIndex keeps the inner selector's numbering, because the queries above neither drop nor
// reorder triangles.
scene::ISceneNode* CVindelTriangleSelector::getSceneNodeForTriangle(u32 triangleIndex) const
{
	return Inner->getSceneNodeForTriangle(triangleIndex);
}
