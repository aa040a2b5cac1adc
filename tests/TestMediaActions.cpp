// Sound, web page and quit actions: records, attributes, clones and what they ask of the sound
// engine and the device; the sound actions heard in the real engine's mix.
#include <gtest/gtest.h>

#include <algorithm>

#include "actions/COrvActionOpenWebpage.h"
#include "actions/COrvActionPlayMovie.h"
#include "actions/COrvActionPlaySound.h"
#include "actions/COrvActionQuitApplication.h"
#include "actions/COrvActionStopSound.h"
#include "actions/COrvActionStopSpecificSound.h"
#include "player/IVideoStreamControl.h"
#include "tests/RecordingSoundEngineSupport.h"
#include "tests/SoundTestSupport.h"
#include "tests/TestSceneActionsSupport.h"

#include <sndfile.h>

using namespace irr;
using namespace sceneactiontest;
using soundrecording::CRecordingSound;
using soundrecording::CRecordingSoundEngine;

namespace
{
// Runs the sound, movie, web page and quit actions against objects that note what they are asked
// to do, then listens to the sound actions in a recorded mix. MediaActions adds a recording engine
// to a shared scene fixture, and PlayMovieActions extends it with a control interface that hands
// out noting streams. A typical test builds an action, sets its public fields, passes it to run()
// and reads what the engine or stream noted. Records and attributes are written, read back and
// compared field by field. The mix test works without the fixture and judges by tone amplitude.
class MediaActions : public SceneActionTest
{
protected:
	void SetUp() override
	{
		SceneActionTest::SetUp();
		Engine = new CRecordingSoundEngine();
	}
	// Lets go of the engine before the base fixture comes down, the reverse of SetUp.
	void TearDown() override
	{
		Engine->drop();
		SceneActionTest::TearDown();
	}
	// Returns a new action that the caller owns, with the recording engine set. Everything but the
	// file keeps its default, so without further settings the sound starts flat.
	COrvActionPlaySound* playSound(const c8* file)
	{
		COrvActionPlaySound* action = new COrvActionPlaySound();
		action->setSoundEngine(Engine);
		action->SoundFileName = file;
		return action;
	}
	CRecordingSoundEngine* Engine = nullptr;
};
} // namespace

