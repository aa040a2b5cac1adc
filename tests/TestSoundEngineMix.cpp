// What the engine plays, heard in OpenAL Soft's wave-backend mix (see SoundTestSupport.h).

#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "platform/COrvSoundSource.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

using namespace soundtest;
using irr::core::vector3df;

namespace
{
// Container and sample encoding joined in one number, as libsndfile expects them.
const int WAV16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
const int FLAC16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

// The shortest gaps a listener hears are a few milliseconds; a sine this loud is below 1e-3 for
// at most one sample around each zero crossing.
size_t longestQuietRun(const std::vector<float>& channel, double from, double to)
{
	// Counts frames below the limit and starts again at each louder one: samples 0, 0, 0.5, 0 give
	// runs of 1, 2, 0, 1 and a result of 2. The times are seconds in the mix, and the window has
	// to lie inside the channel.
	size_t longest = 0, run = 0;
	for (size_t i = static_cast<size_t>(from * MIX_RATE); i < static_cast<size_t>(to * MIX_RATE); ++i)
	{
		run = std::fabs(channel[i]) < 1e-3f ? run + 1 : 0;
		longest = std::max(longest, run);
	}
	return longest;
}

// A dropped or repeated chunk breaks the sine's phase: one step then exceeds the steepest step the
// tone itself takes.
double largestStepOverToneSlope(const std::vector<float>& channel, double from, double to, double frequency)
{
	const size_t begin = static_cast<size_t>(from * MIX_RATE), end = static_cast<size_t>(to * MIX_RATE);
	// The peak is measured in the window rather than passed in, so the result does not depend on
	// the gain the mix applied.
	float peak = 0.f, step = 0.f;
	for (size_t i = begin + 1; i < end; ++i)
	{
		peak = std::max(peak, std::fabs(channel[i]));
		step = std::max(step, std::fabs(channel[i] - channel[i - 1]));
	}
	// A sine of peak p rises by at most 2 pi f p / rate from one frame to the next. At a rate of
	// 48000, for instance, 437 Hz with a peak of 0.4 gives about 0.023. An unbroken tone therefore
	// yields about 1 and a jump in phase more. A window of pure zeros yields NaN, which fails the
	// less-than checks.
	return step / (2.0 * M_PI * frequency / MIX_RATE * peak);
}
} // namespace

