// The particle system node: the emitter's accumulator at any frame time, the particle limit, life
// times, the three affectors, world-space particles under a moving node, the record and the
// attributes; and its particles drawn by the real OpenGL driver.
#include "DocumentTestSupport.h"
#include "TestMeshRecordsSupport.h"

#include "format/CVindelDeserializer.h"
#include "nodes/CVindelParticleSystemSceneNode.h"
#include "nodes/VindelTypeRegistration.h"
#include "player/BackBufferCapture.h"

using namespace irr;
using namespace vindeltest;

namespace
{
typedef CVindelParticleSystemSceneNode::SSettings SSettings;

//! Particles emitted over totalMs in steps of frameMs.
u32 emittedOver(u32 frameMs, u32 totalMs, f32 timeBetween)
{
	// The accumulator is passed by reference and lives across the calls, so time too short for a
	// particle in one step counts towards the next.
	f32 accumulator = 0.f;
	u32 count = 0;
	// The first step already lasts a whole frame, so the loop makes totalMs / frameMs calls and
	// feeds in exactly totalMs when that divides: 6000 ms in 16 ms frames are 375 calls.
	for (u32 t = frameMs; t <= totalMs; t += frameMs)
		count += CVindelParticleSystemSceneNode::takeEmissionCount(accumulator, frameMs, timeBetween);
	return count;
}

TEST(ParticleEmitter, AccumulatorEmitsTheRateAtAnyFrameTime)
{
	struct SCase
	{
		u32 FrameMs;
		f32 PerSecond;
	};
	// The pairs hold frames much shorter than the interval (1 ms against 100 ms), frames that hold
	// many intervals (1000 ms at 60 per second) and intervals without an exact float, such as 1000
	// / 3 ms, where rounding could cost a particle.
	const SCase cases[] = {{1, 10.f},  {16, 10.f},   {50, 10.f},   {1000, 10.f}, {1, 60.f},
	                       {16, 60.f}, {1000, 60.f}, {16, 1000.f}, {1000, 3.f}};
	for (const SCase& c : cases)
	{
		// 6 s divides by every frame time, so the rate gives the exact count.
		const u32 total = 6000 - 6000 % c.FrameMs;
		// The cast cuts off the fraction, so the small addition keeps a product that came out as
		// 59.9999 from being expected as 59. 6000 ms at 10 per second give 60.
		const u32 expected = u32(f32(total) * c.PerSecond / 1000.f + 0.001f);
		EXPECT_EQ(emittedOver(c.FrameMs, total, 1000.f / c.PerSecond), expected)
		    << c.FrameMs << " ms frames at " << c.PerSecond << " per second";
	}
}

TEST(ParticleEmitter, AccumulatorKeepsWhatIsLeftAndRefusesNoRate)
{
	f32 accumulator = 0.f;
	// 250 ms hold two whole intervals of 100 ms, and the 50 ms left stay in the accumulator.
	EXPECT_EQ(CVindelParticleSystemSceneNode::takeEmissionCount(accumulator, 250, 100.f), 2u);
	EXPECT_FLOAT_EQ(accumulator, 50.f);
	// The 50 ms kept and 50 new ones make exactly one interval. Reaching it is enough to emit, and
	// nothing is left over.
	EXPECT_EQ(CVindelParticleSystemSceneNode::takeEmissionCount(accumulator, 50, 100.f), 1u);
	EXPECT_FLOAT_EQ(accumulator, 0.f);
	// An interval of 0 stands for no rate: it must give no particles rather than a division by
	// zero or an endless count.
	EXPECT_EQ(CVindelParticleSystemSceneNode::takeEmissionCount(accumulator, 1000, 0.f), 0u);
}

// Holds one particle node under the root and drives it by hand, without drawing. A test changes
// the settings through getSettings(), then steps to chosen times and looks at the particles;
// settings changed between steps count from the next update.
class ParticleSystem : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		registerVindelSystemTypes();
		Node = new CVindelParticleSystemSceneNode(Smgr->getRootSceneNode(), Smgr, 30);
		// The root took its own reference when the node was made, so this gives up the one from
		// new. From here the scene graph owns the node and Node is borrowed.
		Node->drop();
	}

	//! One update at virtual time t, as a drawing pass makes it.
	void step(u32 t)
	{
		// Animating comes before registering, the order the scene manager keeps in drawAll(), so
		// the node registers with its position for time t.
		Node->OnAnimate(t);
		Node->OnRegisterSceneNode();
	}

	//! Updates from..to every frameMs; the largest particle count seen.
	u32 run(u32 from, u32 to, u32 frameMs)
	{
		// The count is taken after every step, so a peak shows even when particles end again
		// before the run is over. The last step falls on to only if frameMs leads there: 260 to
		// 5000 by 50 ends at 4960.
		u32 most = 0;
		for (u32 t = from; t <= to; t += frameMs)
		{
			step(t);
			most = core::max_(most, Node->getParticles().size());
		}
		return most;
	}

	CVindelParticleSystemSceneNode* Node = nullptr;
};

