// The fly-straight and rotation behaviours stepped at chosen virtual times over the null driver:
// lines, loops and camera targets, arrivals, bullets, timed turns, records, attributes and clones.
#include "tests/TestSceneActionsSupport.h"

#include "actions/IVindelGameCharacterSupport.h"
#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "behaviours/CVindelAnimatorRotation.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace sceneactiontest;

namespace
{
const f32 TOLERANCE = 0.001f;

// Checks each axis on its own, so a failure names the axis that is off. The checks are non-fatal,
// and `what` tells apart several calls within one test.
void expectNear(const core::vector3df& actual, const core::vector3df& expected, const char* what = "")
{
	EXPECT_NEAR(actual.X, expected.X, TOLERANCE) << what;
	EXPECT_NEAR(actual.Y, expected.Y, TOLERANCE) << what;
	EXPECT_NEAR(actual.Z, expected.Z, TOLERANCE) << what;
}

//! A game character as far as bullets see it: health, and the damage it takes.
class CTestCharacter : public CVindelBehaviour, public IVindelGameCharacterSupport
{
public:
	// The log is borrowed and must outlive the character, which is why the fixture hands in its
	// own. No type is passed to the base, since getType answers for itself.
	CTestCharacter(s32 health, std::vector<std::string>* log, const std::string& label)
	    : CVindelBehaviour(nullptr), Health(health), Log(log), Label(label)
	{
	}
	// Empty on purpose, so that running frames changes neither the character's node nor its
	// health.
	void animateNode(scene::ISceneNode*, u32) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	// Tests find a character's node by asking for the behaviour of this type. The cast is needed
	// because the value comes from the engine's own list, not from Irrlicht's enum.
	scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_GAME_AI);
	}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}
	s32 getHealth() const override { return Health; }
	void setHealth(s32 health) override { Health = health; }
	// Health is lowered without a floor, so it may go below zero. The log entry shows both the
	// amount and where the hit falls in relation to the impact list's entry.
	void takeDamage(s32 amount, scene::ISceneNode* node) override
	{
		Health -= amount;
		Log->push_back(Label + " hit by " + std::to_string(amount));
	}
	f32 getMovementSpeed() const override { return 0.f; }
	void setMovementSpeed(f32) override {}

	s32 Health;
	// Borrowed, not owned; it is the same log the recording actions write to, so the order of hits
	// and actions can be compared.
	std::vector<std::string>* Log;
	std::string Label;
};

//! A node with a box, for the bullet's overlap test.
class CBoxNode : public scene::ISceneNode
{
public:
	// Attaches itself to the root, which then holds its own reference, so the creator may drop the
	// node at once. The box is a cube around the node's position: a half size of 1 at Z 10 covers
	// Z 9 to 11.
	CBoxNode(scene::ISceneManager* smgr, const core::vector3df& position, f32 halfSize)
	    : ISceneNode(smgr->getRootSceneNode(), smgr, -1, position),
	      Box(-halfSize, -halfSize, -halfSize, halfSize, halfSize, halfSize)
	{
		// Places the box in the world at once, so an overlap test doesn't depend on a frame having
		// run first.
		updateAbsolutePosition();
	}
	void render() override {}
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	core::aabbox3df Box;
};

// Steps behaviours by setting the virtual clock with frameAt. The helpers attach what they create
// and drop their own reference, so the pointers they return last as long as the node keeps the
// behaviour.
class MovementBehaviours : public SceneActionTest
{
protected:
	void SetUp() override
	{
		SceneActionTest::SetUp();
		registerVindelSystemTypes();
	}

