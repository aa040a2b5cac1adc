// CPU time of mixing 32 looped 3D sounds for 10 s of audio, through the engine and through bare
// OpenAL doing the same, side by side. Both render on OpenAL Soft's loopback device
// (ALC_SOFT_loopback) as fast as they can, in 60 blocks a second; before each block the listener
// circles and every sound moves, as the player's frames would do.

#include "platform/COrvSoundEngine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using irr::core::vector3df;

namespace
{
const int RATE = 44100;
const int SOURCES = 32;
// 44100 / 60 divides evenly, so a block is exactly 735 frames and no audio is lost to rounding.
const int BLOCK_FRAMES = RATE / 60;
const int BLOCKS = 10 * 60;
const int RUNS = 3;

// Both entry points stay null until main fetches them, and main returns before any run if either
// is still null.
struct SLoopback
{
	LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
	LPALCRENDERSAMPLESSOFT render = nullptr;
};

// Key and value pairs ended by a zero. Both runs pass this list, and the stereo float format must
// match their output buffers of two floats per frame.
const ALCint CONTEXT_ATTRIBUTES[] = {
    ALC_FREQUENCY, RATE, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, 0};

// Counts the CPU time of all threads of the process, so mixing done on another thread is included
// and waiting is not.
double cpuSeconds()
{
	timespec now;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return now.tv_sec + now.tv_nsec * 1e-9;
}

// Writes one second of mono sound. A whole-number frequency completes whole cycles in that second,
// so the tone loops without a click at the seam.
bool writeTone(const std::string& path, double frequency)
{
	SF_INFO info = {};
	info.samplerate = RATE;
	info.channels = 1;
	info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
	if (!file)
		return false;
	std::vector<float> samples(RATE);
	for (int i = 0; i < RATE; ++i)
		samples[i] = 0.05f * static_cast<float>(std::sin(2.0 * M_PI * frequency * i / RATE));
	sf_writef_float(file, samples.data(), RATE);
	return sf_close(file) == 0;
}

// Gives an empty vector if the file can't be opened. The buffer has room for one short per frame,
// so the file must be mono.
std::vector<short> readTone(const std::string& path)
{
	SF_INFO info = {};
	SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
	if (!file)
		return {};
	std::vector<short> samples(static_cast<size_t>(info.frames));
	sf_readf_short(file, samples.data(), info.frames);
	sf_close(file);
	return samples;
}

// Where sound i is after `block` blocks: on its own circle around the origin.
vector3df soundPosition(int i, int block)
{
	// Sound 3 at block 100 has angle 1.0 + 2.1 = 3.1 and radius 8, at height 1.5. Radii run from 5
	// to 36, inside the distance limits of 1 and 100 that both runs set.
	const float angle = 0.01f * block + i * 0.7f;
	const float radius = 5.f + i;
	return vector3df(radius * std::cos(angle), 0.5f * (i % 5), radius * std::sin(angle));
}

vector3df listenerLook(int block)
{
	// A horizontal unit vector that starts along +Z and turns 12 radians over the 600 blocks,
	// nearly two full circles.
	const float angle = 0.02f * block;
	return vector3df(std::sin(angle), 0.f, std::cos(angle));
}

// Irrlicht's axes are left-handed and OpenAL's right-handed, so Z changes sign. Only three floats
// are written.
void toOpenAL(const vector3df& v, ALfloat out[3])
{
	out[0] = v.X;
	out[1] = v.Y;
	out[2] = -v.Z;
}

struct SRun
{
	// Setup and Mix are CPU seconds. A Mix of 0 tells main that the run failed.
	double Setup = 0;
	double Mix = 0;
	float Peak = 0;
};

SRun runBare(const SLoopback& loopback, const std::vector<std::string>& files)
{
	SRun run;
	std::vector<float> out(static_cast<size_t>(BLOCK_FRAMES) * 2);
	const double setupStart = cpuSeconds();
	ALCdevice* device = loopback.open(nullptr);
	ALCcontext* context = alcCreateContext(device, CONTEXT_ATTRIBUTES);
	alcMakeContextCurrent(context);
	// With reference distance 1, gain is 1 / distance: sound 0, 5 units away, plays at a fifth of
	// its volume.
	alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
	ALuint buffers[SOURCES], sources[SOURCES];
	alGenBuffers(SOURCES, buffers);
	alGenSources(SOURCES, sources);
	for (int i = 0; i < SOURCES; ++i)
	{
		const std::vector<short> samples = readTone(files[i]);
		// The size is in bytes, two per sample. OpenAL copies the data, so the vector may go at
		// the end of this pass.
		alBufferData(buffers[i], AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2),
		             RATE);
		alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffers[i]));
		alSourcei(sources[i], AL_LOOPING, AL_TRUE);
		alSourcef(sources[i], AL_REFERENCE_DISTANCE, 1.f);
		alSourcef(sources[i], AL_MAX_DISTANCE, 100.f);
		ALfloat at[3];
		toOpenAL(soundPosition(i, 0), at);
		alSourcefv(sources[i], AL_POSITION, at);
		alSourcePlay(sources[i]);
	}
	const double mixStart = cpuSeconds();
	run.Setup = mixStart - setupStart;
	for (int block = 0; block < BLOCKS; ++block)
	{
		// The look direction fills the first three floats; the last three hold the up vector,
		// which has no Z to flip.
		ALfloat orientation[6] = {0, 0, 0, 0, 1, 0};
		toOpenAL(listenerLook(block), orientation);
		alListener3f(AL_POSITION, 0.f, 0.f, 0.f);
		alListener3f(AL_VELOCITY, 0.f, 0.f, 0.f);
		alListenerfv(AL_ORIENTATION, orientation);
		for (int i = 0; i < SOURCES; ++i)
		{
			ALfloat at[3];
			toOpenAL(soundPosition(i, block), at);
			alSourcefv(sources[i], AL_POSITION, at);
		}
		// The count is in frames, so 735 fills all 1470 floats. The loopback device advances only
		// through this call.
		loopback.render(device, out.data(), BLOCK_FRAMES);
		// This scan is timed in both runs, so it adds the same work to each.
		for (float sample : out)
			run.Peak = std::max(run.Peak, std::fabs(sample));
	}
	run.Mix = cpuSeconds() - mixStart;
	// Sources go first, because a buffer still attached to a source can't be deleted. The context
	// must likewise be gone before its device closes.
	alDeleteSources(SOURCES, sources);
	alDeleteBuffers(SOURCES, buffers);
	alcMakeContextCurrent(nullptr);
	alcDestroyContext(context);
	alcCloseDevice(device);
	return run;
}

