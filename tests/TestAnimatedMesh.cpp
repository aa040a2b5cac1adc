// The "vanm" node over the null driver: its record, frames from absolute time, loops, blending,
// named ranges, joint dummies, attributes and clones. Documents embed a skinned quad whose one
// joint moves along X by one unit per frame.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "DocumentTestSupport.h"
#include "TestMeshRecordsSupport.h"

#include "document/CVindelDocument.h"
#include "document/CVindelNodeRecordWriter.h"
#include "document/VindelSkinnedMeshRecord.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/CVindelDummyTransformationSceneNode.h"
#include "nodes/CVindelLightSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace vindeltest;
using namespace meshtest;

namespace
{
// The time at which most tests begin. Starting above zero shows that frames follow from elapsed
// time and not from the clock's value itself.
const u32 T0 = 10000;

// The defaults give a loop of frames 0 to 30 at 0.03 frames per millisecond, so one pass lasts
// 1000 ms. In Options, bit 1 says that a blend time is stored and bit 2 that a dummy list is. A
// dummy entry pairs a node id with a joint index.
struct SAnimatedRecord
{
	s32 Start = 0;
	s32 End = 30;
	f32 Speed = 0.03f;
	bool Looping = true;
	s32 Options = 3;
	s32 BlendTime = 250;
	std::string Mesh = "#walker";
	std::vector<std::pair<s32, s32>> Dummies;
};

void writeAnimatedNode(CVindelSerializer& w, const SAnimatedRecord& r,
                       const std::function<void(CVindelSerializer&)>& children = nullptr)
{
	SNodeRecord record;
	record.Type = EVNT_ANIMATED_MESH;
	record.Id = 50;
	record.Name = "walker";
	record.Position = core::vector3df(1.f, 2.f, 3.f);
	// Opens the node's chunk, which stays open for the data and the children and is closed by the
	// last endChunk below.
	beginNodeRecord(w, record);
	w.beginChunk(EVCT_NODE_DATA);
	w.writeBox(core::aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
	w.writeBool(false);
	w.writeS32(0);
	w.writeS32(r.Start);
	w.writeS32(r.End);
	w.writeF32(r.Speed);
	w.writeU8(0);
	w.writeBool(r.Looping);
	w.writeS32(r.Options);
	// Written only with its bit set, as the reader decides by the same bit. A value without the
	// bit would shift the mesh name behind it.
	if (r.Options & 1)
		w.writeS32(r.BlendTime);
	w.writeString(r.Mesh.c_str());
	if (r.Options & 2)
	{
		// The count is written even for an empty list, because the bit alone promises that it is
		// there.
		w.writeS32(s32(r.Dummies.size()));
		for (const std::pair<s32, s32>& dummy : r.Dummies)
		{
			w.writeS32(dummy.first);
			w.writeS32(dummy.second);
		}
	}
	w.endChunk();
	// Child records belong behind the data chunk but inside the node's own chunk; that nesting
	// makes them children.
	if (children)
		children(w);
	w.endChunk();
}

//! A skinned quad whose joint sits at X = frame for frames 0 to lastKey.
std::vector<u8> walkerRecord(f32 lastKey, const std::vector<SRangeData>& ranges = {}, f32 speed = 25.f)
{
	// Two keys, each with X equal to its frame, so interpolation gives X = frame in between. The
	// mesh counts as many frames as the last key's number: a key at 15 gives 15 frames, the
	// highest being 14.
	return skinnedQuadRecord(1.f, video::SColor(0xFFFFFFFF),
	                         {{0.f, 0.f, 0.f, 0.f}, {lastKey, lastKey, 0.f, 0.f}}, ranges, speed);
}

//! Counts the end callbacks.
class CEndCounter : public scene::IAnimationEndCallBack
{
public:
	// The node is not looked at; tests compare just the number of calls.
	void OnAnimationEnd(scene::IAnimatedMeshSceneNode* node) override { ++Count; }
	u32 Count = 0;
};

//! An animated mesh of frames that are all one quad, counting the frames asked for.
class CCountingMesh : public scene::IAnimatedMesh
{
public:
	// The frame count is a mere number with no data behind it, so a test can claim billions of
	// frames at no cost.
	explicit CCountingMesh(u32 frameCount = 10) : FrameCount(frameCount) { Frame = new scene::SMesh(); }
	~CCountingMesh() override { Frame->drop(); }
	u32 getFrameCount() const override { return FrameCount; }
	f32 getAnimationSpeed() const override { return 10.f; }
	void setAnimationSpeed(f32) override {}
	// Returns the same mesh for any frame, so the call counter is the one thing that tells whether
	// the node asked again.
	scene::IMesh* getMesh(s32, s32, s32, s32) override
	{
		++Calls;
		return Frame;
	}
	u32 getMeshBufferCount() const override { return Frame->getMeshBufferCount(); }
	scene::IMeshBuffer* getMeshBuffer(u32 nr) const override { return Frame->getMeshBuffer(nr); }
	scene::IMeshBuffer* getMeshBuffer(const video::SMaterial& m) const override
	{
		return Frame->getMeshBuffer(m);
	}
	const core::aabbox3df& getBoundingBox() const override { return Frame->getBoundingBox(); }
	void setBoundingBox(const core::aabbox3df& box) override { Frame->setBoundingBox(box); }
	void setMaterialFlag(video::E_MATERIAL_FLAG, bool) override {}
	void setHardwareMappingHint(scene::E_HARDWARE_MAPPING, scene::E_BUFFER_TYPE) override {}
	void setDirty(scene::E_BUFFER_TYPE) override {}

	scene::SMesh* Frame;
	u32 FrameCount;
	u32 Calls = 0;
};

class AnimatedMeshes : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		// Both registrations must precede loading: the first lets node records become nodes, the
		// second lets embedded skinned meshes be read.
		registerVindelSystemTypes();
		installVindelSkinnedMeshRecordReader();
	}
	void TearDown() override
	{
		// The documents go before the base class tears down what they were loaded into. Node
		// pointers returned by load are not to be used after this.
		for (CVindelDocument* document : Documents)
			document->drop();
		DocumentTest::TearDown();
	}