	//! A fly-straight made by the factory and read from its record, on node; borrowed.
	CVindelAnimatorFlyStraight* readFlyStraight(scene::ISceneNode* node, const core::vector3df& start,
	                                            const core::vector3df& end, u32 timeForWay, bool loop)
	{
		// Goes through the factory and a record, as a loaded document would, instead of calling
		// the constructor with values. The result is therefore a flight whose way and speed come
		// from readRecord.
		scene::ISceneNodeAnimator* made =
		    CVindelBehaviourFactory::createBehaviour(EVBT_FLY_STRAIGHT, Smgr, nullptr);
		CVindelAnimatorFlyStraight* fly = dynamic_cast<CVindelAnimatorFlyStraight*>(made);
		EXPECT_NE(fly, nullptr);
		CVindelSerializer writer;
		// The order is the record's layout: start, end, time, loop. The fields carry no names, so
		// swapping two writes would give the flight wrong values.
		writer.writeVector3(start);
		writer.writeVector3(end);
		writer.writeU32(timeForWay);
		writer.writeBool(loop);
		CVindelDeserializer* reader = createReader(writer);
		fly->readRecord(reader);
		// Proves that the flight reads exactly these four fields; a field left unread would remain
		// in the stream.
		EXPECT_TRUE(reader->isAtEnd());
		reader->drop();
		node->addAnimator(made);
		// addAnimator took a reference of its own, so this leaves the node as the one owner.
		made->drop();
		return fly;
	}

	//! A fly-straight as code makes them, with a scene manager, on node; borrowed.
	CVindelAnimatorFlyStraight* addFlight(scene::ISceneNode* node, const core::vector3df& end, u32 timeForWay,
	                                      bool removeWhenDone)
	{
		// Starts at the node's present position and at time 1000, whatever the clock says now. The
		// three flags are loop, remove when done and move the target, in that order.
		CVindelAnimatorFlyStraight* fly = new CVindelAnimatorFlyStraight(
		    node->getPosition(), end, timeForWay, false, 1000, removeWhenDone, false, Smgr);
		node->addAnimator(fly);
		fly->drop();
		return fly;
	}

	// Returns the character and not its node. The character is held by the node and the node by
	// the root, so both stay alive after the drops. Each box reaches 1 unit from its centre.
	CTestCharacter* addCharacter(const core::vector3df& position, s32 health, const std::string& label)
	{
		CBoxNode* node = new CBoxNode(Smgr, position, 1.f);
		CTestCharacter* character = new CTestCharacter(health, &Log, label);
		node->addAnimator(character);
		character->drop();
		node->drop();
		return character;
	}

	// The caller owns the returned list and drops it after setImpactActions, which keeps its own
	// reference. The single action has type 16 and logs the label each time it runs.
	IOrvActionHandler* createRecordingList(const std::string& label)
	{
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		CRecordingAction* action = new CRecordingAction(16, &Log, label);
		list->addAction(action);
		action->drop();
		return list;
	}
};
} // namespace

TEST_F(MovementBehaviours, AFlyStraightFromADocumentMovesAlongItsLineAndRestsAtItsEnd)
{
	scene::ISceneNode* node = addNode(30);
	// The way is 50 units in 1000 ms, or 0.05 units per ms, starting at 1000. At 1200 that gives
	// 200 * 0.05 = 10, and at 1999 it gives 999 * 0.05 = 49.95. From 2000 on the position is held
	// at the end instead of running past it.
	readFlyStraight(node, core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 50.f), 1000, false);
	const struct
	{
		u32 Time;
		f32 Z;
	} steps[] = {{1000, 0.f}, {1200, 10.f}, {1999, 49.95f}, {2000, 50.f}, {5000, 50.f}};
	for (const auto& step : steps)
	{
		frameAt(step.Time);
		expectNear(node->getPosition(), core::vector3df(0.f, 0.f, step.Z), std::to_string(step.Time).c_str());
	}
	// Documents' flights have no scene manager: they rest at the end and stay.
	EXPECT_NE(getAnimatorOfType(node, EVBT_FLY_STRAIGHT), nullptr);
	// An arrival without a scene manager publishes no impact point and queues no node.
	EXPECT_FALSE(Smgr->getParameters()->existsAttribute(CVindelAnimatorFlyStraight::IMPACT_PARAMETER));
	EXPECT_EQ(Context->getDeletionQueueSize(), 0u);

	// Elapsed time counts modulo the 1000 ms of the way, so whole laps drop out. At 7500 the node
	// is 500 ms into a lap, and 500 * 0.05 = 25.
	scene::ISceneNode* looping = addNode(31);
	readFlyStraight(looping, core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 50.f), 1000, true);
	frameAt(7500);
	expectNear(looping->getPosition(), core::vector3df(0.f, 0.f, 25.f), "looping");
}