TEST_F(MediaActions, PlaySoundStartsFlatOrAtItsPointRelativeToANodeWithItsSettings)
{
	// The two nodes are moved along different axes, x for id 20 and y for id 21, so the position a
	// sound gets shows which node it was placed against.
	scene::ISceneNode* anchor = addNode(20, core::vector3df(100.f, 0.f, 0.f));
	scene::ISceneNode* current = addNode(21, core::vector3df(0.f, 50.f, 0.f));

	COrvActionPlaySound* flat = playSound("flat.wav");
	flat->Looped = true;
	flat->Volume = 0.4f;
	run(flat, current);
	ASSERT_EQ(Engine->Sounds.size(), 1u);
	EXPECT_FALSE(Engine->last()->Is3D);
	EXPECT_TRUE(Engine->last()->Looped);
	EXPECT_FALSE(Engine->last()->Paused);
	EXPECT_FLOAT_EQ(Engine->last()->VolumeAtStart, 0.4f);
	// A flat sound has no distances to set, so the engine must not see a single distance call.
	EXPECT_EQ(Engine->last()->DistanceCalls, 0);

	struct SCase
	{
		s32 NodeId;
		bool UseCurrent;
		core::vector3df Expected;
	};
	// The offset is (1, 2, 3) throughout. Id -1 leaves it as a world position, and id 20 adds the
	// anchor's 100 in x to give 101. UseCurrentNode wins over a valid id and adds the current
	// node's 50 in y to give 52. Id 99 matches no node, so the offset again stands alone and the
	// sound still plays.
	const SCase cases[] = {{-1, false, core::vector3df(1.f, 2.f, 3.f)},
	                       {20, false, core::vector3df(101.f, 2.f, 3.f)},
	                       {20, true, core::vector3df(1.f, 52.f, 3.f)},
	                       {99, false, core::vector3df(1.f, 2.f, 3.f)}};
	for (const SCase& c : cases)
	{
		COrvActionPlaySound* positioned = playSound("point.wav");
		positioned->PlayAs2D = false;
		positioned->Position = core::vector3df(1.f, 2.f, 3.f);
		positioned->Relative.SceneNodeId = c.NodeId;
		positioned->Relative.UseCurrentNode = c.UseCurrent;
		// Only the minimum is set here; the maximum keeps its default, which must not be passed on
		// to the sound.
		positioned->MinDistance = 30.f;
		run(positioned, current);
		ASSERT_TRUE(Engine->last()->Is3D);
		EXPECT_EQ(Engine->last()->Position, c.Expected) << c.NodeId << " " << c.UseCurrent;
		EXPECT_FLOAT_EQ(Engine->last()->MinDistance, 30.f);
		EXPECT_FLOAT_EQ(Engine->last()->MaxDistance, -1.f) << "the default maximum is left alone";
	}
	// Index 2 is the second case, after the flat sound and the case with id -1. With the absolute
	// position updated, a sound that followed its node would now be at x 501 and not 101.
	anchor->setPosition(core::vector3df(500.f, 0.f, 0.f));
	anchor->updateAbsolutePosition();
	EXPECT_EQ(Engine->Sounds[2]->Position, core::vector3df(101.f, 2.f, 3.f)) << "taken once, when run";

	// Nothing without a file, a node, a manager or an engine; a file that does not play plays nothing.
	const size_t started = Engine->Sounds.size();
	// Makes the engine refuse this one file, so the action is seen coping with a start that yields
	// no sound.
	Engine->Unplayable.push_back("broken.wav");
	run(playSound(""), current);
	run(playSound("broken.wav"), current);
	COrvActionPlaySound* noNode = playSound("flat.wav");
	// Called directly because each call leaves out one thing: first the node, then the scene
	// manager, then the engine. The engine goes last so that the first two calls have nothing else
	// missing.
	noNode->execute(nullptr, Smgr);
	noNode->execute(current, nullptr);
	noNode->setSoundEngine(nullptr);
	noNode->execute(current, Smgr);
	// The test still owns this action, since it went through execute() and not through run().
	noNode->drop();
	EXPECT_EQ(Engine->Sounds.size(), started);
}

TEST_F(MediaActions, StopActionsStopEverythingOrOneFileThatPlayedAndLoadNothing)
{
	run(playSound("a.wav"));
	run(playSound("b.wav"));
	// Names a file that no action has played. The stop must find no source for it and ask nothing
	// of the engine.
	COrvActionStopSpecificSound* never = new COrvActionStopSpecificSound();
	never->setSoundEngine(Engine);
	never->SoundFileName = "never-played.wav";
	run(never);
	COrvActionStopSpecificSound* stopA = new COrvActionStopSpecificSound();
	stopA->setSoundEngine(Engine);
	stopA->SoundFileName = "a.wav";
	run(stopA);
	// The list holds one entry although two stops ran, so the file that never played did not reach
	// the engine's stop.
	EXPECT_EQ(Engine->Calls, std::vector<std::string>({"stop a.wav"}));
	// Looking for the file must not load it either: the engine still has no source under that
	// name.
	EXPECT_EQ(Engine->getSoundSource("never-played.wav"), nullptr);
	EXPECT_TRUE(Engine->Sounds[0]->Stopped);
	EXPECT_FALSE(Engine->Sounds[1]->Stopped);

	// Mode 1 is run while b.wav is still playing, so the sound left running shows that the mode is
	// looked at. The default mode, used by stopAll below, is the one that stops it.
	COrvActionStopSound* otherMode = new COrvActionStopSound();
	otherMode->setSoundEngine(Engine);
	otherMode->StopMode = 1;
	run(otherMode);
	EXPECT_FALSE(Engine->Sounds[1]->Stopped) << "only mode 0 stops";
	COrvActionStopSound* stopAll = new COrvActionStopSound();
	stopAll->setSoundEngine(Engine);
	run(stopAll);
	EXPECT_TRUE(Engine->Sounds[1]->Stopped);
}

