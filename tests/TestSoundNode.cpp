// The sound node's modes, timings, records and attributes on a recording sound engine, and what
// it plays heard in the real engine's mix.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <algorithm>

#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindel3DSoundSceneNode.h"
#include "tests/RecordingSoundEngineSupport.h"
#include "tests/SoundTestSupport.h"

#include <sndfile.h>

using namespace irr;
using soundrecording::CRecordingSound;
using soundrecording::CRecordingSoundEngine;
typedef CVindel3DSoundSceneNode SoundNode;

namespace
{
// Fixture with a null device and a recording engine that stands in for the real one. Tests drive
// nodes by calling OnAnimate with times of their own choosing and then read what the engine
// recorded.
class SoundNodes : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		Engine = new CRecordingSoundEngine();
	}
	void TearDown() override
	{
		// The scene goes first, so that its nodes let go of their sounds while the engine still
		// exists. The device goes last, as it owns the scene manager.
		Smgr->clear();
		Engine->drop();
		Device->drop();
	}
	SoundNode* addSound(s32 mode, const c8* file = "beep.wav",
	                    const core::vector3df& position = core::vector3df())
	{
		SoundNode* node = new SoundNode(Engine, Smgr->getRootSceneNode(), Smgr, 7, position);
		node->SoundFileName = file;
		node->PlayMode = mode;
		// The root node holds a reference as the parent, so the returned pointer stays valid until
		// the node is removed or the scene is cleared.
		node->drop();
		return node;
	}
	CVindelDeserializer* createReader(const CVindelSerializer& writer) const
	{
		io::IReadFile* file = writer.createReadFile(Device->getFileSystem(), "archive");
		// The fixture's engine goes in with the reader, and a node read from it plays there. The
		// caller has to drop the reader.
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, Engine);
		file->drop();
		return reader;
	}
	io::IAttributes* createAttributes() const
	{
		// The caller has to drop the returned attributes.
		return Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	CRecordingSoundEngine* Engine = nullptr;
};
} // namespace

TEST_F(SoundNodes, LoopingStartsOnItsFirstFrameKeepsOneSoundAndFollowsTheNode)
{
	SoundNode* node = addSound(SoundNode::EPM_LOOPING, "beep.wav", core::vector3df(5.f, 0.f, 0.f));
	// Set after creation but before the first frame. The node reads its fields when it starts the
	// sound, so the value still counts.
	node->Volume = 0.25f;
	EXPECT_TRUE(Engine->Sounds.empty()) << "nothing before the first frame";
	node->OnAnimate(100);
	ASSERT_EQ(Engine->Sounds.size(), 1u);
	CRecordingSound* sound = Engine->last();
	EXPECT_TRUE(sound->Is3D);
	EXPECT_TRUE(sound->Looped);
	EXPECT_FALSE(sound->Paused);
	EXPECT_FLOAT_EQ(sound->VolumeAtStart, 0.25f) << "settings are made before it is unpaused";
	EXPECT_FLOAT_EQ(sound->MinDistance, 100.f);
	EXPECT_FLOAT_EQ(sound->MaxDistance, -1.f) << "a maximum of -1 is not applied";
	EXPECT_EQ(sound->Position, core::vector3df(5.f, 0.f, 0.f));

	node->setPosition(core::vector3df(0.f, 0.f, 30.f));
	// Twenty-four more frames, from 116 to 484, in which a looping node must neither start a
	// second sound nor lose the first.
	for (u32 t = 116; t < 500; t += 16)
		node->OnAnimate(t);
	EXPECT_EQ(Engine->Sounds.size(), 1u);
	EXPECT_EQ(sound->Position, core::vector3df(0.f, 0.f, 30.f));
	EXPECT_EQ(node->getCurrentSound(), sound);
}