TEST_F(ParticleSystem, EmitsNothingAtItsFirstUpdateThenTheRate)
{
	SSettings& s = Node->getSettings();
	// Equal minimum and maximum values take the chance out of the rate, here and in the tests
	// below, so that exact counts can be expected.
	s.MaxParticlesPerSecond = s.MinParticlesPerSecond = 10;
	s.MinLifeTime = s.MaxLifeTime = 100000;
	// The first update just sets the time that later ones measure from. Were time counted from 0,
	// these 5000 ms would give 50 particles at once.
	step(5000);
	EXPECT_EQ(Node->getParticles().size(), 0u);
	run(5016, 7000, 16);
	// 2000 ms of 16 ms frames: 20 particles, none lost to rounding.
	EXPECT_EQ(Node->getParticles().size(), 20u);
}

TEST_F(ParticleSystem, NeverKeepsMoreThanItsLimit)
{
	struct SCase
	{
		s32 MaxParticles;
		u32 Limit;
	};
	// A negative limit counts as 0, and a huge one is cut to PARTICLE_LIMIT, so a setting cannot
	// make the node fill the memory.
	const SCase cases[] = {
	    {5, 5}, {0, 0}, {-3, 0}, {10000000, CVindelParticleSystemSceneNode::PARTICLE_LIMIT}};
	for (const SCase& c : cases)
	{
		SSettings& s = Node->getSettings();
		s.MaxParticles = c.MaxParticles;
		// At this rate a single frame of 1000 ms asks for far more particles than any limit here,
		// so the count must be cut inside one update and not just from one frame to the next.
		s.MinParticlesPerSecond = s.MaxParticlesPerSecond = 2000000000;
		s.MinLifeTime = s.MaxLifeTime = 100000;
		EXPECT_EQ(run(0, 3000, 1000), c.Limit) << "MaxParticles " << c.MaxParticles;
		// Each case needs a fresh node: the old one still holds long-lived particles and has seen
		// time 3000, while the next run begins at 0 again.
		Node->remove();
		Node = new CVindelParticleSystemSceneNode(Smgr->getRootSceneNode(), Smgr, 30);
		Node->drop();
	}
}

TEST_F(ParticleSystem, EndedParticlesGoBeforeTheyMoveAndNegativeLivesEndAtOnce)
{
	SSettings& s = Node->getSettings();
	s.MinParticlesPerSecond = s.MaxParticlesPerSecond = 10;
	s.MinLifeTime = s.MaxLifeTime = 150;
	// The first update starts the clock; the one at 100 ms makes one particle, which ends at 100 +
	// 150 = 250.
	step(0);
	step(100);
	ASSERT_EQ(Node->getParticles().size(), 1u);
	EXPECT_EQ(Node->getParticles()[0].EndTime, 250u);
	const core::vector3df first = Node->getParticles()[0].Pos;
	step(250);
	// Its end is not before now yet: it moved on; the next one was born.
	ASSERT_EQ(Node->getParticles().size(), 2u);
	// The particle moved for 150 ms at the default upward speed of 0.03 units per ms, which is 4.5
	// units.
	EXPECT_NEAR(Node->getParticles()[0].Pos.Y, first.Y + 150 * 0.03f, 0.001f);
	// One millisecond later the end at 250 lies before now, so the first particle goes. The
	// second, born at 250, lives until 400, and the time gathered is too short for a third.
	step(251);
	EXPECT_EQ(Node->getParticles().size(), 1u);

	// A life of -500 puts the end before the birth. Added unchecked to a birth at 310 it would
	// wrap to 4294967106 and the particle would never go. At 10 per second and 50 ms frames at
	// most one is born in an update, so more than one at the end would mean that old ones stayed.
	s.MinLifeTime = s.MaxLifeTime = -500;
	run(260, 5000, 50);
	EXPECT_LE(Node->getParticles().size(), 1u);
}

