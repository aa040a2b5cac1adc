#ifndef C_ORV_SOUND_SOURCE_H_INCLUDED
#define C_ORV_SOUND_SOURCE_H_INCLUDED

#include "platform/IOrvSoundEngine.h"

#include <AL/al.h>
#include <irrString.h>
#include <vector>

class COrvSoundDecoder;

//! A sound file known to the engine by name: a path it reads when needed, or its own copy of
//! registered bytes. Short sounds are decoded once into OpenAL buffers that every play shares;
//! long ones are streamed, each play through a decoder of its own. Main thread only, except that
//! stream threads may open decoders on it at any time (the bytes never change once made).
class COrvSoundSource : public IOrvSoundSource
{
public:
	//! A source that reads the file at path, named after it.
	explicit COrvSoundSource(const irr::c8* path);
	//! A source over a copy of the bytes.
	COrvSoundSource(const irr::c8* name, const void* data, irr::u32 length);
	~COrvSoundSource() override;

	const irr::c8* getName() const override { return Name.c_str(); }

	//! Opens the sound once to check it and to learn its length; sounds longer than
	//! streamAboveSeconds will stream. False with the reason in error when it is no sound.
	bool probe(irr::f32 streamAboveSeconds, irr::core::stringc& error);
	bool isStreamed() const { return Streamed; }
	irr::u32 getChannelCount() const { return ChannelCount; }
	irr::u32 getSampleRate() const { return SampleRate; }

	//! Opens a decoder at the first frame; for streaming, one per play.
	bool openDecoder(COrvSoundDecoder& decoder) const;

	//! The decoded sound in one buffer, made on first use; mono for 3D sounds, else the file's own
	//! layout when it is mono or stereo. 0 with the reason in error when decoding failed.
	ALuint getBuffer(bool mono, irr::core::stringc& error);

	//! OpenAL channel layout a play uses: 3D sounds and files of more than two channels mix
	//! down to mono.
	bool playsAsMono(bool is3D) const { return is3D || ChannelCount != 2; }

	//! Deletes the decoded buffers; the engine calls it while its context still exists and after
	//! no OpenAL source uses them. The source can decode again afterwards.
	void releaseBuffers();

private:
	ALuint decodeBuffer(bool mono, irr::core::stringc& error) const;

	irr::core::stringc Name;
	bool FromMemory;
	std::vector<irr::u8> Bytes;
	bool Streamed;
	irr::u32 ChannelCount;
	irr::u32 SampleRate;
	irr::u32 MaxStaticFrames;
	ALuint MonoBuffer;
	ALuint NativeBuffer;
};

#endif
