// The path node and the fly-circle, follow-path and animate-textures behaviours over the null
// driver, stepped at chosen virtual times: curves, circles in their planes, end modes, cameras,
// records, attributes, clones and the bad values documents may hold.
#include "tests/DocumentTestSupport.h"
#include "tests/TestSceneActionsSupport.h"

#include <cmath>

#include "behaviours/CVindelAnimatorAnimateTextures.h"
#include "behaviours/CVindelAnimatorFlyCircle.h"
#include "behaviours/CVindelAnimatorFollowPath.h"
#include "document/CVindelBehaviourFactory.h"
#include "document/CVindelNodeRecordReader.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelPathSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace sceneactiontest;

namespace
{
// Curves, rotations and circles are worked out in floats, so places and angles are compared within
// this distance on every axis.
const f32 TOLERANCE = 0.001f;

// The checks are not fatal, so a loop over many cases goes on and what tells which one failed. A
// coordinate that is not a number fails too, as it is near nothing.
void expectNear(const core::vector3df& actual, const core::vector3df& expected, const std::string& what = "")
{
	EXPECT_NEAR(actual.X, expected.X, TOLERANCE) << what;
	EXPECT_NEAR(actual.Y, expected.Y, TOLERANCE) << what;
	EXPECT_NEAR(actual.Z, expected.Z, TOLERANCE) << what;
}

// Copies the written bytes, so that two records compare by length and content at once.
std::vector<u8> bytesOf(const CVindelSerializer& writer)
{
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}

// Tests add paths and nodes to the scene, give the nodes behaviours with follow or readBehaviour,
// and step the virtual time with frameAt. The pointers these helpers return are borrowed: the
// scene owns the nodes and the nodes own their behaviours.
class PathMovements : public SceneActionTest
{
protected:
	void SetUp() override
	{
		SceneActionTest::SetUp();
		registerVindelSystemTypes();
		Device->setEventReceiver(&Lines);
	}

	void TearDown() override
	{
		// The device does not own its receiver, which is a member of this fixture, so the two are
		// parted before the base class tears down.
		Device->setEventReceiver(nullptr);
		SceneActionTest::TearDown();
	}

	//! A path under the root, named name, through the points; borrowed.
	CVindelPathSceneNode* addPath(const c8* name, const std::vector<core::vector3df>& points,
	                              bool closed = false, const core::vector3df& position = core::vector3df())
	{
		CVindelPathSceneNode* path = new CVindelPathSceneNode(Smgr->getRootSceneNode(), Smgr, -1, position);
		path->setName(name);
		core::array<core::vector3df> list;
		for (const core::vector3df& point : points)
			list.push_back(point);
		path->setPoints(list);
		path->setClosedCircle(closed);
		// Setting the position does not change the absolute transformation. It is brought up to
		// date here because a test may ask for world points before a frame has done so.
		path->updateAbsolutePosition();
		path->drop();
		return path;
	}

	//! A behaviour of the type made by the factory and read from the record fields writes; borrowed,
	//! on node.
	template <class BEHAVIOUR>
	BEHAVIOUR* readBehaviour(s32 type, scene::ISceneNode* node,
	                         const std::function<void(CVindelSerializer&)>& fields)
	{
		scene::ISceneNodeAnimator* made = CVindelBehaviourFactory::createBehaviour(type, Smgr, nullptr);
		// The cast also checks that the factory made the class belonging to the type number.
		BEHAVIOUR* behaviour = dynamic_cast<BEHAVIOUR*>(made);
		EXPECT_NE(behaviour, nullptr);
		CVindelSerializer writer;
		fields(writer);
		CVindelDeserializer* reader = createReader(writer);
		behaviour->readRecord(reader);
		// The behaviour must have taken exactly the bytes that fields wrote. A field read too few
		// or too wide shows up here, even when the values look right.
		EXPECT_TRUE(reader->isAtEnd());
		EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
		reader->drop();
		// The node takes its own reference, so after the drop below the behaviour lives as long as
		// it stays on the node.
		node->addAnimator(made);
		made->drop();
		return behaviour;
	}

	//! A follow-path on node along the path named path in timeMs, ending as mode says; borrowed.
	CVindelAnimatorFollowPath* follow(scene::ISceneNode* node, const c8* path, s32 timeMs, s32 mode)
	{
		// Settings not given here keep their defaults: no displacement, no turning into the
		// direction of movement, no camera name and no list. Callers chain further setters onto
		// the result before the first frame.
		CVindelAnimatorFollowPath* behaviour = new CVindelAnimatorFollowPath(Smgr);
		behaviour->setPathToFollow(path);
		behaviour->setTimeNeeded(timeMs);
		behaviour->setWhenEndReached(mode);
		node->addAnimator(behaviour);
		behaviour->drop();
		return behaviour;
	}

	// The caller gets the list with a reference of its own and drops it after setAction. Running
	// the list puts label into Log, so a test reads from Log what ran and in which order.
	IOrvActionHandler* createRecordingList(const std::string& label)
	{
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		CRecordingAction* action = new CRecordingAction(16, &Log, label);
		list->addAction(action);
		action->drop();
		return list;
	}

	CVindelCameraSceneNode* addCamera(s32 id, const c8* name)
	{
		CVindelCameraSceneNode* camera =
		    new CVindelCameraSceneNode(Smgr->getRootSceneNode(), Smgr, id, core::vector3df(0.f, 0.f, -10.f));
		camera->setName(name);
		camera->drop();
		return camera;
	}

	// Gathers the log lines of the device, so tests can count how often a warning was given.
	vindeltest::CLogRecorder Lines;
};

// Evenly spaced points on the X axis. The middle one is reached at exactly half the time, which
// gives round numbers for half way.
const std::vector<core::vector3df> STRAIGHT = {{0.f, 0.f, 0.f}, {10.f, 0.f, 0.f}, {20.f, 0.f, 0.f}};
//! Where STRAIGHT is at a quarter: the end segments start slower, their outer tangents taken from
//! the clamped neighbour (5 + 5 / 8 - 10 / 8).
const f32 STRAIGHT_QUARTER_X = 4.375f;
} // namespace

// ---------------------------------------------------------------- path node

