/*
 * Decodes a video through FFmpeg into BGRA pictures queued ahead of the play clock, and feeds its
 * sound to a sound track. open sets everything up and decodes the first picture on the caller's
 * thread, then starts run, which from there on is the one user of the FFmpeg objects and the
 * packet list. The caller and run meet in the picture queue, the spare pixel buffers, the duration
 * and the state flags, all under Mutex, and Changed signals news in both directions. takeFrameDue
 * collects pictures by time, while restart and setLooping only set flags that run acts on.
 */
#include "platform/COrvVideoDecoder.h"

#include <IFileSystem.h>
#include <ILogger.h>
#include <IReadFile.h>

#include <chrono>
#include <cstdio>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/COrvVideoSoundTrack.h"

using namespace irr;

namespace
{
const int IO_BUFFER_BYTES = 32768;
//! How long the clock waits for a picture the thread has not decoded yet; a stalled decoder shows
//! an older picture rather than holding the frame longer.
const std::chrono::milliseconds LONGEST_WAIT(250);
const u32 BYTES_PER_PIXEL = 4;
const std::chrono::milliseconds SOUND_FEED_INTERVAL(20);

// FFmpeg expects an explicit end-of-file code, not a count of 0, so an empty or failed read
// becomes AVERROR_EOF.
int readPacket(void* opaque, uint8_t* buffer, int size)
{
	io::IReadFile* file = static_cast<io::IReadFile*>(opaque);
	const s32 read = file->read(buffer, size);
	return read > 0 ? read : AVERROR_EOF;
}

int64_t seekFile(void* opaque, int64_t offset, int whence)
{
	io::IReadFile* file = static_cast<io::IReadFile*>(opaque);
	// AVSEEK_FORCE is a flag that may be added to whence, so it is masked off first. AVSEEK_SIZE
	// asks for the file size and must not move the position.
	switch (whence & ~AVSEEK_FORCE)
	{
	case AVSEEK_SIZE:
		return file->getSize();
	case SEEK_SET:
		break;
	case SEEK_CUR:
		offset += file->getPos();
		break;
	case SEEK_END:
		offset += file->getSize();
		break;
	default:
		return -1;
	}
	if (offset < 0 || offset > file->getSize() || !file->seek(long(offset)))
		return -1;
	return offset;
}
} // namespace

COrvVideoDecoder::COrvVideoDecoder() {}

COrvVideoDecoder* COrvVideoDecoder::open(const c8* fileName, io::IFileSystem* fileSystem, ILogger* logger,
                                         u32 maxSide)
{
	if (!fileName || !fileSystem)
		return nullptr;
	// FFmpeg's own messages would add lines of their own to the one a failure logs.
	av_log_set_level(AV_LOG_QUIET);
	COrvVideoDecoder* decoder = new COrvVideoDecoder();
	decoder->FileName = fileName;
	decoder->Logger = logger;
	SOrvVideoFrame first;
	if (!decoder->openFile(fileName, fileSystem, maxSide))
	{
		delete decoder;
		return nullptr;
	}
	if (!decoder->decodeNext(first))
	{
		decoder->fail("could not decode a picture of video ");
		delete decoder;
		return nullptr;
	}
	// No lock is needed here, as the worker does not exist yet. The first picture is thus ready as
	// soon as open returns.
	decoder->Queue.push_back(std::move(first));
	decoder->Worker = std::thread(&COrvVideoDecoder::run, decoder);
	return decoder;
}

// The worker is joined first because it uses everything freed below. Closing Format does not free
// a custom Io, so that follows by hand, and File goes last because Io reads through it. The free
// calls accept null, so this also cleans up after an open that failed halfway.
COrvVideoDecoder::~COrvVideoDecoder()
{
	{
		std::lock_guard<std::mutex> guard(Mutex);
		Quit = true;
	}
	Changed.notify_all();
	if (Worker.joinable())
		Worker.join();
	dropVideoPackets();
	delete SoundTrack;
	swr_free(&Resampler);
	av_frame_free(&SoundFrame);
	avcodec_free_context(&SoundCodec);
	sws_freeContext(Scaler);
	av_frame_free(&Picture);
	av_packet_free(&Packet);
	avcodec_free_context(&Codec);
	avformat_close_input(&Format);
	if (Io)
	{
		// The buffer is freed through Io because FFmpeg may have replaced the one that was handed
		// over.
		av_freep(&Io->buffer);
		avio_context_free(&Io);
	}
	if (File)
		File->drop();
}

