/*
 * Keeps a streamed play supplied with sound. start opens the decoder, makes the buffers and queues
 * the first chunks; service then swaps played chunks for new ones until decodeChunk meets the end
 * and sets DecoderFinished. From then on the queue just drains, and hasPlayedOut can turn true.
 * release ends the play and frees what start made.
 */
#include "platform/COrvSoundStream.h"

#include "platform/COrvSoundSource.h"

using namespace irr;

COrvSoundStream::COrvSoundStream(u32 chunkFrames, u32 chunkCount)
    : ChunkFrames(chunkFrames), Buffers(chunkCount, 0), Channels(1), SampleRate(0), Looped(false),
      DecoderFinished(false)
{
}

COrvSoundStream::~COrvSoundStream()
{
	for (ALuint& buffer : Buffers)
		if (buffer)
			alDeleteBuffers(1, &buffer);
}

bool COrvSoundStream::start(const COrvSoundSource& source, bool mono, bool looped, ALuint alSource,
                            core::stringc& error)
{
	if (!source.openDecoder(Decoder))
	{
		error = Decoder.getError();
		return false;
	}
	Channels = mono ? 1 : Decoder.getChannelCount();
	SampleRate = Decoder.getSampleRate();
	Looped = looped;
	Pcm.resize(static_cast<size_t>(ChunkFrames) * Channels);
	alGetError();
	alGenBuffers(static_cast<ALsizei>(Buffers.size()), Buffers.data());
	if (alGetError() != AL_NO_ERROR)
	{
		// Zeroed names keep the destructor from deleting buffers that were never made.
		Buffers.assign(Buffers.size(), 0);
		error = "OpenAL has no buffers left";
		return false;
	}
	u32 queued = 0;
	// A short sound fills fewer buffers: 600 ms in chunks of 250 ms queues 250, 250 and 100 and
	// leaves the fourth unused. Unused buffers stay in Buffers and are deleted with the rest.
	for (ALuint buffer : Buffers)
	{
		if (!fillBuffer(buffer))
			break;
		alSourceQueueBuffers(alSource, 1, &buffer);
		++queued;
	}
	if (queued == 0)
		error = "the file holds no audio";
	return queued > 0;
}

void COrvSoundStream::service(ALuint alSource, bool resume)
{
	ALint processed = 0;
	alGetSourcei(alSource, AL_BUFFERS_PROCESSED, &processed);
	for (; processed > 0; --processed)
	{
		// OpenAL hands back the oldest played buffer. One that gets no new data stays off the
		// queue, which is how the queue empties at the end.
		ALuint buffer = 0;
		alSourceUnqueueBuffers(alSource, 1, &buffer);
		if (!DecoderFinished && fillBuffer(buffer))
			alSourceQueueBuffers(alSource, 1, &buffer);
	}
	if (!resume)
		return;
	ALint state = AL_STOPPED;
	ALint queued = 0;
	alGetSourcei(alSource, AL_SOURCE_STATE, &state);
	alGetSourcei(alSource, AL_BUFFERS_QUEUED, &queued);
	// OpenAL stops a source that runs out of buffers. Sources that are paused or were not yet
	// started are in other states and are left alone.
	if (state == AL_STOPPED && queued > 0)
		alSourcePlay(alSource);
}

bool COrvSoundStream::hasPlayedOut(ALuint alSource) const
{
	// While there is more to decode, a stopped source has only run dry and service can revive it.
	if (!DecoderFinished)
		return false;
	ALint state = AL_STOPPED;
	alGetSourcei(alSource, AL_SOURCE_STATE, &state);
	return state == AL_STOPPED;
}

void COrvSoundStream::release(ALuint alSource)
{
	// The order matters: OpenAL takes the queue off only when the source is not playing or paused,
	// and refuses to delete a buffer still attached to a source.
	alSourceStop(alSource);
	alSourcei(alSource, AL_BUFFER, 0);
	for (ALuint& buffer : Buffers)
		if (buffer)
			alDeleteBuffers(1, &buffer);
	Buffers.assign(Buffers.size(), 0);
	Decoder.close();
}

bool COrvSoundStream::fillBuffer(ALuint buffer)
{
	const u32 frames = decodeChunk();
	if (frames == 0)
		return false;
	alBufferData(buffer, Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, Pcm.data(),
	             static_cast<ALsizei>(static_cast<size_t>(frames) * Channels * sizeof(s16)),
	             static_cast<ALsizei>(SampleRate));
	return true;
}

u32 COrvSoundStream::decodeChunk()
{
	u32 frames = 0;
	// Allows one rewind without data in between, so a looped file that yields nothing cannot spin
	// here forever. A loop of 4000 frames fills a chunk of 11025 as 4000, 4000 and 3025, and the
	// next chunk goes on from there.
	bool readSinceRewind = true;
	while (frames < ChunkFrames && !DecoderFinished)
	{
		const u32 got =
		    Decoder.read(Pcm.data() + static_cast<size_t>(frames) * Channels, ChunkFrames - frames, Channels);
		frames += got;
		if (got > 0)
		{
			readSinceRewind = true;
			continue;
		}
		// The end: a looped sound goes on from its first frame in the same chunk, without a gap.
		if (Looped && readSinceRewind && Decoder.rewind())
			readSinceRewind = false;
		else
			DecoderFinished = true;
	}
	return frames;
}