TEST_F(MediaActions, RecordsReadAsDocumentsStoreThemAndWriteBackTheSame)
{
	// Each case gives the action's type number, a function that writes the record body and one
	// that checks the action read from it. The fields carry no names in the record, so the order
	// of the write calls is the format.
	const std::vector<SRecordCase> cases = {
	    {5,
	     [](CVindelSerializer& w)
	     {
		     // The looping flag is stored as a 32-bit number, while the later switches are bools.
		     // Neighbouring numbers differ, such as 20 and 200 for the distances, so swapped
		     // fields would fail the checks below.
		     w.writeS32(1);
		     w.writeString("#splash.wav");
		     w.writeF32(20.f);
		     w.writeF32(200.f);
		     w.writeF32(0.5f);
		     w.writeBool(false);
		     w.writeS32(33);
		     w.writeBool(true);
		     w.writeVector3(core::vector3df(1.f, 2.f, 3.f));
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionPlaySound* p = dynamic_cast<COrvActionPlaySound*>(a);
		     // ASSERT leaves only this lambda, not the test, but it does keep the lines below from
		     // using a null pointer.
		     ASSERT_NE(p, nullptr);
		     EXPECT_TRUE(p->Looped);
		     EXPECT_EQ(p->SoundFileName, "#splash.wav");
		     EXPECT_FLOAT_EQ(p->MinDistance, 20.f);
		     EXPECT_FLOAT_EQ(p->MaxDistance, 200.f);
		     EXPECT_FLOAT_EQ(p->Volume, 0.5f);
		     EXPECT_FALSE(p->PlayAs2D);
		     EXPECT_EQ(p->Relative.SceneNodeId, 33);
		     EXPECT_TRUE(p->Relative.UseCurrentNode);
		     EXPECT_EQ(p->Position, core::vector3df(1.f, 2.f, 3.f));
	     }},
	    {5,
	     [](CVindelSerializer& w)
	     {
		     w.writeS32(0);
		     // An empty file name must survive as a string of its own, or the fields behind it
		     // would be read from the wrong place.
		     w.writeString("");
		     w.writeF32(100.f);
		     w.writeF32(-1.f);
		     w.writeF32(1.f);
		     w.writeBool(true);
		     w.writeS32(-1);
		     w.writeBool(false);
		     w.writeVector3(core::vector3df());
	     },
	     [](IOrvAction* a) { EXPECT_EQ(static_cast<COrvActionPlaySound*>(a)->SoundFileName, ""); }},
	    {6, [](CVindelSerializer& w) { w.writeS32(0); },
	     [](IOrvAction* a) { EXPECT_NE(dynamic_cast<COrvActionStopSound*>(a), nullptr); }},
	    {26,
	     [](CVindelSerializer& w)
	     {
		     // This leading number comes before the file name and must be read, although no check
		     // looks at it.
		     w.writeS32(0);
		     w.writeString("#rain.ogg");
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionStopSpecificSound* s = dynamic_cast<COrvActionStopSpecificSound*>(a);
		     ASSERT_NE(s, nullptr);
		     EXPECT_EQ(s->SoundFileName, "#rain.ogg");
	     }},
	    {8,
	     [](CVindelSerializer& w)
	     {
		     w.writeS32(0);
		     w.writeString("https://example.org/");
		     w.writeString("_self");
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionOpenWebpage* o = dynamic_cast<COrvActionOpenWebpage*>(a);
		     ASSERT_NE(o, nullptr);
		     EXPECT_EQ(o->URL, "https://example.org/");
		     EXPECT_EQ(o->Target, "_self");
	     }},
	    {14, [](CVindelSerializer& w) { w.writeS32(0); },
	     [](IOrvAction* a) { EXPECT_NE(dynamic_cast<COrvActionQuitApplication*>(a), nullptr); }}};
	// A fatal failure inside the helper would otherwise only return from the helper; the macro
	// makes it end this test too.
	ASSERT_NO_FATAL_FAILURE(expectRecordsWrittenBack(cases, true));
}