TEST_F(MovementBehaviours, FlightsWithoutTimeStandAtTheirEnd)
{
	scene::ISceneNode* node = addNode(30);
	// A way of 0 ms gives no speed to derive and no lap length to take a remainder by. Such a
	// flight is put at its end, even when it is meant to loop.
	readFlyStraight(node, core::vector3df(0.f, 0.f, 0.f), core::vector3df(4.f, 0.f, 0.f), 0, true);
	frameAt(1300);
	expectNear(node->getPosition(), core::vector3df(4.f, 0.f, 0.f));
}

TEST_F(MovementBehaviours, AFlightOfTheTargetMovesOnlyACamerasTarget)
{
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(
	    Smgr->getRootSceneNode(), Smgr, 40, core::vector3df(1.f, 1.f, 1.f), core::vector3df(0.f, 0.f, 10.f));
	// The parent holds the camera from its construction on, so the pointer stays usable below.
	camera->drop();
	// One flight is attached to two nodes, so both see the same way, times and flags. The flag set
	// to true makes it move the target instead of the position.
	CVindelAnimatorFlyStraight* fly =
	    new CVindelAnimatorFlyStraight(core::vector3df(0.f, 0.f, 10.f), core::vector3df(10.f, 0.f, 10.f), 100,
	                                   false, 1000, false, true, nullptr);
	camera->addAnimator(fly);
	scene::ISceneNode* plain = addNode(41, core::vector3df(3.f, 3.f, 3.f));
	plain->addAnimator(fly);
	fly->drop();
	// 50 of 100 ms is halfway, so X goes from 0 to 5. The camera itself stays where it was, and
	// the plain node, having no target, isn't moved at all.
	frameAt(1050);
	expectNear(camera->getTarget(), core::vector3df(5.f, 0.f, 10.f), "target");
	expectNear(camera->getPosition(), core::vector3df(1.f, 1.f, 1.f), "camera");
	expectNear(plain->getPosition(), core::vector3df(3.f, 3.f, 3.f), "not a camera");
}

TEST_F(MovementBehaviours, ArrivalPublishesTheImpactRunsTheListInItsTimeAndQueuesTheNode)
{
	scene::ISceneNode* node = addNode(30);
	// Leaves at 1000 and needs 500 ms, so it arrives at 1500. It isn't removed on arrival, which
	// is what makes the repeat below possible.
	CVindelAnimatorFlyStraight* fly = addFlight(node, core::vector3df(0.f, 8.f, 0.f), 500, false);
	IOrvActionHandler* list = createRecordingList("impact");
	// A limit of 0 means no limit: the list runs although the flight takes 500 ms.
	fly->setImpactActions(list, 0);
	list->drop();

	// After 400 of the 500 ms neither the list nor the parameter may have been touched.
	frameAt(1400);
	EXPECT_TRUE(Log.empty());
	EXPECT_FALSE(Smgr->getParameters()->existsAttribute(CVindelAnimatorFlyStraight::IMPACT_PARAMETER));
	frameAt(1500);
	// The impact point is left in the scene manager's parameters.
	expectNear(Smgr->getParameters()->getAttributeAsVector3d(CVindelAnimatorFlyStraight::IMPACT_PARAMETER),
	           core::vector3df(0.f, 8.f, 0.f));
	EXPECT_EQ(Log, std::vector<std::string>({"impact"}));
	EXPECT_EQ(Smgr->getSceneNodeFromId(30), node) << "queued, gone at the end of the next frame";
	// A flight that stays on its node arrives again in every frame until the node goes.
	frameAt(1516);
	EXPECT_EQ(Log, std::vector<std::string>({"impact", "impact"}));
	EXPECT_EQ(Smgr->getSceneNodeFromId(30), nullptr);

	// A time limit shorter than the way keeps the list from running; removal ends the repeats.
	scene::ISceneNode* limited = addNode(31);
	// The start is fixed at 1000 although the clock already stands at 1516, so a way of 2000 ms
	// ends at 3000.
	CVindelAnimatorFlyStraight* late = addFlight(limited, core::vector3df(0.f, 8.f, 0.f), 2000, true);
	list = createRecordingList("late impact");
	// The flight lasts 2000 ms, more than the 100 allowed, so the list is passed over on arrival.
	// The rest of the arrival still happens.
	late->setImpactActions(list, 100);
	// A flight with a scene manager queues its node on arrival unless told otherwise, as node 30
	// showed. Without this call node 31 would go the same way.
	late->setDeleteNodeWhenDone(false);
	list->drop();
	frameAt(3000);
	// A second frame after the arrival shows that the list is not run late and that the node is
	// still there.
	frameAt(3100);
	EXPECT_EQ(Log, std::vector<std::string>({"impact", "impact"}));
	EXPECT_EQ(getAnimatorOfType(limited, EVBT_FLY_STRAIGHT), nullptr);
	EXPECT_EQ(Smgr->getSceneNodeFromId(31), limited);
}

