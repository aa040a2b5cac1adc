// The collision response stepped at chosen virtual times over boxes of the null driver: the first
// frame, walls, floors and gravity, jumps, slopes, the node's own triangles, odd sizes and times,
// the small-distance node variable, records, attributes, clones and restarts.
#include "tests/WalkingTestSupport.h"

#include <cmath>

#include "behaviours/CVindelAnimatorCollisionResponse.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace walkingtest;

namespace
{
//! A behaviour that only answers a type: what the collision response looks for on a camera.
class CTypedBehaviour : public CVindelBehaviour
{
public:
	explicit CTypedBehaviour(s32 type) : CVindelBehaviour(nullptr), Type(type) {}
	void animateNode(scene::ISceneNode*, u32) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return scene::ESCENE_NODE_ANIMATOR_TYPE(Type);
	}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}
	s32 Type;
};

//! Moves its node by a fixed step every frame, as a controller would.
class CPusher : public CVindelBehaviour
{
public:
	explicit CPusher(const core::vector3df& step) : CVindelBehaviour(nullptr), Step(step) {}
	void animateNode(scene::ISceneNode* node, u32) override
	{
		node->setPosition(node->getPosition() + Step);
		// A walking camera carries its view along.
		if (scene::ICameraSceneNode* camera = dynamic_cast<scene::ICameraSceneNode*>(node))
			camera->setTarget(camera->getTarget() + Step);
	}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}
	core::vector3df Step;
};

class CollisionResponse : public WalkingTest
{
protected:
	//! A response on node with the world; the node holds it.
	CVindelAnimatorCollisionResponse* attach(scene::ISceneNode* node, bool gravity = true)
	{
		CVindelAnimatorCollisionResponse* response = new CVindelAnimatorCollisionResponse(Smgr);
		response->setAffectedByGravity(gravity);
		response->setWorld(World);
		node->addAnimator(response);
		response->drop();
		return response;
	}
	void push(scene::ISceneNode* node, const core::vector3df& step)
	{
		CPusher* pusher = new CPusher(step);
		node->addAnimator(pusher);
		pusher->drop();
	}
	//! Resting on the floor, a node of the default ellipsoid stands at its radius plus translation.
	static constexpr f32 STANDING_Y = 12.f + 3.f;
};
} // namespace

TEST_F(CollisionResponse, TheFirstFrameTakesTheNodeAndTheSameTimeTwiceDoesNothing)
{
	addFloor();
	scene::ISceneNode* node = addNode(-1, core::vector3df(0.f, 40.f, 0.f));
	CVindelAnimatorCollisionResponse* response = attach(node);
	response->animateNode(node, 1000);
	EXPECT_EQ(response->getTargetNode(), node);
	// Placed by hand before the first real step: taken where it is, not swept back.
	node->setPosition(core::vector3df(0.f, 40.f, 100.f));
	response->setTargetNode(node);
	response->animateNode(node, 1000);
	EXPECT_EQ(node->getPosition(), core::vector3df(0.f, 40.f, 100.f));
	response->animateNode(node, 1016);
	const core::vector3df afterOne = node->getPosition();
	EXPECT_LT(afterOne.Y, 40.f);
	response->animateNode(node, 1016);
	EXPECT_EQ(node->getPosition(), afterOne);
}

TEST_F(CollisionResponse, GravityBringsANodeDownOntoTheFloorWhereItStaysStill)
{
	addFloor();
	scene::ISceneNode* node = addNode(-1, core::vector3df(0.f, 60.f, 0.f));
	attach(node);
	frames(120);
	EXPECT_NEAR(node->getPosition().Y, STANDING_Y, 0.25f);
	f32 low = 1e9f, high = -1e9f;
	for (int i = 0; i < 120; ++i)
	{
		frames(1);
		low = core::min_(low, node->getPosition().Y);
		high = core::max_(high, node->getPosition().Y);
	}
	EXPECT_GT(low, STANDING_Y - 0.25f);
	EXPECT_LT(high - low, 0.02f) << "the node jitters on the floor";
	EXPECT_EQ(node->getPosition().X, 0.f);
	EXPECT_EQ(node->getPosition().Z, 0.f);
}

