/*
 * Stands in for a sound engine behind the IOrvSound interfaces. Both play calls go through the
 * private start(), which turns down listed names, makes a source the first time a name is played
 * and appends a sound object whose fields the test reads later. The engine holds one reference on
 * each sound and source until its destructor, and a caller that asked for tracking gets a second
 * one. Time has no effect here: looping, position and volume are stored and do not make a sound
 * end.
 */
#ifndef RECORDING_SOUND_ENGINE_SUPPORT_H_INCLUDED
#define RECORDING_SOUND_ENGINE_SUPPORT_H_INCLUDED

// A sound engine that plays nothing and notes every call, for the logic of sound nodes and sound
// actions; what is heard is tested on the real engine's mix.

#include <string>
#include <vector>

#include "platform/IOrvSoundEngine.h"

namespace soundrecording
{
class CRecordingSoundEngine;

//! One started sound; it finishes when the test says so or when it is stopped.
class CRecordingSound : public IOrvSound
{
public:
	std::string Name;
	bool Is3D = false;
	bool Looped = false;
	bool Paused = true;
	bool Stopped = false;
	bool Finished = false;
	// -1 marks a value that has not been set; the distance setter stores positive values only, so
	// it cannot produce the mark itself.
	irr::f32 Volume = -1.f;
	irr::f32 MinDistance = -1.f;
	irr::f32 MaxDistance = -1.f;
	int DistanceCalls = 0;
	irr::core::vector3df Position;
	//! The settings as they were when the sound was unpaused.
	irr::f32 VolumeAtStart = -1.f;

	void setVolume(irr::f32 volume) override { Volume = volume; }
	void setMinMaxDistance(irr::f32 minDistance, irr::f32 maxDistance) override
	{
		// Counts calls that change nothing too, and one for each call of the two single setters
		// below, which pass 0 for the limit they leave alone.
		++DistanceCalls;
		if (minDistance > 0.f)
			MinDistance = minDistance;
		if (maxDistance > 0.f)
			MaxDistance = maxDistance;
	}
	void setMinDistance(irr::f32 minDistance) override { setMinMaxDistance(minDistance, 0.f); }
	void setMaxDistance(irr::f32 maxDistance) override { setMinMaxDistance(0.f, maxDistance); }
	void setPosition(const irr::core::vector3df& position) override { Position = position; }
	void setIsPaused(bool paused) override
	{
		// Only the step from paused to playing takes the snapshot, so unpausing twice keeps the
		// first one, while pausing and resuming takes a new one.
		if (Paused && !paused)
			VolumeAtStart = Volume;
		Paused = paused;
	}
	bool isFinished() override { return Finished || Stopped; }
	void stop() override { Stopped = true; }
};

class CRecordingSource : public IOrvSoundSource
{
public:
	explicit CRecordingSource(const std::string& name) : Name(name) {}
	const irr::c8* getName() const override { return Name.c_str(); }
	std::string Name;
};

//! Plays every name except those in Unplayable; keeps each sound it started (grabbed).
class CRecordingSoundEngine : public IOrvSoundEngine
{
public:
	~CRecordingSoundEngine() override
	{
		for (CRecordingSound* sound : Sounds)
			sound->drop();
		for (CRecordingSource* source : Sources)
			source->drop();
	}

	std::vector<CRecordingSound*> Sounds;
	std::vector<CRecordingSource*> Sources;
	std::vector<std::string> Unplayable;
	// Holds the stop requests only; plays are found in Sounds.
	std::vector<std::string> Calls;
	irr::f32 MasterVolume = 1.f;

	//! Sounds started under a name.
	int startsOf(const std::string& name) const
	{
		// Includes sounds that have ended, because nothing leaves Sounds before the destructor.
		int count = 0;
		for (CRecordingSound* sound : Sounds)
			count += sound->Name == name ? 1 : 0;
		return count;
	}
	// The pointer carries no extra reference, and it also gives access to sounds started without
	// tracking.
	CRecordingSound* last() const { return Sounds.empty() ? nullptr : Sounds.back(); }

	void setListenerPosition(const irr::core::vector3df&, const irr::core::vector3df&,
	                         const irr::core::vector3df&, const irr::core::vector3df&) override
	{
	}
	IOrvSoundSource* getSoundSource(const irr::c8* name) override
	{
		for (CRecordingSource* source : Sources)
			if (source->Name == name)
				return source;
		return nullptr;
	}
	irr::u32 getSoundSourceCount() const override { return irr::u32(Sources.size()); }
	IOrvSoundSource* getSoundSourceByIndex(irr::u32 index) override
	{
		return index < Sources.size() ? Sources[index] : nullptr;
	}
	IOrvSoundSource* addSoundSourceFromMemory(const irr::c8* name, const void*, irr::u32) override
	{
		return nullptr;
	}
	IOrvSound* play2D(const irr::c8* name, bool looped, bool startPaused, bool track) override
	{
		return start(name, false, irr::core::vector3df(), looped, startPaused, track);
	}
	IOrvSound* play3D(const irr::c8* name, const irr::core::vector3df& position, bool looped,
	                  bool startPaused, bool track) override
	{
		return start(name, true, position, looped, startPaused, track);
	}
	void stopAllSounds() override
	{
		Calls.push_back("stop all");
		for (CRecordingSound* sound : Sounds)
			sound->stop();
	}
	void stopAllSoundsOfSoundSource(IOrvSoundSource* source) override
	{
		Calls.push_back(std::string("stop ") + source->getName());
		for (CRecordingSound* sound : Sounds)
			if (sound->Name == source->getName())
				sound->stop();
	}
	irr::f32 getSoundVolume() const override { return MasterVolume; }
	void setSoundVolume(irr::f32 volume) override { MasterVolume = volume; }

private:
	IOrvSound* start(const irr::c8* name, bool is3D, const irr::core::vector3df& position, bool looped,
	                 bool startPaused, bool track)
	{
		// Checked before anything is made, so a refused name leaves neither a source nor a sound.
		for (const std::string& refused : Unplayable)
			if (refused == name)
				return nullptr;
		if (!getSoundSource(name))
			Sources.push_back(new CRecordingSource(name));
		CRecordingSound* sound = new CRecordingSound();
		sound->Name = name;
		sound->Is3D = is3D;
		sound->Position = position;
		sound->Looped = looped;
		// Set directly and not through setIsPaused(), so a sound started unpaused keeps
		// VolumeAtStart at -1.
		sound->Paused = startPaused;
		Sounds.push_back(sound);
		// The sound is already recorded here, so a null result can mean untracked as well as
		// refused.
		if (!track)
			return nullptr;
		// The count is now 2: one reference for the engine's destructor, one for the caller to
		// drop.
		sound->grab();
		return sound;
	}
};
} // namespace soundrecording

#endif
