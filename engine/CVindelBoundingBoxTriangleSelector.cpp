/*
 * Presents a box as twelve triangles that follow a scene node, for collision queries. Corners are
 * computed and transformed anew at each query, so a moved node needs no update here. The overloads
 * that take a box or a line forward to the plain one.
 */
#include "engine/CVindelBoundingBoxTriangleSelector.h"

#include <ISceneNode.h>

using namespace irr;

namespace
{
// Two triangles per face over the corners of aabbox3d::getEdges, wound so that every normal points out
// of the box: the collision response only meets front-facing triangles.
const u16 BOX_FACE_CORNERS[36] = {
    3, 0, 2, 3, 1, 0, // -X
    3, 2, 6, 7, 3, 6, // +Z
    1, 3, 7, 1, 7, 5, // +Y
    0, 1, 4, 1, 5, 4, // -Z
    4, 5, 6, 5, 7, 6, // +X
    0, 4, 2, 4, 6, 2  // -Y
};
} // namespace

CVindelBoundingBoxTriangleSelector::CVindelBoundingBoxTriangleSelector(scene::ISceneNode* node,
                                                                       const core::aabbox3df& box)
    : Node(node), Box(box)
{
}

void CVindelBoundingBoxTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize,
                                                      s32& outTriangleCount,
                                                      const core::matrix4* transform) const
{
	core::vector3df corners[8];
	Box.getEdges(corners);
	// Without a node the box is used as it stands. The product applies the node's transformation
	// first and the caller's transform second; swapping the factors would place the box wrongly.
	core::matrix4 placement = Node ? Node->getAbsoluteTransformation() : core::matrix4();
	if (transform)
		placement = *transform * placement;
	for (u32 i = 0; i < 8; ++i)
		placement.transformVect(corners[i]);

	// A short array gets the first triangles only: a size of 5 gives two whole faces and half of
	// the third. A negative size writes nothing and is reported as 0.
	const s32 count = core::min_(arraySize, s32(TRIANGLE_COUNT));
	for (s32 i = 0; i < count; ++i)
		triangles[i].set(corners[BOX_FACE_CORNERS[i * 3]], corners[BOX_FACE_CORNERS[i * 3 + 1]],
		                 corners[BOX_FACE_CORNERS[i * 3 + 2]]);
	outTriangleCount = core::max_(count, 0);
}

void CVindelBoundingBoxTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize,
                                                      s32& outTriangleCount, const core::aabbox3d<f32>& box,
                                                      const core::matrix4* transform) const
{
	getTriangles(triangles, arraySize, outTriangleCount, transform);
}

void CVindelBoundingBoxTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize,
                                                      s32& outTriangleCount, const core::line3d<f32>& line,
                                                      const core::matrix4* transform) const
{
	getTriangles(triangles, arraySize, outTriangleCount, transform);
}
