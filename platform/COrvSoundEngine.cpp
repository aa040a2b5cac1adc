/*
 * Owns the OpenAL device and context, a fixed pool of OpenAL sources and the registered sound
 * sources, and plays sounds by name. A play looks up or loads its sound source, takes an OpenAL
 * source from the pool, starts a COrvSound on it and lists it in Active; a streamed one is also
 * given to the streamer. While the streamer may run, Active is touched only with the streamer's
 * mutex held. No thread here collects ended sounds: the calls for playing, moving the listener and
 * counting sounds do it first. Removal takes a sound from the streamer, finishes it and drops the
 * engine's reference.
 */
#include "platform/COrvSoundEngine.h"

#include "platform/COrvSound.h"
#include "platform/COrvSoundSource.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

using namespace irr;

namespace
{
void logTo(ILogger* logger, const core::stringc& line)
{
	if (logger)
		logger->log(line.c_str(), ELL_WARNING);
	else
		fprintf(stderr, "%s\n", line.c_str());
}

// Chunks of 100 ms give a look every 20 ms. Chunks of 20 ms would give 4, which is raised to 5 to
// keep the thread from waking too often.
std::chrono::milliseconds streamInterval(u32 chunkMs)
{
	// Several looks per chunk, so a refill comes long before the queue runs dry.
	return std::chrono::milliseconds(std::max<u32>(5, chunkMs / 5));
}
} // namespace

IOrvSoundEngine* createOrvSoundEngine(ILogger* logger)
{
	return COrvSoundEngine::create(logger, COrvSoundEngine::SParameters());
}

COrvSoundEngine* COrvSoundEngine::create(ILogger* logger, const SParameters& parameters, ALCdevice* device,
                                         const ALCint* contextAttributes)
{
	// A device passed in is taken over: it is closed when creation fails and by the destructor,
	// just like one opened here.
	if (!device)
		device = alcOpenDevice(nullptr);
	if (!device)
	{
		logTo(logger, "Could not open a sound output device; the program runs without sound");
		return nullptr;
	}
	ALCcontext* context = alcCreateContext(device, contextAttributes);
	if (!context || !alcMakeContextCurrent(context))
	{
		const ALCchar* deviceName = alcGetString(device, ALC_DEVICE_SPECIFIER);
		logTo(logger, core::stringc("Could not create a sound context on ") +
		                  (deviceName ? deviceName : "the device") + "; the program runs without sound");
		// The context may exist and merely have failed to become current. It goes before its
		// device, which cannot be closed cleanly while it has contexts.
		if (context)
			alcDestroyContext(context);
		alcCloseDevice(device);
		return nullptr;
	}
	// From here on the engine owns the device and the context, so the failure path below just
	// drops it and leaves the closing to the destructor.
	COrvSoundEngine* engine = new COrvSoundEngine(logger, parameters, device, context);
	if (!engine->makeSources())
	{
		logTo(logger, "Could not make any sound source; the program runs without sound");
		engine->drop();
		return nullptr;
	}
	return engine;
}

COrvSoundEngine::COrvSoundEngine(ILogger* logger, const SParameters& parameters, ALCdevice* device,
                                 ALCcontext* context)
    : Logger(logger), Parameters(parameters), Device(device), Context(context),
      Streamer(streamInterval(parameters.StreamChunkMs)), MasterVolume(1.f)
{
	if (Logger)
		Logger->grab();
	// COrvSound::applyDistances depends on this model. It is a setting of the current context, so
	// the context has to be current before the constructor runs.
	alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
	alListenerf(AL_GAIN, MasterVolume);
}

COrvSoundEngine::~COrvSoundEngine()
{
	// The streamer stops first because the loop below finishes sounds without holding its mutex.
	Streamer.stop();
	for (COrvSound* sound : Active)
	{
		// Finishing stops the OpenAL source and detaches its buffer, and makes a handle still held
		// by a caller inert. It does not change Active, so the loop may go on over it.
		sound->finishLocked();
		sound->drop();
	}
	Active.clear();
	// OpenAL refuses to delete a buffer that is attached to a source, so the sources go first and
	// the buffers after them. Both need the context, which is therefore destroyed last.
	if (!AllAlSources.empty())
		alDeleteSources(static_cast<ALsizei>(AllAlSources.size()), AllAlSources.data());
	for (COrvSoundSource* source : Sources)
	{
		source->releaseBuffers();
		source->drop();
	}
	alcMakeContextCurrent(nullptr);
	alcDestroyContext(Context);
	alcCloseDevice(Device);
	if (Logger)
		Logger->drop();
}