	//! The mesh is embedded under the name the record uses, or under embeddedName when one is given;
	//! a name the cache already holds keeps the mesh read first.
	CVindelAnimatedMeshSceneNode* load(const SAnimatedRecord& record, const std::vector<u8>& mesh,
	                                   const std::function<void(CVindelSerializer&)>& children = nullptr,
	                                   const c8* embeddedName = nullptr)
	{
		CVindelSerializer writer =
		    writeSceneDocument([&](CVindelSerializer& w) { writeAnimatedNode(w, record, children); },
		                       {{embeddedName ? embeddedName : record.Mesh, mesh}});
		// Stored before the node is searched, so the document is dropped at the end even when the
		// search gives null.
		Documents.push_back(loadDocument(writer));
		return dynamic_cast<CVindelAnimatedMeshSceneNode*>(findNode(Documents.back(), EVNT_ANIMATED_MESH));
	}

	CVindelAnimatedMeshSceneNode* loadWalker(const SAnimatedRecord& record = SAnimatedRecord())
	{
		// A last key of 31 gives frames 0 to 30, which is exactly the default record's loop, so
		// nothing is clamped.
		return load(record, walkerRecord(31.f));
	}

	// Valid for a skinned mesh with at least one joint. It reads the pose last put on the mesh, so
	// tests render the node before they compare.
	static f32 jointX(CVindelAnimatedMeshSceneNode* node)
	{
		scene::ISkinnedMesh* mesh = static_cast<scene::ISkinnedMesh*>(node->getMesh());
		return mesh->getAllJoints()[0]->Animatedposition.X;
	}

	//! The frames the node shows at T0 + each time, as numbers to compare.
	static std::vector<f32> framesAt(CVindelAnimatedMeshSceneNode* node, const std::vector<u32>& times)
	{
		// Sampling moves the node on, so the times have to rise, and a later call continues from
		// where this one ended.
		std::vector<f32> frames;
		for (u32 time : times)
		{
			node->OnAnimate(T0 + time);
			frames.push_back(node->getFrameNr());
		}
		return frames;
	}

	std::vector<CVindelDocument*> Documents;
};

testing::Matcher<const std::vector<f32>&> FramesNear(const std::vector<f32>& expected, f32 tolerance = 0.001f)
{
	// Compares the lists pairwise and also fails when their lengths differ.
	return testing::Pointwise(testing::FloatNear(tolerance), expected);
}
} // namespace