SRun runEngine(const SLoopback& loopback, const std::vector<std::string>& files)
{
	SRun run;
	std::vector<float> out(static_cast<size_t>(BLOCK_FRAMES) * 2);
	const double setupStart = cpuSeconds();
	ALCdevice* device = loopback.open(nullptr);
	COrvSoundEngine* engine =
	    COrvSoundEngine::create(nullptr, COrvSoundEngine::SParameters(), device, CONTEXT_ATTRIBUTES);
	if (!engine)
		return run;
	std::vector<IOrvSound*> sounds;
	for (int i = 0; i < SOURCES; ++i)
	{
		IOrvSound* sound = engine->play3D(files[i].c_str(), soundPosition(i, 0), true, true, true);
		if (!sound)
			break;
		// The distances are set before the pause is lifted, so the sound isn't mixed with other
		// limits.
		sound->setMinMaxDistance(1.f, 100.f);
		sound->setIsPaused(false);
		sounds.push_back(sound);
	}
	const double mixStart = cpuSeconds();
	run.Setup = mixStart - setupStart;
	// If a sound failed to start, no block is rendered.
	for (int block = 0; block < BLOCKS && sounds.size() == SOURCES; ++block)
	{
		engine->setListenerPosition(vector3df(0, 0, 0), listenerLook(block), vector3df(0, 0, 0),
		                            vector3df(0, 1, 0));
		for (int i = 0; i < SOURCES; ++i)
			sounds[i]->setPosition(soundPosition(i, block));
		loopback.render(device, out.data(), BLOCK_FRAMES);
		for (float sample : out)
			run.Peak = std::max(run.Peak, std::fabs(sample));
	}
	run.Mix = cpuSeconds() - mixStart;
	const bool complete = sounds.size() == SOURCES;
	for (IOrvSound* sound : sounds)
		sound->drop();
	engine->drop();
	// Even a skipped loop leaves a tiny positive time, so the failure has to be marked explicitly.
	if (!complete)
		run.Mix = 0;
	return run;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; an even
// count gives the upper middle value.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}
} // namespace

