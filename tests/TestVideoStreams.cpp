// Video streams on FFmpeg, on an OpenGL driver under Xvfb with the engine's virtual clock stepped
// by hand: the picture due at each time, pause, stop, loops, and files that cannot be played.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <fstream>

#include "platform/COrvVideoStreamControl.h"
#include "tests/PlayerTestSupport.h"
#include "tests/SoundTestSupport.h"
#include "tests/VideoTestSupport.h"

using namespace irr;
using namespace videotest;

namespace
{
// Gives each test its own device, clock, log and temporary directory with colours.mkv, which shows
// red, green and blue for 500 ms each. Tests move a stream along with updateAt and read the result
// back with shown. They drop the stream themselves, before TearDown drops the device whose driver
// it uses.
class VideoStreams : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!hasDisplay())
			GTEST_SKIP() << "needs an X display";
		SIrrlichtCreationParameters parameters;
		parameters.DriverType = video::EDT_OPENGL;
		parameters.WindowSize = core::dimension2du(64, 64);
		Device = createDeviceEx(parameters);
		ASSERT_NE(Device, nullptr);
		// A stopped clock moves only through setTime, so the results do not depend on the
		// machine's speed. Starting at 5000 instead of 0 would expose a stream that took the clock
		// itself for its play time.
		Device->getTimer()->stop();
		Device->getTimer()->setTime(5000);
		std::string errors;
		ASSERT_TRUE(makeColourSequence(Directory.path("colours.mkv"), &errors)) << errors;
	}
	void TearDown() override
	{
		// TearDown also runs after a skipped SetUp, when no device was made.
		if (Device)
			Device->drop();
	}

	COrvVideoStreamControl* createStream(const std::string& file)
	{
		return new COrvVideoStreamControl(Device->getVideoDriver(), Device->getTimer(),
		                                  Device->getFileSystem(), &Logger, file.c_str());
	}
	//! Steps the clock to the time and lets the stream put its picture in the texture.
	void updateAt(COrvVideoStreamControl* stream, u32 timeMs)
	{
		Device->getTimer()->setTime(timeMs);
		stream->update();
	}
	//! The texture's middle pixel as 0xRRGGBB.
	static u32 shown(IVideoStreamControl* stream)
	{
		// A missing texture or failed lock comes back as 0xDEAD and a pixel that is not fully
		// opaque as 0xBAD, so both fail as a wrong colour instead of crashing the test.
		video::ITexture* texture = stream->getTexture();
		if (!texture)
			return 0xDEAD;
		const u8* pixels = static_cast<const u8*>(texture->lock(video::ETLM_READ_ONLY));
		if (!pixels)
			return 0xDEAD;
		const u32 pitch = texture->getPitch();
		// Row 32, column 32 at four bytes a pixel. Rows are stepped by the pitch, which may exceed
		// 64 * 4. The bytes lie in memory as blue, green, red, alpha, so 00 00 FF FF reads as
		// 0xFF0000.
		const u8* pixel = pixels + 32 * pitch + 32 * 4;
		const u32 colour = (u32(pixel[2]) << 16) | (u32(pixel[1]) << 8) | pixel[0];
		const u32 alpha = pixel[3];
		texture->unlock();
		return alpha == 0xFF ? colour : 0xBAD;
	}

	CTemporaryDirectory Directory;
	soundtest::CRecordingLogger Logger;
	IrrlichtDevice* Device = nullptr;
};
} // namespace

TEST_F(VideoStreams, ShowThePictureDueAtTheClockAndFinishAtTheEnd)
{
	COrvVideoStreamControl* stream = createStream(Directory.path("colours.mkv"));
	EXPECT_TRUE(stream->hasFinished()) << "a stream never played counts as finished";
	EXPECT_EQ(stream->getTexture(), nullptr);
	ASSERT_TRUE(stream->play(false)) << (Logger.Lines.empty() ? "" : Logger.Lines[0]);
	ASSERT_NE(stream->getTexture(), nullptr);
	EXPECT_EQ(stream->getTexture()->getOriginalSize(), core::dimension2du(64, 64));
	EXPECT_EQ(stream->getTexture()->getName().getPath(), io::path(Directory.path("colours.mkv").c_str()));
	// The steps sit close to either side of the changes at 500 and 1000 ms. The end is inclusive:
	// at 1490 ms the stream still runs, at exactly 1500 ms it has finished, and the blue picture
	// stays on after that.
	const struct
	{
		u32 PlayMs;
		u32 Colour;
		bool Finished;
	} steps[] = {{0, 0xFF0000, false},    {250, 0xFF0000, false}, {480, 0xFF0000, false},
	             {520, 0x00FF00, false},  {990, 0x00FF00, false}, {1010, 0x0000FF, false},
	             {1490, 0x0000FF, false}, {1500, 0x0000FF, true}, {4000, 0x0000FF, true}};
	for (const auto& step : steps)
	{
		// play was called with the clock at 5000, so a play time of 520 ms means a clock of 5520.
		updateAt(stream, 5000 + step.PlayMs);
		EXPECT_TRUE(nearColour(shown(stream), step.Colour))
		    << step.PlayMs << " ms: " << std::hex << shown(stream);
		EXPECT_EQ(stream->hasFinished(), step.Finished) << step.PlayMs << " ms";
	}
	EXPECT_TRUE(Logger.Lines.empty());
	stream->drop();
}