TEST_F(SoundNodes, RandomModeRestartsAfterTheIntervalCountedFromEachEnd)
{
	struct SCase
	{
		s32 Min, Max;
		u32 Earliest, Latest;
	};
	// The range is raised to 2 when the maximum is not above the minimum.
	const SCase cases[] = {{1000, 1000, 1000, 1001}, {3000, 1000, 3000, 3001}, {200, 900, 200, 899}};
	for (const SCase& c : cases)
	{
		SoundNode* node = addSound(SoundNode::EPM_RANDOM);
		node->MinTimeMsInterval = c.Min;
		node->MaxTimeMsInterval = c.Max;
		const size_t before = Engine->Sounds.size();
		u32 now = 50;
		node->OnAnimate(now);
		ASSERT_EQ(Engine->Sounds.size(), before + 1) << "the first start is at once";
		// The pause is random, so each case is repeated to test the bounds against many draws.
		for (int round = 0; round < 20; ++round)
		{
			EXPECT_FALSE(Engine->last()->Looped);
			now += 300;
			node->OnAnimate(now);
			EXPECT_EQ(node->getNextRandomStart(), 0u) << "nothing is planned while the sound plays";
			// A recorded sound ends only when the test says so, which lets the test choose the
			// frame that first sees the end.
			Engine->last()->Finished = true;
			now += 16;
			// The pause is counted from the frame that notices the end. In the first round of the
			// last case that is 50 + 300 + 16 = 366, so the next start lies between 566 and 1265.
			const u32 end = now;
			node->OnAnimate(end);
			const u32 next = node->getNextRandomStart();
			ASSERT_GE(next, end + c.Earliest) << c.Min << ".." << c.Max;
			ASSERT_LE(next, end + c.Latest) << c.Min << ".." << c.Max;
			const size_t count = Engine->Sounds.size();
			// One millisecond early must do nothing and the planned time itself must start the
			// sound, which pins the comparison down exactly.
			node->OnAnimate(next - 1);
			EXPECT_EQ(Engine->Sounds.size(), count) << "not before the planned time";
			now = next;
			node->OnAnimate(now);
			ASSERT_EQ(Engine->Sounds.size(), count + 1) << "at the planned time";
		}
		node->remove();
	}
}

TEST_F(SoundNodes, RandomModeTakesIntervalsAtTheEndsOfTheRange)
{
	// Maximum minus minimum lies beyond 32 bits: it must not be taken for the narrowest range, a
	// pause of at most a millisecond.
	const s32 minimums[] = {-1, -0x7FFFFFFF - 1};
	for (s32 minimum : minimums)
	{
		SoundNode* node = addSound(SoundNode::EPM_RANDOM);
		node->MinTimeMsInterval = minimum;
		node->MaxTimeMsInterval = 0x7FFFFFFF;
		node->OnAnimate(50);
		Engine->last()->Finished = true;
		node->OnAnimate(66);
		const u32 next = node->getNextRandomStart();
		// The end is seen at 66. The narrowest range would add 0 or 1 to that, so anything above
		// 67 shows that the wide range was used.
		EXPECT_GT(next, 66u + 1u) << minimum;
		EXPECT_LT(next, 66u + 0x7FFFFFFFu) << minimum;
		node->remove();
	}
}

TEST_F(SoundNodes, PlayOnceStartsOnceAndFlatSoundsTakeNoDistance)
{
	SoundNode* node = addSound(SoundNode::EPM_PLAY_ONCE);
	node->PlayAs2D = true;
	// A distance is set on purpose, so that the zero DistanceCalls below shows it is withheld from
	// a flat sound.
	node->MinDistance = 100.f;
	node->OnAnimate(10);
	ASSERT_EQ(Engine->Sounds.size(), 1u);
	Engine->last()->Finished = true;
	// The sound has ended, so every one of these frames is a chance to start again, which this
	// mode must not take.
	for (u32 t = 26; t < 3000; t += 16)
		node->OnAnimate(t);
	EXPECT_EQ(Engine->Sounds.size(), 1u);
	EXPECT_FALSE(Engine->last()->Is3D);
	EXPECT_FALSE(Engine->last()->Looped);
	EXPECT_EQ(Engine->last()->DistanceCalls, 0);
}

