#ifndef C_ORV_VIDEO_SOUND_TRACK_H_INCLUDED
#define C_ORV_VIDEO_SOUND_TRACK_H_INCLUDED

#include <AL/al.h>
#include <irrTypes.h>

#include <mutex>
#include <vector>

//! A video's sound track: 16-bit samples handed over by the video's decoding thread, played on an
//! OpenAL source of its own in the sound engine's context, so that the master volume applies. The
//! decoding thread queues; the main thread plays, pauses and flushes.
class COrvVideoSoundTrack
{
public:
	static constexpr irr::u32 RATE = 44100;
	static constexpr irr::u32 CHANNELS = 2;

	//! None when no sound engine made an OpenAL context (the player then runs silent) or the
	//! source cannot be made.
	static COrvVideoSoundTrack* create();
	~COrvVideoSoundTrack();

	//! Interleaved stereo frames to play after those queued before. Audio more than a couple of
	//! seconds ahead of what plays is dropped, so that a clock run faster than real time cannot grow
	//! it without bound.
	void queue(const irr::s16* samples, irr::u32 frames);
	void play();
	void pause();
	//! Drops everything queued; playing goes on with what comes next only when keepPlaying.
	void flush(bool keepPlaying);
	//! Moves played chunks back to the free ones and refills them; once a frame.
	void update();
	//! Whether less than half a second waits to be played: the decoding thread then reads ahead.
	bool isHungry();

private:
	COrvVideoSoundTrack() = default;
	void serviceLocked();

	std::mutex Mutex;
	ALuint Source = 0;
	std::vector<ALuint> Buffers;
	std::vector<ALuint> FreeBuffers;
	std::vector<irr::s16> Pending;
	bool Playing = false;
};

#endif