TEST_F(VideoStreams, PauseHoldsTheFrameStopStartsAgainAndLoopsWrap)
{
	COrvVideoStreamControl* stream = createStream(Directory.path("colours.mkv"));
	ASSERT_TRUE(stream->play(true));
	updateAt(stream, 5700);
	EXPECT_TRUE(nearColour(shown(stream), 0x00FF00));
	// 700 ms have been played here. The 3300 ms spent paused must not count: after resuming at
	// 9000, clock 9250 is 700 + 250 = 950 ms, still green, and 9400 is 1100 ms, blue.
	stream->pause();
	updateAt(stream, 9000);
	EXPECT_TRUE(nearColour(shown(stream), 0x00FF00)) << "held while paused";
	EXPECT_FALSE(stream->hasFinished());
	ASSERT_TRUE(stream->play(true));
	updateAt(stream, 9250);
	EXPECT_TRUE(nearColour(shown(stream), 0x00FF00)) << "resumed at 950 ms";
	updateAt(stream, 9400);
	EXPECT_TRUE(nearColour(shown(stream), 0x0000FF)) << "1100 ms";

	// Played on past the end it begins again, and never finishes: the play time is 1600 ms at 9900.
	const struct
	{
		// Play time is the clock minus 9000 plus 700, taken modulo 1500. So 10400 gives 2100, or
		// 600 into the loop, and 11300 gives 3000, exactly a loop's start. The last step jumps
		// 2900 ms at once to 5900, which is 1400 into a later loop.
		u32 TimeMs;
		u32 Colour;
	} loop[] = {{9900, 0xFF0000}, {10400, 0x00FF00}, {10900, 0x0000FF}, {11300, 0xFF0000}, {14200, 0x0000FF}};
	for (const auto& step : loop)
	{
		updateAt(stream, step.TimeMs);
		EXPECT_TRUE(nearColour(shown(stream), step.Colour))
		    << step.TimeMs << ": " << std::hex << shown(stream);
		EXPECT_FALSE(stream->hasFinished());
	}

	// Unlike pause, stop gives up the position: the next play starts at 0 ms. It also makes a
	// looping stream count as finished.
	stream->stop();
	EXPECT_TRUE(stream->hasFinished());
	updateAt(stream, 15000);
	EXPECT_TRUE(nearColour(shown(stream), 0x0000FF)) << "a stopped video keeps its last picture";
	video::ITexture* texture = stream->getTexture();
	ASSERT_TRUE(stream->play(false));
	EXPECT_EQ(stream->getTexture(), texture) << "the texture is made once";
	updateAt(stream, 15100);
	EXPECT_TRUE(nearColour(shown(stream), 0xFF0000)) << "from the start again";
	// 1600 ms after the play at 15000, past the end of a stream that does not loop this time.
	updateAt(stream, 16600);
	EXPECT_TRUE(stream->hasFinished());
	stream->drop();
}