TEST_F(SoundNodes, AFileThatDoesNotPlaySilencesLoopsAndSinglesForGoodAndWaitsInRandomMode)
{
	Engine->Unplayable.push_back("broken.wav");
	SoundNode* looping = addSound(SoundNode::EPM_LOOPING, "broken.wav");
	SoundNode* once = addSound(SoundNode::EPM_PLAY_ONCE, "broken.wav");
	SoundNode* random = addSound(SoundNode::EPM_RANDOM, "broken.wav");
	SoundNode* unnamed = addSound(SoundNode::EPM_LOOPING, "");
	for (SoundNode* node : {looping, once, random, unnamed})
		node->OnAnimate(100);
	// The failure is kept in PlayMode itself, so later frames have nothing left to try.
	EXPECT_EQ(looping->PlayMode, SoundNode::EPM_NOTHING);
	EXPECT_EQ(once->PlayMode, SoundNode::EPM_NOTHING);
	EXPECT_EQ(random->PlayMode, SoundNode::EPM_RANDOM);
	// No interval is set in this test, so the node's default applies: the frame at 100 plus a
	// pause of at least 1000.
	EXPECT_GE(random->getNextRandomStart(), 1100u) << "tried again after a pause";
	EXPECT_EQ(unnamed->PlayMode, SoundNode::EPM_LOOPING) << "an empty name is no failure";

	// From here on the file would play. Silence in the next frames therefore means that the nodes
	// gave up, not that they failed again.
	Engine->Unplayable.clear();
	for (SoundNode* node : {looping, once, unnamed})
		node->OnAnimate(200);
	EXPECT_TRUE(Engine->Sounds.empty());
	random->OnAnimate(random->getNextRandomStart());
	EXPECT_EQ(Engine->Sounds.size(), 1u);
}

TEST_F(SoundNodes, RemovingOrReleasingTheNodeStopsItsSoundAndClonesStartTheirOwn)
{
	SoundNode* removed = addSound(SoundNode::EPM_LOOPING, "a.wav");
	SoundNode* kept = addSound(SoundNode::EPM_LOOPING, "b.wav");
	kept->Volume = 0.5f;
	kept->MinDistance = 40.f;
	kept->MaxDistance = 400.f;
	removed->OnAnimate(10);
	kept->OnAnimate(10);
	ASSERT_EQ(Engine->Sounds.size(), 2u);
	// Both pointers are taken now, because the checks on them come after their nodes have been
	// removed.
	CRecordingSound* first = Engine->Sounds[0];
	CRecordingSound* second = Engine->Sounds[1];
	removed->remove();
	EXPECT_TRUE(first->Stopped);

	SoundNode* copy = static_cast<SoundNode*>(kept->clone());
	// The settings are copied but the running sound is not. Sharing it would let one node stop or
	// move the other's sound.
	EXPECT_EQ(copy->getCurrentSound(), nullptr);
	EXPECT_EQ(copy->SoundFileName, "b.wav");
	EXPECT_FLOAT_EQ(copy->Volume, 0.5f);
	EXPECT_FLOAT_EQ(copy->MaxDistance, 400.f);
	copy->OnAnimate(20);
	ASSERT_EQ(Engine->Sounds.size(), 3u);
	EXPECT_FLOAT_EQ(Engine->last()->MinDistance, 40.f);
	EXPECT_FLOAT_EQ(Engine->last()->MaxDistance, 400.f);

	// Letting the scene go (a reload) must not leave its loops playing on.
	Smgr->clear();
	EXPECT_TRUE(second->Stopped);
	EXPECT_TRUE(Engine->last()->Stopped);
}