int main()
{
	SLoopback loopback;
	if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
	{
		loopback.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
		    alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
		loopback.render =
		    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
	}
	if (!loopback.open || !loopback.render)
	{
		fprintf(stderr, "sound_mixing: OpenAL offers no loopback device (ALC_SOFT_loopback)\n");
		return 1;
	}
	// mkdtemp replaces the X characters in place, so this must be a writable array.
	char pattern[] = "/tmp/orvane-bench-sound-XXXXXX";
	if (!mkdtemp(pattern))
		return 1;
	const std::string folder = pattern;
	std::vector<std::string> files;
	for (int i = 0; i < SOURCES; ++i)
	{
		files.push_back(folder + "/tone" + std::to_string(i) + ".wav");
		if (!writeTone(files.back(), 200.0 + 37.0 * i))
			return 1;
	}

	std::vector<double> bareMix, engineMix, bareSetup, engineSetup;
	float barePeak = 0, enginePeak = 0;
	for (int r = 0; r < RUNS; ++r)
	{
		// The two runs alternate, so a slow change in the machine's load falls on both.
		const SRun bare = runBare(loopback, files);
		const SRun engine = runEngine(loopback, files);
		if (engine.Mix <= 0)
		{
			fprintf(stderr, "sound_mixing: the engine could not start %d sounds on the loopback device\n",
			        SOURCES);
			return 1;
		}
		bareMix.push_back(bare.Mix);
		engineMix.push_back(engine.Mix);
		bareSetup.push_back(bare.Setup);
		engineSetup.push_back(engine.Setup);
		// The peaks printed are those of the last round, unlike the times, which are medians.
		barePeak = bare.Peak;
		enginePeak = engine.Peak;
	}
	std::error_code ignored;
	// With an error code passed in, a failed removal doesn't throw and the results still print.
	std::filesystem::remove_all(folder, ignored);

	// The cast comes first to avoid integer division: 600 * 735 / 44100 = 10 s. A median mix of
	// 0.05 s would then print as 200x real time.
	const double audioSeconds = static_cast<double>(BLOCKS) * BLOCK_FRAMES / RATE;
	printf("sound_mixing: %d looped 3D sounds, %.1f s of %d Hz stereo float audio in %d-frame blocks, "
	       "listener and sounds moved every block; CPU time, median of %d runs\n",
	       SOURCES, audioSeconds, RATE, BLOCK_FRAMES, RUNS);
	printf("  %-12s  mix %8.1f ms (%6.1fx real time)  setup %6.1f ms  peak %.3f\n", "bare OpenAL",
	       median(bareMix) * 1e3, audioSeconds / median(bareMix), median(bareSetup) * 1e3, barePeak);
	printf("  %-12s  mix %8.1f ms (%6.1fx real time)  setup %6.1f ms  peak %.3f\n", "engine",
	       median(engineMix) * 1e3, audioSeconds / median(engineMix), median(engineSetup) * 1e3, enginePeak);
	// Above 1, the engine used more CPU time than bare OpenAL.
	printf("  ratio engine / bare: mix %.3f, setup %.3f\n", median(engineMix) / median(bareMix),
	       median(engineSetup) / median(bareSetup));
	return 0;
}