bool COrvSoundEngine::makeSources()
{
	// One by one, because the device may offer fewer sources than asked for.
	alGetError();
	// The call above clears any older error, so the check in the loop sees only a failure of
	// alGenSources. Running out early is accepted as long as one source was made.
	while (AllAlSources.size() < Parameters.MaxSources)
	{
		ALuint alSource = 0;
		alGenSources(1, &alSource);
		if (alGetError() != AL_NO_ERROR)
			break;
		AllAlSources.push_back(alSource);
	}
	// Sources are taken from the back, so the reversed copy hands them out in the order they were
	// made: 1, 2, 3 is stored as 3, 2, 1 and gives 1 first.
	FreeAlSources.assign(AllAlSources.rbegin(), AllAlSources.rend());
	return !AllAlSources.empty();
}

// Irrlicht's coordinates are left-handed and OpenAL's right-handed, so Z changes sign: (1, 2, 3)
// becomes (1, 2, -3). Positions, directions and velocities must all pass through here, or left and
// right would not match.
void COrvSoundEngine::toOpenAL(const core::vector3df& v, ALfloat out[3])
{
	out[0] = v.X;
	out[1] = v.Y;
	out[2] = -v.Z;
}

void COrvSoundEngine::setListenerPosition(const core::vector3df& position,
                                          const core::vector3df& lookDirection,
                                          const core::vector3df& velocityPerSecond,
                                          const core::vector3df& upVector)
{
	std::lock_guard<std::mutex> guard(Streamer.getMutex());
	collectFinishedLocked();
	ALfloat at[3];
	toOpenAL(position, at);
	alListenerfv(AL_POSITION, at);
	toOpenAL(velocityPerSecond, at);
	alListenerfv(AL_VELOCITY, at);
	// Without a direction the listener keeps the orientation it had.
	if (lookDirection.getLengthSQ() <= 0.f || upVector.getLengthSQ() <= 0.f)
		return;
	// OpenAL takes the look direction and the up vector as one array of six values, in this order.
	ALfloat orientation[6];
	toOpenAL(lookDirection, orientation);
	toOpenAL(upVector, orientation + 3);
	alListenerfv(AL_ORIENTATION, orientation);
}

IOrvSoundSource* COrvSoundEngine::getSoundSource(const c8* name)
{
	if (!name)
		return nullptr;
	const auto found = SourcesByName.find(name);
	return found == SourcesByName.end() ? nullptr : found->second;
}

u32 COrvSoundEngine::getSoundSourceCount() const
{
	return static_cast<u32>(Sources.size());
}

IOrvSoundSource* COrvSoundEngine::getSoundSourceByIndex(u32 index)
{
	return index < Sources.size() ? Sources[index] : nullptr;
}

IOrvSoundSource* COrvSoundEngine::addSoundSourceFromMemory(const c8* name, const void* data, u32 length)
{
	if (!name || !name[0] || !data)
	{
		logLine("Could not register a sound from memory: it has no name or no bytes");
		return nullptr;
	}
	// Names are unique. A second registration is refused because the map entry would be replaced
	// while sounds may still be playing from the first source.
	if (getSoundSource(name))
	{
		logLine(core::stringc("Could not register sound ") + name + ": the name is taken");
		return nullptr;
	}
	COrvSoundSource* source = new COrvSoundSource(name, data, length);
	core::stringc error;
	// A source is registered only after its probe succeeds, so those found by name have passed it.
	// On failure the drop gives up the sole reference.
	if (!source->probe(Parameters.StreamAboveSeconds, error))
	{
		logLine(core::stringc("Could not register sound ") + name + ": " + error);
		source->drop();
		return nullptr;
	}
	addSourceLocked(source);
	return source;
}

IOrvSound* COrvSoundEngine::play2D(const c8* name, bool looped, bool startPaused, bool track)
{
	return play(name, false, core::vector3df(), looped, startPaused, track);
}

