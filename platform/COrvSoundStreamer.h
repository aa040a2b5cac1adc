#ifndef C_ORV_SOUND_STREAMER_H_INCLUDED
#define C_ORV_SOUND_STREAMER_H_INCLUDED

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class COrvSound;

//! The engine's one stream thread: it refills the chunks of every streamed sound in its list at a
//! fixed interval, and sleeps while the list is empty. Its mutex is the engine's lock: whoever
//! touches the list or a listed sound's stream holds it, and the ...Locked calls expect it held.
//! The thread never grabs or drops a sound; the main thread removes a sound from the list before
//! it lets the sound go.
class COrvSoundStreamer
{
public:
	explicit COrvSoundStreamer(std::chrono::milliseconds interval);
	~COrvSoundStreamer();
	COrvSoundStreamer(const COrvSoundStreamer&) = delete;
	COrvSoundStreamer& operator=(const COrvSoundStreamer&) = delete;

	std::mutex& getMutex() { return Mutex; }

	void addLocked(COrvSound* sound);
	void removeLocked(COrvSound* sound);

	//! Ends and joins the thread; called without the lock.
	void stop();

private:
	void run();

	std::mutex Mutex;
	std::condition_variable Wake;
	std::vector<COrvSound*> Sounds;
	std::chrono::milliseconds Interval;
	bool Quit;
	std::thread Thread;
};

#endif