TEST_F(AnimatedMeshes, TheRecordsOptionsDecideTheBlendingAndItsLoopAndSpeedWinOverTheMeshs)
{
	struct SCase
	{
		s32 Options;
		s32 BlendTime;
		bool Blending;
		s32 ExpectedTime;
	};
	// Without bit 1 the blend time is absent and the default of 250 ms applies. With the bit, 0
	// and -5 both switch blending off, yet the number itself is kept as read.
	const SCase cases[] = {
	    {0, 0, true, 250}, {1, 0, false, 0}, {1, 120, true, 120}, {3, -5, false, -5}, {2, 0, true, 250}};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "options " << c.Options << ", blend time " << c.BlendTime);
		SAnimatedRecord record;
		record.Options = c.Options;
		record.BlendTime = c.BlendTime;
		record.Start = 4;
		record.End = 12;
		record.Speed = -0.02f;
		record.Looping = false;
		CVindelAnimatedMeshSceneNode* node = loadWalker(record);
		ASSERT_NE(node, nullptr);
		EXPECT_EQ(node->getAnimationBlending(), c.Blending);
		EXPECT_EQ(node->getBlendTimeMs(), c.ExpectedTime);
		// The node uses the mesh from the cache. In later rounds the cache already holds this
		// name, so the mesh read first serves all cases.
		EXPECT_EQ(node->getMesh(), Smgr->getMeshCache()->getMeshByName("#walker"));
		EXPECT_EQ(node->getStartFrame(), 4);
		EXPECT_EQ(node->getEndFrame(), 12);
		// Records store frames per millisecond and the node reports frames per second: -0.02
		// becomes -20. The mesh's own 25 is not used.
		EXPECT_FLOAT_EQ(node->getAnimationSpeed(), -20.f);
		EXPECT_FALSE(node->getLoopMode());
		// Played backwards, the loop starts at its end.
		EXPECT_FLOAT_EQ(node->getFrameNr(), 12.f);
		EXPECT_EQ(node->getPosition(), core::vector3df(1.f, 2.f, 3.f));
		EXPECT_EQ(node->getJointCount(), 1u);
		EXPECT_EQ(node->getMaterialCount(), 1u);
	}
}

// A speed that is no number plays nothing; one so small that a loop lasts longer than time can
// count still gives frames of the loop.
TEST_F(AnimatedMeshes, ASpeedThatIsNoNumberOrNearlyNothingKeepsTheFrameInTheLoop)
{
	// At 1e-30 frames per millisecond the six frames from 3 to 9 would last 6e30 ms, far beyond a
	// 32-bit time.
	for (f32 speed : {std::nanf(""), std::numeric_limits<f32>::infinity(), 1.e-30f, -1.e-30f})
	{
		SCOPED_TRACE(speed);
		SAnimatedRecord record;
		record.Speed = speed;
		record.Start = 3;
		record.End = 9;
		CVindelAnimatedMeshSceneNode* node = loadWalker(record);
		ASSERT_NE(node, nullptr);
		// A speed that is not finite is replaced on loading, so it cannot spread into later frame
		// calculations.
		EXPECT_TRUE(std::isfinite(node->getAnimationSpeed()));
		node->setCurrentFrame(5.f);
		// The last time is above the signed 32-bit range, so elapsed time has to be handled as
		// unsigned.
		for (u32 time : {0u, 700u, 4000000000u})
		{
			node->OnAnimate(time);
			// A node that plays nothing goes back to the start frame 3, although frame 5 was set
			// before.
			if (!std::isfinite(speed))
				EXPECT_FLOAT_EQ(node->getFrameNr(), 3.f);
			EXPECT_GE(node->getFrameNr(), 3.f);
			EXPECT_LE(node->getFrameNr(), 9.f);
		}
	}
}

TEST_F(AnimatedMeshes, AMissingMeshIsReportedAndLeavesTheNodeWithoutOne)
{
	SAnimatedRecord record;
	record.Mesh = "#nowhere";
	// The mesh is embedded under another name than the record asks for, so the lookup fails while
	// the document itself stays valid.
	CVindelAnimatedMeshSceneNode* node = load(record, walkerRecord(31.f), nullptr, "#walker");
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node->getMesh(), nullptr);
	// The record's end frame 30 is not kept, as there is no mesh to clamp it to.
	EXPECT_EQ(node->getEndFrame(), 0);
	EXPECT_EQ(Log.count("Could not find the mesh #nowhere"), 1u);
	// Animating and drawing have to cope with the missing mesh, so both are simply run.
	node->OnAnimate(T0);
	node->render();
}

TEST_F(AnimatedMeshes, SetFrameLoopOrdersTheFramesAndClampsThemToTheMesh)
{
	CVindelAnimatedMeshSceneNode* node = load(SAnimatedRecord(), walkerRecord(15.f));
	ASSERT_NE(node, nullptr);
	ASSERT_EQ(node->getMesh()->getFrameCount(), 15u);
	// Each row holds the two arguments and the expected start and end. For (20, 10) the frames are
	// swapped to 10 and 20, then 20 is clamped to the last frame, 14.
	const s32 cases[][4] = {{20, 10, 10, 14}, {-5, 3, 0, 3}, {3, 3, 3, 3}, {0, 100, 0, 14}, {14, -2, 0, 14}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "setFrameLoop(" << c[0] << ", " << c[1] << ")");
		// Sets a different loop before each case, so a call that changed nothing could not pass on
		// the result of the previous row.
		node->setFrameLoop(7, 8);
		EXPECT_TRUE(node->setFrameLoop(c[0], c[1]));
		EXPECT_EQ(node->getStartFrame(), c[2]);
		EXPECT_EQ(node->getEndFrame(), c[3]);
		// Setting a loop also moves playback to its start, here with a positive speed.
		EXPECT_FLOAT_EQ(node->getFrameNr(), f32(c[2]));
	}
}