IOrvSound* COrvSoundEngine::play3D(const c8* name, const core::vector3df& position, bool looped,
                                   bool startPaused, bool track)
{
	return play(name, true, position, looped, startPaused, track);
}

IOrvSound* COrvSoundEngine::play(const c8* name, bool is3D, const core::vector3df& position, bool looped,
                                 bool startPaused, bool track)
{
	std::lock_guard<std::mutex> guard(Streamer.getMutex());
	// Collecting before taking a channel returns the OpenAL sources of sounds that have ended,
	// which may free the one needed below.
	collectFinishedLocked();
	COrvSoundSource* source = findOrLoadLocked(name);
	if (!source)
		return nullptr;
	// This comes after loading, so the source stays registered even when there is no channel, and
	// a later play finds it at once.
	if (FreeAlSources.empty())
	{
		logLine(core::stringc("Could not play sound ") + name + ": every sound channel is in use");
		return nullptr;
	}
	const ALuint alSource = FreeAlSources.back();
	FreeAlSources.pop_back();
	// The OpenAL source may still have the gain, position or distances of the sound that used it
	// before.
	resetAlSource(alSource);
	COrvSound* sound = new COrvSound(this, source, is3D);
	core::stringc error;
	if (!sound->startLocked(alSource, looped, position, getStreamChunkFrames(*source),
	                        Parameters.StreamChunkCount, error))
	{
		// A failed start leaves the OpenAL source with the engine, so it must be put back here or
		// the pool would shrink by one with each failure.
		recycleAlSource(alSource);
		sound->drop();
		logLine(core::stringc("Could not play sound ") + name + ": " + error);
		return nullptr;
	}
	Active.push_back(sound);
	if (sound->isStreamed())
		Streamer.addLocked(sound);
	// The sound is queued but paused until now. Starting it last means that it is already listed
	// in Active and known to the streamer when it begins.
	if (!startPaused)
		sound->setPausedLocked(false);
	// Without a handle only the engine's reference remains. If such a sound was also started
	// paused, nobody can resume it, and the next collection ends it.
	if (!track)
		return nullptr;
	// The creation reference belongs to Active; this second one is the caller's, who has to drop
	// it.
	sound->grab();
	return sound;
}

COrvSoundSource* COrvSoundEngine::findOrLoadLocked(const c8* name)
{
	if (!name || !name[0])
	{
		logLine("Could not play a sound: it has no name");
		return nullptr;
	}
	// The first play loads a sound and later ones share its source. A failed load is not
	// remembered, so the next play of that name tries again.
	if (IOrvSoundSource* known = getSoundSource(name))
		return static_cast<COrvSoundSource*>(known);
	COrvSoundSource* source = new COrvSoundSource(name);
	core::stringc error;
	if (!source->probe(Parameters.StreamAboveSeconds, error))
	{
		logLine(core::stringc("Could not load sound ") + name + ": " + error);
		source->drop();
		return nullptr;
	}
	addSourceLocked(source);
	return source;
}

void COrvSoundEngine::addSourceLocked(COrvSoundSource* source)
{
	// The map holds bare pointers for lookup. The creation reference belongs to Sources, through
	// which the destructor drops each one.
	SourcesByName[source->getName()] = source;
	Sources.push_back(source);
}

// At 44100 Hz a chunk of 100 ms is 100 * 44100 / 1000 = 4410 frames. At 8000 Hz one of 20 ms would
// be 160 and is raised to 256. The product is taken in 64 bits because long chunks overflow 32:
// 100000 ms at 44100 Hz gives 4410000000.
u32 COrvSoundEngine::getStreamChunkFrames(const COrvSoundSource& source) const
{
	return std::max<u32>(
	    256, static_cast<u32>(static_cast<u64>(Parameters.StreamChunkMs) * source.getSampleRate() / 1000));
}

void COrvSoundEngine::stopAllSounds()
{
	std::lock_guard<std::mutex> guard(Streamer.getMutex());
	// Each removal shortens Active by one, which ends the loop. Taking the last element avoids
	// moving the others.
	while (!Active.empty())
		removeActiveLocked(Active.back());
}