TEST_F(VideoStreams, FilesThatCannotBePlayedFailWithOneLineAndNoTexture)
{
	std::string errors;
	ASSERT_TRUE(makeVideo(Directory.path("sound-only.mkv"), "sine=frequency=440:duration=1", {"-c:a", "flac"},
	                      &errors))
	    << errors;
	std::ofstream(Directory.path("empty.mkv")).close();
	std::ofstream(Directory.path("noise.mkv"), std::ios::binary) << std::string(4096, '\x5A');
	// A picture size no texture takes, claimed by a header with no pictures behind it.
	std::ofstream(Directory.path("huge.y4m"), std::ios::binary)
	    << "YUV4MPEG2 W16000 H16000 F25:1 Ip A1:1 C420jpeg\nFRAME\n"
	    << std::string(1000, '\x10');
	// Cut after its header: it opens, but no picture decodes.
	const std::vector<u8> whole = readFileBytes(Directory.path("colours.mkv"));
	// Makes sure that the 400 bytes written below are really a cut file and not the whole video.
	ASSERT_GT(whole.size(), 600u);
	std::ofstream(Directory.path("cut.mkv"), std::ios::binary)
	    .write(reinterpret_cast<const char*>(whole.data()), 400);

	for (const char* name :
	     {"missing.mkv", "empty.mkv", "noise.mkv", "sound-only.mkv", "huge.y4m", "cut.mkv"})
	{
		// Cleared for each file, so that the single line expected below belongs to this one.
		Logger.Lines.clear();
		COrvVideoStreamControl* stream = createStream(Directory.path(name));
		EXPECT_FALSE(stream->play(false)) << name;
		EXPECT_TRUE(stream->hasFinished()) << name;
		EXPECT_EQ(stream->getTexture(), nullptr) << name;
		// These calls must do no harm after a failed play and must not log either, since the lines
		// are counted after them.
		stream->update();
		stream->pause();
		stream->stop();
		ASSERT_EQ(Logger.Lines.size(), 1u) << name;
		EXPECT_NE(Logger.Lines[0].find(name), std::string::npos) << Logger.Lines[0];
		if (std::string(name) == "huge.y4m")
			EXPECT_NE(Logger.Lines[0].find("16000 x 16000"), std::string::npos) << Logger.Lines[0];
		stream->drop();
	}
}

TEST_F(VideoStreams, TheSoundTrackPlaysInTheMixAndPausesAndStopsWithThePicture)
{
	using namespace soundtest;
	std::string errors;
	// Three seconds outlast the 1.1 seconds played in all, so silence in a later stage comes from
	// pause or stop and not from the track's end.
	ASSERT_TRUE(makeVideo(Directory.path("tone.mkv"),
	                      "color=c=red:s=64x64:r=10:d=3,format=yuv420p[v];sine=frequency=440:duration=3[a]",
	                      {"-map", "[v]", "-map", "[a]", "-c:v", "mpeg4", "-c:a", "pcm_s16le"}, &errors))
	    << errors;
	// The picture clock runs in real time here, as in the player.
	Device->getTimer()->start();
	CMixSession session;
	ASSERT_NE(session.engine(), nullptr);
	COrvVideoStreamControl* stream = createStream(Directory.path("tone.mkv"));
	// Keeps updating the stream about every 10 ms, as a frame loop would, until the session's
	// clock reaches the given time.
	auto playUntil = [&](double seconds)
	{
		while (session.now() < seconds)
		{
			stream->update();
			session.waitUntil(std::min(seconds, session.now() + 0.01));
		}
	};
	// Collects the five borders of the four stages: playing, paused, playing again and stopped.
	// Stage i runs from changes[i] to changes[i + 1].
	std::vector<double> changes = {session.now()};
	ASSERT_TRUE(stream->play(false));
	playUntil(changes.back() + 0.6);
	changes.push_back(session.now());
	stream->pause();
	playUntil(changes.back() + 0.4);
	changes.push_back(session.now());
	ASSERT_TRUE(stream->play(false));
	playUntil(changes.back() + 0.5);
	changes.push_back(session.now());
	stream->stop();
	playUntil(changes.back() + 0.4);
	changes.push_back(session.now());
	stream->drop();
	SMix mix;
	ASSERT_TRUE(session.finish(mix));

	const bool heard[] = {true, false, true, false};
	for (size_t i = 0; i < 4; ++i)
	{
		// The track starts a buffer or two after its picture.
		const double from = changes[i] + MIX_LATE + 0.1, to = changes[i + 1] - MIX_EARLY;
		const double tone = toneAmplitude(mix.Left, from, to, 440.0);
		EXPECT_EQ(tone > 0.05, heard[i]) << "stage " << i << ": " << tone;
		// Amplitudes between 0.01 and 0.05 fail in either kind of stage. Without this a faint
		// leftover tone of 0.03 would pass as silence.
		EXPECT_TRUE(tone > 0.05 || tone < 0.01) << "stage " << i << ": " << tone;
	}
}
