// The Bullet world on its own: time scale, gravity, the substep cap, static geometry, body kinds,
// removal, character bodies and bad values, stepped on a stopped virtual clock.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <cmath>
#include <string>
#include <vector>

#include "physics/CBulletPhysicsSimulation.h"
#include "physics/IBody.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

namespace
{
const f32 GRAVITY = 10.f;
const f32 SUBSTEP = 1.f / 60.f;

//! Keeps the device's log lines.
class CLogLines : public IEventReceiver
{
public:
	bool OnEvent(const SEvent& event) override
	{
		if (event.EventType == EET_LOG_TEXT_EVENT)
			Lines.push_back(event.LogEvent.Text);
		return event.EventType == EET_LOG_TEXT_EVENT;
	}
	std::vector<std::string> Lines;
};

bool isFinite(const core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

class PhysicsSimulation : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		Device->setEventReceiver(&Log);
		Device->getTimer()->stop();
		Device->getTimer()->setTime(0);
		Simulation = new physics::CBulletPhysicsSimulation(Device, GRAVITY);
	}
	void TearDown() override
	{
		Simulation->drop();
		Device->setEventReceiver(nullptr);
		Device->drop();
	}

	//! A collidable block of the given edge lengths centred at centre, part of the static geometry.
	scene::ISceneNode* addBlock(const core::vector3df& centre, const core::vector3df& edges)
	{
		scene::ISceneManager* smgr = Device->getSceneManager();
		scene::IMesh* mesh = smgr->getGeometryCreator()->createCubeMesh(edges);
		scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh, nullptr, -1, centre);
		node->updateAbsolutePosition();
		scene::ITriangleSelector* selector = smgr->createTriangleSelector(mesh, node);
		node->setTriangleSelector(selector);
		if (!Geometry)
		{
			// The simulation holds the selector from here on.
			Geometry = smgr->createMetaTriangleSelector();
			Simulation->setStaticGeometry(Geometry);
			Geometry->drop();
		}
		Geometry->addTriangleSelector(selector);
		selector->drop();
		mesh->drop();
		Simulation->updateStaticGeometry(core::vector3df(), 1000000.f);
		return node;
	}
	//! A floor whose top is at y = 0.
	scene::ISceneNode* addFloor()
	{
		return addBlock(core::vector3df(0.f, -1.f, 0.f), core::vector3df(1000.f, 2.f, 1000.f));
	}

	physics::IBody* addBox(const core::vector3df& position, f32 edge = 10.f)
	{
		return Simulation->createBody(physics::EBK_BOX, position, core::vector3df(),
		                              core::vector3df(edge, edge, edge), 1.f, true);
	}

	//! frames of stepMs each, the first one stepMs after the present time.
	void stepFrames(u32 frames, u32 stepMs = 16)
	{
		for (u32 i = 0; i < frames; ++i)
		{
			Device->getTimer()->setTime(Device->getTimer()->getTime() + stepMs);
			Simulation->step();
		}
	}

	IrrlichtDevice* Device = nullptr;
	CLogLines Log;
	physics::CBulletPhysicsSimulation* Simulation = nullptr;
	scene::IMetaTriangleSelector* Geometry = nullptr;
};
} // namespace

TEST_F(PhysicsSimulation, ABoxFromRestFallsUnderGravityTenTimesFasterThanTheClock)
{
	physics::IBody* box = addBox(core::vector3df(0.f, 500.f, 0.f));
	for (u32 frame = 1; frame <= 25; ++frame)
	{
		stepFrames(1);
		const f32 seconds = f32(frame) * 0.16f;
		// Bullet integrates in steps of 1/60 s; each step lags the exact curve a little.
		const f32 expected = 500.f - 0.5f * GRAVITY * seconds * seconds;
		EXPECT_NEAR(box->getPosition().Y, expected, GRAVITY * SUBSTEP * seconds + 0.05f) << "frame " << frame;
	}
	EXPECT_NEAR(Simulation->getGravity(), -GRAVITY, 0.f);
}