TEST_F(MediaActions, AttributesUsePercentAndTheRelativeSwitchAndRemappingFollowsTheNode)
{
	scene::ISceneNode* anchor = addNode(20);
	anchor->setName("anchor");
	COrvActionPlaySound* action = playSound("x.wav");
	// 0.377 is 37.7 percent, and the attribute is expected to be 37: the fraction is cut off, not
	// rounded up to 38.
	action->Volume = 0.377f;
	action->Relative.SceneNodeId = 20;
	io::IAttributes* attributes = createAttributes();
	action->serializeAttributes(attributes, Smgr);
	EXPECT_EQ(attributes->getAttributeAsInt("Volume"), 37);
	EXPECT_TRUE(attributes->getAttributeAsBool("Relative to Scene Node"));
	// 250 percent lies above the range and must come back as a volume of 1, not 2.5.
	attributes->setAttribute("Volume", 250);
	attributes->setAttribute("Relative to Scene Node", false);
	action->deserializeAttributes(attributes, Smgr);
	attributes->drop();
	EXPECT_FLOAT_EQ(action->Volume, 1.f);
	EXPECT_EQ(action->Relative.SceneNodeId, -1) << "switched off, the node is forgotten";

	action->Relative.SceneNodeId = 20;
	// The id is set again first because the switch above reset it to -1, which would leave nothing
	// to remap.
	action->remapReferencedNodeId(20, 40);
	EXPECT_EQ(action->Relative.SceneNodeId, 40);
	action->drop();

	// Lives on the stack, so it must not be dropped. It shows the values that an action has before
	// anything is read into it.
	COrvActionOpenWebpage web;
	EXPECT_EQ(web.URL, "http://");
	EXPECT_EQ(web.Target, "_blank");
}

TEST_F(MediaActions, QuitClosesTheDeviceItWasHandedAlsoFromAClonedList)
{
	// The list gets the device, and actions made through createActionByType() receive it from
	// there; nothing in this test hands the device to the quit action itself.
	COrvActionHandler* list = new COrvActionHandler(Engine, Device);
	IOrvAction* quit = list->createActionByType(14);
	ASSERT_NE(quit, nullptr);
	list->addAction(quit);
	// The list holds its own reference once the action is added, so the one from creation is given
	// back.
	quit->drop();
	IOrvActionHandler* copy = list->createClone();
	// The original list goes before the copy runs, so the copied action must have been given the
	// device itself and cannot lean on the first list.
	list->drop();
	// Shows that the device is still running just before the action, so the false result below can
	// be put down to it.
	ASSERT_TRUE(Device->run());
	copy->execute(Smgr->getRootSceneNode(), Smgr);
	copy->drop();
	EXPECT_FALSE(Device->run());

	// This action was never handed a device; executing it has to do nothing instead of following a
	// null pointer.
	COrvActionQuitApplication alone;
	alone.execute(Smgr->getRootSceneNode(), Smgr);
}

