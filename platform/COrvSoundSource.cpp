/*
 * Checks a sound, then supplies it either as a fresh decoder for streaming or as decoded OpenAL
 * buffers. A successful probe must come before getBuffer, because it sets the sample rate and the
 * frame cap that decodeBuffer works with; until then the cap is 0 and nothing would be decoded.
 * Both paths read through openDecoder, which hides whether the bytes come from memory or from a
 * file.
 */
#include "platform/COrvSoundSource.h"

#include "platform/COrvSoundDecoder.h"

#include <cstring>

using namespace irr;

namespace
{
const u32 DECODE_BLOCK_FRAMES = 16384;
}

COrvSoundSource::COrvSoundSource(const c8* path)
    : Name(path), FromMemory(false), Streamed(false), ChannelCount(0), SampleRate(0), MaxStaticFrames(0),
      MonoBuffer(0), NativeBuffer(0)
{
}

COrvSoundSource::COrvSoundSource(const c8* name, const void* data, u32 length)
    : Name(name), FromMemory(true),
      Bytes(static_cast<const u8*>(data), static_cast<const u8*>(data) + length), Streamed(false),
      ChannelCount(0), SampleRate(0), MaxStaticFrames(0), MonoBuffer(0), NativeBuffer(0)
{
}

COrvSoundSource::~COrvSoundSource()
{
	releaseBuffers();
}

bool COrvSoundSource::probe(f32 streamAboveSeconds, core::stringc& error)
{
	COrvSoundDecoder decoder;
	if (!openDecoder(decoder))
	{
		error = decoder.getError();
		return false;
	}
	ChannelCount = decoder.getChannelCount();
	SampleRate = decoder.getSampleRate();
	// A 44100 Hz file of 220500 frames lasts 5 seconds; with a limit of 5 it does not stream,
	// since only a longer one does.
	const f64 seconds = static_cast<f64>(decoder.getFrameCount()) / SampleRate;
	Streamed = seconds > streamAboveSeconds;
	// A file may hold more frames than its header claims; a decoded sound stops at twice the
	// streaming length, so a lying header cannot make it take unbounded memory.
	MaxStaticFrames = static_cast<u32>((2.0 * streamAboveSeconds + 1.0) * SampleRate);
	return true;
}

bool COrvSoundSource::openDecoder(COrvSoundDecoder& decoder) const
{
	if (FromMemory)
		return decoder.openMemory(Bytes.data(), static_cast<u32>(Bytes.size()));
	return decoder.openFile(Name.c_str());
}

ALuint COrvSoundSource::getBuffer(bool mono, core::stringc& error)
{
	// The reference keeps a new buffer name in the member. A failed decode leaves 0 there, so the
	// next call tries again.
	ALuint& buffer = mono ? MonoBuffer : NativeBuffer;
	if (!buffer)
		buffer = decodeBuffer(mono, error);
	return buffer;
}

ALuint COrvSoundSource::decodeBuffer(bool mono, core::stringc& error) const
{
	COrvSoundDecoder decoder;
	if (!openDecoder(decoder))
	{
		error = decoder.getError();
		return 0;
	}
	const u32 channels = mono ? 1 : decoder.getChannelCount();
	std::vector<s16> samples;
	u32 frames = 0;
	// The cap is checked between blocks, so the total can pass it: with a cap of 485100 frames, a
	// 30th full block still goes in and gives 491520.
	while (frames < MaxStaticFrames)
	{
		samples.resize(static_cast<size_t>(frames + DECODE_BLOCK_FRAMES) * channels);
		const u32 got = decoder.read(samples.data() + static_cast<size_t>(frames) * channels,
		                             DECODE_BLOCK_FRAMES, channels);
		if (got == 0)
			break;
		frames += got;
	}
	if (frames == 0)
	{
		error = "the file holds no audio";
		return 0;
	}
	ALuint buffer = 0;
	// Clears an older error, so that the check below reports on these calls alone.
	alGetError();
	alGenBuffers(1, &buffer);
	alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
	             static_cast<ALsizei>(static_cast<size_t>(frames) * channels * sizeof(s16)),
	             static_cast<ALsizei>(SampleRate));
	if (alGetError() != AL_NO_ERROR)
	{
		if (alIsBuffer(buffer))
			alDeleteBuffers(1, &buffer);
		error = "OpenAL refused the decoded samples";
		return 0;
	}
	return buffer;
}

void COrvSoundSource::releaseBuffers()
{
	if (MonoBuffer)
		alDeleteBuffers(1, &MonoBuffer);
	if (NativeBuffer)
		alDeleteBuffers(1, &NativeBuffer);
	// With the names at 0 the next getBuffer decodes anew, and a second release, such as the
	// destructor's, deletes nothing twice.
	MonoBuffer = 0;
	NativeBuffer = 0;
}
