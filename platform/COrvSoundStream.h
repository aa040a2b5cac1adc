#ifndef C_ORV_SOUND_STREAM_H_INCLUDED
#define C_ORV_SOUND_STREAM_H_INCLUDED

#include "platform/COrvSoundDecoder.h"

#include <AL/al.h>
#include <irrString.h>
#include <vector>

class COrvSoundSource;

//! The decoding side of one streamed play: a decoder of its own and a small ring of OpenAL
//! buffers queued on the play's source, refilled chunk by chunk as they finish playing, so only a
//! few chunks of a long file are ever decoded at once. Its owner serialises every call.
class COrvSoundStream
{
public:
	//! chunkFrames frames per buffer, chunkCount buffers.
	COrvSoundStream(irr::u32 chunkFrames, irr::u32 chunkCount);
	~COrvSoundStream();
	COrvSoundStream(const COrvSoundStream&) = delete;
	COrvSoundStream& operator=(const COrvSoundStream&) = delete;

	//! Opens a decoder on the source and queues the first chunks on alSource, which must hold no
	//! buffer. False with the reason in error.
	bool start(const COrvSoundSource& source, bool mono, bool looped, ALuint alSource,
	           irr::core::stringc& error);

	//! Refills the chunks that have played and queues them again. With resume set it restarts the
	//! source when it ran dry before the refill, so a late refill costs a short pause, never the
	//! rest of the sound; a paused play passes false and stays silent.
	void service(ALuint alSource, bool resume);

	//! True once every frame of a sound that does not loop has been queued and played.
	bool hasPlayedOut(ALuint alSource) const;

	//! Stops alSource, takes the buffers off it and deletes them.
	void release(ALuint alSource);

private:
	bool fillBuffer(ALuint buffer);
	irr::u32 decodeChunk();

	COrvSoundDecoder Decoder;
	irr::u32 ChunkFrames;
	std::vector<ALuint> Buffers;
	std::vector<irr::s16> Pcm;
	irr::u32 Channels;
	irr::u32 SampleRate;
	bool Looped;
	bool DecoderFinished;
};

#endif