TEST_F(PhysicsSimulation, ALongFrameSimulatesNoMoreThanTenSubsteps)
{
	// The first step measures from time 0, and a frame of 100 ms asks for a whole second: both
	// give ten substeps of 1/60 s, so the body gains the speed of 1/6 s of falling and no more.
	physics::IBody* box = addBox(core::vector3df(0.f, 500.f, 0.f));
	Device->getTimer()->setTime(5000);
	Simulation->step();
	EXPECT_NEAR(box->getLinearVelocity().Y, -GRAVITY * 10.f * SUBSTEP, 0.0005f);
	stepFrames(1, 100);
	EXPECT_NEAR(box->getLinearVelocity().Y, -GRAVITY * 20.f * SUBSTEP, 0.0005f);
	// A clock that jumps far ahead is no different.
	stepFrames(1, 0x7FFFFFF0u);
	EXPECT_NEAR(box->getLinearVelocity().Y, -GRAVITY * 30.f * SUBSTEP, 0.0005f);
	EXPECT_TRUE(isFinite(box->getPosition()));
}

TEST_F(PhysicsSimulation, AWorldWithoutBodiesIsNotStepped)
{
	addFloor();
	stepFrames(3);
	EXPECT_EQ(Simulation->getLastStepTime(), 0u);
	addBox(core::vector3df(0.f, 50.f, 0.f));
	stepFrames(1);
	EXPECT_EQ(Simulation->getLastStepTime(), 64u);
}