void COrvSoundEngine::stopAllSoundsOfSoundSource(IOrvSoundSource* source)
{
	if (!source)
		return;
	std::lock_guard<std::mutex> guard(Streamer.getMutex());
	// The loop runs over a copy because removeActiveLocked erases from Active, which would
	// invalidate an iteration over it.
	std::vector<COrvSound*> playing = Active;
	for (COrvSound* sound : playing)
		if (static_cast<IOrvSoundSource*>(sound->getSource()) == source)
			removeActiveLocked(sound);
}

void COrvSoundEngine::setSoundVolume(f32 volume)
{
	MasterVolume = std::clamp(volume, 0.f, 1.f);
	alListenerf(AL_GAIN, MasterVolume);
}

u32 COrvSoundEngine::getActiveSoundCount()
{
	std::lock_guard<std::mutex> guard(Streamer.getMutex());
	collectFinishedLocked();
	return static_cast<u32>(Active.size());
}

void COrvSoundEngine::pauseSound(COrvSound* sound, bool paused)
{
	std::lock_guard<std::mutex> guard(Streamer.getMutex());
	sound->setPausedLocked(paused);
}

bool COrvSoundEngine::isSoundFinished(COrvSound* sound)
{
	std::lock_guard<std::mutex> guard(Streamer.getMutex());
	// Checked under the lock because another call may have finished the sound since its handle was
	// asked. The order matters too, as isDoneLocked also answers true for a finished sound, which
	// needs no removal.
	if (sound->hasFinished())
		return true;
	if (!sound->isDoneLocked())
		return false;
	// A sound found done is removed right away, so its OpenAL source is free again without waiting
	// for the next collection.
	removeActiveLocked(sound);
	return true;
}

void COrvSoundEngine::stopSound(COrvSound* sound)
{
	std::lock_guard<std::mutex> guard(Streamer.getMutex());
	if (!sound->hasFinished())
		removeActiveLocked(sound);
}

void COrvSoundEngine::recycleAlSource(ALuint alSource)
{
	// The buffer can be detached only from a source that is not playing, hence the stop first. The
	// lock must be held once sounds can play, since the free list is shared.
	alSourceStop(alSource);
	alSourcei(alSource, AL_BUFFER, 0);
	FreeAlSources.push_back(alSource);
}

void COrvSoundEngine::collectFinishedLocked()
{
	// The survivors go into a new list that keeps their order and replaces Active at the end, so
	// nothing is erased during the loop.
	std::vector<COrvSound*> stillPlaying;
	stillPlaying.reserve(Active.size());
	for (COrvSound* sound : Active)
	{
		if (!sound->isDoneLocked())
		{
			stillPlaying.push_back(sound);
			continue;
		}
		// The streamer must forget the sound first, because the drop may delete it. Finishing
		// comes before the drop for the same reason.
		Streamer.removeLocked(sound);
		sound->finishLocked();
		sound->drop();
	}
	Active.swap(stillPlaying);
}

void COrvSoundEngine::removeActiveLocked(COrvSound* sound)
{
	// A sound that is no longer listed is left alone, so a repeated removal cannot drop the
	// engine's reference twice.
	const auto found = std::find(Active.begin(), Active.end(), sound);
	if (found == Active.end())
		return;
	Active.erase(found);
	Streamer.removeLocked(sound);
	sound->finishLocked();
	sound->drop();
}

void COrvSoundEngine::resetAlSource(ALuint alSource)
{
	alSourceStop(alSource);
	alSourcei(alSource, AL_BUFFER, 0);
	alSourcei(alSource, AL_LOOPING, AL_FALSE);
	// Relative placement at the zero position is the state a 2D sound needs.
	// COrvSound::startLocked switches it off for a 3D sound and then sets the position and
	// distances.
	alSourcei(alSource, AL_SOURCE_RELATIVE, AL_TRUE);
	alSource3f(alSource, AL_POSITION, 0.f, 0.f, 0.f);
	alSource3f(alSource, AL_VELOCITY, 0.f, 0.f, 0.f);
	alSourcef(alSource, AL_GAIN, 1.f);
	alSourcef(alSource, AL_PITCH, 1.f);
	alSourcef(alSource, AL_ROLLOFF_FACTOR, 1.f);
	alSourcef(alSource, AL_REFERENCE_DISTANCE, 1.f);
	alSourcef(alSource, AL_MAX_DISTANCE, FLT_MAX);
}

void COrvSoundEngine::logLine(const core::stringc& line) const
{
	logTo(Logger, line);
}
