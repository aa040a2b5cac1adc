#ifndef WALKING_TEST_SUPPORT_H_INCLUDED
#define WALKING_TEST_SUPPORT_H_INCLUDED

#include "tests/TestSceneActionsSupport.h"

#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelTriangleSelectors.h"
#include "nodes/CVindelMeshSceneNode.h"

namespace walkingtest
{

//! A scene of the null driver with a world selector over boxes: a floor whose top is y = 0 and,
//! on request, a wall whose near face is z = WALL_FACE. Time is stepped by hand.
class WalkingTest : public sceneactiontest::SceneActionTest
{
protected:
	static constexpr irr::f32 WALL_FACE = 49.f;

	void SetUp() override
	{
		sceneactiontest::SceneActionTest::SetUp();
		World = createVindelMetaTriangleSelector();
	}
	void TearDown() override
	{
		World->drop();
		sceneactiontest::SceneActionTest::TearDown();
	}

	//! A box node of the given centre and size whose triangles join the world.
	CVindelMeshSceneNode* addBox(const irr::core::vector3df& centre, const irr::core::vector3df& size,
	                             bool collide = true)
	{
		CVindelMeshSceneNode* box = new CVindelMeshSceneNode(Smgr->getRootSceneNode(), Smgr, -1, centre,
		                                                     irr::core::vector3df(), size);
		irr::scene::IMesh* mesh =
		    Smgr->getGeometryCreator()->createCubeMesh(irr::core::vector3df(1.f, 1.f, 1.f));
		box->setOwnedMesh(mesh);
		box->updateAbsolutePosition();
		if (collide)
		{
			irr::scene::ITriangleSelector* selector = createVindelTriangleSelector(Smgr, mesh, box, false);
			World->addTriangleSelector(selector);
			selector->drop();
		}
		mesh->drop();
		box->drop();
		return box;
	}
	CVindelMeshSceneNode* addFloor()
	{
		return addBox(irr::core::vector3df(0.f, -1.f, 0.f), irr::core::vector3df(400.f, 2.f, 400.f));
	}
	CVindelMeshSceneNode* addWall()
	{
		return addBox(irr::core::vector3df(0.f, 50.f, WALL_FACE + 1.f),
		              irr::core::vector3df(400.f, 100.f, 2.f));
	}

	//! Frames of stepMs from the current virtual time on, count of them.
	void frames(irr::u32 count, irr::u32 stepMs = 16)
	{
		for (irr::u32 i = 0; i < count; ++i)
			frameAt(Device->getTimer()->getTime() + stepMs);
	}

	IVindelMetaTriangleSelector* World = nullptr;
};

} // namespace walkingtest

#endif