TEST_F(PhysicsSimulation, BodiesOfEachKindComeToRestOnTheStaticFloor)
{
	addFloor();
	const struct
	{
		s32 Kind;
		core::vector3df Size;
		f32 RestingHeight;
	} cases[] = {
	    {physics::EBK_SPHERE, core::vector3df(10.f, 0.f, 0.f), 5.f},
	    {physics::EBK_BOX, core::vector3df(10.f, 4.f, 10.f), 2.f},
	    {physics::EBK_CYLINDER, core::vector3df(10.f, 20.f, 0.f), 10.f},
	    {physics::EBK_CAPSULE, core::vector3df(10.f, 20.f, 0.f), 15.f},
	    {physics::EBK_CHARACTER, core::vector3df(10.f, 30.f, 0.f), 15.f},
	    // An unknown kind is a box whose size gives half its edges.
	    {7, core::vector3df(3.f, 3.f, 3.f), 3.f},
	};
	std::vector<physics::IBody*> bodies;
	for (u32 i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
		bodies.push_back(Simulation->createBody(
		    cases[i].Kind, core::vector3df(f32(i) * 40.f, cases[i].RestingHeight + 2.f, 0.f),
		    core::vector3df(), cases[i].Size, 1.f, true));
	EXPECT_EQ(Log.Lines, std::vector<std::string>{"Warning: Creating a box physics body for unknown type 7"});
	stepFrames(120);
	for (u32 i = 0; i < bodies.size(); ++i)
	{
		EXPECT_EQ(bodies[i]->getKind(), cases[i].Kind);
		EXPECT_NEAR(bodies[i]->getPosition().Y, cases[i].RestingHeight, 0.1f) << "kind " << cases[i].Kind;
		EXPECT_NEAR(bodies[i]->getPosition().X, f32(i) * 40.f, 0.5f) << "kind " << cases[i].Kind;
	}
}

TEST_F(PhysicsSimulation, APyramidOfAHundredBoxesSettlesAndStays)
{
	addFloor();
	// Layers of 5 x 8, 4 x 7, 3 x 6, 2 x 5 and 1 x 4 boxes, each layer on the gaps of the one below.
	std::vector<physics::IBody*> boxes;
	for (u32 layer = 0; layer < 5; ++layer)
		for (u32 x = 0; x < 5 - layer; ++x)
			for (u32 z = 0; z < 8 - layer; ++z)
				boxes.push_back(
				    addBox(core::vector3df((f32(x) + 0.5f * f32(layer)) * 10.f, 5.f + f32(layer) * 10.f,
				                           (f32(z) + 0.5f * f32(layer)) * 10.f)));
	ASSERT_EQ(boxes.size(), 100u);
	stepFrames(13); // about 2 s of simulated time
	std::vector<core::vector3df> settled;
	for (physics::IBody* box : boxes)
		settled.push_back(box->getPosition());
	stepFrames(63); // about 10 s more
	f32 largestDrift = 0.f;
	for (u32 i = 0; i < boxes.size(); ++i)
		largestDrift = std::max(largestDrift, boxes[i]->getPosition().getDistanceFrom(settled[i]));
	EXPECT_LT(largestDrift, 0.2f);
	// And it stands where it was built.
	EXPECT_NEAR(boxes.back()->getPosition().Y, 45.f, 0.3f);
}

TEST_F(PhysicsSimulation, ARemovedBodyLeavesTheWorldAndWhatRestedOnItFalls)
{
	addFloor();
	physics::IBody* lower = addBox(core::vector3df(0.f, 5.f, 0.f));
	physics::IBody* upper = addBox(core::vector3df(0.f, 15.f, 0.f));
	lower->grab();
	stepFrames(40); // long enough for both to fall asleep
	EXPECT_NEAR(upper->getPosition().Y, 15.f, 0.1f);
	Simulation->removeBody(lower);
	EXPECT_EQ(Simulation->getBodyCount(), 1);
	EXPECT_EQ(Simulation->getBody(0), upper);
	EXPECT_EQ(Simulation->getBody(1), nullptr);
	EXPECT_EQ(lower->getSimulation(), nullptr);
	stepFrames(40);
	EXPECT_NEAR(upper->getPosition().Y, 5.f, 0.1f);
	// Removing it again, or none, changes nothing.
	Simulation->removeBody(lower);
	Simulation->removeBody(nullptr);
	EXPECT_EQ(Simulation->getBodyCount(), 1);
	lower->drop();
}

TEST_F(PhysicsSimulation, ABodyHeldLongerThanItsWorldOutlivesItSafely)
{
	physics::IBody* box = addBox(core::vector3df(0.f, 50.f, 0.f));
	box->grab();
	stepFrames(2);
	const core::vector3df last = box->getPosition();
	Simulation->drop();
	Simulation = new physics::CBulletPhysicsSimulation(Device, GRAVITY);
	EXPECT_EQ(box->getSimulation(), nullptr);
	EXPECT_EQ(box->getPosition(), last);
	box->setLinearVelocity(1.f, 2.f, 3.f);
	box->drop();
}

TEST_F(PhysicsSimulation, DeletedStaticGeometryLeavesTheWorldAndLaterRebuildsAreSafe)
{
	addFloor();
	scene::ISceneNode* shelf = addBlock(core::vector3df(0.f, 19.f, 0.f), core::vector3df(40.f, 2.f, 40.f));
	physics::IBody* box = addBox(core::vector3df(0.f, 26.f, 0.f));
	stepFrames(40);
	EXPECT_NEAR(box->getPosition().Y, 25.f, 0.1f);
	// The shelf goes the way a scene deletes a node: first the world hears of it, then it is removed.
	Simulation->handleDeletedSceneNode(shelf->getTriangleSelector(), shelf);
	shelf->remove();
	EXPECT_EQ(Geometry->getSelectorCount(), 1u);
	Simulation->updateStaticGeometry(core::vector3df(), 1000000.f);
	stepFrames(40);
	EXPECT_NEAR(box->getPosition().Y, 5.f, 0.1f);
}

TEST_F(PhysicsSimulation, NodesDeletedTogetherLeaveTheWorldByTheNextStepOrRayTest)
{
	addFloor();
	scene::ISceneNode* lower = addBlock(core::vector3df(0.f, 19.f, 0.f), core::vector3df(40.f, 2.f, 40.f));
	scene::ISceneNode* upper = addBlock(core::vector3df(0.f, 39.f, 0.f), core::vector3df(40.f, 2.f, 40.f));
	physics::IBody* box = addBox(core::vector3df(0.f, 46.f, 0.f));
	stepFrames(40);
	EXPECT_NEAR(box->getPosition().Y, 45.f, 0.1f);
	// Both go in one pass of a deletion queue, each removed (and freed) right after the world hears
	// of it; the world's rebuild must read neither of them.
	for (scene::ISceneNode* shelf : {upper, lower})
	{
		Simulation->handleDeletedSceneNode(shelf->getTriangleSelector(), shelf);
		shelf->remove();
	}
	// Beside the box, through where both shelves were.
	core::vector3df hit;
	ASSERT_TRUE(
	    Simulation->rayTest(core::vector3df(15.f, 100.f, 0.f), core::vector3df(15.f, -100.f, 0.f), hit));
	EXPECT_NEAR(hit.Y, 0.f, 0.001f);
	stepFrames(60);
	EXPECT_NEAR(box->getPosition().Y, 5.f, 0.1f);
}

TEST_F(PhysicsSimulation, AStaticGeometryWithoutTrianglesMakesNoStaticBody)
{
	scene::ISceneManager* smgr = Device->getSceneManager();
	scene::IMetaTriangleSelector* empty = smgr->createMetaTriangleSelector();
	Simulation->setStaticGeometry(empty);
	empty->drop();
	EXPECT_FALSE(Simulation->hasStaticBody());
	addFloor();
	EXPECT_TRUE(Simulation->hasStaticBody());
	core::vector3df hit;
	ASSERT_TRUE(
	    Simulation->rayTest(core::vector3df(3.f, 100.f, 0.f), core::vector3df(3.f, -100.f, 0.f), hit));
	EXPECT_NEAR(hit.Y, 0.f, 0.001f);
	EXPECT_FALSE(Simulation->rayTest(core::vector3df(3.f, 100.f, 0.f), core::vector3df(3.f, 50.f, 0.f), hit));
}

TEST_F(PhysicsSimulation, ACharacterBodyStaysUprightNeverSleepsAndTriggersNoImpacts)
{
	addFloor();
	physics::IBody* character =
	    Simulation->createBody(physics::EBK_CHARACTER, core::vector3df(0.f, 20.f, 0.f),
	                           core::vector3df(40.f, 0.f, 30.f), core::vector3df(10.f, 20.f, 0.f), 1.f, true);
	physics::IBody* box = addBox(core::vector3df(30.f, 5.f, 0.f));
	EXPECT_EQ(character->getRotation(), core::vector3df(0.f, 0.f, 0.f));
	stepFrames(60);
	EXPECT_NEAR(character->getPosition().Y, 10.f, 0.1f);
	box->setLastCollisionTime(0);
	// Walking into the box: the character pushes it and neither tips over nor notes the hit.
	for (u32 i = 0; i < 40; ++i)
	{
		character->setLinearVelocity(20.f, character->getLinearVelocity().Y, 0.f);
		stepFrames(1);
	}
	EXPECT_GT(character->getPosition().X, 30.f);
	EXPECT_GT(box->getPosition().X, 35.f);
	EXPECT_TRUE(character->getRotation().equals(core::vector3df(0.f, 0.f, 0.f), 0.001f));
	EXPECT_NEAR(character->getPosition().Y, 10.f, 0.1f);
	EXPECT_EQ(character->getLastCollisionTime(), 0u);
}

TEST_F(PhysicsSimulation, ABodyWithoutGravityFloatsAndOneThatHitsNotesItsImpact)
{
	addFloor();
	physics::IBody* floating =
	    Simulation->createBody(physics::EBK_BOX, core::vector3df(0.f, 50.f, 0.f), core::vector3df(),
	                           core::vector3df(10.f, 10.f, 10.f), 1.f, false);
	physics::IBody* falling = addBox(core::vector3df(40.f, 30.f, 0.f));
	stepFrames(30);
	EXPECT_NEAR(floating->getPosition().Y, 50.f, 0.001f);
	EXPECT_EQ(floating->getLastCollisionTime(), 0u);
	EXPECT_GT(falling->getLastCollisionTime(), 0u);
	EXPECT_GT(falling->getCollisionImpulse(), 0.f);
}

TEST_F(PhysicsSimulation, UnusableValuesMakeNoBodyAndNoNumberSpreadsIntoOthers)
{
	addFloor();
	const f32 nan = std::nanf("");
	const f32 inf = INFINITY;
	const struct
	{
		core::vector3df Position;
		core::vector3df Size;
		f32 Mass;
	} refused[] = {
	    {core::vector3df(nan, 10.f, 0.f), core::vector3df(10.f, 10.f, 10.f), 1.f},
	    {core::vector3df(0.f, 10.f, 0.f), core::vector3df(10.f, nan, 10.f), 1.f},
	    {core::vector3df(0.f, 10.f, 0.f), core::vector3df(inf, 10.f, 10.f), 1.f},
	    {core::vector3df(0.f, 10.f, 0.f), core::vector3df(10.f, 10.f, 10.f), nan},
	    {core::vector3df(0.f, 10.f, 0.f), core::vector3df(10.f, 10.f, 10.f), -1.f},
	};
	for (const auto& values : refused)
	{
		Log.Lines.clear();
		EXPECT_EQ(Simulation->createBody(physics::EBK_BOX, values.Position, core::vector3df(), values.Size,
		                                 values.Mass, true),
		          nullptr);
		EXPECT_EQ(Log.Lines.size(), 1u);
	}
	EXPECT_EQ(Simulation->getBodyCount(), 0);
	// Usable if odd: a huge box, a box of no size, a body of no mass (it stays where it is), and a
	// velocity that is no number, which is ignored.
	physics::IBody* huge =
	    Simulation->createBody(physics::EBK_BOX, core::vector3df(0.f, 1e6f, 0.f), core::vector3df(),
	                           core::vector3df(1e30f, 1e30f, 1e30f), 1.f, true);
	physics::IBody* point = Simulation->createBody(physics::EBK_SPHERE, core::vector3df(100.f, 5.f, 0.f),
	                                               core::vector3df(), core::vector3df(), 1.f, true);
	physics::IBody* fixed =
	    Simulation->createBody(physics::EBK_BOX, core::vector3df(200.f, 40.f, 0.f), core::vector3df(),
	                           core::vector3df(10.f, 10.f, 10.f), 0.f, true);
	physics::IBody* box = addBox(core::vector3df(200.f, 60.f, 0.f));
	box->setLinearVelocity(nan, 0.f, 0.f);
	stepFrames(60);
	for (physics::IBody* body : {huge, point, fixed, box})
		ASSERT_NE(body, nullptr);
	EXPECT_EQ(fixed->getPosition(), core::vector3df(200.f, 40.f, 0.f));
	EXPECT_NEAR(box->getPosition().Y, 50.f, 0.1f);
	for (physics::IBody* body : {point, fixed, box})
		EXPECT_TRUE(isFinite(body->getPosition()) && isFinite(body->getLinearVelocity()));
}

TEST_F(PhysicsSimulation, TheServicesMakeABulletWorldForEngineOneOnly)
{
	kavrin::CKavrinServices* services = new kavrin::CKavrinServices(Device, nullptr);
	for (s32 engine : {0, 2, -1})
		EXPECT_EQ(services->createPhysicsSimulation(engine, 10.f), nullptr) << engine;
	physics::IPhysicsSimulation* made = services->createPhysicsSimulation(1, 25.f);
	physics::CBulletPhysicsSimulation* bullet = dynamic_cast<physics::CBulletPhysicsSimulation*>(made);
	ASSERT_NE(bullet, nullptr);
	EXPECT_EQ(bullet->getEngineType(), 1);
	EXPECT_EQ(bullet->getGravity(), -25.f);
	made->drop();
	services->drop();
}
