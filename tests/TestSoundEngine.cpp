// The engine's bookkeeping: failures, its pool of OpenAL sources, streaming choice, creation.

#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "platform/COrvSoundSource.h"

#include <sndfile.h>

#include <filesystem>
#include <fstream>

using namespace soundtest;
using irr::core::vector3df;

namespace
{
// libsndfile takes the container and the sample encoding joined in one number.
const int WAV16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
	// Binary mode keeps the stream from translating line ends, which would alter the bytes on some
	// platforms. An empty vector leaves a file of length zero.
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool mentions(const std::string& line, const std::string& text)
{
	return line.find(text) != std::string::npos;
}
} // namespace

// Each bad input is tried through a play or a registration, and each must give null, one log line
// naming it, and no change to the known sources.
TEST(SoundEngine, UnplayableSoundsGiveNoneAndOneLogLine)
{
	ASSERT_TRUE(writeTone(pathOf("good.wav"), WAV16, 0.2, 440.0));
	const std::vector<unsigned char> good = readBytes(pathOf("good.wav"));
	std::vector<unsigned char> garbage(4096);
	// A fixed sequence rather than random bytes, so every run sees the same file: 0, 138, 25 and
	// so on, all below 251.
	for (size_t i = 0; i < garbage.size(); ++i)
		garbage[i] = static_cast<unsigned char>(i * 7919 % 251);
	writeBytes(pathOf("garbage.wav"), garbage);
	writeBytes(pathOf("empty.ogg"), {});
	// Twenty bytes hold the 12 byte RIFF header and the 8 byte head of the next chunk, so the file
	// starts like a WAV but has neither format fields nor samples.
	writeBytes(pathOf("header-only.wav"), std::vector<unsigned char>(good.begin(), good.begin() + 20));

	CRecordingLogger logger;
	CMixSession session(COrvSoundEngine::SParameters(), &logger);
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);
	// The one registration that succeeds. It sets up the duplicate name tried below and accounts
	// for the final count of 1.
	ASSERT_NE(engine->addSoundSourceFromMemory("#taken", good.data(), good.size()), nullptr);

	struct SCase
	{
		const char* What;
		std::string Name;
		// Lambdas without captures convert to this plain function pointer, so the table can choose
		// the play call for each case.
		IOrvSound* (*Attempt)(COrvSoundEngine*, const std::string&);
	};
	const auto play2D = [](COrvSoundEngine* e, const std::string& n)
	{ return e->play2D(n.c_str(), false, false, true); };
	const auto play3D = [](COrvSoundEngine* e, const std::string& n)
	{ return e->play3D(n.c_str(), vector3df(1, 2, 3), true, true, true); };
	const SCase cases[] = {
	    {"missing file", pathOf("missing.wav"), play2D},
	    {"missing file again", pathOf("missing.wav"), play3D},
	    {"garbage", pathOf("garbage.wav"), play3D},
	    {"empty file", pathOf("empty.ogg"), play2D},
	    {"header cut short", pathOf("header-only.wav"), play2D},
	    {"a directory", directory(), play2D},
	};
	for (const SCase& c : cases)
	{
		// Cleared for every case, so the count of one belongs to this attempt. The missing file is
		// tried twice and has to be logged both times.
		logger.Lines.clear();
		EXPECT_EQ(c.Attempt(engine, c.Name), nullptr) << c.What;
		ASSERT_EQ(logger.Lines.size(), 1u) << c.What;
		EXPECT_TRUE(mentions(logger.Lines[0], c.Name)) << logger.Lines[0];
		// A file that failed to load must not stay behind as a known source.
		EXPECT_EQ(engine->getSoundSource(c.Name.c_str()), nullptr) << c.What;
	}

	const struct
	{
		const char* Name;
		std::vector<unsigned char> Bytes;
	} registrations[] = {
	    {"#garbage", garbage}, {"#cut", {good.begin(), good.begin() + 20}}, {"#taken", good}};
	for (const auto& r : registrations)
	{
		logger.Lines.clear();
		// Null for the two broken inputs but the existing source for "#taken", so one comparison
		// covers both: nothing is added and nothing is replaced.
		const IOrvSoundSource* before = engine->getSoundSource(r.Name);
		EXPECT_EQ(engine->addSoundSourceFromMemory(r.Name, r.Bytes.data(), r.Bytes.size()), nullptr)
		    << r.Name;
		ASSERT_EQ(logger.Lines.size(), 1u) << r.Name;
		EXPECT_TRUE(mentions(logger.Lines[0], r.Name)) << logger.Lines[0];
		EXPECT_EQ(engine->getSoundSource(r.Name), before) << "a refused registration changes nothing";
	}
	EXPECT_EQ(engine->getSoundSourceCount(), 1u);
	EXPECT_EQ(engine->getActiveSoundCount(), 0u);
}

