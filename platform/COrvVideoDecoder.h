#ifndef C_ORV_VIDEO_DECODER_H_INCLUDED
#define C_ORV_VIDEO_DECODER_H_INCLUDED

#include <irrString.h>
#include <irrTypes.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace irr
{
class ILogger;
namespace io
{
class IFileSystem;
class IReadFile;
} // namespace io
} // namespace irr

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;
class COrvVideoSoundTrack;

//! One decoded picture in 32-bit BGRA bytes (the engine's A8R8G8B8), opaque, rows packed.
struct SOrvVideoFrame
{
	//! Play time of the picture in ms from the video's start, counting earlier loops.
	irr::s64 TimeMs = 0;
	std::vector<irr::u8> Pixels;
};

//! Decodes a video file's picture track with FFmpeg on a thread of its own into a small bounded
//! queue of frames, ahead of the clock that takes them. The file is read through the engine's file
//! system, so files of mounted archives play as well as files on disk.
class COrvVideoDecoder
{
public:
	//! Frames decoded ahead; with the one shown this bounds the memory a video takes.
	static constexpr irr::u32 QUEUE_FRAMES = 3;
	//! Larger pictures are refused: a texture of their size would be too large to make or fill.
	static constexpr irr::u32 MAX_SIDE = 8192;
	//! Decoding threads per video: ahead of real time for HD pictures, while leaving the processor
	//! to the drawing, which a software renderer does on threads of its own.
	static constexpr int DECODING_THREADS = 4;

	//! Opens the file and decodes its first picture before it returns, so that a file that cannot
	//! be played fails here; none then, with one log line. maxSide further limits the picture size.
	static COrvVideoDecoder* open(const irr::c8* fileName, irr::io::IFileSystem* fileSystem,
	                              irr::ILogger* logger, irr::u32 maxSide);
	~COrvVideoDecoder();

	irr::u32 getWidth() const { return Width; }
	irr::u32 getHeight() const { return Height; }
	//! Length of one pass in ms; -1 until known (files that do not store it tell it at their end).
	irr::s64 getDurationMs() const;

	//! Whether the track starts again at its end, its times going on from the end of the pass.
	void setLooping(bool looping);
	//! Back to the first picture; frames decoded before are dropped.
	void restart();
	//! Borrowed; the sound track, or none when the file has none or no sound engine plays.
	COrvVideoSoundTrack* getSoundTrack() const { return SoundTrack; }

	//! The latest picture due at playMs, swapped into frame; false when none is newer than what
	//! frame holds. With wait set, and only when the thread has not decoded as far as playMs yet,
	//! it waits (bounded) for the picture due.
	bool takeFrameDue(irr::s64 playMs, SOrvVideoFrame& frame, bool wait);

private:
	COrvVideoDecoder();
	bool openFile(const irr::c8* fileName, irr::io::IFileSystem* fileSystem, irr::u32 maxSide);
	//! False (one log line) when a picture track is larger than maxSide either way.
	bool checkPictureSizes(irr::u32 maxSide) const;
	//! Reads and decodes until one picture is converted into frame; false at the end or on error.
	bool decodeNext(SOrvVideoFrame& frame);
	bool receivePicture(SOrvVideoFrame& frame);
	//! Opens the best sound track beside the pictures; without one, or without a sound engine, the
	//! video plays silent.
	void openSoundTrack();
	void decodeSound(const AVPacket* packet);
	//! Reads on while the picture queue is full and the sound track wants more, keeping the
	//! pictures' packets undecoded for later.
	void feedSoundTrack();
	//! Reads one packet: sound is decoded at once, pictures wait in VideoPackets. False at the end.
	bool readNextPacket();
	void dropVideoPackets();
	void seekToStart();
	void run();
	void fail(const irr::c8* reason) const;

	irr::core::stringc FileName;
	irr::ILogger* Logger = nullptr;
	irr::io::IReadFile* File = nullptr;
	AVIOContext* Io = nullptr;
	AVFormatContext* Format = nullptr;
	AVCodecContext* Codec = nullptr;
	AVFrame* Picture = nullptr;
	AVPacket* Packet = nullptr;
	SwsContext* Scaler = nullptr;
	AVCodecContext* SoundCodec = nullptr;
	AVFrame* SoundFrame = nullptr;
	SwrContext* Resampler = nullptr;
	irr::s32 SoundIndex = -1;
	std::vector<irr::s16> SoundSamples;
	COrvVideoSoundTrack* SoundTrack = nullptr;
	irr::s32 StreamIndex = -1;
	irr::u32 Width = 0;
	irr::u32 Height = 0;
	double TimeBase = 0.0;
	irr::s64 StartPts = 0;
	bool Draining = false;
	bool ReadEnded = false;
	std::deque<AVPacket*> VideoPackets;
	// Decoding thread only:
	irr::s64 LoopOffsetMs = 0;
	irr::s64 PassEndMs = 0;

	mutable std::mutex Mutex;
	std::condition_variable Changed;
	std::deque<SOrvVideoFrame> Queue;
	std::vector<std::vector<irr::u8>> FreeBuffers;
	irr::s64 DurationMs = -1;
	bool Looping = false;
	bool Ended = false;
	bool RestartAsked = false;
	//! A video that ended was told to loop: the thread goes on with the next pass.
	bool LoopAfterEnd = false;
	bool Quit = false;
	std::thread Worker;
};

#endif