TEST_F(PathMovements, APathRunsThroughItsPointsOpenOrClosedAndInTheWorld)
{
	// A fresh path has three points of its own, A (0, 0, 0), B (10, 5, 5) and C (20, 0, 0), which
	// the cases below go through. Without a parent, the test holds the only reference.
	CVindelPathSceneNode* path = new CVindelPathSceneNode(nullptr, Smgr, -1);
	EXPECT_EQ(path->getBoundingBox(), core::aabbox3df(0.f, 0.f, 0.f, 20.f, 5.f, 5.f));
	EXPECT_EQ(path->getTightness(), 0.5f);
	EXPECT_EQ(path->getType(), scene::ESCENE_NODE_TYPE(EVNT_PATH));
	const struct
	{
		// An open path clamps T to 0..1, so -3 gives the start and 7 the end. NAN compares false
		// with every bound and needs its own way out, which is the start.
		f32 T;
		core::vector3df Expected;
	} open[] = {{0.f, {0.f, 0.f, 0.f}},  {0.5f, {10.f, 5.f, 5.f}}, {1.f, {20.f, 0.f, 0.f}},
	            {-3.f, {0.f, 0.f, 0.f}}, {7.f, {20.f, 0.f, 0.f}},  {NAN, {0.f, 0.f, 0.f}}};
	for (const auto& step : open)
		expectNear(path->getPathPoint(step.T, true), step.Expected, "open at " + std::to_string(step.T));
	// Between the points the Hermite curve with tangents from the neighbours: at u = 0.5 of the
	// first segment, P0 * 0.5 + P1 * 0.5 + T1 * 0.125 - T2 * 0.125 with T1 = (P1 - P0) / 2 and
	// T2 = (P2 - P0) / 2.
	expectNear(path->getPathPoint(0.25f, true), core::vector3df(4.375f, 2.8125f, 2.8125f), "a quarter");

	// Closing adds a segment from C back to A. Each of the three segments then takes a third of
	// the path: B lies at 1/3 and C at 2/3. Whole laps are dropped on both sides, so -1/3 and 5 +
	// 2/3 are both C.
	path->setClosedCircle(true);
	expectNear(path->getPathPoint(1.f, true), core::vector3df(0.f, 0.f, 0.f), "closed: back at A");
	expectNear(path->getPathPoint(1.f / 3.f, true), core::vector3df(10.f, 5.f, 5.f), "closed: at B");
	expectNear(path->getPathPoint(-1.f / 3.f, true), core::vector3df(20.f, 0.f, 0.f),
	           "closed: before A is C");
	expectNear(path->getPathPoint(5.f + 2.f / 3.f, true), core::vector3df(20.f, 0.f, 0.f),
	           "closed: laps later");

	// World space goes through the node's whole transformation.
	path->setClosedCircle(false);
	path->setPosition(core::vector3df(0.f, 100.f, 0.f));
	path->setRotation(core::vector3df(0.f, 90.f, 0.f));
	// The new position and rotation reach the world points through the absolute transformation,
	// which the setters leave as it was.
	path->updateAbsolutePosition();
	// A turn of 90 degrees about Y takes +X to -Z, so the end at (20, 0, 0) goes to (0, 0, -20)
	// and is then raised by 100.
	expectNear(path->getPathPoint(1.f, false), core::vector3df(0.f, 100.f, -20.f), "world");
	expectNear(path->getPathPoint(1.f, true), core::vector3df(20.f, 0.f, 0.f), "local");

	// Fewer than two points: the origin, in world space too.
	for (u32 count : {0u, 1u})
	{
		core::array<core::vector3df> points;
		if (count)
			points.push_back(core::vector3df(3.f, 3.f, 3.f));
		// The node still stands at Y 100 here, so a result of plain zeros shows that the
		// transformation is left out in this case.
		path->setPoints(points);
		expectNear(path->getPathPoint(0.5f, false), core::vector3df(0.f, 0.f, 0.f), std::to_string(count));
	}
	path->drop();
}

TEST_F(PathMovements, APathRecordReplacesThePointsAndRoundTripsThroughRecordAttributesAndClone)
{
	CVindelSerializer writer;
	vindeltest::beginNodeTree(writer);
	vindeltest::SNodeRecord record;
	record.Type = EVNT_PATH;
	record.Id = 12;
	record.Name = "Track";
	record.Position = core::vector3df(1.f, 2.f, 3.f);
	vindeltest::beginNodeRecord(writer, record);
	// The path's own fields in their order: box, tightness, closed flag, a number that is 0 here,
	// the point count and the points.
	writer.beginChunk(EVCT_NODE_DATA);
	writer.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 9.f, 9.f, 9.f));
	writer.writeF32(0.25f);
	writer.writeBool(true);
	writer.writeU32(0);
	writer.writeU32(2);
	writer.writeVector3(core::vector3df(0.f, 0.f, 0.f));
	writer.writeVector3(core::vector3df(0.f, 8.f, 0.f));
	// Chunks close from the inside out: first the node data, then the three that beginNodeTree and
	// beginNodeRecord left open.
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	CVindelDeserializer* reader = createReader(writer);
	// The header must be read first, since readNodeTree goes on from inside the tree's chunk.
	ASSERT_EQ(reader->readChunkHeader(), EVCT_NODE_TREE);
	CVindelNodeRecordReader(reader, Smgr).readNodeTree();
	EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
	reader->drop();

	CVindelPathSceneNode* path = dynamic_cast<CVindelPathSceneNode*>(Smgr->getSceneNodeFromId(12));
	ASSERT_NE(path, nullptr);
	EXPECT_EQ(path->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_EQ(path->getBoundingBox(), core::aabbox3df(-1.f, -1.f, -1.f, 9.f, 9.f, 9.f)) << "the stored box";
	EXPECT_EQ(path->getTightness(), 0.25f);
	EXPECT_TRUE(path->isClosedCircle());
	ASSERT_EQ(path->getPoints().size(), 2u);
	EXPECT_EQ(path->getPoints()[1], core::vector3df(0.f, 8.f, 0.f));

	CVindelSerializer written;
	path->writeRecord(&written);
	// The node data chunk's payload is what writeRecord gives back.
	CVindelSerializer payload;
	payload.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 9.f, 9.f, 9.f));
	payload.writeF32(0.25f);
	payload.writeBool(true);
	payload.writeU32(0);
	payload.writeU32(2);
	payload.writeVector3(core::vector3df(0.f, 0.f, 0.f));
	payload.writeVector3(core::vector3df(0.f, 8.f, 0.f));
	EXPECT_EQ(bytesOf(written), bytesOf(payload));

	// Points are numbered from 1 in the attributes, so Point2 is the element at index 1, and a
	// path of two points has no Point3.
	io::IAttributes* attributes = createAttributes();
	path->serializeAttributes(attributes);
	EXPECT_EQ(attributes->getAttributeAsFloat("Tightness"), 0.25f);
	EXPECT_TRUE(attributes->getAttributeAsBool("IsClosedCircle"));
	EXPECT_EQ(attributes->getAttributeAsVector3d("Point2"), core::vector3df(0.f, 8.f, 0.f));
	EXPECT_FALSE(attributes->existsAttribute("Point3"));
	EXPECT_TRUE(attributes->existsAttribute("Name"));
	attributes->setAttribute("IsClosedCircle", false);
	// An added attribute with the next number becomes a third point, and the point list is built
	// anew from the attributes.
	attributes->addVector3d("Point3", core::vector3df(4.f, 0.f, 0.f));
	path->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_FALSE(path->isClosedCircle());
	ASSERT_EQ(path->getPoints().size(), 3u);
	// Reading attributes works the box out from the points and gives up the one stored in the
	// record: X from 0 to 4, Y from 0 to 8 and no depth.
	EXPECT_EQ(path->getBoundingBox(), core::aabbox3df(0.f, 0.f, 0.f, 4.f, 8.f, 0.f))
	    << "around the new points";

	// The clone goes under the same parent and has a point list of its own with the same content.
	CVindelPathSceneNode* copy = dynamic_cast<CVindelPathSceneNode*>(path->clone());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->getParent(), path->getParent());
	EXPECT_STREQ(copy->getName(), "Track");
	EXPECT_EQ(copy->getTightness(), 0.25f);
	EXPECT_FALSE(copy->isClosedCircle());
	EXPECT_EQ(copy->getPoints().size(), 3u);
	EXPECT_EQ(copy->getPoints()[2], core::vector3df(4.f, 0.f, 0.f));
	EXPECT_EQ(copy->getBoundingBox(), path->getBoundingBox());
}

