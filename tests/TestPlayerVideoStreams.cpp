// The player's video streams on an OpenGL device under Xvfb: handed out by file name, replaced once
// finished or never played, and let go with a reloaded scene.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "actions/COrvActionHandler.h"
#include "format/CVindelSerializer.h"
#include "player/CPlayer.h"
#include "player/IVideoStreamControl.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"
#include "tests/TestActionsSupport.h"
#include "tests/VideoTestSupport.h"

using namespace irr;

namespace
{
// Unlike the scene tests, these run on a stopped clock: a video only moves on when a test sets the
// time, which makes the moment it ends exact. A skipped SetUp leaves Player null, and TearDown
// copes with that.
class PlayerVideoStreams : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!hasDisplay())
			GTEST_SKIP() << "needs an X display";
		SRecordingPlatform::reset();
		SRecordingPlatform::DriverToCreate = video::EDT_OPENGL;
		std::string errors;
		ASSERT_TRUE(videotest::makeColourSequence(Directory.path("colours.mkv"), &errors)) << errors;
		Video = Directory.path("colours.mkv");
		CVindelSerializer writer;
		vindeltest::beginDocument(writer);
		vindeltest::writeEmptyScene(writer, 0, "First");
		vindeltest::writeEmptyScene(writer, 0, "Second");
		vindeltest::writeStartScene(writer, 0);
		writer.endChunk();
		const std::vector<u8> document(writer.getData(), writer.getData() + writer.getSize());
		SPlayerSettings settings;
		settings.Magic = SPlayerSettings::MAGIC;
		settings.ArchiveOffset = 64;
		settings.ArchiveSize = u32(document.size());
		ASSERT_TRUE(writeFileBytes(Directory.path("program"),
		                           makeProgramBytes(std::vector<u8>(64, 0), document, settings)));
		Player =
		    new CPlayer(SPlayerStartOptions(), SRecordingPlatform::get(), Directory.path("program").c_str());
		ASSERT_NE(Player->getDevice(), nullptr);
		// Stopped before the time is set, so it stays at 1000 until a test changes it. Later times
		// are counted from this 1000.
		Player->getDevice()->getTimer()->stop();
		Player->getDevice()->getTimer()->setTime(1000);
	}
	void TearDown() override
	{
		delete Player;
		SRecordingPlatform::reset();
	}
	// With create false this only looks for a stream already kept under the name and gives null if
	// there is none. The stream gets no end actions.
	IVideoStreamControl* request(bool create)
	{
		return Player->getVideoStream(Video.c_str(), create, nullptr);
	}

	CTemporaryDirectory Directory;
	std::string Video;
	CPlayer* Player = nullptr;
};
} // namespace

TEST_F(PlayerVideoStreams, StreamsAreKeptByNameWhilePlayingAndReplacedOnceFinishedOrNeverPlayed)
{
	EXPECT_EQ(request(false), nullptr);
	IVideoStreamControl* unplayed = request(true);
	ASSERT_NE(unplayed, nullptr);
	EXPECT_STREQ(unplayed->getFileName(), Video.c_str());
	// Held here, so that a stream made later cannot take its address.
	unplayed->grab();
	IVideoStreamControl* stream = request(true);
	EXPECT_NE(stream, unplayed) << "a stream never played is let go by the next request";
	unplayed->drop();

	// From here on the stream is kept: as long as it plays, requests for the same name return it,
	// whether or not they may create one.
	ASSERT_TRUE(stream->play(false));
	EXPECT_EQ(request(true), stream);
	EXPECT_EQ(request(false), stream);
	Player->switchToScene("Second");
	EXPECT_EQ(request(false), stream) << "a playing video goes on across a switch";

	// Playing began at 1000, so this is one full length later and the video has just ended.
	Player->getDevice()->getTimer()->setTime(1000 + videotest::SEQUENCE_MS);
	ASSERT_TRUE(stream->hasFinished());
	// Noted now, to compare it with the texture of the stream that takes over the file.
	video::ITexture* texture = stream->getTexture();
	stream->grab();
	IVideoStreamControl* again = request(true);
	EXPECT_NE(again, stream) << "a finished video is replaced";
	stream->drop();
	// A stream has no texture until it plays.
	EXPECT_EQ(again->getTexture(), nullptr);
	ASSERT_TRUE(again->play(false));
	EXPECT_EQ(again->getTexture(), texture) << "the file's texture is drawn into again";
}