TEST(MediaActionsMix, PlayStopAndStopSpecificStartAndStopWhatTheyName)
{
	using namespace soundtest;
	const int WAV16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	// The two files differ in pitch, 500 and 900 Hz, so each can be measured on its own while both
	// sound in one mix.
	ASSERT_TRUE(writeTone(pathOf("action-a.wav"), WAV16, 0.3, 500.0, 0.25f));
	ASSERT_TRUE(writeTone(pathOf("action-b.wav"), WAV16, 0.3, 900.0, 0.25f));
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	scene::ISceneManager* smgr = device->getSceneManager();
	scene::ISceneNode* root = smgr->getRootSceneNode();
	CMixSession session;
	ASSERT_NE(session.engine(), nullptr);
	auto play = [&](const std::string& file)
	{
		COrvActionPlaySound* action = new COrvActionPlaySound();
		action->setSoundEngine(session.engine());
		action->SoundFileName = pathOf(file).c_str();
		// The tones last 0.3 seconds and each stage 0.4, so without looping they would end by
		// themselves and a stop could not be told from a finished file.
		action->Looped = true;
		action->execute(root, smgr);
		// The action is gone while its sound has to play on; the later stages rely on the engine
		// keeping it.
		action->drop();
	};
	// Holds the borders of three stages in four times: start, before the first stop, before the
	// second stop, and end. Stage i runs from changes[i] to changes[i + 1].
	std::vector<double> changes = {session.now()};
	play("action-a.wav");
	play("action-b.wav");
	session.waitUntil(changes.back() + 0.4);
	// The time is taken before the stop is executed, so any delay in the stop falls into the next
	// stage, whose beginning is trimmed when measured.
	changes.push_back(session.now());
	COrvActionStopSpecificSound* stopA = new COrvActionStopSpecificSound();
	stopA->setSoundEngine(session.engine());
	stopA->SoundFileName = pathOf("action-a.wav").c_str();
	stopA->execute(root, smgr);
	stopA->drop();
	session.waitUntil(changes.back() + 0.4);
	changes.push_back(session.now());
	COrvActionStopSound* stopAll = new COrvActionStopSound();
	stopAll->setSoundEngine(session.engine());
	stopAll->execute(root, smgr);
	stopAll->drop();
	session.waitUntil(changes.back() + 0.4);
	changes.push_back(session.now());
	SMix mix;
	// The mix is only read after the session has finished; until then the stages exist just as
	// times.
	ASSERT_TRUE(session.finish(mix));
	device->drop();

	// One entry per stage: both tones sound, then only b after the specific stop, then neither.
	const bool aPlays[] = {true, false, false};
	const bool bPlays[] = {true, true, false};
	for (size_t i = 0; i < 3; ++i)
	{
		// Both ends of a stage are trimmed, so that a sound starting or fading around a border
		// does not count towards the wrong stage.
		const double from = changes[i] + MIX_LATE, to = changes[i + 1] - MIX_EARLY;
		const double a = toneAmplitude(mix.Left, from, to, 500.0);
		const double b = toneAmplitude(mix.Left, from, to, 900.0);
		EXPECT_EQ(a > 0.05, aPlays[i]) << "stage " << i << " a " << a;
		EXPECT_EQ(b > 0.05, bPlays[i]) << "stage " << i << " b " << b;
		// Amplitudes from 0.01 to 0.05 fail whichever state is expected, so a half-faded or
		// leaking tone cannot pass as playing or as silent.
		EXPECT_TRUE(a > 0.05 || a < 0.01) << "stage " << i << " a " << a;
		EXPECT_TRUE(b > 0.05 || b < 0.01) << "stage " << i << " b " << b;
	}
}

// ---------------------------------------------------------------- play movie

namespace
{
//! A stream that notes what it is told; playing succeeds unless told otherwise.
class CNotingStream : public IVideoStreamControl
{
public:
	CNotingStream(const std::string& name, video::ITexture* texture) : Name(name), Texture(texture) {}
	bool play(bool looped) override
	{
		// The call is noted before the result is given, so a stream that fails to play still shows
		// that it was asked.
		Calls.push_back(looped ? "play looped" : "play");
		return Plays;
	}
	bool hasFinished() override { return false; }
	void stop() override { Calls.push_back("stop"); }
	void pause() override { Calls.push_back("pause"); }
	video::ITexture* getTexture() override { return Texture; }
	void update() override {}
	const c8* getFileName() const override { return Name.c_str(); }
	bool hasEverPlayed() const override { return false; }