TEST_F(PathMovements, APointCountThePathRecordCannotHoldBreaksTheChunkAndKeepsTheDefaultPoints)
{
	// A single point follows, while the first count claims 2147483647 points of 12 bytes, about 24
	// GiB. The second would be -16 as a signed number. Both must be refused before memory is
	// reserved for them.
	for (u32 count : {0x7FFFFFFFu, 0xFFFFFFF0u})
	{
		CVindelSerializer writer;
		writer.beginChunk(EVCT_NODE_DATA);
		writer.writeBox(core::aabbox3df(0.f, 0.f, 0.f, 1.f, 1.f, 1.f));
		writer.writeF32(0.5f);
		writer.writeBool(false);
		writer.writeU32(0);
		writer.writeU32(count);
		writer.writeVector3(core::vector3df(1.f, 1.f, 1.f));
		writer.endChunk();
		CVindelDeserializer* reader = createReader(writer);
		ASSERT_EQ(reader->readChunkHeader(), EVCT_NODE_DATA);
		// The path lives on the stack without a parent, so nobody else may hold a reference when
		// the scope ends.
		CVindelPathSceneNode path(nullptr, Smgr, -1);
		path.readRecord(reader);
		EXPECT_EQ(reader->getBrokenChunkCount(), 1u) << count;
		// A refused count leaves the list alone, so the three points of a fresh path are still
		// there.
		EXPECT_EQ(path.getPoints().size(), 3u) << count;
		reader->drop();
	}
}

// ---------------------------------------------------------------- fly-circle

TEST_F(PathMovements, AFlyCircleTurnsInThePlaneAcrossItsDirection)
{
	// The axes of the plane follow from the direction: V = (50, 0, 0) x D when D has a Y part,
	// else (0, 50, 0) x D; U = V x D. At angle 0 the node stands at Center + U * Radius.
	const struct
	{
		// Traced for (1, 0, 0): V = (0, 50, 0) x D = (0, 0, -50), of length 1 (0, 0, -1), and U =
		// V x D = (0, -1, 0), which is AtZero. The length of the direction does not matter, as (0,
		// 0, 2) shows, and a zero direction turns like (0, 1, 0).
		core::vector3df Direction;
		core::vector3df AtZero;
		// A quarter turn after angle 0 the node stands along V, so this column also fixes the
		// sense of the turning.
		core::vector3df AtQuarter;
	} cases[] = {{{1.f, 0.f, 0.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, -1.f}},
	             {{0.f, 1.f, 0.f}, {-1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}},
	             {{0.f, 0.f, 2.f}, {0.f, -1.f, 0.f}, {1.f, 0.f, 0.f}},
	             {{0.f, 0.f, 0.f}, {-1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}}};
	const core::vector3df center(5.f, 6.f, 7.f);
	const f32 radius = 4.f;
	// Radians per millisecond: a quarter turn takes 500 ms and a whole circle 2000 ms.
	const f32 speed = core::HALF_PI / 500.f;
	s32 id = 30;
	for (const auto& circle : cases)
	{
		// The behaviour takes its start time when it is made, so the clock is set back before each
		// one.
		setTime(1000);
		const std::string what = "direction " + std::to_string(circle.Direction.X) + " " +
		                         std::to_string(circle.Direction.Y) + " " +
		                         std::to_string(circle.Direction.Z);
		scene::ISceneNode* node = addNode(id++);
		CVindelAnimatorFlyCircle* fly =
		    readBehaviour<CVindelAnimatorFlyCircle>(EVBT_FLY_CIRCLE, node,
		                                            [&](CVindelSerializer& w)
		                                            {
			                                            w.writeVector3(center);
			                                            w.writeVector3(circle.Direction);
			                                            w.writeF32(radius);
			                                            w.writeF32(speed);
		                                            });
		EXPECT_EQ(fly->getStartTime(), 1000u) << "the virtual time it was made at";
		frameAt(1000);
		expectNear(node->getPosition(), center + circle.AtZero * radius, what + " at 0");
		frameAt(1500);
		expectNear(node->getPosition(), center + circle.AtQuarter * radius, what + " at a quarter");
		// Every place of the circle lies in the plane, at the radius.
		const core::vector3df axis = fly->getDirection();
		// Steps of 77 ms do not divide the 2000 ms of a circle, so the 26 places are spread over
		// it and not just at the quarters checked above. The axis has length 1, so the dot product
		// is the distance from the plane.
		for (u32 time = 1000; time < 3000; time += 77)
		{
			frameAt(time);
			const core::vector3df offset = node->getPosition() - center;
			EXPECT_NEAR(offset.dotProduct(axis), 0.f, TOLERANCE) << what << " at " << time;
			EXPECT_NEAR(offset.getLength(), radius, TOLERANCE) << what << " at " << time;
		}
		// A clock set back turns the node back, not billions of milliseconds on.
		frameAt(500);
		// 500 ms before the start the angle is -90 degrees, the place opposite the quarter. The
		// difference must be taken as signed: unsigned it would be 4294966796 ms.
		expectNear(node->getPosition(), center - circle.AtQuarter * radius, what + " before the start");
		// The node goes before the next case, and its behaviour with it.
		node->remove();
	}
}

TEST_F(PathMovements, FlyCircleValuesThatAreNoNumbersFallBackAndANegativeRadiusStillCircles)
{
	scene::ISceneNode* node = addNode(30);
	CVindelAnimatorFlyCircle* fly =
	    readBehaviour<CVindelAnimatorFlyCircle>(EVBT_FLY_CIRCLE, node,
	                                            [](CVindelSerializer& w)
	                                            {
		                                            // Each of the four values is unusable by itself, so
		                                            // each falls back alone and is told once, which
		                                            // makes the four log lines counted below.
		                                            w.writeVector3(core::vector3df(NAN, 0.f, 0.f));
		                                            w.writeVector3(core::vector3df(0.f, INFINITY, 0.f));
		                                            w.writeF32(NAN);
		                                            w.writeF32(NAN);
	                                            });
	EXPECT_EQ(fly->getCenter(), core::vector3df(0.f, 0.f, 0.f));
	EXPECT_EQ(fly->getDirection(), core::vector3df(0.f, 1.f, 0.f));
	EXPECT_EQ(fly->getRadius(), 10.f);
	EXPECT_EQ(fly->getSpeed(), 0.001f);
	EXPECT_EQ(Lines.count("Fly-circle behaviour"), 4u);
	frameAt(2000);
	// The centre fell back to the origin, so the distance from there is the default radius of 10
	// at whatever angle the node has reached.
	EXPECT_NEAR(node->getPosition().getLength(), 10.f, TOLERANCE);

	scene::ISceneNode* mirrored = addNode(31);
	readBehaviour<CVindelAnimatorFlyCircle>(EVBT_FLY_CIRCLE, mirrored,
	                                        [](CVindelSerializer& w)
	                                        {
		                                        w.writeVector3(core::vector3df(0.f, 0.f, 0.f));
		                                        w.writeVector3(core::vector3df(0.f, 1.f, 0.f));
		                                        // A negative radius puts the node on the opposite
		                                        // side of the centre. The distance is still 3, and
		                                        // the node stays in the plane across Y.
		                                        w.writeF32(-3.f);
		                                        w.writeF32(0.01f);
	                                        });
	frameAt(2345);
	EXPECT_NEAR(mirrored->getPosition().getLength(), 3.f, TOLERANCE);
	EXPECT_NEAR(mirrored->getPosition().Y, 0.f, TOLERANCE);
}