TEST(SoundEngineMix, PlaysEveryFormatFromFilesAndFromMemory)
{
	struct SFormatCase
	{
		const char* FileName;
		int Format;
		double Frequency;
	};
	// Every sound has a frequency of its own, so that all can play at once and still be told apart
	// in one mix. Five tones at 0.15 add up to no more than 0.75, which stays below full scale.
	const SFormatCase cases[] = {
	    {"format.wav", WAV16, 300.0},
	    {"format.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 500.0},
	    {"format.flac", FLAC16, 700.0},
	    {"format.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 900.0},
	};
	const double memoryFrequency = 1100.0;
	for (const SFormatCase& c : cases)
		ASSERT_TRUE(writeTone(pathOf(c.FileName), c.Format, 0.5, c.Frequency, 0.15f)) << c.FileName;
	ASSERT_TRUE(
	    writeTone(pathOf("memory.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.5, memoryFrequency, 0.15f));
	std::vector<unsigned char> bytes = readBytes(pathOf("memory.ogg"));

	CRecordingLogger logger;
	CMixSession session(COrvSoundEngine::SParameters(), &logger);
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);
	IOrvSoundSource* memory = engine->addSoundSourceFromMemory("#sound1", bytes.data(), bytes.size());
	ASSERT_NE(memory, nullptr);
	std::fill(bytes.begin(), bytes.end(), 0); // the engine plays its own copy
	EXPECT_EQ(engine->getSoundSource("#sound1"), memory);
	EXPECT_STREQ(memory->getName(), "#sound1");
	// Checked before any play, so that the same lookup after the plays shows that playing is what
	// made the files known.
	for (const SFormatCase& c : cases)
		EXPECT_EQ(engine->getSoundSource(pathOf(c.FileName).c_str()), nullptr) << "looking up never loads";

	const double start = session.now();
	for (const SFormatCase& c : cases)
	{
		IOrvSound* sound = engine->play2D(pathOf(c.FileName).c_str(), false, false, true);
		ASSERT_NE(sound, nullptr) << c.FileName;
		sound->drop(); // released: plays on to its end
	}
	EXPECT_EQ(engine->play2D("#sound1", false, false, false), nullptr) << "untracked plays give no handle";
	for (const SFormatCase& c : cases)
		EXPECT_NE(engine->getSoundSource(pathOf(c.FileName).c_str()), nullptr) << "a played file is known";
	// Four files and the one sound registered from memory.
	EXPECT_EQ(engine->getSoundSourceCount(), 5u);
	session.waitUntil(start + 0.6);

	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	for (const SFormatCase& c : cases)
	{
		// The window leaves out the first and last 0.1 s of the 0.5 s tones, so neither the start
		// nor the end lowers the measured amplitude. A flat sound has to reach both channels.
		EXPECT_GT(toneAmplitude(mix.Left, start + 0.1, start + 0.4, c.Frequency), 0.04) << c.FileName;
		EXPECT_GT(toneAmplitude(mix.Right, start + 0.1, start + 0.4, c.Frequency), 0.04) << c.FileName;
	}
	EXPECT_GT(toneAmplitude(mix.Left, start + 0.1, start + 0.4, memoryFrequency), 0.04) << "#sound1";
	// A control for the measurement: it must not report a tone at a frequency that is not in the
	// mix.
	EXPECT_LT(toneAmplitude(mix.Left, start + 0.1, start + 0.4, 1300.0), 0.005) << "a tone nobody played";
	EXPECT_TRUE(logger.Lines.empty());
}

// Four sounds run together and are ended in three ways: by handle, by source and all at once. Each
// ending is timed so that the mix can be checked on both sides of it.
TEST(SoundEngineMix, LoopedSoundsPlayOnUntilStopped)
{
	// Every file lasts 0.2 s; the looped ones must still sound long after that.
	ASSERT_TRUE(writeTone(pathOf("loop-a.wav"), WAV16, 0.2, 440.0, 0.2f));
	ASSERT_TRUE(writeTone(pathOf("loop-b.wav"), WAV16, 0.2, 660.0, 0.2f));
	ASSERT_TRUE(writeTone(pathOf("loop-c.wav"), WAV16, 0.2, 880.0, 0.2f));
	ASSERT_TRUE(writeTone(pathOf("once-d.wav"), WAV16, 0.2, 990.0, 0.2f));
	const std::string b = pathOf("loop-b.wav");

	CMixSession session;
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);
	const double start = session.now();
	IOrvSound* a = engine->play2D(pathOf("loop-a.wav").c_str(), true, false, true);
	// This play has no handle, so it can only be ended through its source or with all sounds. The
	// next line plays the same source in 3D, which makes two plays for stopAllSoundsOfSoundSource
	// to end.
	engine->play2D(b.c_str(), true, false, false);
	IOrvSound* b3D = engine->play3D(b.c_str(), vector3df(0, 0, 5), true, false, true);
	IOrvSound* c = engine->play2D(pathOf("loop-c.wav").c_str(), true, false, true);
	IOrvSound* d = engine->play2D(pathOf("once-d.wav").c_str(), false, false, true);
	ASSERT_TRUE(a && b3D && c && d);

	// More than twice the length of a file, so whatever still plays has looped.
	session.waitUntil(start + 0.45);
	EXPECT_FALSE(a->isFinished());
	EXPECT_TRUE(d->isFinished()) << "a sound that does not loop ends with its file";
	// The clock is read just before the call, so the time can serve as the border between two
	// windows of the mix.
	const double stopA = session.now();
	a->stop();
	EXPECT_TRUE(a->isFinished());

	session.waitUntil(stopA + 0.3);
	const double stopB = session.now();
	engine->stopAllSoundsOfSoundSource(engine->getSoundSource(b.c_str()));
	EXPECT_TRUE(b3D->isFinished());
	EXPECT_FALSE(c->isFinished());

	session.waitUntil(stopB + 0.3);
	const double stopAll = session.now();
	engine->stopAllSounds();
	EXPECT_TRUE(c->isFinished());
	EXPECT_EQ(engine->getActiveSoundCount(), 0u);
	session.waitUntil(stopAll + 0.3);
	for (IOrvSound* sound : {a, b3D, c, d})
		sound->drop();

	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	const auto heard = [&](double from, double to, double frequency)
	{ return toneAmplitude(mix.Left, from, to, frequency) > 0.03; };
	// The window opens 0.25 s in, after every file's 0.2 s are over, so the three tones heard can
	// only come from looping. MIX_EARLY is taken off the end because a change may show in the mix
	// a little before its clock time.
	EXPECT_TRUE(heard(start + 0.25, stopA - MIX_EARLY, 440.0));
	EXPECT_TRUE(heard(start + 0.25, stopA - MIX_EARLY, 660.0));
	EXPECT_TRUE(heard(start + 0.25, stopA - MIX_EARLY, 880.0));
	EXPECT_FALSE(heard(start + 0.25, stopA - MIX_EARLY, 990.0));
	EXPECT_FALSE(heard(stopA + 0.1, stopB - MIX_EARLY, 440.0)) << "stopped by its handle";
	EXPECT_TRUE(heard(stopA + 0.1, stopB - MIX_EARLY, 660.0));
	EXPECT_FALSE(heard(stopB + 0.1, stopAll - MIX_EARLY, 660.0)) << "both plays of the source stopped";
	EXPECT_TRUE(heard(stopB + 0.1, stopAll - MIX_EARLY, 880.0));
	// A level check over the whole signal also catches leftovers at frequencies that no tone check
	// looks for.
	EXPECT_LT(rms(mix.Left, stopAll + 0.1, stopAll + 0.25), 1e-4);
	EXPECT_LT(rms(mix.Right, stopAll + 0.1, stopAll + 0.25), 1e-4);
}

TEST(SoundEngineMix, DistanceFadesAndStopsFadingAtTheMaximum)
{
	ASSERT_TRUE(writeTone(pathOf("near.wav"), WAV16, 0.4, 440.0, 0.3f));
	ASSERT_TRUE(writeTone(pathOf("edge.wav"), WAV16, 0.4, 660.0, 0.3f));
	ASSERT_TRUE(writeTone(pathOf("far.wav"), WAV16, 0.4, 880.0, 0.3f));

	CMixSession session;
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);
	engine->setListenerPosition(vector3df(0, 0, 0), vector3df(0, 0, 1), vector3df(0, 0, 0),
	                            vector3df(0, 1, 0));
	const double start = session.now();
	// All straight ahead, so that only the distance differs: inside the minimum, at the maximum,
	// and five times beyond it.
	const struct
	{
		const char* FileName;
		float Z;
	} placed[] = {{"near.wav", 0.5f}, {"edge.wav", 10.f}, {"far.wav", 50.f}};
	for (const auto& p : placed)
	{
		// Started paused, so that the distances are in place before a single sample is mixed. With
		// the defaults the opening would have another level.
		IOrvSound* sound =
		    engine->play3D(pathOf(p.FileName).c_str(), vector3df(0, 0, p.Z), false, true, true);
		ASSERT_NE(sound, nullptr);
		sound->setMinMaxDistance(1.f, 10.f);
		sound->setIsPaused(false);
		sound->drop();
	}
	session.waitUntil(start + 0.45);

	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	// One channel is enough, since nothing is panned when all three lie straight ahead.
	const double near = toneAmplitude(mix.Left, start + 0.1, start + 0.35, 440.0);
	const double edge = toneAmplitude(mix.Left, start + 0.1, start + 0.35, 660.0);
	const double far = toneAmplitude(mix.Left, start + 0.1, start + 0.35, 880.0);
	// Guards the divisions below: without a clear near tone the ratios would mean nothing.
	ASSERT_GT(near, 0.05);
	// The gain is the minimum over the distance, with the distance held between minimum and
	// maximum. At 0.5 it counts as 1 and gives 1; at 10 it gives 1/10.
	EXPECT_NEAR(edge / near, 0.1, 0.02) << "minimum / maximum distance";
	// Distance 50 is held at 10 and gives 0.1 again. Without that limit it would be 1/50 = 0.02,
	// well outside the tolerance.
	EXPECT_NEAR(far / near, 0.1, 0.02) << "no quieter beyond the maximum";
}

TEST(SoundEngineMix, ListenerAndSoundPositionsPanLeftAndRight)
{
	ASSERT_TRUE(writeTone(pathOf("pan.wav"), WAV16, 0.5, 440.0, 0.3f));
	CMixSession session;
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);
	const vector3df up(0, 1, 0), still(0, 0, 0);
	engine->setListenerPosition(vector3df(0, 0, 0), vector3df(0, 0, 1), still, up);
	// Looped, because the four stages together last longer than the 0.5 s file.
	IOrvSound* sound = engine->play3D(pathOf("pan.wav").c_str(), vector3df(10, 0, 0), true, false, true);
	ASSERT_NE(sound, nullptr);

	// The engine's x points right when looking along +z.
	std::vector<double> changes = {session.now()};
	session.waitUntil(changes.back() + 0.25);
	changes.push_back(session.now());
	engine->setListenerPosition(vector3df(0, 0, 0), vector3df(0, 0, -1), still, up);
	session.waitUntil(changes.back() + 0.25);
	changes.push_back(session.now());
	engine->setListenerPosition(vector3df(20, 0, 0), vector3df(0, 0, 1), still, up);
	session.waitUntil(changes.back() + 0.25);
	changes.push_back(session.now());
	sound->setPosition(vector3df(30, 0, 0));
	session.waitUntil(changes.back() + 0.25);
	changes.push_back(session.now());
	sound->drop();

	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	// The sound is at x 10 with the listener at 0 looking along +z, so right; the listener turns
	// round, so left; it stands at x 20 looking along +z again, so left; the sound moves to 30, so
	// right.
	const bool onTheRight[] = {true, false, false, true};
	for (size_t i = 0; i < 4; ++i)
	{
		// Both ends are trimmed, so that a change which reaches the mix late or early is not
		// counted in the wrong stage.
		const double from = changes[i] + MIX_LATE, to = changes[i + 1] - MIX_EARLY;
		// The lower bound keeps a silent left channel from causing a division by zero.
		const double ratio = rms(mix.Right, from, to) / std::max(1e-9, rms(mix.Left, from, to));
		if (onTheRight[i])
			EXPECT_GT(ratio, 1.5) << "stage " << i;
		else
			EXPECT_LT(ratio, 1 / 1.5) << "stage " << i;
	}
}

TEST(SoundEngineMix, MasterVolumeScalesTheMix)
{
	ASSERT_TRUE(writeTone(pathOf("master.wav"), WAV16, 0.5, 440.0, 0.4f));
	CMixSession session;
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);
	EXPECT_FLOAT_EQ(engine->getSoundVolume(), 1.f);
	// Volumes outside 0 to 1 are clamped rather than refused: 1.5 reads back as 1, and -1 further
	// down as 0.
	engine->setSoundVolume(1.5f);
	EXPECT_FLOAT_EQ(engine->getSoundVolume(), 1.f);
	const double start = session.now();
	// Played without a handle, so the master volume is the only thing that changes its level. It
	// loops so that it outlasts all three stages.
	ASSERT_EQ(engine->play2D(pathOf("master.wav").c_str(), true, false, false), nullptr);
	session.waitUntil(start + 0.35);
	const double half = session.now();
	engine->setSoundVolume(0.5f);
	EXPECT_FLOAT_EQ(engine->getSoundVolume(), 0.5f);
	session.waitUntil(half + 0.35);
	const double silent = session.now();
	engine->setSoundVolume(-1.f);
	EXPECT_FLOAT_EQ(engine->getSoundVolume(), 0.f);
	session.waitUntil(silent + 0.25);

	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	const double full = rms(mix.Left, start + 0.05, half - MIX_EARLY);
	ASSERT_GT(full, 0.05);
	// Compared with the full stage of the same play, so the test does not depend on how loud the
	// mix renders the tone.
	EXPECT_NEAR(rms(mix.Left, half + MIX_LATE, silent - MIX_EARLY) / full, 0.5, 0.02);
	EXPECT_NEAR(rms(mix.Right, half + MIX_LATE, silent - MIX_EARLY) /
	                rms(mix.Right, start + 0.05, half - MIX_EARLY),
	            0.5, 0.02);
	EXPECT_LT(rms(mix.Left, silent + MIX_LATE, silent + 0.2), 1e-4);
}