	std::string Name;
	video::ITexture* Texture;
	bool Plays = true;
	std::vector<std::string> Calls;
};

//! Hands out one stream per name, made only when asked to create; notes the end actions given.
class CVideoControl : public CRecordingControl
{
public:
	using CRecordingControl::CRecordingControl;
	// Streams holds the reference from each stream's creation, and it is given back here.
	~CVideoControl() override
	{
		for (CNotingStream* stream : Streams)
			stream->drop();
	}
	IVideoStreamControl* getVideoStream(const c8* fileName, bool create,
	                                    IOrvActionHandler* endActions) override
	{
		// A name that is already known returns its stream whatever create says, and the end
		// actions passed with that call are not noted. EndActions therefore grows only together
		// with Streams, and entry i of one belongs to entry i of the other.
		for (CNotingStream* stream : Streams)
			if (stream->Name == fileName)
				return stream;
		if (!create)
			return nullptr;
		Streams.push_back(new CNotingStream(fileName, Texture));
		// This one name yields a stream whose play() reports failure; the stream itself still
		// exists.
		Streams.back()->Plays = std::string(fileName) != "broken.mkv";
		// Only the pointer is kept, without a reference, so it serves for comparison and must not
		// be followed once the list may be gone.
		EndActions.push_back(endActions);
		return Streams.back();
	}
	std::vector<CNotingStream*> Streams;
	std::vector<IOrvActionHandler*> EndActions;
	video::ITexture* Texture = nullptr;
};

class PlayMovieActions : public MediaActions
{
protected:
	// The base runs first because the scene manager, device, services and store used here come
	// from it.
	void SetUp() override
	{
		MediaActions::SetUp();
		Video = new CVideoControl(Store);
		Video->Scene = Smgr;
		Video->Texture = Device->getVideoDriver()->addTexture(core::dimension2du(4, 4), "movie.mkv");
		Services->setControlInterface(Video);
	}
	void TearDown() override
	{
		// The base fixture's own control is put back before Video is deleted, or the services
		// would be left pointing at a destroyed object while the base tears down.
		Services->setControlInterface(Control);
		delete Video;
		MediaActions::TearDown();
	}
	// Returns a new action that the caller owns. The default id -1 names no node, which is enough
	// for commands that only look up a stream.
	COrvActionPlayMovie* movie(const c8* file, s32 command, s32 nodeId = -1, s32 materialIndex = 0)
	{
		COrvActionPlayMovie* action = new COrvActionPlayMovie();
		action->VideoFileName = file;
		action->Command = command;
		action->Target.SceneNodeId = nodeId;
		action->MaterialIndex = materialIndex;
		return action;
	}
	//! A node of two materials.
	scene::IMeshSceneNode* addTwoMaterialNode(s32 id)
	{
		// A mesh node has one material per mesh buffer, so two empty buffers are enough. Buffers
		// and mesh are dropped once their holder has them, and the node returned belongs to the
		// scene.
		scene::SMesh* mesh = new scene::SMesh();
		for (int i = 0; i < 2; ++i)
		{
			scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
			mesh->addMeshBuffer(buffer);
			buffer->drop();
		}
		scene::IMeshSceneNode* node = Smgr->addMeshSceneNode(mesh, nullptr, id);
		mesh->drop();
		return node;
	}
	CVideoControl* Video = nullptr;
};
} // namespace