TEST_F(PathMovements, FlyCircleAttributesCountFromZeroRecordsRoundTripAndClonesKeepTheStart)
{
	// The direction is given with length 3 and kept with length 1, as the clone and the record
	// below show. The test holds the only reference to fly.
	CVindelAnimatorFlyCircle* fly = new CVindelAnimatorFlyCircle(1234, core::vector3df(1.f, 2.f, 3.f), 5.f,
	                                                             0.002f, core::vector3df(0.f, 0.f, 3.f));
	CVindelAnimatorFlyCircle* clone = static_cast<CVindelAnimatorFlyCircle*>(fly->createClone(nullptr, Smgr));
	EXPECT_EQ(clone->getStartTime(), 1234u);
	EXPECT_EQ(clone->getCenter(), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_EQ(clone->getRadius(), 5.f);
	EXPECT_EQ(clone->getSpeed(), 0.002f);
	EXPECT_EQ(clone->getDirection(), core::vector3df(0.f, 0.f, 1.f));
	clone->drop();

	CVindelSerializer writer;
	// The record holds centre, direction, radius and speed, and no start time. The start is known
	// to the living behaviour and to its clones.
	fly->writeRecord(&writer);
	CVindelSerializer expected;
	expected.writeVector3(core::vector3df(1.f, 2.f, 3.f));
	expected.writeVector3(core::vector3df(0.f, 0.f, 1.f));
	expected.writeF32(5.f);
	expected.writeF32(0.002f);
	EXPECT_EQ(bytesOf(writer), bytesOf(expected));

	io::IAttributes* attributes = createAttributes();
	fly->serializeAttributes(attributes);
	EXPECT_EQ(attributes->getAttributeAsVector3d("Center"), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_EQ(attributes->getAttributeAsFloat("Radius"), 5.f);
	EXPECT_EQ(attributes->getAttributeAsFloat("Speed"), 0.002f);
	// A direction of no length names no plane, so reading falls back to the Y axis, as it does for
	// a value that is not a number.
	attributes->setAttribute("Direction", core::vector3df(0.f, 0.f, 0.f));
	fly->deserializeAttributes(attributes);
	attributes->drop();
	// Reading attributes also sets the start to 0, so the angle then counts from virtual time 0
	// and not from 1234.
	EXPECT_EQ(fly->getStartTime(), 0u);
	EXPECT_EQ(fly->getDirection(), core::vector3df(0.f, 1.f, 0.f));
	fly->drop();
}

// ---------------------------------------------------------------- follow-path

TEST_F(PathMovements, AFollowPathLearnsItsNodeThenMovesItAlongThePathInTheWorld)
{
	addPath("Track", STRAIGHT, false, core::vector3df(0.f, 0.f, 50.f));
	// The node starts away from the path, so the first frame would show if it already moved.
	scene::ISceneNode* node = addNode(30, core::vector3df(-7.f, -7.f, -7.f));
	follow(node, "Track", 1000, CVindelAnimatorFollowPath::EEM_STOP);
	frameAt(1000);
	expectNear(node->getPosition(), core::vector3df(-7.f, -7.f, -7.f), "the first step only learns the node");
	const struct
	{
		// Time since the start over the time needed is the place on the path: at 1500 it is 500 /
		// 1000, the middle point at X 10. Past the end the node stays at 20, and the path's own
		// position adds the 50 in Z.
		u32 Time;
		f32 X;
	} steps[] = {{1000, 0.f}, {1500, 10.f}, {2000, 20.f}, {2600, 20.f}, {900, 0.f}};
	for (const auto& step : steps)
	{
		frameAt(step.Time);
		// Counted from the scene's start, the first drawing at 1000; a time before it is a place
		// before the path's start.
		expectNear(node->getPosition(), core::vector3df(step.X, 0.f, 50.f), std::to_string(step.Time));
	}
}

TEST_F(PathMovements, TheEndModesStartAgainStopSwitchCamerasAndRunTheirList)
{
	// One follower for each end mode, all on the same path with the same time, so a single frame
	// past the end shows them side by side.
	addPath("Track", STRAIGHT);
	CVindelCameraSceneNode* second = addCamera(60, "Second");
	scene::ISceneNode* again = addNode(30);
	follow(again, "Track", 1000, CVindelAnimatorFollowPath::EEM_START_AGAIN);
	scene::ISceneNode* stop = addNode(31);
	follow(stop, "Track", 1000, CVindelAnimatorFollowPath::EEM_STOP);
	scene::ISceneNode* switcher = addNode(32);
	follow(switcher, "Track", 1000, CVindelAnimatorFollowPath::EEM_SWITCH_TO_CAMERA)->setCamera("Second");
	scene::ISceneNode* lapper = addNode(33);
	CVindelAnimatorFollowPath* laps =
	    follow(lapper, "Track", 1000, CVindelAnimatorFollowPath::EEM_START_AGAIN_AND_DO_ACTION);
	IOrvActionHandler* list = createRecordingList("lap");
	laps->setAction(list);
	// The behaviour took its own reference in setAction, so the creator's can go.
	list->drop();
	scene::ISceneNode* stopper = addNode(34);
	CVindelAnimatorFollowPath* once =
	    follow(stopper, "Track", 1000, CVindelAnimatorFollowPath::EEM_STOP_AND_DO_ACTION);
	list = createRecordingList("stopped");
	once->setAction(list);
	list->drop();

	frameAt(1000);
	// At 900 of 1000 ms no end has been reached, so no list may have run and no camera may have
	// been asked for.
	frameAt(1900);
	EXPECT_TRUE(Log.empty());
	EXPECT_TRUE(Control->Cameras.empty());
	// 1250 ms lie one whole lap and a quarter after the start. The two modes that start again
	// stand at the quarter of the second lap, the other three at the end.
	frameAt(2250);
	expectNear(again->getPosition(), core::vector3df(STRAIGHT_QUARTER_X, 0.f, 0.f), "start again");
	expectNear(stop->getPosition(), core::vector3df(20.f, 0.f, 0.f), "stop");
	expectNear(switcher->getPosition(), core::vector3df(20.f, 0.f, 0.f), "switch");
	expectNear(lapper->getPosition(), core::vector3df(STRAIGHT_QUARTER_X, 0.f, 0.f), "lap");
	expectNear(stopper->getPosition(), core::vector3df(20.f, 0.f, 0.f), "stop and act");
	// The lists run in the order of the nodes in the scene: the lapper was added before the
	// stopper.
	EXPECT_EQ(Log, std::vector<std::string>({"lap", "stopped"}));
	ASSERT_EQ(Control->Cameras.size(), 1u) << "through the player's deferred switch";
	EXPECT_EQ(Control->Cameras[0], second);
	// findActionByType reaches into the behaviour's list and gives back the same action object,
	// not a copy.
	EXPECT_EQ(laps->getAction()->getAction(0), laps->findActionByType(16));

	// About once a lap, and the stop's list never again; the camera is asked for only once.
	for (u32 time = 2300; time <= 5100; time += 100)
		frameAt(time);
	EXPECT_EQ(Log, std::vector<std::string>({"lap", "stopped", "lap", "lap"}));
	// The loop makes 29 more frames past the end. A switch asked for in each of them would take
	// the view back from whatever camera was chosen since.
	EXPECT_EQ(Control->Cameras.size(), 1u);
}

TEST_F(PathMovements, AClosedPathHasNoEndAndACameraWaitsAtTheStartUntilItIsActive)
{
	// Four corners and the closing segment make four segments, so a quarter of a lap leads exactly
	// to the second corner.
	addPath("Ring", {{0.f, 0.f, 0.f}, {10.f, 0.f, 0.f}, {10.f, 0.f, 10.f}, {0.f, 0.f, 10.f}}, true);
	scene::ISceneNode* node = addNode(30);
	CVindelAnimatorFollowPath* ring =
	    follow(node, "Ring", 1000, CVindelAnimatorFollowPath::EEM_STOP_AND_DO_ACTION);
	IOrvActionHandler* list = createRecordingList("never");
	ring->setAction(list);
	list->drop();
	io::IAttributes* attributes = createAttributes();
	frameAt(1000);
	frameAt(3250);
	// 2250 ms at 1000 ms a lap: the whole laps drop out and 0.25 remains. The list does not run,
	// although the mode would ask for it on an open path.
	expectNear(node->getPosition(), core::vector3df(10.f, 0.f, 0.f), "two laps and a quarter");
	EXPECT_TRUE(Log.empty());
	ring->serializeAttributes(attributes);
	EXPECT_FALSE(attributes->existsAttribute("WhenEndReached")) << "closed paths have no end";
	attributes->drop();

	CVindelCameraSceneNode* first = addCamera(60, "First");
	CVindelCameraSceneNode* rider = addCamera(61, "Rider");
	// The camera stands far from the path, so holding it at the start can be told from leaving it
	// alone.
	rider->setPosition(core::vector3df(99.f, 99.f, 99.f));
	Smgr->setActiveCamera(first);
	addPath("Line", STRAIGHT, false, core::vector3df(0.f, 5.f, 0.f));
	// Waiting for the active camera is on by default and is not switched on here.
	CVindelAnimatorFollowPath* ride = follow(rider, "Line", 1000, CVindelAnimatorFollowPath::EEM_STOP);
	ride->setLookIntoMovementDirection(true);
	frameAt(4000);
	frameAt(4500);
	expectNear(rider->getPosition(), core::vector3df(0.f, 5.f, 0.f), "waiting at the start");
	// Another frame while the camera is inactive, which holds the start back once more.
	frameAt(5000);
	Smgr->setActiveCamera(rider);
	// The first frame in which the camera is active becomes the start. The 1000 ms since the last
	// inactive frame do not count, so the ride begins here at 0 and is half way at 6500.
	frameAt(6000);
	expectNear(rider->getPosition(), core::vector3df(0.f, 5.f, 0.f), "starts when active");
	frameAt(6500);
	expectNear(rider->getPosition(), core::vector3df(10.f, 5.f, 0.f), "half way");
	// A camera is turned by its target, which is set 100 units ahead along the movement: 10 + 100
	// = 110.
	expectNear(rider->getTarget(), core::vector3df(110.f, 5.f, 0.f), "looking along the path");
	// Inactive again, it waits at the start, and starts over when activated once more.
	Smgr->setActiveCamera(first);
	frameAt(6700);
	expectNear(rider->getPosition(), core::vector3df(0.f, 5.f, 0.f), "back at the start");
	Smgr->setActiveCamera(rider);
	// Active again, the camera begins a new ride at this frame, and 250 ms later it stands at the
	// quarter.
	frameAt(7000);
	frameAt(7250);
	expectNear(rider->getPosition(), core::vector3df(STRAIGHT_QUARTER_X, 5.f, 0.f), "from the beginning");
}

TEST_F(PathMovements, NodesTurnIntoTheirDirectionOfMovementWithTheAdditionalRotation)
{
	// A node that looks along +Z needs no rotation, and one along +X a turn of 90 degrees about Y.
	// With these two directions the additional rotation can be read off unmixed.
	addPath("AlongZ", {{0.f, 0.f, 0.f}, {0.f, 0.f, 10.f}, {0.f, 0.f, 20.f}});
	addPath("AlongX", STRAIGHT);
	scene::ISceneNode* node = addNode(30);
	follow(node, "AlongX", 1000, CVindelAnimatorFollowPath::EEM_STOP)->setLookIntoMovementDirection(true);
	scene::ISceneNode* tilted = addNode(31);
	CVindelAnimatorFollowPath* tilt = follow(tilted, "AlongZ", 1000, CVindelAnimatorFollowPath::EEM_STOP);
	tilt->setLookIntoMovementDirection(true);
	tilt->setAdditionalRotation(core::vector3df(0.f, 0.f, 30.f));
	scene::ISceneNode* straight = addNode(32);
	follow(straight, "AlongZ", 1000, CVindelAnimatorFollowPath::EEM_STOP);
	frameAt(1000);
	// The frame before let the behaviours learn their nodes. At 300 of 1000 ms the path still goes
	// on ahead, which the direction is taken from.
	frameAt(1300);
	expectNear(node->getRotation(), core::vector3df(0.f, 90.f, 0.f), "along +X");
	expectNear(tilted->getRotation(), core::vector3df(0.f, 0.f, 30.f), "along +Z, rolled");
	expectNear(straight->getRotation(), core::vector3df(0.f, 0.f, 0.f), "not looking");
	// At the end of a stopped path there is no direction: the node keeps its last rotation.
	node->setRotation(core::vector3df(1.f, 2.f, 3.f));
	// Past the end the places now and a little later are the same, and a rotation made from a zero
	// direction would mean nothing, so the one set by hand must survive.
	frameAt(2500);
	expectNear(node->getPosition(), core::vector3df(20.f, 0.f, 0.f));
	expectNear(node->getRotation(), core::vector3df(1.f, 2.f, 3.f), "at the end");
}

TEST_F(PathMovements, FollowPathsWithoutAPathOrTimeStayAndOnePointOrDelaysAreHarmless)
{
	addPath("Dot", {{3.f, 3.f, 3.f}});
	// An ordinary node with the name a follower looks for: the lookup goes by name and kind, so
	// this one is passed over.
	addNode(40)->setName("Track");
	scene::ISceneNode* missing = addNode(30, core::vector3df(1.f, 1.f, 1.f));
	follow(missing, "Nowhere", 1000, CVindelAnimatorFollowPath::EEM_STOP);
	scene::ISceneNode* notAPath = addNode(31, core::vector3df(1.f, 1.f, 1.f));
	follow(notAPath, "Track", 1000, CVindelAnimatorFollowPath::EEM_STOP);
	scene::ISceneNode* noTime = addNode(32, core::vector3df(1.f, 1.f, 1.f));
	// A time of 0 would be the divisor for the place on the path, so such a behaviour leaves its
	// node alone.
	follow(noTime, "Dot", 0, CVindelAnimatorFollowPath::EEM_STOP);
	scene::ISceneNode* dot = addNode(33, core::vector3df(1.f, 1.f, 1.f));
	// With one point the path gives the origin, not that point, and no direction to turn into.
	follow(dot, "Dot", 1000, CVindelAnimatorFollowPath::EEM_START_AGAIN)->setLookIntoMovementDirection(true);
	// Nine frames, so a warning given in each frame would be counted nine times instead of once.
	for (u32 time = 1000; time <= 3000; time += 250)
		frameAt(time);
	expectNear(missing->getPosition(), core::vector3df(1.f, 1.f, 1.f), "no path of that name");
	expectNear(notAPath->getPosition(), core::vector3df(1.f, 1.f, 1.f), "a node of that name is no path");
	expectNear(noTime->getPosition(), core::vector3df(1.f, 1.f, 1.f), "no time");
	expectNear(dot->getPosition(), core::vector3df(0.f, 0.f, 0.f), "one point: the origin");
	// Each failed lookup is told once, not in every frame.
	EXPECT_EQ(Lines.count("no path node named Nowhere"), 1u);
	EXPECT_EQ(Lines.count("no path node named Track"), 1u);

	// A negative displacement holds the node at the start for that long; a positive one puts it
	// ahead.
	addPath("Line", STRAIGHT);
	// These followers join a scene that has been running since 1000, and their time counts from
	// there as well, not from when they were added.
	scene::ISceneNode* late = addNode(34);
	follow(late, "Line", 1000, CVindelAnimatorFollowPath::EEM_STOP)->setTimeDisplacement(-5000);
	scene::ISceneNode* ahead = addNode(35);
	follow(ahead, "Line", 8000, CVindelAnimatorFollowPath::EEM_STOP)->setTimeDisplacement(1000);
	// The new behaviours learn their nodes in this frame and move from the next one on.
	frameAt(3100);
	frameAt(4000);
	expectNear(late->getPosition(), core::vector3df(0.f, 0.f, 0.f), "delayed");
	// 3000 ms since the start and 1000 of displacement are 4000 of 8000, half the path. The late
	// one is at 3000 - 5000 = -2000, which is held at the start.
	expectNear(ahead->getPosition(), core::vector3df(10.f, 0.f, 0.f), "three seconds and one");
	frameAt(6500);
	// 5500 - 5000 = 500 of 1000 ms, so the delayed follower is now half way.
	expectNear(late->getPosition(), core::vector3df(10.f, 0.f, 0.f), "delayed, then half way");
}

TEST_F(PathMovements, FollowPathRecordsAttributesAndClones)
{
	CVindelPathSceneNode* track = addPath("Track", STRAIGHT);
	addPath("Other", STRAIGHT);
	addCamera(60, "Second");
	scene::ISceneNode* node = addNode(30);
	IOrvAction* hide = nullptr;
	CVindelAnimatorFollowPath* behaviour =
	    readBehaviour<CVindelAnimatorFollowPath>(EVBT_FOLLOW_PATH, node,
	                                             [&](CVindelSerializer& w)
	                                             {
		                                             // The fields in the order of the record: time
		                                             // needed, turning, path name, waiting for the active
		                                             // camera, additional rotation, end mode, camera
		                                             // name, the displacement behind its flag and, for a
		                                             // mode that has a list, the list behind a flag of
		                                             // its own.
		                                             w.writeS32(2000);
		                                             w.writeBool(true);
		                                             w.writeString("Track");
		                                             w.writeBool(false);
		                                             w.writeVector3(core::vector3df(0.f, 45.f, 0.f));
		                                             w.writeU8(4);
		                                             w.writeString("Second");
		                                             w.writeU32(1);
		                                             w.writeS32(-250);
		                                             w.writeU32(1);
		                                             w.beginChunk(EVCT_ACTION_LIST);
		                                             w.beginChunk(EVCT_ACTION);
		                                             // One action of type 0, with mode 1 and target node
		                                             // 30. The test finds it by this type later and
		                                             // watches what happens to the target id.
		                                             w.writeS32(0);
		                                             w.writeS32(1);
		                                             w.writeS32(30);
		                                             w.writeBool(false);
		                                             w.writeS32(0);
		                                             w.endChunk();
		                                             w.endChunk();
	                                             });
	EXPECT_EQ(behaviour->getTimeNeeded(), 2000);
	EXPECT_TRUE(behaviour->getLookIntoMovementDirection());
	EXPECT_EQ(behaviour->getPathToFollow(), core::stringc("Track"));
	EXPECT_FALSE(behaviour->getOnlyMoveWhenCameraActive());
	EXPECT_EQ(behaviour->getAdditionalRotation(), core::vector3df(0.f, 45.f, 0.f));
	EXPECT_EQ(behaviour->getWhenEndReached(), CVindelAnimatorFollowPath::EEM_STOP_AND_DO_ACTION);
	EXPECT_EQ(behaviour->getCamera(), core::stringc("Second"));
	EXPECT_EQ(behaviour->getTimeDisplacement(), -250);
	ASSERT_NE(behaviour->getAction(), nullptr);
	hide = behaviour->findActionByType(0);
	ASSERT_NE(hide, nullptr);

	// Written back byte for byte; without a displacement the flag is 0 and no value follows, and
	// modes without a list store none.
	CVindelSerializer written;
	behaviour->writeRecord(&written);
	// Read into a fresh behaviour that is on no node, so nothing from the first one can help the
	// comparison.
	CVindelAnimatorFollowPath reread(Smgr);
	CVindelDeserializer* reader = createReader(written);
	reread.readRecord(reader);
	EXPECT_TRUE(reader->isAtEnd());
	reader->drop();
	CVindelSerializer again;
	reread.writeRecord(&again);
	EXPECT_EQ(bytesOf(again), bytesOf(written));
	CVindelAnimatorFollowPath plain(Smgr);
	CVindelSerializer plainRecord;
	plain.writeRecord(&plainRecord);
	// Time, turning, an empty string as its length alone, the waiting flag, the rotation, the
	// mode, the empty camera name and the displacement flag make 31 bytes. The list flag is
	// missing altogether, because a mode without a list does not write it.
	EXPECT_EQ(plainRecord.getSize(), 4u + 1u + 4u + 1u + 12u + 1u + 4u + 4u);

	frameAt(1000);
	// The path is looked up by name in the second frame, as the first one just learns the node.
	frameAt(1100);
	EXPECT_EQ(behaviour->getPath(), track);

	io::IAttributes* attributes = createAttributes();
	behaviour->serializeAttributes(attributes);
	core::array<core::stringc> paths;
	// The choices for the path are gathered from the scene when the attributes are written, and
	// only path nodes are offered.
	attributes->getAttributeEnumerationLiteralsOfEnumeration("PathToFollow", paths);
	EXPECT_GE(paths.linear_search("Track"), 0);
	EXPECT_GE(paths.linear_search("Other"), 0);
	EXPECT_LT(paths.linear_search("Second"), 0) << "cameras are no paths";
	EXPECT_EQ(attributes->getAttributeAsString("WhenEndReached"), core::stringc("Stop and do Action"));
	EXPECT_TRUE(attributes->existsAttribute("Action"));
	EXPECT_TRUE(attributes->existsAttribute("AdditionalRotation"));
	EXPECT_FALSE(attributes->existsAttribute("OnlyMoveWhenCameraActive")) << "not a camera";
	EXPECT_FALSE(attributes->existsAttribute("Camera")) << "only for Switch To Camera";
	EXPECT_EQ(attributes->getAttributeAsInt("TimeNeeded(ms)"), 2000);
	attributes->setAttribute("PathToFollow", "Other");
	attributes->setAttribute("WhenEndReached", "Switch To Camera");
	// Changing the name must make the behaviour forget the path it had found, or the node would go
	// on along Track. The new one is looked up in the next frame.
	behaviour->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_EQ(behaviour->getWhenEndReached(), CVindelAnimatorFollowPath::EEM_SWITCH_TO_CAMERA);
	frameAt(1200);
	EXPECT_EQ(behaviour->getPath(), Smgr->getSceneNodeFromName("Other")) << "looked up again";

	// Clones keep the settings, the path and a copy of the list whose ids follow the clone.
	CVindelAnimatorFollowPath* clone =
	    static_cast<CVindelAnimatorFollowPath*>(behaviour->createClone(node, Smgr));
	EXPECT_EQ(clone->getPath(), behaviour->getPath());
	EXPECT_EQ(clone->getTimeDisplacement(), -250);
	EXPECT_EQ(clone->getCamera(), core::stringc("Second"));
	// The end mode is Switch To Camera by now, but the list read earlier is kept and goes into the
	// clone.
	ASSERT_NE(clone->getAction(), nullptr);
	EXPECT_NE(clone->getAction(), behaviour->getAction());
	// The two lists are separate objects, so giving the clone new ids leaves the original pointing
	// at node 30.
	clone->remapReferencedNodeId(30, 77);
	std::vector<u8> cloneAction = recordOf(clone->findActionByType(0));
	std::vector<u8> originalAction = recordOf(hide);
	EXPECT_NE(cloneAction, originalAction);
	// The mode takes the first four bytes of the action's record, so byte 4 is the low byte of the
	// target id.
	EXPECT_EQ(cloneAction[4], 77) << "the target id follows the mode";
	EXPECT_EQ(originalAction[4], 30);
	clone->drop();
}

// ---------------------------------------------------------------- animate-textures

TEST_F(PathMovements, AnimateTexturesShowsItsTexturesInTurnOnceOrInALoop)
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	video::ITexture* textures[3];
	for (u32 i = 0; i < 3; ++i)
		textures[i] = driver->addTexture(core::dimension2du(4, 4), ("frame" + std::to_string(i)).c_str());
	scene::IMeshSceneNode* once =
	    Smgr->addMeshSceneNode(Smgr->getGeometryCreator()->createCubeMesh(), nullptr, 30);
	// Making the cube gave the caller a reference and the node took its own, so the caller's is
	// given up here.
	once->getMesh()->drop();
	CVindelAnimatorAnimateTextures* frames = readBehaviour<CVindelAnimatorAnimateTextures>(
	    EVBT_ANIMATE_TEXTURES, once,
	    [&](CVindelSerializer& w)
	    {
		    // The layout of the record: which materials, the time per frame, the material index,
		    // the loop flag and the textures after their count.
		    w.writeS32(CVindelAnimatorAnimateTextures::EM_WITH_INDEX);
		    w.writeS32(100);
		    w.writeS32(0);
		    w.writeBool(false);
		    w.writeU32(3);
		    for (video::ITexture* texture : textures)
			    w.writeTexture(texture);
	    });
	ASSERT_EQ(frames->getTextures().size(), 3u);
	EXPECT_EQ(frames->getTextures()[2], textures[2]);
	const struct
	{
		// With a start at 1000 and 100 ms a frame, 1300 is step 3. Once, it stays at the last
		// index 2; looping, it wraps to 0. 1799 is step 7, and 7 % 3 = 1. A time before the start
		// shows the first texture.
		u32 Time;
		s32 Once;
		s32 Looping;
	} steps[] = {{1000, 0, 0}, {1099, 0, 0}, {1100, 1, 1}, {1250, 2, 2},
	             {1300, 2, 0}, {1799, 2, 1}, {900, 0, 0}};
	frameAt(1000);
	for (const auto& step : steps)
	{
		EXPECT_EQ(frames->getTextureIndexAt(step.Time), step.Once) << step.Time;
		frameAt(step.Time);
		EXPECT_EQ(once->getMaterial(0).getTexture(0), textures[step.Once]) << step.Time;
		// Looping is switched on for the question alone and off again, so the next frame is drawn
		// in the mode that the Once column expects.
		frames->setLoop(true);
		EXPECT_EQ(frames->getTextureIndexAt(step.Time), step.Looping) << step.Time;
		frames->setLoop(false);
	}

	// A material index the node does not have changes nothing; all materials change together.
	once->getMaterial(0).setTexture(0, nullptr);
	// The cube has one material, so index 5 must be left out rather than used to reach beyond the
	// materials.
	frames->setMaterialIndex(5);
	frameAt(1200);
	EXPECT_EQ(once->getMaterial(0).getTexture(0), nullptr);
	// With all materials chosen, the index of 5 no longer counts. At 1210 two frame times have
	// passed, which gives the texture at index 2.
	frames->setWhichMaterials(CVindelAnimatorAnimateTextures::EM_ALL);
	frameAt(1210);
	EXPECT_EQ(once->getMaterial(0).getTexture(0), textures[2]);

	// A restart counts from now; a time per frame below 1 shows the first texture while looping.
	frameAt(5000);
	frames->restart();
	EXPECT_EQ(frames->getStartTime(), 5000u);
	// 150 ms after the restart is step 1. From the old start at 1000 it would be step 41, and the
	// last texture would show.
	EXPECT_EQ(frames->getTextureIndexAt(5150), 1);
	frames->setLoop(true);
	// The time per frame is a divisor, so 0 needs its own answer.
	frames->setTimePerFrame(0);
	EXPECT_EQ(frames->getTextureIndexAt(9999), 0);
}

TEST_F(PathMovements, AnimateTexturesRecordsAttributesAndClonesShareTheTextures)
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	video::ITexture* a = driver->addTexture(core::dimension2du(4, 4), "a");
	video::ITexture* b = driver->addTexture(core::dimension2du(4, 4), "b");
	CVindelAnimatorAnimateTextures* frames = new CVindelAnimatorAnimateTextures(Smgr);
	frames->addTexture(a);
	frames->addTexture(b);
	frames->setTimePerFrame(70);
	frames->setLoop(false);
	// Takes the present virtual time, 1000, as the start, which the clone is later shown to keep.
	frames->restart();

	CVindelSerializer written;
	frames->writeRecord(&written);
	CVindelSerializer expected;
	expected.writeS32(1);
	expected.writeS32(70);
	expected.writeS32(0);
	expected.writeBool(false);
	expected.writeU32(2);
	expected.writeTexture(a);
	expected.writeTexture(b);
	EXPECT_EQ(bytesOf(written), bytesOf(expected));

	// Reading lets go of the textures held before.
	CVindelAnimatorAnimateTextures* reread = new CVindelAnimatorAnimateTextures(Smgr);
	// Put in first, so that a reader which appends would end with three textures instead of the
	// two from the record.
	reread->addTexture(b);
	CVindelDeserializer* reader = createReader(written);
	reread->readRecord(reader);
	reader->drop();
	ASSERT_EQ(reread->getTextures().size(), 2u);
	EXPECT_EQ(reread->getTextures()[0], a);
	EXPECT_FALSE(reread->getLoop());
	reread->drop();

	CVindelAnimatorAnimateTextures* clone =
	    static_cast<CVindelAnimatorAnimateTextures*>(frames->createClone(nullptr, Smgr));
	EXPECT_EQ(clone->getTextures().size(), 2u);
	EXPECT_EQ(clone->getTextures()[1], b);
	EXPECT_EQ(clone->getTimePerFrame(), 70);
	EXPECT_FALSE(clone->getLoop());
	EXPECT_EQ(clone->getStartTime(), 1000u);
	clone->drop();

	io::IAttributes* attributes = createAttributes();
	frames->serializeAttributes(attributes);
	EXPECT_EQ(attributes->getAttributeAsInt("TimePerFrame"), 70);
	EXPECT_EQ(attributes->getAttributeAsString("Change which material"),
	          core::stringc("Change material with index"));
	EXPECT_TRUE(attributes->existsAttribute("Material Index to change"));
	EXPECT_FALSE(attributes->existsAttribute("Loop"));
	// Several attributes share the name Texture, and a lookup by name would find just one of them,
	// so they are counted by going through the indices.
	u32 textureAttributes = 0;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
		if (core::stringc(attributes->getAttributeName(s32(i))) == "Texture")
			++textureAttributes;
	EXPECT_EQ(textureAttributes, 3u) << "one per texture and an empty one";
	attributes->drop();

	// The editing tool's form: the textures given, the empty ones left out.
	attributes = createAttributes();
	attributes->addEnum("Change which material", "Change all materials of node",
	                    CVindelAnimatorAnimateTextures::MATERIAL_CHOICE_NAMES);
	attributes->addTexture("Texture", b);
	// An empty entry between two full ones is left out, while the same texture given twice is kept
	// twice. The list of a and b from before is replaced.
	attributes->addTexture("Texture", nullptr);
	attributes->addTexture("Texture", b);
	frames->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_EQ(frames->getWhichMaterials(), CVindelAnimatorAnimateTextures::EM_ALL);
	ASSERT_EQ(frames->getTextures().size(), 2u);
	EXPECT_EQ(frames->getTextures()[0], b);
	EXPECT_EQ(frames->getTextures()[1], b);
	frames->drop();
	// The behaviour, its clone and the one read from the record all held this texture at some
	// time. A reference that any of them failed to give back would show in this count.
	EXPECT_EQ(a->getReferenceCount(), 1) << "only the driver holds it now";
}