TEST(SoundEngineMix, PausedSoundStartsWithTheSettingsMadeWhilePaused)
{
	ASSERT_TRUE(writeTone(pathOf("paused.wav"), WAV16, 0.5, 440.0, 0.3f));
	ASSERT_TRUE(writeTone(pathOf("reference.wav"), WAV16, 0.5, 660.0, 0.3f));
	CMixSession session;
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);
	const double start = session.now();
	// The reference has the same amplitude, keeps full volume and plays throughout, so the other
	// tone can be measured against it.
	engine->play2D(pathOf("reference.wav").c_str(), true, false, false);
	IOrvSound* paused = engine->play2D(pathOf("paused.wav").c_str(), true, true, true);
	ASSERT_NE(paused, nullptr);
	// Set while nothing is heard yet; the ratio of 0.5 after the unpause shows that the setting
	// was kept.
	paused->setVolume(0.5f);
	session.waitUntil(start + 0.35);
	EXPECT_FALSE(paused->isFinished());
	const double unpause = session.now();
	paused->setIsPaused(false);
	session.waitUntil(unpause + 0.35);
	const double pauseAgain = session.now();
	paused->setIsPaused(true);
	session.waitUntil(pauseAgain + 0.25);
	EXPECT_FALSE(paused->isFinished()) << "a paused sound has not finished";
	paused->drop();

	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	// The reference plays in this window, so the check asks for the paused sound's own frequency
	// instead of silence.
	EXPECT_LT(toneAmplitude(mix.Left, start + 0.05, unpause - MIX_EARLY, 440.0), 0.005);
	const double reference = toneAmplitude(mix.Left, unpause + MIX_LATE, pauseAgain - MIX_EARLY, 660.0);
	ASSERT_GT(reference, 0.05);
	EXPECT_NEAR(toneAmplitude(mix.Left, unpause + MIX_LATE, pauseAgain - MIX_EARLY, 440.0) / reference, 0.5,
	            0.05);
	// The file loops, so it would still be heard here if the second pause had not taken hold.
	EXPECT_LT(toneAmplitude(mix.Left, pauseAgain + MIX_LATE, pauseAgain + 0.22, 440.0), 0.005);
}