TEST_F(PlayMovieActions, PlayPutsTheTextureOnTheMaterialInRangeAndCommandsFindOnlyStartedVideos)
{
	scene::IMeshSceneNode* node = addTwoMaterialNode(30);
	// Must look the stream up without asking for its creation; otherwise Video would make one
	// here.
	run(movie("movie.mkv", COrvActionPlayMovie::EC_PAUSE, 30));
	EXPECT_TRUE(Video->Streams.empty()) << "pausing a video never started finds nothing";

	IOrvActionHandler* end = new COrvActionHandler(nullptr, nullptr);
	// Targets the second material, so a texture that ended up on the first would show that the
	// index was ignored.
	COrvActionPlayMovie* play = movie("movie.mkv", COrvActionPlayMovie::EC_PLAY, 30, 1);
	play->Looped = true;
	play->setEndActions(end);
	run(play);
	ASSERT_EQ(Video->Streams.size(), 1u);
	EXPECT_EQ(Video->EndActions[0], end) << "the stream is asked for with the end actions";
	// Dropped only after the comparison, so the address is sure to belong to the same list until
	// then.
	end->drop();
	EXPECT_EQ(Video->Streams[0]->Calls, std::vector<std::string>({"play looped"}));
	EXPECT_EQ(node->getMaterial(1).getTexture(0), Video->Texture);
	EXPECT_EQ(node->getMaterial(0).getTexture(0), nullptr);

	// Past the material count the video plays without being shown, which one line tells.
	struct CLogLines : public IEventReceiver
	{
		bool OnEvent(const SEvent& event) override
		{
			if (event.EventType == EET_LOG_TEXT_EVENT)
				Lines.push_back(event.LogEvent.Text);
			// Reporting the event as handled keeps Irrlicht from printing the line as well.
			return true;
		}
		std::vector<std::string> Lines;
	} log;
	Device->setEventReceiver(&log);
	// The node has materials 0 and 1. So 2 is the first index past the end, 99 lies far beyond it
	// and -1 below the range, where a check of the upper limit alone would miss it.
	for (s32 index : {2, 99, -1})
	{
		log.Lines.clear();
		// The first play left its texture on this material, so it is cleared to make a new
		// assignment visible.
		node->getMaterial(1).setTexture(0, nullptr);
		run(movie("movie.mkv", COrvActionPlayMovie::EC_PLAY, 30, index));
		EXPECT_EQ(node->getMaterial(0).getTexture(0), nullptr) << index;
		EXPECT_EQ(node->getMaterial(1).getTexture(0), nullptr) << index;
		ASSERT_EQ(log.Lines.size(), 1u) << index;
		EXPECT_NE(log.Lines[0].find("no material " + std::to_string(index)), std::string::npos)
		    << log.Lines[0];
	}
	// The receiver is a local object and the device outlives it, so it is taken off before the
	// test ends.
	Device->setEventReceiver(nullptr);
	// Neither command names a node; the file name alone must find the stream that was started.
	run(movie("movie.mkv", COrvActionPlayMovie::EC_PAUSE));
	run(movie("movie.mkv", COrvActionPlayMovie::EC_STOP));
	EXPECT_EQ(Video->Streams[0]->Calls.back(), "stop");
	EXPECT_EQ(Video->Streams[0]->Calls[Video->Streams[0]->Calls.size() - 2], "pause");
	// Four plays, a pause and a stop all ended up at the one stream made by the first play.
	EXPECT_EQ(Video->Streams.size(), 1u);
}

TEST_F(PlayMovieActions, AVideoThatDoesNotStartRunsTheErrorActionsOnly)
{
	std::vector<std::string> log;
	COrvActionPlayMovie* broken = movie("broken.mkv", COrvActionPlayMovie::EC_PLAY, 30);
	addTwoMaterialNode(30);
	IOrvActionHandler* errors = new COrvActionHandler(nullptr, nullptr);
	errors->addAction(new CRecordingAction(7, &log, "error"));
	// The action was created inside the call above, so its first reference is given back through
	// the list, which now holds its own.
	errors->getAction(0)->drop();
	IOrvActionHandler* ends = new COrvActionHandler(nullptr, nullptr);
	ends->addAction(new CRecordingAction(7, &log, "end"));
	ends->getAction(0)->drop();
	broken->setErrorActions(errors);
	broken->setEndActions(ends);
	errors->drop();
	ends->drop();
	// Cloned before the original runs. The copy carries both lists and differs only in the file,
	// so a different outcome comes from the stream starting or failing.
	COrvActionPlayMovie* working = static_cast<COrvActionPlayMovie*>(broken->createClone());
	working->VideoFileName = "movie.mkv";
	run(broken);
	EXPECT_EQ(log, std::vector<std::string>({"error"}));
	// With no stream playing, the node must not show the video's texture either.
	EXPECT_EQ(Smgr->getSceneNodeFromId(30)->getMaterial(0).getTexture(0), nullptr);
	run(working);
	// The count also covers the end actions: starting a video alone must not run them.
	EXPECT_EQ(log.size(), 1u) << "a video that starts runs no error actions";
}