TEST(SoundEngine, FinishedAndUnreachableSoundsGiveTheirSourcesBack)
{
	ASSERT_TRUE(writeTone(pathOf("blip.wav"), WAV16, 0.1, 440.0));
	const std::string blip = pathOf("blip.wav");
	COrvSoundEngine::SParameters parameters;
	// With just two sources, a single one that is not given back makes a later play fail.
	parameters.MaxSources = 2;
	CRecordingLogger logger;
	CMixSession session(parameters, &logger);
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);

	IOrvSound* first = engine->play2D(blip.c_str(), false, false, true);
	ASSERT_NE(first, nullptr);
	// No handle is asked for, so null is the expected result here; the count of 2 shows that the
	// sound plays all the same.
	ASSERT_EQ(engine->play2D(blip.c_str(), false, false, false), nullptr);
	EXPECT_EQ(engine->getActiveSoundCount(), 2u);
	EXPECT_EQ(engine->play3D(blip.c_str(), vector3df(), false, false, true), nullptr)
	    << "every source sounds";
	ASSERT_EQ(logger.Lines.size(), 1u);
	EXPECT_TRUE(mentions(logger.Lines[0], "in use")) << logger.Lines[0];
	EXPECT_FALSE(first->isFinished());

	// The blip lasts 0.1 s, so both plays have ended well before this wait is over.
	session.waitUntil(session.now() + 0.3);
	EXPECT_TRUE(first->isFinished());
	first->drop();
	EXPECT_EQ(engine->getActiveSoundCount(), 0u);

	// Paused and released, or paused and never handed out: nobody can start it, so it is freed.
	IOrvSound* forgotten = engine->play2D(blip.c_str(), true, true, true);
	ASSERT_NE(forgotten, nullptr);
	forgotten->drop();
	EXPECT_EQ(engine->play2D(blip.c_str(), true, true, false), nullptr);
	// The two paused sounds above would fill both sources. That these two plays succeed shows that
	// both were freed.
	IOrvSound* looping = engine->play2D(blip.c_str(), true, false, true);
	IOrvSound* second = engine->play3D(blip.c_str(), vector3df(0, 0, 2), true, false, true);
	ASSERT_NE(looping, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(engine->getActiveSoundCount(), 2u);
	EXPECT_EQ(engine->play2D(blip.c_str(), false, false, true), nullptr) << "looped sounds keep theirs";

	engine->stopAllSounds();
	IOrvSound* afterStop = engine->play2D(blip.c_str(), false, false, true);
	EXPECT_NE(afterStop, nullptr) << "stopping gives the sources back";
	if (afterStop)
		afterStop->drop();
	second->drop();

	// A handle kept past its engine is inert.
	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	looping->setVolume(0.5f);
	looping->setPosition(vector3df(1, 1, 1));
	looping->setIsPaused(false);
	looping->stop();
	// The sound was looping and never ran out, yet it counts as finished once its engine is gone.
	// The caller's reference still has to be dropped.
	EXPECT_TRUE(looping->isFinished());
	looping->drop();
}

TEST(SoundEngine, LongFilesStreamAndShortOnesAreDecoded)
{
	// Five minutes: far too long to decode whole for every play of a document's music.
	const std::string music = pathOf("five-minutes.wav");
	const std::string effect = pathOf("one-second.wav");
	ASSERT_TRUE(writeTone(music, WAV16, 300.0, 220.0, 0.2f));
	ASSERT_TRUE(writeTone(effect, WAV16, 1.0, 440.0, 0.2f));
	CMixSession session;
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);
	IOrvSound* playing = engine->play2D(music.c_str(), false, false, true);
	ASSERT_NE(playing, nullptr);
	IOrvSound* effectSound = engine->play2D(effect.c_str(), false, false, true);
	ASSERT_NE(effectSound, nullptr);
	effectSound->drop();
	const double start = session.now();
	// The cast goes to the engine's own source class to ask how the file is played. Parameters are
	// left at their defaults, so the default limit has to lie between 1 s and 300 s.
	EXPECT_TRUE(static_cast<COrvSoundSource*>(engine->getSoundSource(music.c_str()))->isStreamed());
	EXPECT_FALSE(static_cast<COrvSoundSource*>(engine->getSoundSource(effect.c_str()))->isStreamed());
	session.waitUntil(start + 0.4);
	EXPECT_FALSE(playing->isFinished());
	playing->drop();

	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	// The window begins 0.1 s after the plays, clear of the start. The bound asks whether the tone
	// is there, not how loud it is.
	EXPECT_GT(toneAmplitude(mix.Left, start + 0.1, start + 0.35, 220.0), 0.03);
}