TEST_F(CollisionResponse, TheFallingPullGrowsForFiveSecondsAndThenStaysTheSame)
{
	// Nothing below: the node falls for good, its step growing with the time of the fall.
	scene::ISceneNode* node = addNode(-1, core::vector3df(0.f, 0.f, 0.f));
	Context->setGravity(10.f);
	attach(node);
	frames(2);
	auto stepAfter = [&](u32 ms)
	{
		frames(ms / 16);
		const f32 before = node->getPosition().Y;
		frames(1);
		return before - node->getPosition().Y;
	};
	const f32 atTwo = stepAfter(2000);
	const f32 atSix = stepAfter(4000);
	const f32 atTen = stepAfter(4000);
	EXPECT_GT(atSix, atTwo * 2.f);
	// The pull of five seconds: 16 ms * gravity 10 * 0.1 * 5.
	EXPECT_NEAR(atSix, 80.f, 0.01f);
	EXPECT_NEAR(atTen, atSix, 0.01f);
}

TEST_F(CollisionResponse, AWallStopsANodeItsRadiusShortOfTheWall)
{
	addFloor();
	addWall();
	scene::ISceneNode* node = addNode(-1, core::vector3df(0.f, STANDING_Y, 0.f));
	push(node, core::vector3df(0.f, 0.f, 1.f));
	attach(node);
	frames(100);
	EXPECT_NEAR(node->getPosition().Z, WALL_FACE - 6.f, 0.2f);
	EXPECT_NEAR(node->getPosition().Y, STANDING_Y, 0.25f);
}

TEST_F(CollisionResponse, ANodeIsNeverStoppedByItsOwnTriangles)
{
	addFloor();
	addWall();
	// The box's own selector sits in the world beside the others.
	CVindelMeshSceneNode* box =
	    addBox(core::vector3df(0.f, STANDING_Y, 0.f), core::vector3df(10.f, 10.f, 10.f));
	push(box, core::vector3df(0.f, 0.f, 1.f));
	attach(box);
	frames(20);
	EXPECT_GT(box->getPosition().Z, 15.f);
	EXPECT_EQ(World->getNodeToIgnore(), nullptr);
	frames(80);
	EXPECT_NEAR(box->getPosition().Z, WALL_FACE - 6.f, 0.2f);
}

TEST_F(CollisionResponse, JumpsRiseByTheirBudgetAndLandAgain)
{
	addFloor();
	scene::ISceneNode* node = addNode(-1, core::vector3df(0.f, 100.f, 0.f));
	CVindelAnimatorCollisionResponse* response = attach(node, false);
	frames(2);
	EXPECT_EQ(node->getPosition().Y, 100.f) << "without gravity the node stays in the air";
	// A budget of 100 ms: 16 ms * 0.001 * (100 + 84 + 68 + 52 + 36 + 20 + 4).
	response->jump(1.f);
	response->jump(5.f);
	frames(20);
	EXPECT_NEAR(node->getPosition().Y, 100.f + 5.824f, 0.001f);
	EXPECT_EQ(response->getJumpBudget(), 0.f);

	node->setPosition(core::vector3df(0.f, STANDING_Y, 0.f));
	response->setAffectedByGravity(true);
	response->setTargetNode(node);
	frames(30);
	response->jump(4.f);
	f32 highest = 0.f;
	for (int i = 0; i < 200; ++i)
	{
		frames(1);
		highest = core::max_(highest, node->getPosition().Y);
	}
	EXPECT_GT(highest, STANDING_Y + 20.f);
	EXPECT_NEAR(node->getPosition().Y, STANDING_Y, 0.25f);
	EXPECT_FALSE(response->getJumpBudget() > 0.f);
}

TEST_F(CollisionResponse, APushedBackCameraKeepsItsViewButAModelViewerKeepsItsTarget)
{
	addFloor();
	addWall();
	for (const bool modelViewer : {false, true})
	{
		CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(
		    Smgr->getRootSceneNode(), Smgr, -1, core::vector3df(0.f, STANDING_Y, 30.f),
		    core::vector3df(0.f, STANDING_Y + 10.f, 200.f));
		camera->drop();
		if (modelViewer)
		{
			CTypedBehaviour* viewer = new CTypedBehaviour(EVBT_CAMERA_MODEL_VIEWER);
			camera->addAnimator(viewer);
			viewer->drop();
		}
		push(camera, core::vector3df(0.f, 0.f, 2.f));
		attach(camera, false);
		frames(30);
		EXPECT_NEAR(camera->getPosition().Z, WALL_FACE - 6.f, 0.2f);
		if (modelViewer)
			EXPECT_EQ(camera->getTarget(), core::vector3df(0.f, STANDING_Y + 10.f, 200.f + 30 * 2.f));
		else
			EXPECT_NEAR(camera->getTarget().Z - camera->getPosition().Z, 170.f, 0.01f);
		EXPECT_NEAR(camera->getTarget().Y - camera->getPosition().Y, 10.f, 0.01f);
		camera->remove();
	}
}