// Frame counts and range frames come from documents; none of them may overflow the frame loop's
// arithmetic, and a count beyond what a loop holds plays up to the highest frame.
TEST_F(AnimatedMeshes, FrameCountsAndRangesBeyondWhatALoopHoldsEndAtItsHighestFrame)
{
	const f32 nan = std::nanf("");
	SAnimatedRecord record;
	record.Start = std::numeric_limits<s32>::min();
	record.End = std::numeric_limits<s32>::max();
	// The key at 3e9 lies beyond the signed 32-bit range, and the record asks for the widest loop
	// there is. One range reaches far past both ends and the other has no usable numbers.
	CVindelAnimatedMeshSceneNode* node =
	    load(record, walkerRecord(3.e9f, {{"Far", -1.e30f, 1.e30f, 0.f}, {"Nan", nan, nan, 0.f}}));
	ASSERT_NE(node, nullptr);
	// The engine's count cannot hold the key's frame.
	ASSERT_EQ(node->getMesh()->getFrameCount(), 0x80000000u);
	// The count of 2147483648 is one more than the largest signed value, so subtracting one after
	// a signed conversion would overflow. The node stops at its own limit instead.
	const s32 last = CVindelAnimatedMeshSceneNode::MAX_FRAME;
	EXPECT_EQ(node->getStartFrame(), 0);
	EXPECT_EQ(node->getEndFrame(), last);
	// The range "Far" clamps to the same frames as the loaded loop, so the node reports that
	// range, index 0, as the current one.
	EXPECT_EQ(node->getCurrentAnimationRange(), 0);
	// A range without numbers becomes the single frame 0, and "None" ends at 0 as well.
	const struct
	{
		const c8* Choice;
		s32 End;
	} cases[] = {{"Nan", 0}, {"All", last}, {"None", 0}, {"Far", last}};
	u32 time = T0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.Choice);
		ASSERT_TRUE(node->playAnimation(c.Choice));
		EXPECT_EQ(node->getStartFrame(), 0);
		EXPECT_EQ(node->getEndFrame(), c.End);
		// Time moves on by a large step in each round, so the frame is really calculated and not
		// just left at the start.
		node->OnAnimate(time += 987654);
		node->render();
		EXPECT_GE(node->getFrameNr(), 0.f);
		EXPECT_LE(node->getFrameNr(), f32(c.End));
	}

	// The first count no longer fits a signed number and the second is the largest unsigned one;
	// both must end at the same limit.
	for (u32 count : {0x80000000u, 0xFFFFFFFFu})
	{
		CCountingMesh* mesh = new CCountingMesh(count);
		node->setMesh(mesh);
		EXPECT_EQ(node->getEndFrame(), last) << count;
		node->setMesh(nullptr);
		mesh->drop();
	}

	// Blend times from scripts: none that is no number, and no overflow for a huge one.
	node->setTransitionTime(nan);
	EXPECT_FALSE(node->getAnimationBlending());
	node->setTransitionTime(1.e30f);
	EXPECT_TRUE(node->getAnimationBlending());
	// A huge time is cut to 2000000000 ms, which still fits below the signed limit of 2147483647.
	EXPECT_EQ(node->getBlendTimeMs(), 2000000000);
}

TEST_F(AnimatedMeshes, ALoopOfThirtyFramesAtThreeHundredthsOfAFramePerMillisecondRepeatsEverySecond)
{
	CVindelAnimatedMeshSceneNode* node = loadWalker();
	ASSERT_NE(node, nullptr);
	// At 0.03 frames per millisecond, 500 ms give frame 15 and 1250 ms give 0.03 * 250 = 7.5 in
	// the second pass. Frame 30 itself does not appear, because 1000 ms is already the next pass.
	EXPECT_THAT(framesAt(node, {0, 500, 999, 1000, 1250, 2000, 2999}),
	            FramesNear(std::vector<f32>{0.f, 15.f, 29.97f, 0.f, 7.5f, 0.f, 29.97f}));
	// Blending starts only once the node has been drawn.
	EXPECT_FALSE(node->isBlending());
	// Drawing records a pose to blend from, so the jump to the loop's start at 3000 can begin a
	// blend. The jumps before it had no drawn pose.
	node->render();
	node->OnAnimate(T0 + 3000);
	EXPECT_TRUE(node->isBlending());
	EXPECT_EQ(node->getBlendStartTime(), T0 + 3000);
	node->OnAnimate(T0 + 3100);
	node->render();
	EXPECT_TRUE(node->isBlending());
	// The blend began at 3000 and lasts 250 ms: at 3100 it is still running, at 3251 it is over.
	node->OnAnimate(T0 + 3251);
	node->render();
	EXPECT_FALSE(node->isBlending());
	node->OnAnimate(T0 + 4010);
	EXPECT_TRUE(node->isBlending());
	// The loop ended at 4000, but the blend counts from 4010, the time at which the node noticed
	// the jump.
	EXPECT_EQ(node->getBlendStartTime(), T0 + 4010);

	node->setAnimationBlending(false);
	// The steps from here to 7000 pass further loop ends. With blending off, none of them may
	// start a blend, drawn pose or not.
	node->OnAnimate(T0 + 6000);
	node->render();
	node->OnAnimate(T0 + 6500);
	node->OnAnimate(T0 + 7000);
	EXPECT_FALSE(node->isBlending());
}

