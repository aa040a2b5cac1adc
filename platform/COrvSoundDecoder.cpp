/*
 * Decodes audio through libsndfile into 16-bit frames, from a path or from a block of memory
 * presented as a virtual file. Both open methods close the previous file, clear Info and end in
 * checkOpened, which accepts the handle or stores the error text. Reading then either passes
 * frames straight through or averages the channels to mono, and rewind starts over for a loop.
 */
#include "platform/COrvSoundDecoder.h"

#include <algorithm>
#include <cstdio>

using namespace irr;

COrvSoundDecoder::COrvSoundDecoder() : File(nullptr), Info() {}

COrvSoundDecoder::~COrvSoundDecoder()
{
	close();
}

bool COrvSoundDecoder::openFile(const c8* path)
{
	close();
	// libsndfile reads the format field before opening for reading, so values from the previous
	// file must not remain in it.
	Info = SF_INFO();
	return checkOpened(sf_open(path, SFM_READ, &Info));
}

bool COrvSoundDecoder::openMemory(const u8* data, u32 length)
{
	close();
	// The view is a member because libsndfile keeps its address and passes it to the callbacks for
	// as long as the file is open.
	Memory.Data = data;
	Memory.Length = length;
	Memory.Position = 0;
	SF_VIRTUAL_IO io;
	io.get_filelen = &COrvSoundDecoder::memoryLength;
	io.seek = &COrvSoundDecoder::memorySeek;
	io.read = &COrvSoundDecoder::memoryRead;
	io.write = &COrvSoundDecoder::memoryWrite;
	io.tell = &COrvSoundDecoder::memoryTell;
	Info = SF_INFO();
	return checkOpened(sf_open_virtual(&io, SFM_READ, &Info, &Memory));
}

void COrvSoundDecoder::close()
{
	if (File)
		sf_close(File);
	File = nullptr;
}

bool COrvSoundDecoder::checkOpened(SNDFILE* file)
{
	if (!file)
	{
		// No handle exists after a failed open, so the library's general error is asked for.
		Error = sf_strerror(nullptr);
		return false;
	}
	File = file;
	if (Info.channels <= 0 || Info.samplerate <= 0 || Info.frames <= 0)
	{
		Error = "the file holds no audio";
		close();
		return false;
	}
	Error = "";
	return true;
}

u32 COrvSoundDecoder::read(s16* out, u32 frameCount, u32 outputChannels)
{
	if (!File || frameCount == 0)
		return 0;
	if (outputChannels == getChannelCount())
	{
		const sf_count_t got = sf_readf_short(File, out, frameCount);
		return got > 0 ? static_cast<u32>(got) : 0;
	}
	return readMixedDown(out, frameCount);
}

u32 COrvSoundDecoder::readMixedDown(s16* out, u32 frameCount)
{
	const u32 channels = getChannelCount();
	// Scratch is a member so that repeated reads reuse its memory.
	Scratch.resize(static_cast<size_t>(frameCount) * channels);
	const sf_count_t got = sf_readf_short(File, Scratch.data(), frameCount);
	if (got <= 0)
		return 0;
	const s16* frame = Scratch.data();
	for (sf_count_t i = 0; i < got; ++i, frame += channels)
	{
		s32 sum = 0;
		for (u32 c = 0; c < channels; ++c)
			sum += frame[c];
		// The sum needs 32 bits: 30000 and 20000 give 50000, beyond s16, and then 25000. The
		// channel count is cast to signed because an unsigned divisor would turn a negative sum
		// into a huge positive one.
		out[i] = static_cast<s16>(sum / static_cast<s32>(channels));
	}
	return static_cast<u32>(got);
}

bool COrvSoundDecoder::rewind()
{
	return File && sf_seek(File, 0, SEEK_SET) == 0;
}

sf_count_t COrvSoundDecoder::memoryLength(void* user)
{
	return static_cast<SMemoryView*>(user)->Length;
}

sf_count_t COrvSoundDecoder::memorySeek(sf_count_t offset, int whence, void* user)
{
	SMemoryView* view = static_cast<SMemoryView*>(user);
	sf_count_t base = 0;
	if (whence == SEEK_CUR)
		base = view->Position;
	else if (whence == SEEK_END)
		base = view->Length;
	// The position stays within 0 and Length, which memoryRead needs for its subtraction. In 100
	// bytes, seeking 10 past the end stops at 100.
	view->Position = std::clamp<sf_count_t>(base + offset, 0, view->Length);
	return view->Position;
}

sf_count_t COrvSoundDecoder::memoryRead(void* target, sf_count_t count, void* user)
{
	SMemoryView* view = static_cast<SMemoryView*>(user);
	// With 1000 bytes and the position at 990, a request for 64 gives 10; at the end it gives 0.
	const sf_count_t available = std::clamp<sf_count_t>(count, 0, view->Length - view->Position);
	std::copy_n(view->Data + view->Position, available, static_cast<u8*>(target));
	view->Position += available;
	return available;
}

sf_count_t COrvSoundDecoder::memoryWrite(const void* source, sf_count_t count, void* user)
{
	return 0;
}

sf_count_t COrvSoundDecoder::memoryTell(void* user)
{
	return static_cast<SMemoryView*>(user)->Position;
}
