#ifndef C_ORV_SOUND_DECODER_H_INCLUDED
#define C_ORV_SOUND_DECODER_H_INCLUDED

#include <irrTypes.h>
#include <irrString.h>
#include <sndfile.h>
#include <vector>

//! Reads one sound file (anything libsndfile reads: WAV, Ogg Vorbis, FLAC, MP3...) from a path or
//! from bytes in memory, as 16-bit samples in one or two channels. Not shared between threads; the
//! bytes of a memory decoder must outlive it and are only read.
class COrvSoundDecoder
{
public:
	COrvSoundDecoder();
	~COrvSoundDecoder();
	COrvSoundDecoder(const COrvSoundDecoder&) = delete;
	COrvSoundDecoder& operator=(const COrvSoundDecoder&) = delete;

	//! False when the file is missing or no sound libsndfile reads; getError() then says why.
	bool openFile(const irr::c8* path);
	bool openMemory(const irr::u8* data, irr::u32 length);
	//! Closes the file; reads then give nothing.
	void close();
	bool isOpen() const { return File != nullptr; }

	const irr::c8* getError() const { return Error.c_str(); }
	irr::u32 getChannelCount() const { return Info.channels > 0 ? static_cast<irr::u32>(Info.channels) : 0; }
	irr::u32 getSampleRate() const
	{
		return Info.samplerate > 0 ? static_cast<irr::u32>(Info.samplerate) : 0;
	}
	//! Frames the file claims to hold; some formats only estimate it.
	irr::s64 getFrameCount() const { return Info.frames; }

	//! Reads up to frameCount frames into out, which holds frameCount * outputChannels samples.
	//! outputChannels is the file's count, or 1 to mix every channel down to mono. Returns the
	//! frames read; 0 at the end or on a read error.
	irr::u32 read(irr::s16* out, irr::u32 frameCount, irr::u32 outputChannels);

	//! Back to the first frame, for looping; false when the file cannot seek.
	bool rewind();

private:
	struct SMemoryView
	{
		const irr::u8* Data = nullptr;
		sf_count_t Length = 0;
		sf_count_t Position = 0;
	};

	static sf_count_t memoryLength(void* user);
	static sf_count_t memorySeek(sf_count_t offset, int whence, void* user);
	static sf_count_t memoryRead(void* target, sf_count_t count, void* user);
	static sf_count_t memoryWrite(const void* source, sf_count_t count, void* user);
	static sf_count_t memoryTell(void* user);

	bool checkOpened(SNDFILE* file);
	irr::u32 readMixedDown(irr::s16* out, irr::u32 frameCount);

	SNDFILE* File;
	SF_INFO Info;
	SMemoryView Memory;
	irr::core::stringc Error;
	std::vector<irr::s16> Scratch;
};

#endif