TEST_F(AnimatedMeshes, PlayedOnceTheAnimationHoldsItsEndAndTellsTheCallbackOncePerRun)
{
	SAnimatedRecord record;
	record.End = 10;
	record.Speed = 0.01f;
	record.Looping = false;
	CVindelAnimatedMeshSceneNode* node = loadWalker(record);
	ASSERT_NE(node, nullptr);
	CEndCounter* counter = new CEndCounter();
	node->setAnimationEndCallback(counter);
	// Ten frames at 0.01 per millisecond end after 1000 ms. Later steps hold frame 10 and must not
	// call the callback again, so the count is 1.
	EXPECT_THAT(framesAt(node, {0, 500, 1000, 1200, 3000}),
	            FramesNear(std::vector<f32>{0.f, 5.f, 10.f, 10.f, 10.f}));
	EXPECT_EQ(counter->Count, 1u);
	// Starts a new run from the last animated time, 3000: at 3400 the frame is 2 + 4 = 6, and the
	// end is reached at 3800, which gives the second callback.
	node->setCurrentFrame(2.f);
	EXPECT_THAT(framesAt(node, {3400, 4200, 5000}), FramesNear(std::vector<f32>{6.f, 10.f, 10.f}));
	EXPECT_EQ(counter->Count, 2u);

	// Backwards from the end down to the first frame.
	node->setAnimationSpeed(-10.f);
	node->setFrameLoop(2, 8);
	// The loop was set after the negative speed, so the run begins at frame 8 at time 5000. It
	// loses 3 frames in 300 ms and then holds frame 2.
	EXPECT_THAT(framesAt(node, {5000, 5300, 5600, 6000}), FramesNear(std::vector<f32>{8.f, 5.f, 2.f, 2.f}));
	EXPECT_EQ(counter->Count, 3u);
	// -10 frames per second is a little more than 0.01 per millisecond in single precision, so the
	// truncated loop length is 599 ms and each loop runs 1 ms ahead.
	node->setLoopMode(true);
	// Looping continues from 6000, where frame 2 was reached and play wraps to 8. After 100 ms it
	// shows 7, at 6600 it is at 8 again. The wider tolerance covers the 0.01 frame that the
	// shorter loop adds.
	EXPECT_THAT(framesAt(node, {6100, 6600, 6700}), FramesNear(std::vector<f32>{7.f, 8.f, 7.f}, 0.03f));
	node->setAnimationEndCallback(nullptr);
	// The count of 1 is the test's own reference, so the node released the callback when it was
	// set to null.
	EXPECT_EQ(counter->getReferenceCount(), 1);
	counter->drop();
}

TEST_F(AnimatedMeshes, SetCurrentFrameClampsItContinuesFromThereAndBlendsFromThePoseLeft)
{
	CVindelAnimatedMeshSceneNode* node = loadWalker();
	ASSERT_NE(node, nullptr);
	node->OnAnimate(T0);
	node->OnAnimate(T0 + 500);
	node->render();
	EXPECT_NEAR(jointX(node), 15.f, 0.001f);
	node->setCurrentFrame(40.f);
	// Frame 40 is beyond the loop and becomes its end, 30.
	EXPECT_FLOAT_EQ(node->getFrameNr(), 30.f);
	node->setCurrentFrame(3.f);
	EXPECT_TRUE(node->isBlending());
	// A blend begins at the last animated time, because setting a frame brings no time of its own.
	EXPECT_EQ(node->getBlendStartTime(), T0 + 500);
	// The pose left is the one shown, 15: frame 30 was never drawn. Half the blend time later the
	// joint is half way from there to frame 6.75.
	node->OnAnimate(T0 + 625);
	// 125 ms after frame 3 was set, play has advanced by 125 * 0.03 = 3.75 frames.
	EXPECT_NEAR(node->getFrameNr(), 6.75f, 0.001f);
	node->render();
	// 125 of 250 ms is half the blend, so the joint stands at (15 + 6.75) / 2 = 10.875.
	EXPECT_NEAR(jointX(node), (15.f + 6.75f) / 2.f, 0.01f);
	scene::IMeshBuffer* buffer = node->getMesh()->getMeshBuffer(0);
	// The vertex lies at X = -1 at rest and follows the joint, which shows that the blended pose
	// also reaches the skinned vertices.
	EXPECT_NEAR(buffer->getPosition(0).X, -1.f + (15.f + 6.75f) / 2.f, 0.01f);
	node->OnAnimate(T0 + 800);
	node->render();
	// The blend ended at 750, so the joint has the plain value for 300 ms after frame 3: 3 + 9 =
	// 12.
	EXPECT_NEAR(jointX(node), 12.f, 0.001f);
	EXPECT_FALSE(node->isBlending());
}

