#ifndef I_ORV_SOUND_ENGINE_H_INCLUDED
#define I_ORV_SOUND_ENGINE_H_INCLUDED

#include <IReferenceCounted.h>
#include <ILogger.h>
#include <vector3d.h>

//! A sound that can be played: a decoded or streamed file, or bytes registered under a name.
class IOrvSoundSource : public virtual irr::IReferenceCounted
{
public:
	//! The name it was registered or loaded under.
	virtual const irr::c8* getName() const = 0;
};

//! Handle of one playing sound. Dropping the last reference releases the handle only:
//! the sound plays on to its end. A sound released while paused can never resume, so the engine
//! then frees it.
class IOrvSound : public virtual irr::IReferenceCounted
{
public:
	//! Volume from 0 to 1.
	virtual void setVolume(irr::f32 volume) = 0;
	//! Distances of a 3D sound: full volume up to the minimum, no further fading beyond the maximum.
	//! Values of 0 or less leave that distance as it was; 2D sounds ignore them.
	virtual void setMinMaxDistance(irr::f32 minDistance, irr::f32 maxDistance) = 0;
	virtual void setMinDistance(irr::f32 minDistance) = 0;
	virtual void setMaxDistance(irr::f32 maxDistance) = 0;
	//! Moves a 3D sound; 2D sounds stay at the listener.
	virtual void setPosition(const irr::core::vector3df& position) = 0;
	//! Unpausing starts playback with the settings applied so far.
	virtual void setIsPaused(bool paused) = 0;
	//! True once the sound has played to its end or was stopped; a paused sound has not finished.
	virtual bool isFinished() = 0;
	virtual void stop() = 0;
};

//! The sound engine of a run. Every call comes from the main thread.
class IOrvSoundEngine : public virtual irr::IReferenceCounted
{
public:
	//! Places the listener; 3D sounds are heard relative to it from the next mix on.
	virtual void setListenerPosition(const irr::core::vector3df& position,
	                                 const irr::core::vector3df& lookDirection,
	                                 const irr::core::vector3df& velocityPerSecond,
	                                 const irr::core::vector3df& upVector) = 0;

	//! Source registered or loaded before under this name, else none. Borrowed; never loads.
	virtual IOrvSoundSource* getSoundSource(const irr::c8* name) = 0;

	//! The known sources in the order they became known; index out of range gives none. Borrowed.
	virtual irr::u32 getSoundSourceCount() const = 0;
	virtual IOrvSoundSource* getSoundSourceByIndex(irr::u32 index) = 0;

	//! Registers a copy of the bytes under a name; later plays of that name use it. Borrowed; none
	//! (one log line) when the name is taken or the bytes are no sound file libsndfile reads.
	virtual IOrvSoundSource* addSoundSourceFromMemory(const irr::c8* name, const void* data,
	                                                  irr::u32 length) = 0;

	//! Plays a registered name or a file path at the listener. With track set the caller gets a
	//! handle to drop(); none when the sound cannot be played (or when track is off). A file that
	//! plays becomes a known source under the name given.
	virtual IOrvSound* play2D(const irr::c8* name, bool looped, bool startPaused, bool track) = 0;

	//! As play2D, at a position in the world.
	virtual IOrvSound* play3D(const irr::c8* name, const irr::core::vector3df& position, bool looped,
	                          bool startPaused, bool track) = 0;

	virtual void stopAllSounds() = 0;
	virtual void stopAllSoundsOfSoundSource(IOrvSoundSource* source) = 0;

	//! Master volume from 0 to 1.
	virtual irr::f32 getSoundVolume() const = 0;
	virtual void setSoundVolume(irr::f32 volume) = 0;
};

//! Creates the sound engine on the default output device (OpenAL's automatic choice); none (one log line)
//! when no device or context can be made, and the player then runs silent. The logger may be none (lines then
//! go to standard error). One engine exists at a time: it makes its OpenAL context the current one.
IOrvSoundEngine* createOrvSoundEngine(irr::ILogger* logger);

#endif
