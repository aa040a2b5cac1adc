/*
 * Plays one sound source on one OpenAL source, either from a single buffer or through a stream
 * that queues chunks. The engine calls startLocked once, then setPausedLocked to begin, and
 * finishLocked at the end. Handle calls for pausing, stopping and asking for the end go back to
 * the engine, which takes its lock and calls the matching locked method here. hasPlayback() gates
 * the direct OpenAL calls, so they do nothing before a successful start and after the finish.
 */
#include "platform/COrvSound.h"

#include "platform/COrvSoundEngine.h"
#include "platform/COrvSoundSource.h"
#include "platform/COrvSoundStream.h"

#include <algorithm>
#include <cfloat>

using namespace irr;

// The engine is a plain pointer without a reference, cleared by finishLocked. Paused starts true,
// so the first setPausedLocked(false) counts as a change and starts playback.
COrvSound::COrvSound(COrvSoundEngine* engine, COrvSoundSource* source, bool is3D)
    : Engine(engine), Source(source), Stream(nullptr), AlSource(0), HasAlSource(false), Is3D(is3D),
      Paused(true), Finished(false), MinDistance(1.f), MaxDistance(FLT_MAX)
{
	Source->grab();
}

COrvSound::~COrvSound()
{
	// The stream object lives until here, even though finishLocked has already released its hold
	// on the OpenAL source; isStreamed() thus stays true after the finish.
	delete Stream;
	Source->drop();
}

void COrvSound::setVolume(f32 volume)
{
	if (hasPlayback())
		alSourcef(AlSource, AL_GAIN, std::clamp(volume, 0.f, 1.f));
}

void COrvSound::setMinMaxDistance(f32 minDistance, f32 maxDistance)
{
	// Zero or less leaves a bound as it was. setMinDistance and setMaxDistance rely on this by
	// passing 0 for the other one.
	if (minDistance > 0.f)
		MinDistance = minDistance;
	if (maxDistance > 0.f)
		MaxDistance = maxDistance;
	applyDistances();
}

void COrvSound::setMinDistance(f32 minDistance)
{
	setMinMaxDistance(minDistance, 0.f);
}

void COrvSound::setMaxDistance(f32 maxDistance)
{
	setMinMaxDistance(0.f, maxDistance);
}

void COrvSound::applyDistances()
{
	if (!hasPlayback() || !Is3D)
		return;
	// Inverse distance, clamped: full volume inside the minimum, fading as minimum / distance,
	// and constant beyond the maximum. A maximum below the minimum would raise the volume instead.
	alSourcef(AlSource, AL_REFERENCE_DISTANCE, MinDistance);
	// A minimum of 10 with a maximum of 5 sends 10 here. With a maximum of 100, a sound at
	// distance 40 plays at 10 / 40 = 0.25 of its volume.
	alSourcef(AlSource, AL_MAX_DISTANCE, std::max(MinDistance, MaxDistance));
}

void COrvSound::setPosition(const core::vector3df& position)
{
	if (!hasPlayback() || !Is3D)
		return;
	ALfloat at[3];
	COrvSoundEngine::toOpenAL(position, at);
	alSourcefv(AlSource, AL_POSITION, at);
}

void COrvSound::setIsPaused(bool paused)
{
	if (Engine)
		Engine->pauseSound(this, paused);
}

bool COrvSound::isFinished()
{
	return !Engine || Engine->isSoundFinished(this);
}

void COrvSound::stop()
{
	if (Engine)
		Engine->stopSound(this);
}

bool COrvSound::startLocked(ALuint alSource, bool looped, const core::vector3df& position,
                            u32 streamChunkFrames, u32 streamChunkCount, core::stringc& error)
{
	const bool mono = Source->playsAsMono(Is3D);
	if (Source->isStreamed())
	{
		Stream = new COrvSoundStream(streamChunkFrames, streamChunkCount);
		if (!Stream->start(*Source, mono, looped, alSource, error))
		{
			// The engine puts the OpenAL source back into use after a failure, so the stream has
			// to let go of it first. HasAlSource is still false here, which keeps this sound from
			// returning the source as well.
			Stream->release(alSource);
			delete Stream;
			Stream = nullptr;
			return false;
		}
	}
	else
	{
		const ALuint buffer = Source->getBuffer(mono, error);
		if (!buffer)
			return false;
		alSourcei(alSource, AL_BUFFER, static_cast<ALint>(buffer));
		alSourcei(alSource, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
	}
	// Set only after queuing has succeeded, and before setPosition and applyDistances, which
	// return at once while hasPlayback() is false.
	AlSource = alSource;
	HasAlSource = true;
	// A 2D sound is placed relative to the listener and keeps the zero position from the engine's
	// reset, so it moves along with the listener.
	alSourcei(AlSource, AL_SOURCE_RELATIVE, Is3D ? AL_FALSE : AL_TRUE);
	if (Is3D)
	{
		setPosition(position);
		applyDistances();
	}
	return true;
}

void COrvSound::setPausedLocked(bool paused)
{
	// An unchanged state must not reach OpenAL: playing a source that already plays would restart
	// it from the beginning.
	if (!hasPlayback() || paused == Paused)
		return;
	Paused = paused;
	if (paused)
		alSourcePause(AlSource);
	else
		alSourcePlay(AlSource);
}

bool COrvSound::isDoneLocked() const
{
	if (!hasPlayback())
		return true;
	// The engine holds the only reference left: nobody can unpause this sound any more.
	if (Paused && getReferenceCount() <= 1)
		return true;
	// A streamed source can also stop because its queue ran empty, so its state alone does not
	// prove the end and the stream is asked.
	if (Stream)
		return Stream->hasPlayedOut(AlSource);
	// A source that is paused or was never started has another state and counts as not done. The
	// initial value makes a failed query count as done.
	ALint state = AL_STOPPED;
	alGetSourcei(AlSource, AL_SOURCE_STATE, &state);
	return state == AL_STOPPED;
}

void COrvSound::serviceStreamLocked()
{
	if (Stream && hasPlayback())
		Stream->service(AlSource, !Paused);
}

void COrvSound::finishLocked()
{
	Finished = true;
	if (hasPlayback())
	{
		// The stream lets go before recycling, because the engine may hand the OpenAL source to
		// the next sound afterwards.
		if (Stream)
			Stream->release(AlSource);
		HasAlSource = false;
		Engine->recycleAlSource(AlSource);
	}
	// A finished sound needs its engine no more, and a handle may outlive the engine.
	Engine = nullptr;
}