TEST_F(SoundNodes, RecordsAndAttributesCarryEverySetting)
{
	CVindelSerializer writer;
	// The fields are written by hand in the order readRecord takes them. The maximum interval
	// comes before the minimum, as the checks on 4000 and 500 confirm.
	writer.writeBox(core::aabbox3df(-1.f, -2.f, -3.f, 1.f, 2.f, 3.f));
	writer.writeString("#rain.ogg");
	writer.writeF32(25.f);
	writer.writeF32(250.f);
	writer.writeS32(SoundNode::EPM_RANDOM);
	writer.writeBool(false);
	writer.writeS32(4000);
	writer.writeS32(500);
	writer.writeF32(0.75f);
	writer.writeBool(false);
	writer.writeS32(0);
	const std::vector<u8> record(writer.getData(), writer.getData() + writer.getSize());

	// Built without an engine, so a sound started later can only come from the engine the reader
	// brought.
	SoundNode* node = new SoundNode(nullptr, Smgr->getRootSceneNode(), Smgr, 3);
	CVindelDeserializer* reader = createReader(writer);
	node->readRecord(reader);
	// The node has to consume the record to its last byte; a field skipped or read twice would
	// leave the reader elsewhere.
	EXPECT_TRUE(reader->isAtEnd());
	reader->drop();
	EXPECT_EQ(node->SoundFileName, "#rain.ogg");
	EXPECT_EQ(node->PlayMode, SoundNode::EPM_RANDOM);
	EXPECT_EQ(node->MinTimeMsInterval, 500);
	EXPECT_EQ(node->MaxTimeMsInterval, 4000);
	EXPECT_FLOAT_EQ(node->Volume, 0.75f);
	EXPECT_EQ(node->getBoundingBox().MaxEdge, core::vector3df(1.f, 2.f, 3.f));
	CVindelSerializer again;
	node->writeRecord(&again);
	// Comparing the bytes also covers the fields that have no check of their own above.
	EXPECT_EQ(std::vector<u8>(again.getData(), again.getData() + again.getSize()), record);
	node->OnAnimate(5);
	EXPECT_EQ(Engine->startsOf("#rain.ogg"), 1) << "the node plays on the reader's sound engine";

	io::IAttributes* out = createAttributes();
	node->serializeAttributes(out);
	EXPECT_STREQ(out->getAttributeAsString("PlayMode").c_str(), "random");
	// The attribute holds the volume as a whole percentage: 0.75 is written as 75.
	EXPECT_EQ(out->getAttributeAsInt("Volume"), 75);
	EXPECT_FLOAT_EQ(out->getAttributeAsFloat("3DRadius"), 25.f);
	EXPECT_EQ(out->getAttributeAsInt("MinTimeMsInterval"), 500);
	out->setAttribute("PlayMode", "play_once");
	// Above 100 percent, to show that reading clamps the volume to 1.
	out->setAttribute("Volume", 150);
	out->setAttribute("PlayAs2D", true);
	node->deserializeAttributes(out);
	out->drop();
	EXPECT_EQ(node->PlayMode, SoundNode::EPM_PLAY_ONCE);
	EXPECT_FLOAT_EQ(node->Volume, 1.f);
	// The node is now flat and plays once, so a fresh list must lack both the radius and the
	// intervals that the first list had.
	io::IAttributes* flat = createAttributes();
	node->serializeAttributes(flat);
	EXPECT_FALSE(flat->existsAttribute("3DRadius")) << "flat sounds have no radius";
	EXPECT_FALSE(flat->existsAttribute("MinTimeMsInterval")) << "only random mode has intervals";
	flat->drop();
	node->drop();
}

// ---------------------------------------------------------------- heard

namespace
{
//! Steps the node with the mix's clock, as frames of about 10 ms would, until the mix time.
void animateUntil(const soundtest::CMixSession& session, SoundNode* node, double seconds)
{
	while (session.now() < seconds)
	{
		// The mix time in seconds becomes whole milliseconds, and the added one keeps a frame's
		// time from being 0.
		node->OnAnimate(u32(session.now() * 1000.0) + 1);
		// The smaller of the two times is taken, so the last step does not run past the requested
		// end.
		session.waitUntil(std::min(seconds, session.now() + 0.01));
	}
}
} // namespace