TEST_F(MovementBehaviours, ABulletHitsTheFirstLivingCharacterItMeetsButNeverItsShooter)
{
	// Everything stands on the Z axis with boxes reaching 1 unit each way: shooter -1 to 1, dead 4
	// to 6, target 9 to 11, behind 10 to 12. The bullet starts inside the shooter's box and passes
	// through the dead character's.
	CTestCharacter* shooter = addCharacter(core::vector3df(0.f, 0.f, 0.f), 100, "shooter");
	addCharacter(core::vector3df(0.f, 0.f, 5.f), 0, "dead");
	CTestCharacter* target = addCharacter(core::vector3df(0.f, 0.f, 10.f), 100, "target");
	addCharacter(core::vector3df(0.f, 0.f, 11.f), 100, "behind");
	CBoxNode* bullet = new CBoxNode(Smgr, core::vector3df(0.f, 0.f, 0.f), 0.1f);
	bullet->drop();
	// 20 units in 2000 ms is 0.01 units per ms, so the frames at 1000, 1100, 1500 and 1900 put the
	// bullet at Z 0, 1, 5 and 9.
	CVindelAnimatorFlyStraight* fly =
	    new CVindelAnimatorFlyStraight(core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 20.f), 2000,
	                                   false, 1000, true, false, Smgr);
	// addCharacter returns the behaviour, but bullet mode wants the node, so the node is looked up
	// among the root's children by the behaviour it carries.
	scene::ISceneNode* shooterNode = nullptr;
	for (scene::ISceneNode* child : Smgr->getRootSceneNode()->getChildren())
		if (getAnimatorOfType(child, EVBT_GAME_AI) == shooter)
			shooterNode = child;
	// Names the node the bullet must spare and the damage it deals. Without the shooter, the first
	// frame would already hit the box the bullet starts in.
	fly->setBulletMode(shooterNode, 25);
	IOrvActionHandler* list = createRecordingList("impact");
	fly->setImpactActions(list, 0);
	list->drop();
	bullet->addAnimator(fly);
	fly->drop();

	frameAt(1000);
	frameAt(1100);
	frameAt(1500);
	EXPECT_TRUE(Log.empty()) << "the shooter and the dead are passed";
	// The bullet flies from Z 5 to 9 in this one frame and meets the target. Damage is dealt
	// before the impact list runs, so actions see the health after the hit.
	frameAt(1900);
	EXPECT_EQ(Log, std::vector<std::string>({"target hit by 25", "impact"}));
	EXPECT_EQ(target->Health, 75);
	EXPECT_EQ(shooter->Health, 100);
	// Where the bullet's box met the target's on the way flown since the last frame.
	expectNear(Smgr->getParameters()->getAttributeAsVector3d(CVindelAnimatorFlyStraight::IMPACT_PARAMETER),
	           core::vector3df(0.f, 0.f, 8.9f));
	// The hit ends the flight well before its end time of 3000: the behaviour is removed as asked.
	EXPECT_EQ(getAnimatorOfType(bullet, EVBT_FLY_STRAIGHT), nullptr);
	// The one queued node is the bullet's; the target lost health but is not queued.
	EXPECT_EQ(Context->getDeletionQueueSize(), 1u);
}