TEST_F(CollisionResponse, ATiltedFloorTiltsTheNodeWhenInclinationIsOn)
{
	CVindelMeshSceneNode* floor = addFloor();
	floor->setRotation(core::vector3df(0.f, 0.f, 20.f));
	floor->updateAbsolutePosition();
	for (const bool incline : {false, true})
	{
		scene::ISceneNode* node = addNode(-1, core::vector3df(0.f, 40.f, 0.f));
		node->setRotation(core::vector3df(0.f, 90.f, 0.f));
		attach(node)->setEnableInclination(incline);
		frames(150);
		const core::vector3df rotation = node->getRotation();
		EXPECT_EQ(rotation.Y, 90.f);
		if (incline)
			// Turned by 90 degrees, the slope that falls along X rises along the node's own Z.
			EXPECT_NEAR(std::fabs(rotation.X) + std::fabs(rotation.Z), 20.f, 0.5f)
			    << rotation.X << " " << rotation.Z;
		else
			EXPECT_EQ(rotation, core::vector3df(0.f, 90.f, 0.f));
		node->remove();
	}
}

TEST_F(CollisionResponse, OddSizesAndTimesNeverBreakTheNode)
{
	addFloor();
	addWall();
	const f32 nan = std::nanf("");
	struct SCase
	{
		const char* Name;
		core::vector3df Radius;
		f32 ExpectedZ;
	} cases[] = {
	    {"negative radius counts by its size", core::vector3df(-6.f, -12.f, -6.f), WALL_FACE - 6.f},
	    {"a radius that is not a number takes the default", core::vector3df(nan, nan, nan), WALL_FACE - 6.f},
	    {"a flat ellipsoid meets nothing", core::vector3df(0.f, 12.f, 6.f), 101.f},
	};
	for (const SCase& c : cases)
	{
		scene::ISceneNode* node = addNode(-1, core::vector3df(0.f, STANDING_Y, 0.f));
		push(node, core::vector3df(0.f, 0.f, 1.f));
		attach(node, false)->setEllipsoidRadius(c.Radius);
		frames(101);
		EXPECT_NEAR(node->getPosition().Z, c.ExpectedZ, 0.2f) << c.Name;
		node->remove();
	}

	// A node without a parent falls as any other; a clock set back makes no step, and the next
	// step after it is an ordinary one; a long pause counts as 150 ms.
	scene::ISceneNode* loose = addNode(-1, core::vector3df(0.f, 1000.f, 0.f));
	CVindelAnimatorCollisionResponse* response = attach(loose);
	loose->grab();
	loose->remove();
	// The first frame takes the clock's time as the last one.
	const u32 now = Device->getTimer()->getTime();
	response->animateNode(loose, now);
	response->animateNode(loose, now + 16);
	const f32 afterFirstStep = loose->getPosition().Y;
	EXPECT_NEAR(afterFirstStep, 1000.f - 0.016f, 0.0001f);
	response->animateNode(loose, now - 1000);
	EXPECT_EQ(loose->getPosition().Y, afterFirstStep);
	response->animateNode(loose, now - 984);
	EXPECT_LT(loose->getPosition().Y, afterFirstStep);
	EXPECT_GT(loose->getPosition().Y, afterFirstStep - 1.f);
	const f32 beforePause = loose->getPosition().Y;
	response->animateNode(loose, now + 60000);
	EXPECT_NEAR(beforePause - loose->getPosition().Y, 150.f * 5.f, 0.01f);
	loose->drop();
}

TEST_F(CollisionResponse, WithoutAWorldTheNodeIsLeftAlone)
{
	scene::ISceneNode* node = addNode(-1, core::vector3df(0.f, 40.f, 0.f));
	CVindelAnimatorCollisionResponse* response = attach(node);
	response->setWorld(nullptr);
	frames(10);
	EXPECT_EQ(node->getPosition(), core::vector3df(0.f, 40.f, 0.f));
}

TEST_F(CollisionResponse, TheSmallDistanceNodeVariableReadsAndLocksTheSlidingValue)
{
	addFloor();
	scene::ISceneNode* node = addNode(-1, core::vector3df(0.f, 40.f, 0.f));
	node->setName("walker");
	CVindelAnimatorCollisionResponse* response = attach(node);
	EXPECT_FLOAT_EQ(response->getSlidingValue(), 0.0005f);
	frames(3);
	const f32 fromSize = f32(core::vector3df(6.f, 12.f, 6.f).getLength()) * 0.001f;
	IOrvVariable* variable = Control->getVariable("#walker.colsmalldistance", false);
	ASSERT_NE(variable, nullptr);
	EXPECT_FLOAT_EQ(variable->getValueAsFloat(), fromSize);
	variable->setValueAsFloat(0.02f);
	Control->onVariableChanged(variable);
	variable->drop();
	EXPECT_TRUE(response->isSlidingValueLocked());
	frames(3);
	EXPECT_FLOAT_EQ(response->getSlidingValue(), 0.02f);
}

