/*
 * Sound passes through two stages here: decoded samples collect in Pending, and serviceLocked()
 * moves them chunk by chunk into a fixed set of OpenAL buffers queued on one source. A buffer is
 * in FreeBuffers or on the source, and comes back once it has played. Mutex guards all of this,
 * since the decoding thread and the main thread both call in; serviceLocked() expects it to be
 * held already.
 */
#include "platform/COrvVideoSoundTrack.h"

#include <AL/alc.h>

#include <algorithm>
#include <cstdio>

using namespace irr;

namespace
{
const u32 CHUNK_FRAMES = 2048;
const u32 CHUNK_COUNT = 8;
const u32 MOST_PENDING_FRAMES = 2 * COrvVideoSoundTrack::RATE;
} // namespace

COrvVideoSoundTrack* COrvVideoSoundTrack::create()
{
	if (!alcGetCurrentContext())
		return nullptr;
	// Clears an error left by earlier calls, so that the checks below see only this function's
	// own.
	alGetError();
	COrvVideoSoundTrack* track = new COrvVideoSoundTrack();
	alGenSources(1, &track->Source);
	if (alGetError() != AL_NO_ERROR)
	{
		delete track;
		return nullptr;
	}
	track->Buffers.resize(CHUNK_COUNT);
	alGenBuffers(ALsizei(CHUNK_COUNT), track->Buffers.data());
	if (alGetError() != AL_NO_ERROR)
	{
		// The names were not made, so the destructor must find nothing to delete.
		track->Buffers.clear();
		delete track;
		return nullptr;
	}
	track->FreeBuffers = track->Buffers;
	// Flat, at the listener.
	alSourcei(track->Source, AL_SOURCE_RELATIVE, AL_TRUE);
	alSource3f(track->Source, AL_POSITION, 0.f, 0.f, 0.f);
	return track;
}

COrvVideoSoundTrack::~COrvVideoSoundTrack()
{
	if (Source)
	{
		alSourceStop(Source);
		// OpenAL refuses to delete a buffer still attached to a source, so the queue is detached
		// first.
		alSourcei(Source, AL_BUFFER, 0);
		alDeleteSources(1, &Source);
	}
	if (!Buffers.empty())
		alDeleteBuffers(ALsizei(Buffers.size()), Buffers.data());
}

void COrvVideoSoundTrack::queue(const s16* samples, u32 frames)
{
	std::lock_guard<std::mutex> guard(Mutex);
	// Beyond two seconds (88200 frames) the oldest samples go, not the new ones.
	Pending.insert(Pending.end(), samples, samples + size_t(frames) * CHANNELS);
	if (Pending.size() > size_t(MOST_PENDING_FRAMES) * CHANNELS)
		Pending.erase(Pending.begin(), Pending.end() - size_t(MOST_PENDING_FRAMES) * CHANNELS);
	serviceLocked();
}

void COrvVideoSoundTrack::update()
{
	std::lock_guard<std::mutex> guard(Mutex);
	serviceLocked();
}

void COrvVideoSoundTrack::serviceLocked()
{
	ALint processed = 0;
	alGetSourcei(Source, AL_BUFFERS_PROCESSED, &processed);
	for (ALint i = 0; i < processed; ++i)
	{
		ALuint buffer = 0;
		alSourceUnqueueBuffers(Source, 1, &buffer);
		FreeBuffers.push_back(buffer);
	}
	// Only full chunks are uploaded; a rest below 2048 frames waits in Pending for more samples.
	while (!FreeBuffers.empty() && Pending.size() >= size_t(CHUNK_FRAMES) * CHANNELS)
	{
		const ALuint buffer = FreeBuffers.back();
		FreeBuffers.pop_back();
		const size_t samples = size_t(CHUNK_FRAMES) * CHANNELS;
		alBufferData(buffer, AL_FORMAT_STEREO16, Pending.data(), ALsizei(samples * sizeof(s16)),
		             ALsizei(RATE));
		Pending.erase(Pending.begin(), Pending.begin() + samples);
		alSourceQueueBuffers(Source, 1, &buffer);
	}
	// A source that ran dry starts again once there is sound for it.
	ALint state = AL_STOPPED, queued = 0;
	// A paused source also gets here, which is how play() resumes it.
	alGetSourcei(Source, AL_SOURCE_STATE, &state);
	alGetSourcei(Source, AL_BUFFERS_QUEUED, &queued);
	if (Playing && state != AL_PLAYING && queued > 0)
		alSourcePlay(Source);
}

bool COrvVideoSoundTrack::isHungry()
{
	std::lock_guard<std::mutex> guard(Mutex);
	ALint queued = 0;
	alGetSourcei(Source, AL_BUFFERS_QUEUED, &queued);
	// Eight queued chunks are 16384 frames, so Pending must hold 5666 more to reach the limit of
	// 22050.
	const size_t frames = size_t(queued) * CHUNK_FRAMES + Pending.size() / CHANNELS;
	return frames < RATE / 2;
}

void COrvVideoSoundTrack::play()
{
	std::lock_guard<std::mutex> guard(Mutex);
	Playing = true;
	serviceLocked();
}

void COrvVideoSoundTrack::pause()
{
	std::lock_guard<std::mutex> guard(Mutex);
	Playing = false;
	alSourcePause(Source);
}

void COrvVideoSoundTrack::flush(bool keepPlaying)
{
	std::lock_guard<std::mutex> guard(Mutex);
	Playing = Playing && keepPlaying;
	alSourceStop(Source);
	alSourcei(Source, AL_BUFFER, 0);
	// Detaching emptied the source's queue, so every buffer is free again, played or not.
	FreeBuffers = Buffers;
	Pending.clear();
}
