/*
 * Checks the triangle selectors and the world selector that gathers them, both by counting
 * triangles and by casting rays through Irrlicht's collision manager. The fixture places three
 * cubes of edge 2, two in line along Z and one far to the side; each has 12 triangles, which is
 * where the expected counts and indices come from. World starts empty and each test adds what it
 * needs, since entry order decides which triangle index belongs to which node. The last test
 * stands apart and covers the extras kept for each video driver.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <vector>

#include "engine/CVindelVideoDriverExtras.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelTriangleSelectors.h"

using namespace irr;

namespace
{
class EngineTriangleSelectors : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		// Edge 2 means a half width of 1, so a ray from the origin along Z meets the cubes at 9
		// and 19.
		Cube = Smgr->getGeometryCreator()->createCubeMesh(core::vector3df(2.f, 2.f, 2.f));
		Near = addCube(core::vector3df(0.f, 0.f, 10.f));
		Far = addCube(core::vector3df(0.f, 0.f, 20.f));
		Aside = addCube(core::vector3df(100.f, 0.f, 10.f));
		World = createVindelMetaTriangleSelector();
	}
	void TearDown() override
	{
		// The world and the mesh were created for this fixture, so their references are given up
		// here, before the device goes.
		World->drop();
		Cube->drop();
		Device->drop();
	}

	scene::ISceneNode* addCube(const core::vector3df& position)
	{
		scene::ISceneNode* node = Smgr->addMeshSceneNode(Cube, nullptr, -1, position);
		// No drawing takes place in these tests, so the absolute transformation that the selectors
		// rely on has to be brought up to date by hand.
		node->updateAbsolutePosition();
		return node;
	}

	//! Adds a selector for the node to the world and hands the node the selector too.
	scene::ITriangleSelector* addToWorld(scene::ITriangleSelector* selector, scene::ISceneNode* node)
	{
		World->addTriangleSelector(selector);
		node->setTriangleSelector(selector);
		// The world and the node each hold a reference by now, so the returned pointer stays good
		// while either keeps it.
		selector->drop();
		return selector;
	}

	// Returns the node that the collision manager names for the nearest hit, or null when the ray
	// meets nothing. The hit point is of use only when a node is returned.
	scene::ISceneNode* pick(const core::line3df& ray, core::vector3df& hit)
	{
		core::triangle3df triangle;
		scene::ISceneNode* node = nullptr;
		if (!Smgr->getSceneCollisionManager()->getCollisionPoint(ray, World, hit, triangle, node))
			return nullptr;
		return node;
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	scene::IMesh* Cube = nullptr;
	scene::ISceneNode* Near = nullptr;
	scene::ISceneNode* Far = nullptr;
	scene::ISceneNode* Aside = nullptr;
	IVindelMetaTriangleSelector* World = nullptr;
};
} // namespace

TEST_F(EngineTriangleSelectors, IgnoredNodeIsLeftOutOfEveryQuery)
{
	addToWorld(createVindelTriangleSelector(Smgr, Cube, Near, false), Near);
	addToWorld(createVindelOctreeTriangleSelector(Smgr, Cube, Far, 32, false), Far);
	EXPECT_EQ(World->getTriangleCount(), 24);

	const core::line3df ray(core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 100.f));
	core::vector3df hit;
	EXPECT_EQ(pick(ray, hit), Near);
	EXPECT_NEAR(hit.Z, 9.f, 0.001f);

	World->setNodeToIgnore(Near);
	EXPECT_EQ(World->getNodeToIgnore(), Near);
	EXPECT_EQ(pick(ray, hit), Far);
	EXPECT_NEAR(hit.Z, 19.f, 0.001f);

	// Room for more than the 24 triangles in the world, so a count of 12 comes from the ignored
	// node and not from a full array.
	std::vector<core::triangle3df> triangles(64);
	s32 count = 0;
	World->getTriangles(triangles.data(), 64, count);
	EXPECT_EQ(count, 12);
	// The box holds both cubes, so the spatial test rejects neither and only the ignored node can
	// account for the missing 12.
	World->getTriangles(triangles.data(), 64, count, core::aabbox3df(-50.f, -50.f, -50.f, 50.f, 50.f, 50.f));
	EXPECT_EQ(count, 12);
	// The far cube begins at Z 19 while the ignored one ends at 11, so a single Z value tells
	// whose triangle it is.
	for (s32 i = 0; i < count; ++i)
		EXPECT_GE(triangles[i].pointA.Z, 18.999f) << "triangle " << i << " belongs to the ignored node";

	World->setNodeToIgnore(nullptr);
	World->getTriangles(triangles.data(), 64, count);
	EXPECT_EQ(count, 24);
}

TEST_F(EngineTriangleSelectors, PickNamesTheHitNodeWhenEarlierEntriesContributeNothing)
{
	// The octree selector of the node aside gives no triangles for the ray, so the hit triangle's
	// index in the query's output is not its index in the full list.
	addToWorld(createVindelOctreeTriangleSelector(Smgr, Cube, Aside, 32, false), Aside);
	// Added second, so its triangles follow the 12 of the node aside in the full list, while in
	// the ray query they come first.
	addToWorld(createVindelOctreeTriangleSelector(Smgr, Cube, Far, 32, false), Far);
	core::vector3df hit;
	EXPECT_EQ(pick(core::line3df(core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 100.f)), hit),
	          Far);
	EXPECT_NEAR(hit.Z, 19.f, 0.001f);
}

TEST_F(EngineTriangleSelectors, TerrainFlagTravelsWithTheSelector)
{
	scene::ITriangleSelector* piece = createVindelTriangleSelector(Smgr, Cube, Near, true);
	scene::ITriangleSelector* plain = createVindelOctreeTriangleSelector(Smgr, Cube, Far, 32, false);
	// Irrlicht's own selector carries no terrain flag; it can only be marked when it is added to
	// the world, as done below.
	scene::ITriangleSelector* stock = Smgr->createTriangleSelector(Cube, Aside);
	EXPECT_TRUE(isTerrainTriangleSelector(piece));
	EXPECT_FALSE(isTerrainTriangleSelector(plain));
	EXPECT_FALSE(isTerrainTriangleSelector(stock));
	EXPECT_FALSE(isTerrainTriangleSelector(nullptr));

	World->addTriangleSelector(piece);
	World->addTriangleSelector(plain);
	World->addTriangleSelector(stock, true);
	EXPECT_TRUE(World->isTerrainEntry(0));
	EXPECT_FALSE(World->isTerrainEntry(1));
	EXPECT_TRUE(World->isTerrainEntry(2));
	// An index past the last entry is answered with false.
	EXPECT_FALSE(World->isTerrainEntry(3));

	// The entries behind the removed one move up, flags included: the plain one becomes 0 and the
	// stock one 1. Removing the same selector again finds nothing and returns false.
	EXPECT_TRUE(World->removeTriangleSelector(piece));
	EXPECT_FALSE(World->removeTriangleSelector(piece));
	EXPECT_FALSE(World->isTerrainEntry(0));
	EXPECT_TRUE(World->isTerrainEntry(1));
	EXPECT_EQ(piece->getReferenceCount(), 1);
	// Triangles 0 to 11 now belong to the first remaining entry and 12 to 23 to the second; 24 is
	// past the end and gives null.
	EXPECT_EQ(World->getSceneNodeForTriangle(0), Far);
	EXPECT_EQ(World->getSceneNodeForTriangle(12), Aside);
	EXPECT_EQ(World->getSceneNodeForTriangle(24), nullptr);
	for (scene::ITriangleSelector* s : {piece, plain, stock})
		s->drop();
}

TEST_F(EngineTriangleSelectors, QueriesStopAtTheGivenArraySize)
{
	addToWorld(createVindelTriangleSelector(Smgr, Cube, Near, false), Near);
	addToWorld(createVindelTriangleSelector(Smgr, Cube, Far, false), Far);
	// 15 lies between one cube's 12 triangles and the 24 of both, so the limit falls inside the
	// second selector, of which only 3 fit.
	std::vector<core::triangle3df> triangles(15);
	s32 count = 0;
	World->getTriangles(triangles.data(), 15, count);
	EXPECT_EQ(count, 15);
	World->getTriangles(triangles.data(), 0, count);
	EXPECT_EQ(count, 0);
}

TEST_F(EngineTriangleSelectors, BoundingBoxSelectorFollowsItsNodeWithOutwardFaces)
{
	// Higher above the node than below it, so the box centre lies at Y 0.5 and a selector that
	// assumed a box centred on the node would be caught.
	const core::aabbox3df box(-1.f, -1.f, -1.f, 1.f, 2.f, 1.f);
	scene::ITriangleSelector* selector = createVindelBoundingBoxTriangleSelector(Aside, box, false);
	ASSERT_NE(selector, nullptr);
	EXPECT_EQ(selector->getTriangleCount(), 12);
	EXPECT_EQ(selector->getSceneNodeForTriangle(3), Aside);
	EXPECT_EQ(createVindelBoundingBoxTriangleSelector(nullptr, box, false), nullptr);

	std::vector<core::triangle3df> triangles(12);
	s32 count = 0;
	selector->getTriangles(triangles.data(), 12, count);
	ASSERT_EQ(count, 12);
	const core::vector3df centre(100.f, 0.5f, 10.f);
	for (const core::triangle3df& t : triangles)
	{
		for (const core::vector3df& p : {t.pointA, t.pointB, t.pointC})
			EXPECT_TRUE(core::aabbox3df(99.f, -1.f, 9.f, 101.f, 2.f, 11.f).isPointInside(p));
		// From the centre of a convex box, the middle of each face lies outwards, so a positive
		// dot product means that the normal points out as well.
		const core::vector3df middle = (t.pointA + t.pointB + t.pointC) / 3.f;
		EXPECT_GT(t.getNormal().dotProduct(middle - centre), 0.f);
	}

	// Moving the node moves the triangles.
	Aside->setPosition(core::vector3df(0.f, 0.f, 30.f));
	// The selector was created before the move, so the new position can only show if it reads the
	// node's transformation at query time.
	Aside->updateAbsolutePosition();
	World->addTriangleSelector(selector);
	core::vector3df hit;
	// The world holds just this selector, so the nearer cubes do not stop the ray. The node is at
	// Z 30 and its box reaches back by 1, hence 29.
	EXPECT_EQ(pick(core::line3df(core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 100.f)), hit),
	          Aside);
	EXPECT_NEAR(hit.Z, 29.f, 0.001f);
	selector->drop();
}

TEST(EngineVideoDriverExtras, BelongToOneDriverAndGoWithIt)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	video::IVideoDriver* driver = device->getVideoDriver();
	CVindelVideoDriverExtras* extras = CVindelVideoDriverExtras::get(driver);
	ASSERT_NE(extras, nullptr);
	// Asking again for the same driver must return the same object, or switches set through one
	// pointer would be lost to the next caller.
	EXPECT_EQ(CVindelVideoDriverExtras::get(driver), extras);
	EXPECT_FALSE(extras->getScale2DToScreen());
	EXPECT_FALSE(extras->isSkyBoxDisabled());
	// Both switches are on when the device goes, so extras that outlived their driver would show
	// up in the checks on the new one.
	extras->setScale2DToScreen(true);
	extras->setSkyBoxDisabled(true);
	EXPECT_EQ(extras->createVideoStreamControl("movie.avi"), nullptr);
	device->drop();

	// A new driver may well sit at the old address: it still starts with every switch off.
	device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	extras = CVindelVideoDriverExtras::get(device->getVideoDriver());
	EXPECT_FALSE(extras->getScale2DToScreen());
	EXPECT_FALSE(extras->isSkyBoxDisabled());
	EXPECT_EQ(CVindelVideoDriverExtras::get(nullptr), nullptr);
	device->drop();
}