TEST_F(ParticleSystem, GravityTurnsTheVelocityIntoTheForceWithinItsTime)
{
	SSettings& s = Node->getSettings();
	s.MinParticlesPerSecond = s.MaxParticlesPerSecond = 1;
	s.MinLifeTime = s.MaxLifeTime = 5000;
	s.Gravity = true;
	s.GravityAffectingTime = 1000;
	s.GravityForce = core::vector3df(0.f, -0.05f, 0.f);
	step(0);
	// The particle is born here at 1000 with the default velocity of 0.03 upwards, so its
	// GravityAffectingTime runs until 2000.
	step(1000);
	ASSERT_EQ(Node->getParticles().size(), 1u);
	step(1500);
	// Half of the time has passed, so velocity and force are mixed half and half: 0.015 - 0.025 =
	// -0.01.
	EXPECT_NEAR(Node->getParticles()[0].Vector.Y, 0.03f * 0.5f - 0.05f * 0.5f, 1e-5f);
	// When the time is up, nothing of the first velocity is left. A second particle is born in
	// this update, but the oldest one stays at index 0.
	step(2000);
	EXPECT_NEAR(Node->getParticles()[0].Vector.Y, -0.05f, 1e-6f);
}

TEST_F(ParticleSystem, FadesToTheTargetAndGrowsByTheScale)
{
	SSettings& s = Node->getSettings();
	s.MinParticlesPerSecond = s.MaxParticlesPerSecond = 1;
	s.MinLifeTime = s.MaxLifeTime = 2000;
	s.MinStartColor = s.MaxStartColor = video::SColor(255, 200, 100, 0);
	s.FadeOut = true;
	s.FadeTime = 1000;
	s.FadeTargetColor = video::SColor(0, 0, 0, 200);
	s.ChangeScale = true;
	s.ScaleTo = core::dimension2df(10.f, 20.f);
	step(0);
	// Born at 1000 with a life of 2000, the particle ends at 3000, so a FadeTime of 1000 begins to
	// work at 2000.
	step(1000);
	step(2000);
	ASSERT_GE(Node->getParticles().size(), 1u);
	const SVindelParticle& half = Node->getParticles()[0];
	EXPECT_EQ(half.Color, video::SColor(255, 200, 100, 0));
	// Halfway through its life the particle has grown by half of ScaleTo on top of the default
	// start size of 5 x 5: 5 + 10 / 2 wide and 5 + 20 / 2 high.
	EXPECT_FLOAT_EQ(half.Size.Width, 5.f + 5.f);
	EXPECT_FLOAT_EQ(half.Size.Height, 5.f + 10.f);
	step(2500);
	// The reference is taken anew after the step, since births and ends in an update may move the
	// elements of the array. 500 of the 1000 ms of fading remain, so the colour is half way,
	// within the rounding of whole channels.
	const SVindelParticle& late = Node->getParticles()[0];
	EXPECT_NEAR(late.Color.getAlpha(), 127, 2);
	EXPECT_NEAR(late.Color.getBlue(), 100, 2);
	// At exactly its end the particle is still there, because it goes once the end is before now.
	// This makes the full target colour and the full growth of 5 + 10 visible.
	step(3000);
	EXPECT_EQ(Node->getParticles()[0].Color, video::SColor(0, 0, 0, 200));
	EXPECT_FLOAT_EQ(Node->getParticles()[0].Size.Width, 15.f);
}

