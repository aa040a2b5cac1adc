#ifndef C_VINDEL_BOUNDING_BOX_TRIANGLE_SELECTOR_H_INCLUDED
#define C_VINDEL_BOUNDING_BOX_TRIANGLE_SELECTOR_H_INCLUDED

#include <ITriangleSelector.h>
#include <aabbox3d.h>

//! The twelve triangles of a fixed box in a node's space, placed by the node's current absolute
//! transformation at every query. The node is not grabbed: the node owns its selector.
class CVindelBoundingBoxTriangleSelector : public irr::scene::ITriangleSelector
{
public:
	CVindelBoundingBoxTriangleSelector(irr::scene::ISceneNode* node, const irr::core::aabbox3df& box);

	irr::s32 getTriangleCount() const override { return TRIANGLE_COUNT; }
	void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
	                  const irr::core::matrix4* transform = 0) const override;
	//! Every triangle of the box: the box is small enough that filtering would cost more.
	void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
	                  const irr::core::aabbox3d<irr::f32>& box,
	                  const irr::core::matrix4* transform = 0) const override;
	void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
	                  const irr::core::line3d<irr::f32>& line,
	                  const irr::core::matrix4* transform = 0) const override;
	irr::scene::ISceneNode* getSceneNodeForTriangle(irr::u32 triangleIndex) const override { return Node; }
	irr::u32 getSelectorCount() const override { return 1; }
	irr::scene::ITriangleSelector* getSelector(irr::u32 index) override
	{
		return index == 0 ? this : nullptr;
	}
	const irr::scene::ITriangleSelector* getSelector(irr::u32 index) const override
	{
		return index == 0 ? this : nullptr;
	}

private:
	enum
	{
		TRIANGLE_COUNT = 12
	};

	irr::scene::ISceneNode* Node;
	irr::core::aabbox3df Box;
};

#endif