TEST_F(PlayMovieActions, RecordsAttributesAndClonesKeepTheListsAndTheCommandLimitsTheAttributes)
{
	COrvActionHandler* end = new COrvActionHandler(nullptr, nullptr);
	COrvActionStopSound* inner = new COrvActionStopSound();
	end->addAction(inner);
	inner->drop();
	COrvActionPlayMovie* action = movie("#intro.mkv", COrvActionPlayMovie::EC_PLAY, 44, 1);
	action->Looped = true;
	action->Target.UseCurrentNode = true;
	action->setEndActions(end);
	end->drop();
	const std::vector<u8> record = recordOf(action);
	// Feeds the action's own record to the reader under type 25, so writer and reader are tested
	// against each other.
	IOrvAction* read = readActionRecord(25, [&](CVindelSerializer& w) { action->writeRecord(&w); });
	ASSERT_NE(read, nullptr);
	COrvActionPlayMovie* copy = dynamic_cast<COrvActionPlayMovie*>(read);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->VideoFileName, "#intro.mkv");
	EXPECT_TRUE(copy->Looped);
	EXPECT_EQ(copy->Target.SceneNodeId, 44);
	EXPECT_EQ(copy->MaterialIndex, 1);
	ASSERT_NE(copy->getEndActions(), nullptr);
	// A list that was never set must come back as null, not as an empty list.
	EXPECT_EQ(copy->getErrorActions(), nullptr);
	// Type 6 is the stop action placed in the list above, so the nested list was read along with
	// its contents.
	EXPECT_EQ(copy->getEndActions()->getAction(0)->getType(), 6);
	// Comparing whole records also covers fields without a check of their own, such as
	// UseCurrentNode.
	EXPECT_EQ(recordOf(copy), record);
	read->drop();

	COrvActionPlayMovie* clone = static_cast<COrvActionPlayMovie*>(action->createClone());
	EXPECT_NE(clone->getEndActions(), action->getEndActions()) << "a deep copy";
	EXPECT_EQ(recordOf(clone), record);
	clone->remapReferencedNodeId(44, 45);
	EXPECT_EQ(clone->Target.SceneNodeId, 45);
	clone->drop();

	io::IAttributes* attributes = createAttributes();
	// Pause needs neither a target nor a material, so the attributes shrink to the file and the
	// command.
	action->Command = COrvActionPlayMovie::EC_PAUSE;
	action->serializeAttributes(attributes, Smgr);
	EXPECT_EQ(attributes->getAttributeCount(), 2u) << "only the file and the command";
	EXPECT_STREQ(attributes->getAttributeAsString("Command").c_str(), "Pause");
	attributes->setAttribute("Command", "Play");
	// The set was written under Pause and has no material index, so one is added by hand. Once the
	// command is set to Play, reading must take both.
	attributes->addInt("MaterialIndex", 3);
	action->deserializeAttributes(attributes, Smgr);
	attributes->drop();
	EXPECT_EQ(action->Command, COrvActionPlayMovie::EC_PLAY);
	EXPECT_EQ(action->MaterialIndex, 3);
	action->drop();
}