TEST(SoundEngineMix, StreamedFilesPlayWithoutGapsAndLoopWithoutSeams)
{
	// Small chunks, so these short files take many refills. The looped file holds whole cycles, so
	// its loop has no seam; no chunk does, so a lost or repeated chunk breaks the phase.
	COrvSoundEngine::SParameters parameters;
	// Both files are longer than this, 0.5 s and 1.2 s, so both are streamed.
	parameters.StreamAboveSeconds = 0.4f;
	parameters.StreamChunkMs = 100;
	// Four chunks of 100 ms hold 0.4 s at a time. The 1.2 s file takes twelve, so most of it
	// arrives through refills.
	parameters.StreamChunkCount = 4;
	const std::string once = pathOf("stream-once.flac");
	const std::string looped = pathOf("stream-loop.flac");
	// A chunk holds 43.7 cycles of this tone, so consecutive chunks start at different phases and
	// a swap or repeat shows as a step.
	ASSERT_TRUE(writeTone(once, FLAC16, 1.2, 437.0, 0.4f));
	// 0.5 s at 662 Hz is exactly 331 cycles, so the end meets the beginning in phase, while a 100
	// ms chunk holds 66.2.
	ASSERT_TRUE(writeTone(looped, FLAC16, 0.5, 662.0, 0.4f));

	CMixSession session(parameters);
	COrvSoundEngine* engine = session.engine();
	ASSERT_NE(engine, nullptr);
	const double start = session.now();
	IOrvSound* sound = engine->play2D(once.c_str(), false, false, true);
	ASSERT_NE(sound, nullptr);
	COrvSoundSource* source = static_cast<COrvSoundSource*>(engine->getSoundSource(once.c_str()));
	ASSERT_NE(source, nullptr);
	EXPECT_TRUE(source->isStreamed());
	session.waitUntil(start + 1.35);
	EXPECT_TRUE(sound->isFinished());
	sound->drop();

	const double loopStart = session.now();
	IOrvSound* loop = engine->play2D(looped.c_str(), true, false, true);
	ASSERT_NE(loop, nullptr);
	session.waitUntil(loopStart + 1.3);
	const double loopStop = session.now();
	loop->stop();
	loop->drop();
	session.waitUntil(loopStop + 0.2);

	SMix mix;
	ASSERT_TRUE(session.finish(mix));
	double first = 0, last = 0;
	ASSERT_TRUE(findSound(mix, 0.01f, first, last));
	EXPECT_NEAR(first, start, 0.1);
	// The first sound alone: neither cut short nor stretched by refills.
	const size_t loopFrame = static_cast<size_t>((loopStart - MIX_EARLY) * MIX_RATE);
	std::vector<float> onceOnly(mix.Left.begin(), mix.Left.begin() + loopFrame);
	// The same channel is used for both sides, since findSound takes a whole mix.
	SMix firstPart{onceOnly, onceOnly};
	ASSERT_TRUE(findSound(firstPart, 0.01f, first, last));
	EXPECT_NEAR(last - first, 1.2, 0.02);
	// The ends are moved in by 10 ms, so that the quiet frames at the start and end of the sound
	// do not count as a gap.
	EXPECT_LE(longestQuietRun(mix.Left, first + 0.01, last - 0.01), 2u);
	// An unbroken tone gives about 1; the rest is room for rounding and for sampling the peak.
	EXPECT_LT(largestStepOverToneSlope(mix.Left, first + 0.01, last - 0.01, 437.0), 1.1);

	const double from = loopStart + 0.1, to = loopStop - MIX_EARLY; // over two seams
	// The window starts 0.8 s after the play, while the file lasts 0.5 s, so the tone there
	// belongs to a later pass.
	EXPECT_GT(toneAmplitude(mix.Left, loopStart + 0.8, to, 662.0), 0.1) << "past the file's end";
	EXPECT_LE(longestQuietRun(mix.Left, from, to), 2u);
	EXPECT_LT(largestStepOverToneSlope(mix.Left, from, to, 662.0), 1.1);
	EXPECT_LT(rms(mix.Left, loopStop + MIX_LATE, loopStop + 0.15), 1e-4);
}
