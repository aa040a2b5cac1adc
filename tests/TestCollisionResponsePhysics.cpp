// The collision response in a running player whose document switches physics on: nodes become
// upright character bodies that fall onto the static floor and stand there, walk when their
// controller moves them, stop at walls, jump and land; clones, scripts, moves without collision,
// deletion, reloads and a missing world selector; with physics off the sweep as before.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <cmath>

#include "behaviours/CVindelAnimatorCameraFPS.h"
#include "behaviours/CVindelAnimatorCollisionResponse.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "physics/IBody.h"
#include "physics/IPhysicsSimulation.h"
#include "tests/TestScriptSceneNodesSupport.h"

using namespace irr;
using scriptscenetest::ScriptSceneTest;
using scriptscenetest::writeSceneDocument;

namespace
{
const u32 FRAME_MS = 16;
//! The default ellipsoid (radius 12, translation 3) standing on a floor whose top is y = 0.
const f32 STANDING_Y = 15.f;
const f32 WALL_FACE = 49.f;
//! The character body is as wide as the ellipsoid's X radius: it stops half that short of a wall.
const f32 BODY_HALF_WIDTH = 3.f;

CVindelMeshSceneNode* addBlock(scene::ISceneManager* smgr, const c8* name, const core::vector3df& position,
                               const core::vector3df& edges)
{
	CVindelMeshSceneNode* node = new CVindelMeshSceneNode(smgr->getRootSceneNode(), smgr, -1, position);
	node->setName(name);
	scene::IMesh* mesh = smgr->getGeometryCreator()->createCubeMesh(edges);
	node->setOwnedMesh(mesh);
	mesh->drop();
	node->drop();
	return node;
}

void addFloorAndWall(scene::ISceneManager* smgr)
{
	addBlock(smgr, "floor", core::vector3df(0.f, -1.f, 0.f), core::vector3df(1000.f, 2.f, 1000.f));
	addBlock(smgr, "wall", core::vector3df(0.f, 50.f, WALL_FACE + 1.f), core::vector3df(1000.f, 100.f, 2.f));
}

CVindelAnimatorCollisionResponse* addResponse(scene::ISceneNode* node, bool gravity = true)
{
	CVindelAnimatorCollisionResponse* response =
	    new CVindelAnimatorCollisionResponse(node->getSceneManager());
	response->setAffectedByGravity(gravity);
	node->addAnimator(response);
	response->drop();
	return response;
}

//! The active first-person camera "eye" looking along +Z; walking keeps it level.
void addWalkingCamera(scene::ISceneManager* smgr, const core::vector3df& position)
{
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(smgr->getRootSceneNode(), smgr, -1, position,
	                                                            position + core::vector3df(0.f, 0.f, 100.f));
	camera->setName("eye");
	camera->setActive(true);
	CVindelAnimatorCameraFPS* fps = new CVindelAnimatorCameraFPS(nullptr, smgr);
	fps->setVerticalMovement(false);
	fps->setLookOnlyWhenMouseDown(true);
	camera->addAnimator(fps);
	fps->drop();
	addResponse(camera);
	camera->drop();
}

class CollisionResponsePhysics : public ScriptSceneTest
{
protected:
	void startScene(const std::function<void(scene::ISceneManager*)>& build, bool physics = true)
	{
		start(writeSceneDocument(build, physics));
		Time = 1000;
	}
	void frames(u32 count)
	{
		for (u32 i = 0; i < count; ++i)
		{
			Time += FRAME_MS;
			frameAt(Time);
		}
	}
	void key(EKEY_CODE code, bool down)
	{
		SEvent event;
		event.EventType = EET_KEY_INPUT_EVENT;
		event.KeyInput.Key = code;
		event.KeyInput.PressedDown = down;
		event.KeyInput.Char = 0;
		event.KeyInput.Shift = false;
		event.KeyInput.Control = false;
		Player->OnEvent(event);
	}
	CVindelAnimatorCollisionResponse* responseOf(const c8* name) const
	{
		return dynamic_cast<CVindelAnimatorCollisionResponse*>(
		    getAnimatorOfType(node(name), EVBT_COLLISION_RESPONSE));
	}
	physics::IPhysicsSimulation* world() const { return Player->getPhysicsWorld(); }
	core::vector3df at(const c8* name) const { return node(name)->getPosition(); }
	//! Where the view points from the camera.
	core::vector3df view() const
	{
		scene::ICameraSceneNode* camera = static_cast<scene::ICameraSceneNode*>(node("eye"));
		return (camera->getTarget() - camera->getPosition()).normalize();
	}
	//! The top of whatever stands below (x, z), from high above.
	f32 topAt(f32 x, f32 z) const
	{
		core::vector3df hit;
		return world()->rayTest(core::vector3df(x, 500.f, z), core::vector3df(x, -500.f, z), hit) ? hit.Y
		                                                                                          : -1e9f;
	}

	u32 Time = 1000;
};

bool isUpright(const core::matrix4& transformation)
{
	return transformation.getRotationDegrees().equals(core::vector3df(0.f, 0.f, 0.f), 0.001f);
}
} // namespace