TEST_F(AnimatedMeshes, JointDummiesResolveOnlyToDummyNodesOfTheSubtreeAndFollowTheirJoint)
{
	SAnimatedRecord record;
	// Three entries for the same joint: 60 will be a dummy node, 61 a light and 62 no node at all.
	// Just the first may survive loading.
	record.Dummies = {{60, 0}, {61, 0}, {62, 0}};
	CVindelAnimatedMeshSceneNode* node =
	    load(record, walkerRecord(31.f),
	         [&](CVindelSerializer& w)
	         {
		         // The children are built in a temporary scene manager, so that they are written
		         // into the document without appearing in the test's scene.
		         scene::ISceneManager* scratch = Smgr->createNewSceneManager(false);
		         CVindelDummyTransformationSceneNode* dummy =
		             new CVindelDummyTransformationSceneNode(scratch->getRootSceneNode(), scratch, 60);
		         CVindelLightSceneNode* light =
		             new CVindelLightSceneNode(scratch->getRootSceneNode(), scratch, 61);
		         CVindelNodeRecordWriter writer(&w);
		         writer.writeNodeRecord(dummy, scratch, false);
		         writer.writeNodeRecord(light, scratch, false);
		         dummy->drop();
		         light->drop();
		         scratch->drop();
	         });
	ASSERT_NE(node, nullptr);
	// The light is loaded as a child as usual; it is merely refused as a joint dummy.
	ASSERT_EQ(node->getChildren().size(), 2u);
	ASSERT_EQ(node->getJointDummyCount(), 1u);
	scene::ISceneNode* dummy = node->getJointDummy(0);
	ASSERT_NE(dummy, nullptr);
	EXPECT_EQ(dummy->getID(), 60);
	EXPECT_EQ(dummy->getParent(), node);

	// The first call sets the starting time and the second advances 500 ms, to frame 15.
	node->OnAnimate(T0);
	node->OnAnimate(T0 + 500);
	EXPECT_TRUE(dummy->getRelativeTransformation().getTranslation().equals(core::vector3df(15.f, 0.f, 0.f)));
	// The dummy is a child of the node at (1, 2, 3), so the joint's X of 15 becomes 16 in the
	// world.
	EXPECT_TRUE(dummy->getAbsolutePosition().equals(core::vector3df(16.f, 2.f, 3.f)));
}

TEST_F(AnimatedMeshes, ReplacingADummyReferenceTakesOnlyDummyNodesAndCreatedDummiesFollowJoints)
{
	CVindelAnimatedMeshSceneNode* node = loadWalker();
	ASSERT_NE(node, nullptr);
	scene::ISceneNode* created = node->createJointDummy(0);
	ASSERT_NE(created, nullptr);
	EXPECT_EQ(u32(created->getType()), u32(EVNT_DUMMY_TRANSFORMATION));
	// A dummy made by the node itself carries no id, unlike those read from a document.
	EXPECT_EQ(created->getID(), -1);
	EXPECT_EQ(created->getParent(), node);
	ASSERT_EQ(node->getJointDummyCount(), 1u);
	EXPECT_EQ(node->getJointDummyJointIndex(0), 0);
	node->OnAnimate(T0);
	node->OnAnimate(T0 + 100);
	EXPECT_TRUE(created->getRelativeTransformation().getTranslation().equals(core::vector3df(3.f, 0.f, 0.f)));

	CVindelDummyTransformationSceneNode* other = new CVindelDummyTransformationSceneNode(node, Smgr, 70);
	node->replaceNodeReference(created, other);
	EXPECT_EQ(node->getJointDummy(0), other);
	// The three references are the test's, the parent's and that of the dummy entry.
	EXPECT_EQ(other->getReferenceCount(), 3);
	CVindelLightSceneNode* light = new CVindelLightSceneNode(node, Smgr, 71);
	node->replaceNodeReference(other, light);
	ASSERT_EQ(node->getJointDummyCount(), 1u);
	// A light cannot follow a joint, so the entry stays but becomes empty, and its reference to
	// the former dummy is released.
	EXPECT_EQ(node->getJointDummy(0), nullptr);
	EXPECT_EQ(other->getReferenceCount(), 2);
	other->drop();
	light->drop();

	// No dummies on a mesh that does not move.
	CVindelSerializer stillRecord;
	writeSkinnedHeader(stillRecord, 25.f, nullptr);
	writeQuadBufferChunk(stillRecord, 1.f, video::SColor(0xFFFFFFFF), false);
	SAnimatedRecord stillNode;
	stillNode.Mesh = "#still";
	CVindelAnimatedMeshSceneNode* still = load(stillNode, bytesOf(stillRecord));
	ASSERT_NE(still, nullptr);
	EXPECT_EQ(still->createJointDummy(0), nullptr);
	// A node without a mesh has no joints either. It has no parent, so the drop below is its last.
	CVindelAnimatedMeshSceneNode* empty = new CVindelAnimatedMeshSceneNode(nullptr, Smgr, 72);
	EXPECT_EQ(empty->createJointDummy(0), nullptr);
	empty->drop();
}