TEST_F(MovementBehaviours, FlightClonesKeepTheirWayAndStartButNoBulletState)
{
	// The start, end and times all differ from each other, so a clone that mixes up two of them is
	// noticed.
	CVindelAnimatorFlyStraight* fly = new CVindelAnimatorFlyStraight(
	    core::vector3df(1.f, 2.f, 3.f), core::vector3df(4.f, 5.f, 6.f), 700, true, 1234, true, true, Smgr);
	// Bullet mode also works without a shooter. It is switched on here so that the clone has
	// something to lose.
	fly->setBulletMode(nullptr, 5);
	IOrvActionHandler* list = createRecordingList("impact");
	fly->setImpactActions(list, 10);
	list->drop();
	CVindelAnimatorFlyStraight* clone =
	    static_cast<CVindelAnimatorFlyStraight*>(fly->createClone(nullptr, Smgr));
	EXPECT_EQ(clone->getStart(), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_EQ(clone->getEnd(), core::vector3df(4.f, 5.f, 6.f));
	EXPECT_EQ(clone->getTimeForWay(), 700u);
	EXPECT_TRUE(clone->getLoop());
	EXPECT_EQ(clone->getStartTime(), 1234u);
	EXPECT_TRUE(clone->getRemoveWhenDone());
	EXPECT_TRUE(clone->getMoveTarget());
	EXPECT_FALSE(clone->isBullet());
	EXPECT_EQ(clone->getImpactActions(), nullptr);
	// The clone gets no scene manager even though one is passed to createClone, which makes it
	// like a flight read from a document.
	EXPECT_EQ(clone->getSceneManager(), nullptr);
	clone->drop();

	// The impact list is where actions and remapped ids are found.
	EXPECT_EQ(fly->findActionByType(16), fly->getImpactActions()->getAction(0));
	// This flight was never attached to a node, so this drop ends it together with its impact
	// list.
	fly->drop();
}

TEST_F(MovementBehaviours, FlightAttributesAndRecordsRederiveTheWay)
{
	scene::ISceneNode* node = addNode(30);
	CVindelAnimatorFlyStraight* fly =
	    readFlyStraight(node, core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 50.f), 1000, false);
	io::IAttributes* attributes = createAttributes();
	fly->serializeAttributes(attributes);
	EXPECT_EQ(attributes->getAttributeAsVector3d("End"), core::vector3df(0.f, 0.f, 50.f));
	EXPECT_EQ(attributes->getAttributeAsInt("TimeForWay"), 1000);
	EXPECT_FALSE(attributes->getAttributeAsBool("Loop"));
	// Changes the way through the attributes alone. Direction and speed must be worked out again:
	// 10 units on X in 100 ms is 0.1 per ms, so 50 ms give X 5. With the old values the node would
	// stand at Z 2.5.
	attributes->setAttribute("End", core::vector3df(10.f, 0.f, 0.f));
	attributes->setAttribute("TimeForWay", 100);
	fly->deserializeAttributes(attributes);
	attributes->drop();
	frameAt(1050);
	expectNear(node->getPosition(), core::vector3df(5.f, 0.f, 0.f));

	CVindelSerializer writer;
	// The record must hold the edited values and not those first read. Comparing the bytes checks
	// field order and total size as well as the values.
	fly->writeRecord(&writer);
	CVindelSerializer expected;
	expected.writeVector3(core::vector3df(0.f, 0.f, 0.f));
	expected.writeVector3(core::vector3df(10.f, 0.f, 0.f));
	expected.writeU32(100);
	expected.writeBool(false);
	EXPECT_EQ(std::vector<u8>(writer.getData(), writer.getData() + writer.getSize()),
	          std::vector<u8>(expected.getData(), expected.getData() + expected.getSize()));
}