// ---------------------------------------------------------------- broken records

TEST_F(PathMovements, CutMovementRecordsLoadAndAnimateToPlacesThatAreNumbers)
{
	addPath("Track", STRAIGHT);
	CVindelAnimatorFollowPath follow(Smgr);
	follow.setPathToFollow("Track");
	// This mode and the displacement bring every optional part into the record, so the cuts also
	// fall inside the list and behind both flags.
	follow.setWhenEndReached(CVindelAnimatorFollowPath::EEM_STOP_AND_DO_ACTION);
	follow.setTimeDisplacement(5);
	follow.setLookIntoMovementDirection(true);
	IOrvActionHandler* list = createRecordingList("unused");
	follow.setAction(list);
	list->drop();
	CVindelAnimatorAnimateTextures frames(Smgr);
	frames.addTexture(Device->getVideoDriver()->addTexture(core::dimension2du(2, 2), "frame"));
	CVindelAnimatorFlyCircle circle(0, core::vector3df(), 3.f, 0.01f, core::vector3df(0.f, 0.f, 1.f));
	CVindelPathSceneNode path(nullptr, Smgr, -1);
	IVindelSerializationSupport* records[] = {&follow, &frames, &circle, &path};
	// The -1 marks the path, which is no behaviour and goes into the node data chunk instead of a
	// behaviour chunk.
	const s32 types[] = {EVBT_FOLLOW_PATH, EVBT_ANIMATE_TEXTURES, EVBT_FLY_CIRCLE, -1};
	for (u32 r = 0; r < 4; ++r)
	{
		CVindelSerializer full;
		records[r]->writeRecord(&full);
		// Every length from nothing to one byte less than the whole record is tried, so a cut
		// falls in and between all the fields.
		for (u32 length = 0; length < full.getSize(); ++length)
		{
			const std::string what = std::to_string(types[r]) + " cut to " + std::to_string(length);
			// A path whose own record is cut, or a path carrying the cut behaviour; a whole
			// fly-circle follows, whose bytes a record cut at a field's end reads on into.
			CVindelSerializer writer;
			vindeltest::beginNodeTree(writer);
			vindeltest::SNodeRecord record;
			record.Type = EVNT_PATH;
			record.Id = 50;
			vindeltest::beginNodeRecord(writer, record);
			writer.beginChunk(EVCT_NODE_DATA);
			// When a behaviour is the one cut, this chunk stays empty, so the path carrying it
			// also has to load without data of its own.
			if (types[r] == -1)
				writer.writeBytes(full.getData(), length);
			writer.endChunk();
			if (types[r] != -1)
			{
				writer.beginChunk(EVCT_BEHAVIOUR);
				writer.writeU32(u32(types[r]));
				writer.writeBytes(full.getData(), length);
				writer.endChunk();
			}
			writer.beginChunk(EVCT_BEHAVIOUR);
			writer.writeU32(EVBT_FLY_CIRCLE);
			circle.writeRecord(&writer);
			writer.endChunk();
			// The node data and behaviours are closed by now. These are the three chunks opened by
			// beginNodeTree and beginNodeRecord.
			for (u32 i = 0; i < 3; ++i)
				writer.endChunk();
			CVindelDeserializer* reader = createReader(writer);
			ASSERT_EQ(reader->readChunkHeader(), EVCT_NODE_TREE);
			CVindelNodeRecordReader(reader, Smgr).readNodeTree();
			reader->drop();
			scene::ISceneNode* node = Smgr->getSceneNodeFromId(50);
			ASSERT_NE(node, nullptr) << what;
			// The first frame lets a follower learn its node; the others come a millisecond later,
			// in the middle and long after the end. A place that is no number would spread to
			// everything drawn below the node.
			for (u32 time : {2000u, 2001u, 2500u, 9000u})
			{
				frameAt(time);
				const core::vector3df place = node->getAbsolutePosition();
				ASSERT_TRUE(std::isfinite(place.X) && std::isfinite(place.Y) && std::isfinite(place.Z))
				    << what << " at " << time;
			}
			// The next round makes a node with the same id, and the search by id must not find
			// this one.
			node->remove();
		}
	}
}