TEST_F(AnimatedMeshes, TheAnimationAttributeOffersTheRangesAllAndNoneAndStartsTheChosenOne)
{
	// "Jump" has a speed of 0 and an end of 40 beyond the last frame 30, which covers both special
	// cases of a range.
	CVindelAnimatedMeshSceneNode* node = load(
	    SAnimatedRecord(), walkerRecord(31.f, {{"Walk", 0.f, 10.f, 30.f}, {"Jump", 20.f, 40.f, 0.f}}, 25.f));
	ASSERT_NE(node, nullptr);
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	node->serializeAttributes(attributes);
	// The loaded loop 0 to 30 covers the whole mesh and matches no named range, hence "All".
	EXPECT_STREQ(attributes->getAttributeAsEnumeration("Animation"), "All");
	core::array<core::stringc> choices;
	attributes->getAttributeEnumerationLiteralsOfEnumeration("Animation", choices);
	ASSERT_EQ(choices.size(), 4u);
	EXPECT_EQ(choices[0], "Walk");
	EXPECT_EQ(choices[1], "Jump");
	EXPECT_EQ(choices[2], "All");
	EXPECT_EQ(choices[3], "None");
	EXPECT_NEAR(attributes->getAttributeAsFloat("FramesPerSecond"), 30.f, 0.001f);
	EXPECT_TRUE(attributes->getAttributeAsBool("Looping"));
	EXPECT_TRUE(attributes->getAttributeAsBool("AnimationBlending"));
	EXPECT_EQ(attributes->getAttributeAsInt("BlendTimeMs"), 250);
	// The mesh name is left out here; it appears below, once the editor flag is passed.
	EXPECT_FALSE(attributes->existsAttribute("Mesh"));

	struct SCase
	{
		const c8* Choice;
		s32 Start, End;
		f32 FramesPerSecond;
	};
	// Jump keeps the speed before it; its end is clamped to the mesh's last frame.
	const SCase cases[] = {
	    {"Walk", 0, 10, 30.f}, {"Jump", 20, 30, 30.f}, {"None", 0, 0, 30.f}, {"All", 0, 30, 25.f}};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Choice);
		attributes->setAttribute("Animation", c.Choice);
		// A changed choice also decides the speed. The attributes still hold the old
		// FramesPerSecond, yet "All" brings back the mesh's 25.
		node->deserializeAttributes(attributes);
		EXPECT_EQ(node->getStartFrame(), c.Start);
		EXPECT_EQ(node->getEndFrame(), c.End);
		EXPECT_NEAR(node->getAnimationSpeed(), c.FramesPerSecond, 0.001f);
		// Written anew so that the next round starts from the node's current settings and differs
		// from them in the choice alone.
		attributes->clear();
		node->serializeAttributes(attributes);
		EXPECT_STREQ(attributes->getAttributeAsEnumeration("Animation"), c.Choice);
	}
	// "All" is not a range of the mesh, so the index is -1; "Jump" is the second range and has
	// index 1.
	EXPECT_EQ(node->getCurrentAnimationRange(), -1);
	node->playAnimation("Jump");
	EXPECT_EQ(node->getCurrentAnimationRange(), 1);
	attributes->clear();
	node->serializeAttributes(attributes);

	attributes->setAttribute("FramesPerSecond", 60.f);
	attributes->setAttribute("BlendTimeMs", 0);
	attributes->setAttribute("AnimationBlending", true);
	attributes->setAttribute("Looping", false);
	// The animation choice is unchanged this time, so FramesPerSecond is taken from the attributes
	// and the loop is not restarted by a range.
	node->deserializeAttributes(attributes);
	EXPECT_NEAR(node->getAnimationSpeed(), 60.f, 0.001f);
	// A blend time of 0 together with blending switched on is contradictory; the node keeps the
	// former 250 ms.
	EXPECT_EQ(node->getBlendTimeMs(), 250);
	EXPECT_FALSE(node->getLoopMode());

	io::SAttributeReadWriteOptions editor;
	editor.Flags = CVindelMeshSceneNode::EDITOR_ATTRIBUTE_FLAG;
	attributes->clear();
	node->serializeAttributes(attributes, &editor);
	EXPECT_STREQ(attributes->getAttributeAsString("Mesh").c_str(), "#walker");
	EXPECT_TRUE(attributes->existsAttribute("ReadOnlyMaterials"));
	attributes->drop();
}