TEST_F(CollisionResponsePhysics, CharactersFallOntoTheFloorAndStandThereUprightWithoutAWobble)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloorAndWall(smgr);
		    // Away from the diagonal edge of the floor's top, whose contacts push sideways a little.
		    addWalkingCamera(smgr, core::vector3df(30.f, 60.f, -10.f));
		    // Placed standing, turned, and pressed against the wall's face.
		    CVindelMeshSceneNode* walker =
		        addBlock(smgr, "walker", core::vector3df(-100.f, STANDING_Y, WALL_FACE - BODY_HALF_WIDTH),
		                 core::vector3df(10.f, 24.f, 10.f));
		    walker->setRotation(core::vector3df(0.f, 30.f, 0.f));
		    addResponse(walker);
		    addResponse(
		        addBlock(smgr, "floater", core::vector3df(100.f, 80.f, 0.f), core::vector3df(4.f, 4.f, 4.f)),
		        false);
	    });
	ASSERT_NE(world(), nullptr);
	const core::vector3df looking = view();
	frames(2);
	EXPECT_EQ(world()->getBodyCount(), 3);
	for (const c8* name : {"eye", "walker", "floater"})
		ASSERT_NE(responseOf(name)->getBody(), nullptr) << name;
	f32 walkerHighest = 0.f;
	for (u32 i = 0; i < 60; ++i)
	{
		frames(1);
		walkerHighest = core::max_(walkerHighest, at("walker").Y);
	}
	// The body is the ellipsoid below the node: the node does not rise by the translation first.
	EXPECT_LT(walkerHighest, STANDING_Y + 0.3f);
	core::aabbox3df seen(at("eye"));
	for (u32 i = 0; i < 60; ++i)
	{
		frames(1);
		seen.addInternalPoint(at("eye"));
	}
	EXPECT_NEAR(seen.MinEdge.Y, STANDING_Y, 0.3f);
	EXPECT_LT(seen.getExtent().getLength(), 0.05f) << "the camera shakes on the floor";
	EXPECT_NEAR(at("eye").X, 30.f, 0.001f);
	EXPECT_NEAR(at("eye").Z, -10.f, 0.001f);
	EXPECT_TRUE(view().equals(looking, 0.0001f));
	EXPECT_NEAR(at("walker").Y, STANDING_Y, 0.3f);
	EXPECT_EQ(node("walker")->getRotation(), core::vector3df(0.f, 30.f, 0.f));
	for (const c8* name : {"eye", "walker", "floater"})
		EXPECT_TRUE(isUpright(responseOf(name)->getBody()->getTransformation())) << name;
	// Without gravity the body stays in the air.
	EXPECT_NEAR(at("floater").Y, 80.f, 0.001f);
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(CollisionResponsePhysics, TheCameraWalksWithItsKeysUntilAWallStopsItAndKeepsItsView)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloorAndWall(smgr);
		    addWalkingCamera(smgr, core::vector3df(0.f, STANDING_Y, 0.f));
	    });
	frames(30);
	const core::vector3df looking = view();
	key(KEY_KEY_W, true);
	frames(10);
	// The keys move it 1.6 a frame; the body follows at nearly that speed.
	EXPECT_GT(at("eye").Z, 10.f);
	frames(60);
	key(KEY_KEY_W, false);
	frames(30);
	EXPECT_NEAR(at("eye").Z, WALL_FACE - BODY_HALF_WIDTH, 0.3f);
	EXPECT_NEAR(at("eye").X, 0.f, 0.01f);
	EXPECT_NEAR(at("eye").Y, STANDING_Y, 0.3f);
	EXPECT_TRUE(view().equals(looking, 0.0001f));
	EXPECT_TRUE(isUpright(responseOf("eye")->getBody()->getTransformation()));
}

TEST_F(CollisionResponsePhysics, AJumpRisesOnceAndLandsAndAJumpAskedForInTheAirIsGone)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloorAndWall(smgr);
		    addWalkingCamera(smgr, core::vector3df(30.f, STANDING_Y, -10.f));
	    });
	frames(40);
	// One press: jump speed 4 gives the body 24 upwards, which the world's gravity of 10 turns
	// round at 28.8 above the floor.
	auto jumpAndWatch = [&](bool againInTheAir)
	{
		key(KEY_SPACE, true);
		frames(1);
		key(KEY_SPACE, false);
		f32 highest = at("eye").Y;
		for (u32 i = 0; i < 60; ++i)
		{
			if (againInTheAir && i == 1)
				responseOf("eye")->jump(4.f);
			frames(1);
			highest = core::max_(highest, at("eye").Y);
		}
		EXPECT_EQ(responseOf("eye")->getJumpBudget(), 0.f);
		EXPECT_NEAR(at("eye").Y, STANDING_Y, 0.3f) << "landed";
		return highest;
	};
	const f32 single = jumpAndWatch(false);
	EXPECT_NEAR(single, STANDING_Y + 28.8f, 2.f);
	const f32 withSecond = jumpAndWatch(true);
	EXPECT_NEAR(withSecond, single, 0.5f);
	EXPECT_TRUE(at("eye").equals(core::vector3df(30.f, STANDING_Y, -10.f), 0.3f));
}

