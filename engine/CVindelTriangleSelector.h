#ifndef C_VINDEL_TRIANGLE_SELECTOR_H_INCLUDED
#define C_VINDEL_TRIANGLE_SELECTOR_H_INCLUDED

#include <ITriangleSelector.h>

//! A selector made by this system: answers through the selector it wraps (grabbed) and remembers
//! whether it was made for a terrain piece, so that the flag travels with the selector into every
//! meta selector it is added to.
class CVindelTriangleSelector : public irr::scene::ITriangleSelector
{
public:
	CVindelTriangleSelector(irr::scene::ITriangleSelector* inner, bool isTerrain);
	~CVindelTriangleSelector() override;

	bool isTerrain() const { return IsTerrain; }
	//! Borrowed.
	irr::scene::ITriangleSelector* getInner() const { return Inner; }

	irr::s32 getTriangleCount() const override { return Inner->getTriangleCount(); }
	void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
	                  const irr::core::matrix4* transform = 0) const override;
	void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
	                  const irr::core::aabbox3d<irr::f32>& box,
	                  const irr::core::matrix4* transform = 0) const override;
	void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
	                  const irr::core::line3d<irr::f32>& line,
	                  const irr::core::matrix4* transform = 0) const override;
	irr::scene::ISceneNode* getSceneNodeForTriangle(irr::u32 triangleIndex) const override;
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
	irr::scene::ITriangleSelector* Inner;
	bool IsTerrain;
};

#endif
