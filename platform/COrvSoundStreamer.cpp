/*
 * Services the listed sounds from one thread. run holds the mutex except while it waits, so the
 * list cannot change during a round; addLocked wakes it from an empty list, and stop sets Quit
 * under the same mutex so the wake-up is not missed.
 */
#include "platform/COrvSoundStreamer.h"

#include "platform/COrvSound.h"

#include <algorithm>

// Thread is declared last, so the members run uses exist before it starts.
COrvSoundStreamer::COrvSoundStreamer(std::chrono::milliseconds interval)
    : Interval(interval), Quit(false), Thread(&COrvSoundStreamer::run, this)
{
}

COrvSoundStreamer::~COrvSoundStreamer()
{
	stop();
}

void COrvSoundStreamer::addLocked(COrvSound* sound)
{
	Sounds.push_back(sound);
	Wake.notify_one();
}

void COrvSoundStreamer::removeLocked(COrvSound* sound)
{
	Sounds.erase(std::remove(Sounds.begin(), Sounds.end(), sound), Sounds.end());
}

void COrvSoundStreamer::stop()
{
	{
		std::lock_guard<std::mutex> guard(Mutex);
		Quit = true;
	}
	Wake.notify_one();
	if (Thread.joinable())
		Thread.join();
}

void COrvSoundStreamer::run()
{
	std::unique_lock<std::mutex> lock(Mutex);
	while (!Quit)
	{
		if (Sounds.empty())
		{
			Wake.wait(lock);
			continue;
		}
		for (COrvSound* sound : Sounds)
			sound->serviceStreamLocked();
		Wake.wait_for(lock, Interval);
	}
}