TEST_F(CollisionResponse, RecordsAttributesClonesAndRestarts)
{
	registerVindelSystemTypes();
	// The record's gravity vector only says whether gravity pulls.
	CVindelSerializer writer;
	writer.writeVector3(core::vector3df(3.f, 9.f, 3.f));
	writer.writeVector3(core::vector3df(0.f, -9.81f, 0.f));
	writer.writeVector3(core::vector3df(0.f, 5.f, 0.f));
	writer.writeU32(1);
	writer.writeU32(7);
	writer.writeU32(7);
	writer.writeF32(0.003f);
	scene::ISceneNodeAnimator* created =
	    CVindelBehaviourFactory::createBehaviour(EVBT_COLLISION_RESPONSE, Smgr, nullptr);
	CVindelAnimatorCollisionResponse* read = dynamic_cast<CVindelAnimatorCollisionResponse*>(created);
	ASSERT_NE(read, nullptr);
	CVindelDeserializer* reader = createReader(writer);
	read->readRecord(reader);
	EXPECT_TRUE(reader->isAtEnd());
	reader->drop();
	EXPECT_EQ(read->getEllipsoidRadius(), core::vector3df(3.f, 9.f, 3.f));
	EXPECT_TRUE(read->getAffectedByGravity());
	EXPECT_EQ(read->getEllipsoidTranslation(), core::vector3df(0.f, 5.f, 0.f));
	EXPECT_TRUE(read->getEnableInclination());
	EXPECT_FLOAT_EQ(read->getSlidingValue(), 0.003f);

	CVindelSerializer again;
	read->writeRecord(&again);
	ASSERT_EQ(again.getSize(), writer.getSize());
	// Written back as (0, 1, 0) with the reserved words 0.
	CVindelDeserializer* back = createReader(again);
	back->readVector3();
	EXPECT_EQ(back->readVector3(), core::vector3df(0.f, 1.f, 0.f));
	back->readVector3();
	back->readU32();
	EXPECT_EQ(back->readU32(), 0u);
	back->drop();

	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes();
	read->serializeAttributes(attributes);
	EXPECT_EQ(attributes->getAttributeAsVector3d("Size"), core::vector3df(3.f, 9.f, 3.f));
	EXPECT_EQ(attributes->getAttributeAsVector3d("RelativePosition"), core::vector3df(0.f, 5.f, 0.f));
	EXPECT_TRUE(attributes->getAttributeAsBool("EnableInclination"));
	attributes->setAttribute("AffectedByGravity", false);
	attributes->setAttribute("Size", core::vector3df(-2.f, 4.f, 2.f));
	read->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_FALSE(read->getAffectedByGravity());
	EXPECT_EQ(read->getEllipsoidRadius(), core::vector3df(2.f, 4.f, 2.f));

	// The clone has the settings and the world, and learns its node on its first frame.
	read->setWorld(World);
	read->jump(1.f);
	scene::ISceneNode* node = addNode(-1, core::vector3df(0.f, 40.f, 0.f));
	read->animateNode(node, 1000);
	CVindelAnimatorCollisionResponse* clone =
	    static_cast<CVindelAnimatorCollisionResponse*>(read->createClone(node, Smgr));
	EXPECT_EQ(clone->getEllipsoidRadius(), read->getEllipsoidRadius());
	EXPECT_EQ(clone->getEllipsoidTranslation(), read->getEllipsoidTranslation());
	EXPECT_EQ(clone->getEnableInclination(), true);
	EXPECT_EQ(clone->getAffectedByGravity(), false);
	EXPECT_EQ(clone->getWorld(), World);
	EXPECT_EQ(clone->getTargetNode(), nullptr);
	EXPECT_EQ(clone->getJumpBudget(), 0.f);
	clone->drop();

	// After a restart or the node's deletion the next frame takes the node as it stands.
	read->restart();
	EXPECT_EQ(read->getTargetNode(), nullptr);
	read->animateNode(node, 1016);
	EXPECT_EQ(read->getTargetNode(), node);
	read->onSceneNodeDeleted();
	EXPECT_EQ(read->getTargetNode(), nullptr);
	created->drop();
}