TEST_F(CollisionResponsePhysics, ClonesScriptsAndMovesWithoutCollisionGetBodiesOfTheirOwn)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloorAndWall(smgr);
		    addResponse(addBlock(smgr, "walker", core::vector3df(0.f, STANDING_Y, 0.f),
		                         core::vector3df(4.f, 4.f, 4.f)));
	    });
	frames(30);
	physics::IBody* original = responseOf("walker")->getBody();
	ASSERT_NE(original, nullptr);
	ASSERT_TRUE(run("var copy = orvCloneSceneNode(orvGetSceneNodeFromName('walker'));"
	                "orvSetSceneNodeProperty(copy, 'Name', 'copy');"
	                "orvSetSceneNodeProperty(copy, 'Position', new vector3d(-100, 60, 0));"));
	EXPECT_EQ(responseOf("copy")->getBody(), nullptr);
	frames(60);
	ASSERT_NE(responseOf("copy")->getBody(), nullptr);
	EXPECT_NE(responseOf("copy")->getBody(), original);
	EXPECT_EQ(world()->getBodyCount(), 2);
	EXPECT_TRUE(at("copy").equals(core::vector3df(-100.f, STANDING_Y, 0.f), 0.3f));
	EXPECT_TRUE(at("walker").equals(core::vector3df(0.f, STANDING_Y, 0.f), 0.3f));

	// A velocity from a script lifts the body; gravity brings it down again.
	ASSERT_TRUE(run("orvSetPhysicsVelocity(orvGetSceneNodeFromName('walker'), 0, 30, 0);"));
	frames(2);
	EXPECT_GT(at("walker").Y, STANDING_Y + 5.f);
	frames(60);
	EXPECT_NEAR(at("walker").Y, STANDING_Y, 0.3f);

	// Moved without collision, the node falls from where it was put, with a new body.
	ASSERT_TRUE(
	    run("orvSetSceneNodePositionWithoutCollision(orvGetSceneNodeFromName('walker'), 100, 60, 0);"));
	EXPECT_EQ(world()->getBodyCount(), 1);
	frames(60);
	EXPECT_TRUE(at("walker").equals(core::vector3df(100.f, STANDING_Y, 0.f), 0.3f));
	EXPECT_EQ(world()->getBodyCount(), 2);
	EXPECT_NEAR(topAt(0.f, 0.f), 0.f, 0.01f) << "the old body left the world";
	EXPECT_NEAR(topAt(100.f, 0.f), 24.f, 0.3f);

	// A deleted node takes its body out of the world.
	CVindelSceneContext::get(scene())->addToDeletionQueue(node("copy"), 0);
	frames(2);
	EXPECT_EQ(node("copy"), nullptr);
	EXPECT_EQ(world()->getBodyCount(), 1);
	EXPECT_NEAR(topAt(-100.f, 0.f), 0.f, 0.01f);

	// A reload starts over in a new world, where the document put the node.
	physics::IPhysicsSimulation* before = world();
	Player->reloadScene("Main");
	frames(60);
	EXPECT_NE(world(), before);
	EXPECT_EQ(world()->getBodyCount(), 1);
	EXPECT_TRUE(at("walker").equals(core::vector3df(0.f, STANDING_Y, 0.f), 0.3f));
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(CollisionResponsePhysics, WithoutAWorldSelectorNothingMovesEvenWithPhysics)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloorAndWall(smgr);
		    addResponse(
		        addBlock(smgr, "walker", core::vector3df(0.f, 60.f, 0.f), core::vector3df(4.f, 4.f, 4.f)));
	    });
	scene::ITriangleSelector* selector = responseOf("walker")->getWorld();
	ASSERT_NE(selector, nullptr);
	selector->grab();
	responseOf("walker")->setWorld(nullptr);
	frames(30);
	EXPECT_EQ(responseOf("walker")->getBody(), nullptr);
	EXPECT_EQ(world()->getBodyCount(), 0);
	EXPECT_EQ(at("walker").Y, 60.f);
	// Given one later, it makes its body then.
	responseOf("walker")->setWorld(selector);
	selector->drop();
	frames(60);
	EXPECT_NE(responseOf("walker")->getBody(), nullptr);
	EXPECT_NEAR(at("walker").Y, STANDING_Y, 0.3f);
}

TEST_F(CollisionResponsePhysics, WithPhysicsOffTheSweepStandsTheNodeWhereABodyWould)
{
	for (bool physics : {false, true})
	{
		SCOPED_TRACE(physics ? "physics" : "sweep");
		TearDown();
		Player = nullptr;
		Log = nullptr;
		SetUp();
		startScene(
		    [](scene::ISceneManager* smgr)
		    {
			    addFloorAndWall(smgr);
			    addWalkingCamera(smgr, core::vector3df(0.f, 60.f, 0.f));
		    },
		    physics);
		frames(120);
		EXPECT_EQ(world() != nullptr, physics);
		EXPECT_EQ(responseOf("eye")->getBody() != nullptr, physics);
		EXPECT_NEAR(at("eye").Y, STANDING_Y, 0.3f);
	}
}