// The stream is asked for while "First" is on screen and goes with that scene. Reloading "Second"
// therefore leaves it alone, and reloading "First" lets it go even though it is still playing.
TEST_F(PlayerVideoStreams, AReloadedSceneLetsGoOfItsVideos)
{
	IVideoStreamControl* stream = request(true);
	// Looped, so that it cannot end on its own during the test.
	ASSERT_TRUE(stream->play(true));
	Player->reloadScene("Second");
	EXPECT_EQ(request(false), stream) << "reloading another scene keeps the video";
	Player->reloadScene("First");
	EXPECT_EQ(request(false), nullptr);
	Player->drawFrame();
}

// The video was started with end actions in "First" and ends while "Second" is shown. The actions
// wait for their scene, and the finished stream is kept until then, but a new request must not get
// it.
TEST_F(PlayerVideoStreams, AFinishedVideoWaitingForItsSceneDoesNotStandInForANewPlay)
{
	COrvActionHandler* ended = new COrvActionHandler(nullptr, nullptr);
	IVideoStreamControl* first = Player->getVideoStream(Video.c_str(), true, ended);
	ended->drop();
	ASSERT_TRUE(first->play(false));
	Player->switchToScene("Second");
	Player->getDevice()->getTimer()->setTime(1000 + videotest::SEQUENCE_MS);
	ASSERT_TRUE(first->hasFinished());
	// Back and forth with no frame drawn in between, after which the finished stream is still
	// waiting.
	Player->switchToScene("First");
	Player->switchToScene("Second");
	IVideoStreamControl* second = request(true);
	EXPECT_NE(second, first) << "the finished one is still kept for its end actions";
	EXPECT_EQ(second->getTexture(), nullptr);
	ASSERT_TRUE(second->play(false));
	// The clock already stands at the first video's end. The second counts from its own start and
	// so has all of its length left.
	EXPECT_FALSE(second->hasFinished());
}

TEST_F(PlayerVideoStreams, ALoopedVideoWrapsWithoutItsEndActionsAndAFinishedOneRunsThemOnce)
{
	std::vector<std::string> log;
	// The returned list carries the reference from new, which the caller drops once the stream has
	// been given the list.
	auto endList = [&](const char* label)
	{
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		CRecordingAction* action = new CRecordingAction(7, &log, label);
		list->addAction(action);
		action->drop();
		return list;
	};
	const std::vector<u8> bytes = readFileBytes(Video);
	// Streams are kept by file name, so a second request for the same file would return the looped
	// one. A copy under another name gives a stream of its own.
	ASSERT_TRUE(writeFileBytes(Directory.path("once.mkv"), bytes));
	IOrvActionHandler* loopEnd = endList("loop ended");
	IOrvActionHandler* onceEnd = endList("once ended");
	// Each plays before the next request, which would let go of a stream never played.
	IVideoStreamControl* looped = Player->getVideoStream(Video.c_str(), true, loopEnd);
	ASSERT_TRUE(looped->play(true));
	IVideoStreamControl* once = Player->getVideoStream(Directory.path("once.mkv").c_str(), true, onceEnd);
	ASSERT_TRUE(once->play(false));
	loopEnd->drop();
	onceEnd->drop();
	// Nearly three lengths in steps of 16 ms: the looped video passes its end twice and the other
	// one ends during the first length. Both see the same frames.
	for (u32 t = 1000; t < 1000 + 3 * videotest::SEQUENCE_MS; t += 16)
	{
		Player->getDevice()->getTimer()->setTime(t);
		Player->drawFrame();
	}
	// One entry shows two things: the looped video never ran its actions, and the other did not
	// run them again in the frames after its end.
	EXPECT_EQ(log, std::vector<std::string>({"once ended"}));
	EXPECT_FALSE(looped->hasFinished());
}