TEST_F(ParticleSystem, ParticlesStayInTheWorldAndATurnedNodeKeepsTheirSize)
{
	SSettings& s = Node->getSettings();
	s.MinParticlesPerSecond = s.MaxParticlesPerSecond = 10;
	s.MinLifeTime = s.MaxLifeTime = 100000;
	// Without a direction the particles stay where they were born, so their places show the node's
	// position at each birth.
	s.Direction = core::vector3df(0.f, 0.f, 0.f);
	Node->setScale(core::vector3df(2.f, 2.f, 2.f));
	// A quarter turn moves the scale off the diagonal of the transformation matrix. A size read
	// from the diagonal would come out near 0 instead of 5 * 2 = 10.
	Node->setRotation(core::vector3df(0.f, 0.f, 90.f));
	Node->setPosition(core::vector3df(100.f, 0.f, 0.f));
	step(0);
	step(100);
	ASSERT_EQ(Node->getParticles().size(), 1u);
	Node->setPosition(core::vector3df(-100.f, 0.f, 0.f));
	step(200);
	ASSERT_EQ(Node->getParticles().size(), 2u);
	EXPECT_TRUE(Node->getParticles()[0].Pos.equals(core::vector3df(100.f, 0.f, 0.f)));
	EXPECT_TRUE(Node->getParticles()[1].Pos.equals(core::vector3df(-100.f, 0.f, 0.f)));
	EXPECT_FLOAT_EQ(Node->getParticles()[0].StartSize.Width, 10.f);
	// The box holds both, in node space, grown by half the start width.
	core::aabbox3df world = Node->getBoundingBox();
	Node->getAbsoluteTransformation().transformBoxEx(world);
	// The edges lie 2.5 beyond the particles at -100 and 100: half the set start width of 5, in
	// world units.
	EXPECT_NEAR(world.MinEdge.X, -102.5f, 0.01f);
	EXPECT_NEAR(world.MaxEdge.X, 102.5f, 0.01f);
}

TEST_F(ParticleSystem, RecordReadsOnlyTheFlaggedAffectors)
{
	CVindelSerializer writer;
	writer.writeVector3(core::vector3df(1.f, 2.f, 3.f));
	writer.writeS32(15);
	writer.writeVector3(core::vector3df(4.f, 5.f, 6.f));
	// The third of these values is MaxParticles and the last MaxParticlesPerSecond. The reader
	// takes fields by position, so the order here is the record's layout.
	for (s32 value : {300, 600, 50, 5, 8})
		writer.writeS32(value);
	writer.writeColor(video::SColor(0xFF102030));
	writer.writeColor(video::SColor(0xFF405060));
	for (f32 value : {1.f, 2.f, 3.f, 4.f})
		writer.writeF32(value);
	// With just the gravity flag set, the fields of the other two affectors are absent, and the
	// gravity time and force follow at once.
	writer.writeS32(CVindelParticleSystemSceneNode::EAF_GRAVITY);
	writer.writeS32(700);
	writer.writeVector3(core::vector3df(0.f, -1.f, 0.f));
	// A marker behind the record: it is read back whole only if readRecord took exactly the bytes
	// of the flagged affectors.
	writer.writeS32(0x5A5A5A5A);
	io::IReadFile* file = createFile(writer);
	CVindelDeserializer reader(file, Device, nullptr);
	file->drop();
	// Set before reading to show that an unflagged affector is switched off but keeps its values.
	Node->getSettings().FadeTime = 1234;
	Node->readRecord(&reader);
	EXPECT_EQ(reader.readS32(), 0x5A5A5A5A);
	const SSettings& s = Node->getSettings();
	EXPECT_EQ(s.MaxAngleDegrees, 15);
	EXPECT_EQ(s.MaxParticles, 50);
	EXPECT_EQ(s.MaxParticlesPerSecond, 8);
	EXPECT_EQ(s.MaxStartColor, video::SColor(0xFF405060));
	EXPECT_EQ(s.MaxStartSize, core::dimension2df(3.f, 4.f));
	EXPECT_FALSE(s.FadeOut);
	EXPECT_EQ(s.FadeTime, 1234);
	EXPECT_TRUE(s.Gravity);
	EXPECT_EQ(s.GravityAffectingTime, 700);
	EXPECT_EQ(s.GravityForce, core::vector3df(0.f, -1.f, 0.f));
	EXPECT_FALSE(s.ChangeScale);

	// Written back with every affector, it reads the same.
	Node->getSettings().FadeOut = Node->getSettings().ChangeScale = true;
	CVindelSerializer again;
	Node->writeRecord(&again);
	// Without a parent the copy has a single reference, so the drop at the end deletes it.
	CVindelParticleSystemSceneNode* copy = new CVindelParticleSystemSceneNode(nullptr, Smgr, 31);
	io::IReadFile* second = createFile(again);
	CVindelDeserializer secondReader(second, Device, nullptr);
	second->drop();
	copy->readRecord(&secondReader);
	EXPECT_TRUE(secondReader.isAtEnd());
	EXPECT_EQ(copy->getSettings().FadeTime, 1234);
	EXPECT_TRUE(copy->getSettings().ChangeScale);
	EXPECT_EQ(copy->getSettings().EmittArea, core::vector3df(4.f, 5.f, 6.f));
	copy->drop();
}