TEST_F(PathMovements, AFollowerBelowItsPathHoldsNoReferenceOnItSoTheyCanGo)
{
	CVindelPathSceneNode* path = addPath("Track", STRAIGHT);
	// The path holds this child and the child holds its behaviour. If the behaviour held the path
	// as well, the three would keep each other alive for good.
	scene::ISceneNode* rider = addNode(30, core::vector3df(), path);
	// The local variable is named like the helper and hides it from here on, hence this->.
	CVindelAnimatorFollowPath* follow =
	    this->follow(rider, "Track", 1000, CVindelAnimatorFollowPath::EEM_STOP);
	scene::ISceneNode* beside = addNode(31);
	CVindelAnimatorFollowPath* other =
	    this->follow(beside, "Track", 1000, CVindelAnimatorFollowPath::EEM_STOP);
	frameAt(1000);
	frameAt(1500);
	// Both followers have found the path, so the reference count that follows tells apart how the
	// two keep it.
	ASSERT_EQ(follow->getPath(), path);
	ASSERT_EQ(other->getPath(), path);
	// The root holds the path, the follower beside it one more; the one below it none.
	EXPECT_EQ(path->getReferenceCount(), 2);
	CVindelAnimatorFollowPath* clone =
	    static_cast<CVindelAnimatorFollowPath*>(follow->createClone(rider, Smgr));
	// The original does not own its path, so the clone starts without the pointer and searches by
	// name in its own place.
	EXPECT_EQ(clone->getPath(), nullptr) << "looked up again for the copy";
	clone->drop();

	// Moved out from under the path, the follower looks it up again and holds it like any other.
	rider->grab();
	// remove() makes the parent drop its reference, which may be the last one, so the rider is
	// held until the root has taken it.
	rider->remove();
	Smgr->getRootSceneNode()->addChild(rider);
	rider->drop();
	// The new place in the scene is noticed in these frames, and with the path no longer above it
	// the rider may take a reference without closing a circle.
	frameAt(1600);
	frameAt(1700);
	EXPECT_EQ(follow->getPath(), path);
	// The root, the follower beside the path and now the rider make three.
	EXPECT_EQ(path->getReferenceCount(), 3);
}