void COrvVideoDecoder::fail(const c8* reason) const
{
	const core::stringc line = core::stringc("Video-Player: ") + reason + FileName;
	if (Logger)
		Logger->log(line.c_str(), ELL_ERROR);
	else
		std::fprintf(stderr, "%s\n", line.c_str());
}

bool COrvVideoDecoder::openFile(const c8* fileName, io::IFileSystem* fileSystem, u32 maxSide)
{
	File = fileSystem->createAndOpenFile(fileName);
	Format = avformat_alloc_context();
	u8* buffer = static_cast<u8*>(av_malloc(IO_BUFFER_BYTES));
	if (File && Format && buffer)
		Io = avio_alloc_context(buffer, IO_BUFFER_BYTES, 0, File, &readPacket, nullptr, &seekFile);
	if (!Io)
	{
		// Without an Io nothing else owns the buffer, so the destructor could not free it.
		av_free(buffer);
		fail("could not open video ");
		return false;
	}
	Format->pb = Io;
	Format->flags |= AVFMT_FLAG_CUSTOM_IO;
	// On failure the context is freed and set to none.
	if (avformat_open_input(&Format, fileName, nullptr, nullptr) < 0)
	{
		fail("could not open video ");
		return false;
	}
	// Sizes the header already tells are refused before any picture is read.
	if (!checkPictureSizes(maxSide))
		return false;
	if (avformat_find_stream_info(Format, nullptr) < 0)
	{
		fail("could not open video ");
		return false;
	}
	const AVCodec* codec = nullptr;
	StreamIndex = av_find_best_stream(Format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
	if (StreamIndex < 0 || !codec)
	{
		fail("could not get media stream, indicating a corrupt file or an unrecognized format: ");
		return false;
	}
	AVStream* stream = Format->streams[StreamIndex];
	const AVCodecParameters* parameters = stream->codecpar;
	// The sizes are checked again because reading the stream info can fill in sizes the header
	// lacked. checkPictureSizes logs its own refusal, so only a missing size is logged below.
	if (parameters->width <= 0 || parameters->height <= 0 || !checkPictureSizes(maxSide))
	{
		if (parameters->width <= 0 || parameters->height <= 0)
			fail("could not get media stream, indicating a corrupt file or an unrecognized format: ");
		return false;
	}
	Codec = avcodec_alloc_context3(codec);
	if (!Codec || avcodec_parameters_to_context(Codec, parameters) < 0)
	{
		fail("could not get DDmedia stream, indicating a corrupt file or an unrecognized format: ");
		return false;
	}
	// Must be set before avcodec_open2, which starts the decoding threads.
	Codec->thread_count = DECODING_THREADS;
	if (avcodec_open2(Codec, codec, nullptr) < 0)
	{
		fail("could not get DDmedia stream, indicating a corrupt file or an unrecognized format: ");
		return false;
	}
	Picture = av_frame_alloc();
	Packet = av_packet_alloc();
	openSoundTrack();
	Width = u32(parameters->width);
	Height = u32(parameters->height);
	TimeBase = av_q2d(stream->time_base);
	StartPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
	// The stream's own duration is preferred: 900000 ticks at 1/90000 s give 10000 ms. The
	// container's is in microseconds, so 12500000 gives 12500 ms. With neither, run measures the
	// length at the end of the first pass.
	if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
		DurationMs = s64(double(stream->duration) * TimeBase * 1000.0 + 0.5);
	else if (Format->duration != AV_NOPTS_VALUE && Format->duration > 0)
		DurationMs = Format->duration / (AV_TIME_BASE / 1000);
	return Picture && Packet;
}

// Sound is optional: a failure here logs nothing and leaves the video to play silently. SoundIndex
// is set last, so readNextPacket passes on sound packets only once the whole chain from codec to
// track stands.
void COrvVideoDecoder::openSoundTrack()
{
	const AVCodec* codec = nullptr;
	const int index = av_find_best_stream(Format, AVMEDIA_TYPE_AUDIO, -1, StreamIndex, &codec, 0);
	if (index < 0 || !codec)
		return;
	SoundCodec = avcodec_alloc_context3(codec);
	if (!SoundCodec || avcodec_parameters_to_context(SoundCodec, Format->streams[index]->codecpar) < 0 ||
	    avcodec_open2(SoundCodec, codec, nullptr) < 0)
	{
		avcodec_free_context(&SoundCodec);
		return;
	}
	AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
	if (swr_alloc_set_opts2(&Resampler, &stereo, AV_SAMPLE_FMT_S16, int(COrvVideoSoundTrack::RATE),
	                        &SoundCodec->ch_layout, SoundCodec->sample_fmt, SoundCodec->sample_rate, 0,
	                        nullptr) < 0 ||
	    swr_init(Resampler) < 0)
	{
		swr_free(&Resampler);
		avcodec_free_context(&SoundCodec);
		return;
	}
	SoundFrame = av_frame_alloc();
	SoundTrack = COrvVideoSoundTrack::create();
	if (!SoundTrack || !SoundFrame)
	{
		swr_free(&Resampler);
		avcodec_free_context(&SoundCodec);
		return;
	}
	SoundIndex = index;
}

void COrvVideoDecoder::decodeSound(const AVPacket* packet)
{
	if (avcodec_send_packet(SoundCodec, packet) < 0)
		return;
	while (avcodec_receive_frame(SoundCodec, SoundFrame) == 0)
	{
		// This is an upper bound that includes samples the resampler still holds; swr_convert
		// returns how many really came out, and only those are queued.
		const int most = swr_get_out_samples(Resampler, SoundFrame->nb_samples);
		if (most > 0)
		{
			SoundSamples.resize(size_t(most) * COrvVideoSoundTrack::CHANNELS);
			u8* out = reinterpret_cast<u8*>(SoundSamples.data());
			const int frames =
			    swr_convert(Resampler, &out, most, const_cast<const u8**>(SoundFrame->extended_data),
			                SoundFrame->nb_samples);
			if (frames > 0)
				SoundTrack->queue(SoundSamples.data(), u32(frames));
		}
		av_frame_unref(SoundFrame);
	}
}

bool COrvVideoDecoder::checkPictureSizes(u32 maxSide) const
{
	// Covers every video stream in the file, not just the one played. A side equal to maxSide
	// passes, and an unknown size counts as 0 and passes too.
	for (u32 i = 0; i < Format->nb_streams; ++i)
	{
		const AVCodecParameters* parameters = Format->streams[i]->codecpar;
		if (parameters->codec_type != AVMEDIA_TYPE_VIDEO)
			continue;
		if (u32(core::max_(parameters->width, 0)) <= maxSide &&
		    u32(core::max_(parameters->height, 0)) <= maxSide)
			continue;
		c8 reason[96];
		std::snprintf(reason, sizeof(reason),
		              "the picture size %d x %d is larger than %u x %u: ", parameters->width,
		              parameters->height, maxSide, maxSide);
		fail(reason);
		return false;
	}
	return true;
}

bool COrvVideoDecoder::receivePicture(SOrvVideoFrame& frame)
{
	// False can mean that the codec wants more data, has reached its end or failed; decodeNext
	// treats them alike and goes on feeding until it has drained.
	if (avcodec_receive_frame(Codec, Picture) < 0)
		return false;
	// A picture whose size changed mid-stream is drawn into the size the video started with.
	Scaler = sws_getCachedContext(Scaler, Picture->width, Picture->height, AVPixelFormat(Picture->format),
	                              int(Width), int(Height), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
	                              nullptr);
	if (!Scaler)
	{
		av_frame_unref(Picture);
		return false;
	}
	// A recycled pixel buffer already has this size, so it costs no new allocation.
	frame.Pixels.resize(size_t(Width) * Height * BYTES_PER_PIXEL);
	u8* planes[4] = {frame.Pixels.data(), nullptr, nullptr, nullptr};
	const int pitches[4] = {int(Width * BYTES_PER_PIXEL), 0, 0, 0};
	sws_scale(Scaler, Picture->data, Picture->linesize, 0, Picture->height, planes, pitches);
	s64 pts = Picture->best_effort_timestamp;
	// A picture without a timestamp is placed at the start of the pass, so it counts as due at
	// once.
	if (pts == AV_NOPTS_VALUE)
		pts = StartPts;
	const AVRational rate = av_guess_frame_rate(Format, Format->streams[StreamIndex], Picture);
	// At 30000/1001 pictures per second this gives 33 ms, at 25 it gives 40 ms, which is also the
	// value for an unknown rate.
	const s64 frameMs = rate.num > 0 ? s64(1000.0 * rate.den / rate.num + 0.5) : 40;
	// With StartPts 3600 and a time base of 1/90000, pts 93600 is 1000 ms into the pass; in a
	// second pass of a 10000 ms video TimeMs becomes 11000. At 25 pictures per second PassEndMs is
	// then at least 1040.
	const s64 passMs = s64(double(pts - StartPts) * TimeBase * 1000.0 + 0.5);
	frame.TimeMs = LoopOffsetMs + passMs;
	PassEndMs = core::max_(PassEndMs, passMs + frameMs);
	av_frame_unref(Picture);
	return true;
}

// Takes finished pictures out before sending another packet, so the codec has room for it. Packets
// set aside by feedSoundTrack are used before the file is read further, which keeps them in file
// order.
bool COrvVideoDecoder::decodeNext(SOrvVideoFrame& frame)
{
	for (;;)
	{
		if (receivePicture(frame))
			return true;
		if (Draining)
			return false;
		if (!VideoPackets.empty())
		{
			AVPacket* packet = VideoPackets.front();
			VideoPackets.pop_front();
			// A packet that does not decode is skipped; a file where none does ends at once.
			avcodec_send_packet(Codec, packet);
			av_packet_free(&packet);
			continue;
		}
		// ReadEnded may already be set, because reading ahead for the sound can reach the end
		// while picture packets are still waiting.
		if (ReadEnded || !readNextPacket())
		{
			// A null packet makes the codec give out the pictures it held back for reordering.
			// After that it takes no new packets until seekToStart flushes it.
			avcodec_send_packet(Codec, nullptr);
			Draining = true;
		}
	}
}

// Reads one packet: picture packets are kept for decodeNext, while sound is decoded and queued at
// once. That is why sound can run ahead of the pictures without a second reader.
bool COrvVideoDecoder::readNextPacket()
{
	if (av_read_frame(Format, Packet) < 0)
	{
		ReadEnded = true;
		return false;
	}
	if (Packet->stream_index == StreamIndex)
	{
		AVPacket* kept = av_packet_alloc();
		if (kept)
		{
			av_packet_move_ref(kept, Packet);
			VideoPackets.push_back(kept);
		}
	}
	else if (SoundIndex >= 0 && Packet->stream_index == SoundIndex)
		decodeSound(Packet);
	// After a move the packet is already blank and this does nothing; for the others it frees the
	// data.
	av_packet_unref(Packet);
	return true;
}

void COrvVideoDecoder::feedSoundTrack()
{
	// Bounded by the compressed pictures it may hold meanwhile.
	const size_t mostPackets = 600;
	while (SoundTrack && !ReadEnded && VideoPackets.size() < mostPackets && SoundTrack->isHungry())
		if (!readNextPacket())
			break;
}

void COrvVideoDecoder::dropVideoPackets()
{
	for (AVPacket* packet : VideoPackets)
		av_packet_free(&packet);
	VideoPackets.clear();
}

void COrvVideoDecoder::seekToStart()
{
	// Where the format cannot seek by time, reading starts over at the first byte.
	if (av_seek_frame(Format, StreamIndex, StartPts, AVSEEK_FLAG_BACKWARD) < 0)
		avio_seek(Format->pb, 0, SEEK_SET);
	// Flushing drops pictures from the old place and also ends draining, so the codec accepts
	// packets again. Sound already in the track is left alone here: a loop plays it out, and run
	// flushes it for a restart.
	avcodec_flush_buffers(Codec);
	dropVideoPackets();
	ReadEnded = false;
	if (SoundCodec)
		avcodec_flush_buffers(SoundCodec);
	Draining = false;
}

s64 COrvVideoDecoder::getDurationMs() const
{
	// The worker writes the duration itself when the file does not tell it, hence the lock.
	std::lock_guard<std::mutex> guard(Mutex);
	return DurationMs;
}

void COrvVideoDecoder::setLooping(bool looping)
{
	{
		std::lock_guard<std::mutex> guard(Mutex);
		Looping = looping;
		// The worker sleeps once Ended is set. Clearing it wakes the worker, and LoopAfterEnd
		// tells it to begin a new pass; a positive duration is required because the new pass is
		// shifted by it.
		if (looping && Ended && DurationMs > 0)
		{
			Ended = false;
			LoopAfterEnd = true;
		}
	}
	Changed.notify_all();
}

void COrvVideoDecoder::restart()
{
	{
		std::lock_guard<std::mutex> guard(Mutex);
		RestartAsked = true;
		Ended = false;
		LoopAfterEnd = false;
		// Empties the queue at once so that no old picture can be taken; the pixel buffers are
		// kept for reuse. A picture being decoded right now is discarded by run when it sees
		// RestartAsked.
		while (!Queue.empty())
		{
			FreeBuffers.push_back(std::move(Queue.front().Pixels));
			Queue.pop_front();
		}
	}
	Changed.notify_all();
}

bool COrvVideoDecoder::takeFrameDue(s64 playMs, SOrvVideoFrame& frame, bool wait)
{
	std::unique_lock<std::mutex> lock(Mutex);
	const auto deadline = std::chrono::steady_clock::now() + LONGEST_WAIT;
	bool taken = false;
	for (;;)
	{
		// Skips to the newest picture due: with 0, 40, 80 and 120 queued and playMs 90, the caller
		// gets 80 and 120 stays. The pixels the caller passed in and those of the skipped pictures
		// go back to the worker. When nothing is due, frame is left as it was.
		while (!Queue.empty() && Queue.front().TimeMs <= playMs)
		{
			FreeBuffers.push_back(std::move(frame.Pixels));
			frame = std::move(Queue.front());
			Queue.pop_front();
			taken = true;
			Changed.notify_all();
		}
		// A picture after playMs is waiting, or none will come: the one due is known.
		if (!wait || !Queue.empty() || Ended)
			break;
		if (Changed.wait_until(lock, deadline) == std::cv_status::timeout)
			break;
	}
	return taken;
}

void COrvVideoDecoder::run()
{
	SOrvVideoFrame frame;
	bool seek = false;
	for (;;)
	{
		{
			std::unique_lock<std::mutex> lock(Mutex);
			const auto ready = [this]
			{ return Quit || RestartAsked || (!Ended && Queue.size() < QUEUE_FRAMES); };
			// While the pictures wait, the sound track may still want reading ahead.
			if (!SoundTrack)
				Changed.wait(lock, ready);
			else if (!Changed.wait_for(lock, SOUND_FEED_INTERVAL, ready))
			{
				// The wait ran out with no picture work to do. Ended is read under the lock, but
				// the feeding runs without it, so the caller can take pictures meanwhile.
				const bool playing = !Ended;
				lock.unlock();
				if (playing)
					feedSoundTrack();
				continue;
			}
			if (Quit)
				return;
			// A restart wins over a pending loop, since both would seek to the start and only the
			// restart sets the time back to 0.
			if (RestartAsked)
			{
				RestartAsked = false;
				LoopAfterEnd = false;
				seek = true;
			}
			else if (LoopAfterEnd)
			{
				LoopAfterEnd = false;
				// Times keep rising over the passes, so the caller's clock need not jump back: in
				// the second pass of a 10000 ms video the picture at 0 is due at 10000.
				LoopOffsetMs += DurationMs;
				seekToStart();
			}
			if (frame.Pixels.empty() && !FreeBuffers.empty())
			{
				frame.Pixels = std::move(FreeBuffers.back());
				FreeBuffers.pop_back();
			}
		}
		if (seek)
		{
			seekToStart();
			// Sound read before the seek belongs to the old place.
			if (SoundTrack)
				SoundTrack->flush(true);
			LoopOffsetMs = 0;
			seek = false;
		}
		const bool decoded = decodeNext(frame);
		std::unique_lock<std::mutex> lock(Mutex);
		// A restart arrived during decoding, so this picture or end belongs to the old place and
		// must not reach the queue. The pixel buffer stays in frame for the next round.
		if (RestartAsked)
			continue;
		if (decoded)
		{
			Queue.push_back(std::move(frame));
			// Leaves frame empty, so the next round picks up a spare buffer.
			frame = SOrvVideoFrame();
			lock.unlock();
			Changed.notify_all();
			continue;
		}
		// A negative value marks an unknown length; the end of the last picture seen then serves
		// as the length of a pass.
		if (DurationMs < 0)
			DurationMs = PassEndMs;
		if (Looping && DurationMs > 0)
		{
			// Copied while the lock is held, because DurationMs is shared. The sound track is not
			// flushed, so the sound of the ending pass plays on into the next.
			const s64 pass = DurationMs;
			lock.unlock();
			LoopOffsetMs += pass;
			seekToStart();
			continue;
		}
		// Frees a caller waiting in takeFrameDue, as no further picture will come. The worker then
		// decodes nothing until restart or setLooping clears the flag.
		Ended = true;
		lock.unlock();
		Changed.notify_all();
	}
}