TEST_F(MovementBehaviours, ADocumentsRotationSpinsByItsDegreesPerTenMilliseconds)
{
	scene::ISceneNode* node = addNode(30);
	scene::ISceneNodeAnimator* made = CVindelBehaviourFactory::createBehaviour(EVBT_ROTATION, Smgr, nullptr);
	CVindelAnimatorRotation* spin = dynamic_cast<CVindelAnimatorRotation*>(made);
	ASSERT_NE(spin, nullptr);
	// The speed a rotation from the factory has before a record is read.
	EXPECT_EQ(spin->Rotation, core::vector3df(0.3f, 0.f, 0.f));
	CVindelSerializer writer;
	// The record is a single vector: the degrees added on each axis for every 10 ms.
	writer.writeVector3(core::vector3df(0.f, 1.f, 0.f));
	CVindelDeserializer* reader = createReader(writer);
	spin->readRecord(reader);
	reader->drop();
	node->addAnimator(made);
	made->drop();

	// 100 ms are ten steps of 1 degree, hence 10. The next 50 ms add 5 to that, because each frame
	// turns the node by the time since the last one.
	frameAt(1100);
	expectNear(node->getRotation(), core::vector3df(0.f, 10.f, 0.f), "100 ms");
	// A second frame at the same time has 0 ms to turn by and must leave the rotation alone.
	frame();
	expectNear(node->getRotation(), core::vector3df(0.f, 10.f, 0.f), "same time");
	frameAt(1150);
	expectNear(node->getRotation(), core::vector3df(0.f, 15.f, 0.f), "150 ms");
	// A clock set back only moves the origin.
	frameAt(500);
	// The frame at 500 took over the new time without turning, so only 10 ms count here and 15
	// becomes 16. Taken as an unsigned span, 500 - 1150 would be an enormous turn.
	frameAt(510);
	expectNear(node->getRotation(), core::vector3df(0.f, 16.f, 0.f), "after the clock went back");

	CVindelAnimatorRotation* clone = static_cast<CVindelAnimatorRotation*>(spin->createClone(node, Smgr));
	EXPECT_EQ(clone->Rotation, core::vector3df(0.f, 1.f, 0.f));
	// The clone also takes over the time last seen, so it continues from 510 and doesn't turn for
	// time already spent.
	EXPECT_EQ(clone->getLastTime(), 510u);
	clone->drop();

	io::IAttributes* attributes = createAttributes();
	spin->serializeAttributes(attributes);
	EXPECT_EQ(attributes->getAttributeAsVector3d("Rotation"), core::vector3df(0.f, 1.f, 0.f));
	attributes->setAttribute("Rotation", core::vector3df(0.f, 0.f, 2.f));
	spin->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_EQ(spin->Rotation, core::vector3df(0.f, 0.f, 2.f));
}

TEST_F(MovementBehaviours, TimedTurnsInterpolateEndAndLeaveButNeverEndWithoutTime)
{
	scene::ISceneNode* node = addNode(30);
	CVindelAnimatorRotation* turn = new CVindelAnimatorRotation(1000, core::vector3df(0.f, 0.f, 0.f));
	// The arguments are the rotation to reach, the one to start from, and the end time. The turn
	// runs from 1000 to 1400, so 100 ms is a quarter of it and gives 80 / 4 = 20 degrees.
	turn->setRotateTo(core::vector3df(0.f, 0.f, 80.f), core::vector3df(0.f, 0.f, 0.f), 1400);
	node->addAnimator(turn);
	turn->drop();
	frameAt(1100);
	expectNear(node->getRotation(), core::vector3df(0.f, 0.f, 20.f), "a quarter");
	// At exactly the end time the goal is reached but the behaviour is still attached. It leaves
	// in the first frame after that time, and the rotation stays at 80.
	frameAt(1400);
	expectNear(node->getRotation(), core::vector3df(0.f, 0.f, 80.f), "at the end time");
	EXPECT_NE(getAnimatorOfType(node, EVBT_ROTATION), nullptr);
	frameAt(1401);
	expectNear(node->getRotation(), core::vector3df(0.f, 0.f, 80.f), "past it");
	EXPECT_EQ(getAnimatorOfType(node, EVBT_ROTATION), nullptr);

	CVindelAnimatorRotation* stuck = new CVindelAnimatorRotation(2000, core::vector3df(1.f, 1.f, 1.f));
	// Start and end are both 2000, leaving no duration to divide by. Such a turn neither moves the
	// node nor counts as finished, so it remains attached. Nor does it fall back to spinning by
	// (1, 1, 1), which would add 700 degrees per axis by 9000.
	stuck->setRotateTo(core::vector3df(0.f, 90.f, 0.f), core::vector3df(0.f, 0.f, 0.f), 2000);
	node->addAnimator(stuck);
	frameAt(9000);
	expectNear(node->getRotation(), core::vector3df(0.f, 0.f, 80.f), "nothing changes");
	EXPECT_EQ(getAnimatorOfType(node, EVBT_ROTATION), stuck);
	// This clone does not carry over the turn's goal. The test kept its own reference to the
	// original until after this point.
	CVindelAnimatorRotation* clone = static_cast<CVindelAnimatorRotation*>(stuck->createClone(node, Smgr));
	EXPECT_FALSE(clone->isRotatingTo());
	clone->drop();
	stuck->drop();
}