TEST_F(ParticleSystem, AttributesAndClones)
{
	io::IAttributes* in = Device->getFileSystem()->createEmptyAttributes();
	in->addInt("MaxParticles", 42);
	in->addVector3d("GravityForce", core::vector3df(1.f, 0.f, 0.f));
	in->addFloat("ScaleToY", 3.f);
	in->addFloat("FadeTargetAlpha", 1.f);
	// Four attributes are given and the rest are missing. Alpha goes through the attributes as 0
	// to 1, so 1 becomes 255 in the colour and 1 again when written.
	Node->deserializeAttributes(in);
	in->drop();
	Node->getMaterial(0).MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
	scene::ISceneNode* copy = Node->clone();
	CVindelParticleSystemSceneNode* particles = dynamic_cast<CVindelParticleSystemSceneNode*>(copy);
	ASSERT_NE(particles, nullptr);
	EXPECT_EQ(particles->getSettings().MaxParticles, 42);
	EXPECT_EQ(particles->getSettings().FadeTargetColor.getAlpha(), 255u);
	EXPECT_EQ(particles->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
	io::IAttributes* out = Device->getFileSystem()->createEmptyAttributes();
	particles->serializeAttributes(out);
	EXPECT_EQ(out->getAttributeAsVector3d("GravityForce"), core::vector3df(1.f, 0.f, 0.f));
	EXPECT_FLOAT_EQ(out->getAttributeAsFloat("ScaleToY"), 3.f);
	EXPECT_FLOAT_EQ(out->getAttributeAsFloat("FadeTargetAlpha"), 1.f);
	out->drop();
}

//! Particles drawn by OpenGL: a falling column of white quads that fade to the background.
class ParticleSystemPictures : public testing::Test
{
protected:
	// After a skip or a failed assertion here the test body does not run, but TearDown does, so
	// Device may still be null there.
	void SetUp() override
	{
		if (!meshtest::hasDisplayNow())
			GTEST_SKIP() << "needs an X display";
		Device = meshtest::createWindowDevice(video::EDT_OPENGL, 160, 120);
		ASSERT_NE(Device, nullptr);
		// With the timer stopped, virtual time moves by setTime alone and the pictures do not
		// depend on how fast the machine draws.
		Device->getTimer()->stop();
		Device->getTimer()->setTime(0);
		Smgr = Device->getSceneManager();
		Smgr->addCameraSceneNode(nullptr, core::vector3df(0.f, 0.f, -100.f), core::vector3df());
		Node = new CVindelParticleSystemSceneNode(Smgr->getRootSceneNode(), Smgr, 30,
		                                          core::vector3df(0.f, 30.f, 0.f));
		Node->drop();
		Node->getMaterial(0).MaterialType = video::EMT_TRANSPARENT_VERTEX_ALPHA;
		SSettings& s = Node->getSettings();
		s.Direction = core::vector3df(0.f, 0.f, 0.f);
		s.MinParticlesPerSecond = s.MaxParticlesPerSecond = 20;
		s.MinLifeTime = s.MaxLifeTime = 2000;
		s.MinStartSize = s.MaxStartSize = core::dimension2df(6.f, 6.f);
	}

	void TearDown() override
	{
		if (Device)
			Device->drop();
	}

	core::recti drawAt(u32 t)
	{
		Device->getTimer()->setTime(t);
		Device->run();
		video::IVideoDriver* driver = Device->getVideoDriver();
		driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
		Smgr->drawAll();
		// The picture is taken between drawAll and endScene, because the contents of the back
		// buffer are undefined once the buffers are swapped.
		video::IImage* picture = createBackBufferImage(driver);
		driver->endScene();
		const core::recti area = meshtest::coveredArea(picture, video::SColor(255, 0, 0, 0));
		picture->drop();
		return area;
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	CVindelParticleSystemSceneNode* Node = nullptr;
};

TEST_F(ParticleSystemPictures, NothingBeforeTheStartThenFallingAndGrowing)
{
	Node->getSettings().Gravity = true;
	Node->getSettings().GravityForce = core::vector3df(0.f, -0.04f, 0.f);
	Node->getSettings().ChangeScale = true;
	Node->getSettings().ScaleTo = core::dimension2df(30.f, 30.f);
	// This first drawing starts the node's clock. An area whose left edge lies beyond its right
	// one means that no pixel differed from the background.
	const core::recti first = drawAt(1000);
	EXPECT_TRUE(first.UpperLeftCorner.X > first.LowerRightCorner.X) << "drew before its first update";
	const core::recti early = drawAt(1100);
	const core::recti later = drawAt(1900);
	// The oldest particles fell below where the first one was born, and grew.
	EXPECT_GT(later.LowerRightCorner.Y, early.LowerRightCorner.Y + 10);
	// The oldest particle was born at 1100 and has lived 800 of its 2000 ms, so it is 6 + 30 * 0.4
	// = 18 units wide.
	EXPECT_GT(later.getWidth(), early.getWidth() + 4);
}

TEST_F(ParticleSystemPictures, ShowsNoMoreThanItsLimit)
{
	SSettings& s = Node->getSettings();
	s.MaxParticles = 1;
	s.MinParticlesPerSecond = s.MaxParticlesPerSecond = 1000;
	s.EmittArea = core::vector3df(60.f, 40.f, 0.f);
	drawAt(1000);
	const core::recti one = drawAt(1200);
	// A single 6 x 6 quad about 100 units away: a few pixels a side, never the spread of the box.
	ASSERT_LE(one.UpperLeftCorner.X, one.LowerRightCorner.X);
	EXPECT_LE(one.getWidth(), 8);
	EXPECT_LE(one.getHeight(), 8);
	// A limit raised on a living node takes effect at the next update: the frame at 1400 fills up
	// to 50 particles spread over the 60 unit wide area.
	Node->getSettings().MaxParticles = 50;
	const core::recti many = drawAt(1400);
	EXPECT_GT(many.getWidth(), 20);
}

TEST_F(ParticleSystemPictures, FadesToTheTargetColour)
{
	SSettings& s = Node->getSettings();
	s.FadeOut = true;
	s.FadeTime = 2000;
	// One particle is born at 1000 and ends at 3000. The limit of 1 keeps others out, so the
	// brightest pixel is always that particle's, and the fade covers its whole life.
	s.MinParticlesPerSecond = s.MaxParticlesPerSecond = 1;
	s.FadeTargetColor = video::SColor(0, 0, 0, 0);
	s.MaxParticles = 1;
	drawAt(0);
	drawAt(1000);
	Device->getTimer()->setTime(1100);
	Device->run();
	video::IVideoDriver* driver = Device->getVideoDriver();
	auto brightness = [&](u32 t)
	{
		Device->getTimer()->setTime(t);
		driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
		Smgr->drawAll();
		video::IImage* picture = createBackBufferImage(driver);
		driver->endScene();
		const core::dimension2du size = picture->getDimension();
		u32 brightest = 0;
		for (u32 y = 0; y < size.Height; ++y)
			for (u32 x = 0; x < size.Width; ++x)
				brightest = core::max_(brightest, picture->getPixel(x, y).getRed());
		picture->drop();
		return brightest;
	};
	// Colour and alpha fade together: at 1100 both stand at 95 %, about 230 for a white start, and
	// at 2800 at 10 %, which is nearly black.
	const u32 young = brightness(1100);
	const u32 old = brightness(2800);
	EXPECT_GT(young, 200u);
	EXPECT_LT(old, young / 2);
}
} // namespace