TEST(SoundNodeMix, ALoopToTheCamerasRightIsHeardOnTheRightAndASingleSoundPlaysOnce)
{
	using namespace soundtest;
	const int WAV16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	ASSERT_TRUE(writeTone(pathOf("node-loop.wav"), WAV16, 0.3, 440.0, 0.3f));
	ASSERT_TRUE(writeTone(pathOf("node-once.wav"), WAV16, 0.2, 880.0, 0.3f));
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	scene::ISceneManager* smgr = device->getSceneManager();
	CMixSession session;
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);
	// As the player places the listener: a camera at z -50 looking at the origin.
	const core::vector3df camera(0.f, 0.f, -50.f);
	engine->setListenerPosition(camera, core::vector3df(0.f, 0.f, 50.f), core::vector3df(0.f, 1.f, 0.f),
	                            core::vector3df(0.f, 1.f, 0.f));
	// Ten units along x from the camera, which looks along +z, so the sound lies to its right.
	// PlayMode keeps its default, which the checks below expect to loop.
	SoundNode* loop =
	    new SoundNode(engine, smgr->getRootSceneNode(), smgr, 1, camera + core::vector3df(10.f, 0.f, 0.f));
	loop->SoundFileName = pathOf("node-loop.wav").c_str();
	loop->MinDistance = 5.f;
	// No scene is drawn here, so the absolute position is brought up to date by hand before the
	// first frame starts the sound.
	loop->updateAbsolutePosition();
	SoundNode* once = new SoundNode(engine, smgr->getRootSceneNode(), smgr, 2);
	once->SoundFileName = pathOf("node-once.wav").c_str();
	once->PlayMode = SoundNode::EPM_PLAY_ONCE;
	once->PlayAs2D = true;
	const double start = session.now();
	// Both nodes get their first frame before the stepping begins, so that both sounds start at
	// about the same mix time.
	loop->OnAnimate(u32(start * 1000.0) + 1);
	once->OnAnimate(u32(start * 1000.0) + 1);
	animateUntil(session, loop, start + 1.2);
	animateUntil(session, once, start + 1.3);
	loop->drop();
	once->drop();
	// The drops above give up only the test's references. Clearing the scene releases the last
	// ones, and that is what has to stop the loop.
	smgr->clear();
	const double stopped = session.now();
	session.waitUntil(stopped + 0.3);
	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	device->drop();

	// The window reaches 1.1 s, while the file lasts 0.3 s, so a loop that stopped after one pass
	// would come out far weaker.
	const double right = toneAmplitude(mix.Right, start + MIX_LATE, start + 1.1, 440.0);
	const double left = toneAmplitude(mix.Left, start + MIX_LATE, start + 1.1, 440.0);
	EXPECT_GT(right, 0.05) << "the loop plays from its first frame past its length";
	EXPECT_GT(right, 2.0 * left) << "right of the camera is heard on the right";
	EXPECT_LT(toneAmplitude(mix.Right, stopped + MIX_LATE, stopped + 0.25, 440.0), 0.01)
	    << "releasing the scene stops the loop";
	// Ends 0.05 s before the 0.2 s file does, so that only the sounding part is measured.
	EXPECT_GT(toneAmplitude(mix.Left, start + MIX_LATE, start + 0.15, 880.0), 0.05);
	EXPECT_LT(toneAmplitude(mix.Left, start + 0.3 + MIX_LATE, start + 1.1, 880.0), 0.01) << "played once";
}