TEST(SoundEngine, CreationWithoutAnOutputDeviceGivesNone)
{
	// The wave backend cannot open its file when its folder is gone, so no device opens.
	const std::filesystem::path out = std::filesystem::path(mixPath()).parent_path();
	std::filesystem::remove_all(out);
	CRecordingLogger logger;
	IOrvSoundEngine* engine = createOrvSoundEngine(&logger);
	// The folder returns before any check, since a failed ASSERT leaves the test and would
	// otherwise leave later tests without a place for their mix.
	std::filesystem::create_directory(out);
	EXPECT_EQ(engine, nullptr);
	ASSERT_EQ(logger.Lines.size(), 1u);
	EXPECT_TRUE(mentions(logger.Lines[0], "sound output device")) << logger.Lines[0];
	if (engine)
		engine->drop();

	engine = createOrvSoundEngine(&logger);
	EXPECT_NE(engine, nullptr) << "the folder is back";
	if (engine)
		engine->drop();
}

TEST(SoundEngine, StreamsSurviveChurnFromTheMainThread)
{
	// The stream thread refills while the main thread pauses, moves, stops and starts the same
	// streamed sounds; afterwards every handle is finished and every source is back.
	COrvSoundEngine::SParameters parameters;
	parameters.MaxSources = 8;
	// The file lasts 0.3 s, above this limit, so each play is streamed. Three chunks of 20 ms hold
	// 60 ms, a fifth of the file, so a play needs refills from the stream thread to reach its end.
	parameters.StreamAboveSeconds = 0.05f;
	parameters.StreamChunkMs = 20;
	parameters.StreamChunkCount = 3;
	const std::string file = pathOf("churn.flac");
	ASSERT_TRUE(writeTone(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.3, 523.0, 0.05f));
	CMixSession session(parameters);
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);

	std::vector<IOrvSound*> handles;
	for (int step = 0; session.now() < 0.6; ++step)
	{
		// Null is expected whenever all eight sources are taken, and then no handle is kept. Every
		// third step starts a looped sound.
		if (IOrvSound* sound =
		        engine->play3D(file.c_str(), vector3df(step % 7, 0, 2), step % 3 == 0, false, true))
			handles.push_back(sound);
		for (size_t i = 0; i < handles.size(); ++i)
		{
			// Step and index together shift the pattern: in each step every fourth handle is
			// paused, and the next step picks others. Stopped sounds stay in the list, so these
			// calls also reach sounds that have ended.
			handles[i]->setIsPaused((step + i) % 4 == 0);
			handles[i]->setPosition(vector3df(static_cast<float>(i % 4), 0, static_cast<float>(step % 5)));
			if ((step + i) % 9 == 0)
				handles[i]->stop();
		}
		engine->setListenerPosition(vector3df(0, 0, 0), vector3df(0, 0, 1), vector3df(0, 0, 0),
		                            vector3df(0, 1, 0));
		// The short wait moves the mix on between bursts of calls, so that streams are refilled in
		// the midst of them.
		session.waitUntil(session.now() + 0.003);
	}
	engine->stopAllSounds();
	EXPECT_EQ(engine->getActiveSoundCount(), 0u);
	for (IOrvSound* sound : handles)
	{
		EXPECT_TRUE(sound->isFinished());
		sound->drop();
	}
	// As many plays as MaxSources. They loop and play on after their handles are dropped, so each
	// needs a source of its own and the eighth works only if all came back.
	for (int i = 0; i < 8; ++i)
	{
		IOrvSound* again = engine->play2D(file.c_str(), true, false, true);
		ASSERT_NE(again, nullptr) << "source " << i << " was not given back";
		again->drop();
	}
	// More handles than sources proves that sources were reused during the churn, not just at its
	// end.
	EXPECT_GT(handles.size(), 8u);

	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	EXPECT_GT(rms(mix.Left, 0.1, 0.5), 0.002) << "the churned streams were heard";
}