TEST_F(AnimatedMeshes, ACloneCopiesTheSettingsAndItsDummyEntriesFollowTheCopiedChildren)
{
	CVindelAnimatedMeshSceneNode* node = loadWalker();
	ASSERT_NE(node, nullptr);
	// The frames, the loop mode and the blend time all differ from the loaded values, so a copy
	// holding defaults would be noticed.
	node->setFrameLoop(5, 25);
	node->setLoopMode(false);
	node->setBlendTimeMs(90);
	scene::ISceneNode* dummy = node->createJointDummy(0);
	ASSERT_NE(dummy, nullptr);
	CVindelAnimatedMeshSceneNode* copy = dynamic_cast<CVindelAnimatedMeshSceneNode*>(node->clone());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->getParent(), node->getParent());
	EXPECT_EQ(copy->getMesh(), node->getMesh());
	EXPECT_EQ(copy->getStartFrame(), 5);
	EXPECT_EQ(copy->getEndFrame(), 25);
	EXPECT_FALSE(copy->getLoopMode());
	EXPECT_EQ(copy->getBlendTimeMs(), 90);
	EXPECT_FLOAT_EQ(copy->getAnimationSpeed(), node->getAnimationSpeed());
	ASSERT_EQ(copy->getChildren().size(), 1u);
	ASSERT_EQ(copy->getJointDummyCount(), 1u);
	// The entry has to point at the copied child. Pointing at the source's dummy would let the
	// copy's animation move a node below the original.
	EXPECT_EQ(copy->getJointDummy(0), *copy->getChildren().begin());
	EXPECT_NE(copy->getJointDummy(0), dummy);
}

TEST_F(AnimatedMeshes, SetMeshTakesTheFramesMaterialsAndBoxOfTheMeshAndTheSpeedOfASkinnedOne)
{
	CVindelAnimatedMeshSceneNode* loaded = loadWalker();
	ASSERT_NE(loaded, nullptr);
	scene::IAnimatedMesh* walker = loaded->getMesh();
	CVindelAnimatedMeshSceneNode* node = new CVindelAnimatedMeshSceneNode(Smgr->getRootSceneNode(), Smgr, 81);
	// The parent holds the node from here on, so the pointer stays usable after the test's
	// reference is gone.
	node->drop();
	EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 250.f);
	node->setMesh(walker);
	EXPECT_EQ(node->getStartFrame(), 0);
	EXPECT_EQ(node->getEndFrame(), 30);
	// The skinned mesh's speed replaces the node's default of 250 frames per second.
	EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 25.f);
	ASSERT_EQ(node->getMaterialCount(), 1u);
	// Irrlicht materials start with lighting on, so the value shows that the mesh's material was
	// copied.
	EXPECT_FALSE(node->getMaterial(0).Lighting);
	EXPECT_EQ(node->getBoundingBox(), walker->getMesh(0)->getBoundingBox());

	CCountingMesh* other = new CCountingMesh();
	node->setMesh(other);
	EXPECT_EQ(node->getEndFrame(), 9);
	// The counting mesh offers a speed of 10, but it is not skinned, so the node keeps the 25 it
	// had.
	EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 25.f);
	EXPECT_EQ(node->getMaterialCount(), 0u);
	EXPECT_EQ(node->getJointCount(), 0u);
	node->setMesh(nullptr);
	// Setting null releases the mesh, which leaves the test's reference alone.
	EXPECT_EQ(other->getReferenceCount(), 1);
	other->drop();
}

TEST_F(AnimatedMeshes, AMeshThatIsNotSkinnedIsAskedForAFrameOnlyWhenTheFrameMoves)
{
	CVindelAnimatedMeshSceneNode* node = new CVindelAnimatedMeshSceneNode(Smgr->getRootSceneNode(), Smgr, 80);
	node->drop();
	CCountingMesh* mesh = new CCountingMesh();
	node->setMesh(mesh);
	node->setAnimationSpeed(10.f);
	EXPECT_EQ(node->getEndFrame(), 9);
	// Setting a mesh may itself ask for frames, so the counts below are measured from here.
	const u32 afterSetting = mesh->Calls;
	node->OnAnimate(T0);
	node->render();
	node->render();
	node->OnAnimate(T0);
	node->render();
	// Three draws at the same time fetch the frame once; the repeated OnAnimate with an unchanged
	// time must not discard it.
	EXPECT_EQ(mesh->Calls, afterSetting + 1);
	node->OnAnimate(T0 + 100);
	node->render();
	// 100 ms at 10 frames per second move on by one frame, which costs exactly one more request.
	EXPECT_EQ(mesh->Calls, afterSetting + 2);
	mesh->drop();
}