TEST(SoundNodeMix, ASoundFileThatDoesNotDecodeIsToldOnceAndSilencesALoop)
{
	using namespace soundtest;
	// The same byte throughout gives a file without any header a decoder could recognise.
	std::vector<unsigned char> noise(2048, 0x5A);
	FILE* file = fopen(pathOf("noise.wav").c_str(), "wb");
	ASSERT_NE(file, nullptr);
	fwrite(noise.data(), 1, noise.size(), file);
	fclose(file);
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	CRecordingLogger logger;
	{
		// The session has a scope of its own, so it ends before the device is dropped. The logger
		// is declared outside and outlives it, which lets its lines be read afterwards.
		CMixSession session(COrvSoundEngine::SParameters(), &logger);
		ASSERT_NE(session.engine(), nullptr);
		scene::ISceneManager* smgr = device->getSceneManager();
		SoundNode* node = new SoundNode(session.engine(), smgr->getRootSceneNode(), smgr, 1);
		node->SoundFileName = pathOf("noise.wav").c_str();
		// Thirteen frames, from 0 to 192. A node that tried again on each of them would log
		// thirteen lines instead of one.
		for (u32 t = 0; t < 200; t += 16)
			node->OnAnimate(t);
		EXPECT_EQ(node->PlayMode, SoundNode::EPM_NOTHING);
		EXPECT_EQ(node->getCurrentSound(), nullptr);
		node->drop();
		smgr->clear();
	}
	device->drop();
	ASSERT_EQ(logger.Lines.size(), 1u);
	EXPECT_NE(logger.Lines[0].find("noise.wav"), std::string::npos) << logger.Lines[0];
}

TEST(SoundNodeMix, RandomModeStartsAgainThePauseAfterEachEndInTheMix)
{
	using namespace soundtest;
	ASSERT_TRUE(writeTone(pathOf("node-random.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.2, 660.0, 0.3f));
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	scene::ISceneManager* smgr = device->getSceneManager();
	CMixSession session;
	ASSERT_NE(session.engine(), nullptr);
	SoundNode* node = new SoundNode(session.engine(), smgr->getRootSceneNode(), smgr, 1);
	node->SoundFileName = pathOf("node-random.wav").c_str();
	node->PlayMode = SoundNode::EPM_RANDOM;
	node->PlayAs2D = true;
	// With equal ends the range is raised to 2, so the pause is 300 or 301 ms and the starts can
	// be predicted.
	node->MinTimeMsInterval = 300;
	node->MaxTimeMsInterval = 300;
	const double start = session.now();
	// Starts are due at about 0, 0.5, 1.0 and 1.5 s, so this length allows four plays at most.
	animateUntil(session, node, start + 1.75);
	node->drop();
	smgr->clear();
	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	device->drop();

	// Each play is 200 ms of tone; the next begins 300 or 301 ms after the end is seen, which the
	// 10 ms frames put a little later and the mix's periods move by up to one either way.
	std::vector<double> onsets;
	bool sounding = false;
	for (double t = start; t < start + 1.75; t += 0.005)
	{
		// A slice of 5 ms holds 3.3 cycles of 660 Hz, so its level does not drop to nothing at a
		// zero crossing, and one play is not split into several.
		const bool now = rms(mix.Left, t, t + 0.005) > 0.05;
		// Only a change from silence to sound counts as an onset, so a play that spans many slices
		// is entered once.
		if (now && !sounding)
			onsets.push_back(t);
		sounding = now;
	}
	// Checked before the loop below, which would pass without testing anything if no second start
	// had been found.
	ASSERT_GE(onsets.size(), 3u) << "plays at 0, about 0.5 and about 1.0 s";
	EXPECT_LE(onsets.size(), 4u);
	for (size_t i = 1; i < onsets.size(); ++i)
	{
		// Each distance is 0.2 s of tone plus 0.3 s of pause. Frames can only delay a start, so
		// the lower bound allows for the mix alone.
		EXPECT_GT(onsets[i] - onsets[i - 1], 0.5 - MIX_EARLY) << i << ": " << onsets[i] - onsets[i - 1];
		// The extra 0.03 s covers the frame that sees the end late, the frame that starts the
		// sound late and the possible extra millisecond.
		EXPECT_LT(onsets[i] - onsets[i - 1], 0.5 + MIX_LATE + 0.03) << i << ": " << onsets[i] - onsets[i - 1];
	}
}
