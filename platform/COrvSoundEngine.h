#ifndef C_ORV_SOUND_ENGINE_H_INCLUDED
#define C_ORV_SOUND_ENGINE_H_INCLUDED

#include "platform/IOrvSoundEngine.h"
#include "platform/COrvSoundStreamer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <irrString.h>
#include <map>
#include <string>
#include <vector>

class COrvSound;
class COrvSoundSource;

//! The sound engine on OpenAL Soft, decoding with libsndfile. OpenAL mixes on its own thread;
//! streamed sounds are refilled on the engine's stream thread; everything else runs on the
//! caller's (main) thread. The streamer's lock guards what both threads touch (the playing
//! sounds, their streams and OpenAL play state); every entry point that touches them takes it
//! once. The source registry is the main thread's alone.
class COrvSoundEngine : public IOrvSoundEngine
{
public:
	//! How the engine divides its work; the defaults suit the player.
	struct SParameters
	{
		//! OpenAL sources made at start; a play when all of them sound returns none.
		irr::u32 MaxSources = 128;
		//! Sounds longer than this stream; shorter ones are decoded once and shared.
		irr::f32 StreamAboveSeconds = 5.f;
		//! A streamed sound keeps ChunkCount chunks of ChunkMs queued.
		irr::u32 StreamChunkMs = 250;
		irr::u32 StreamChunkCount = 4;
	};

	//! An engine on the device, or on the default output device when device is none; the engine
	//! owns the device from here on, also when creation fails. contextAttributes are those of
	//! alcCreateContext (a loopback device needs its format there). None, with one log line,
	//! when no device or context can be made.
	static COrvSoundEngine* create(irr::ILogger* logger, const SParameters& parameters,
	                               ALCdevice* device = nullptr, const ALCint* contextAttributes = nullptr);

	~COrvSoundEngine() override;

	void setListenerPosition(const irr::core::vector3df& position, const irr::core::vector3df& lookDirection,
	                         const irr::core::vector3df& velocityPerSecond,
	                         const irr::core::vector3df& upVector) override;
	IOrvSoundSource* getSoundSource(const irr::c8* name) override;
	irr::u32 getSoundSourceCount() const override;
	IOrvSoundSource* getSoundSourceByIndex(irr::u32 index) override;
	IOrvSoundSource* addSoundSourceFromMemory(const irr::c8* name, const void* data,
	                                          irr::u32 length) override;
	IOrvSound* play2D(const irr::c8* name, bool looped, bool startPaused, bool track) override;
	IOrvSound* play3D(const irr::c8* name, const irr::core::vector3df& position, bool looped,
	                  bool startPaused, bool track) override;
	void stopAllSounds() override;
	void stopAllSoundsOfSoundSource(IOrvSoundSource* source) override;
	irr::f32 getSoundVolume() const override { return MasterVolume; }
	void setSoundVolume(irr::f32 volume) override;

	//! Sounds playing or paused now.
	irr::u32 getActiveSoundCount();

	//! The handle operations that touch playback state; see COrvSound.
	void pauseSound(COrvSound* sound, bool paused);
	bool isSoundFinished(COrvSound* sound);
	void stopSound(COrvSound* sound);
	//! Takes back the OpenAL source of a finished sound; under the lock.
	void recycleAlSource(ALuint alSource);

	//! The engine's coordinates are left-handed (z into the screen), OpenAL's right-handed.
	static void toOpenAL(const irr::core::vector3df& v, ALfloat out[3]);

private:
	COrvSoundEngine(irr::ILogger* logger, const SParameters& parameters, ALCdevice* device,
	                ALCcontext* context);

	bool makeSources();
	IOrvSound* play(const irr::c8* name, bool is3D, const irr::core::vector3df& position, bool looped,
	                bool startPaused, bool track);
	COrvSoundSource* findOrLoadLocked(const irr::c8* name);
	void addSourceLocked(COrvSoundSource* source);
	void collectFinishedLocked();
	void removeActiveLocked(COrvSound* sound);
	void resetAlSource(ALuint alSource);
	irr::u32 getStreamChunkFrames(const COrvSoundSource& source) const;
	void logLine(const irr::core::stringc& line) const;

	irr::ILogger* Logger;
	SParameters Parameters;
	ALCdevice* Device;
	ALCcontext* Context;
	COrvSoundStreamer Streamer;
	std::vector<ALuint> FreeAlSources;
	std::vector<ALuint> AllAlSources;
	std::vector<COrvSound*> Active;
	std::map<std::string, COrvSoundSource*> SourcesByName;
	std::vector<COrvSoundSource*> Sources;
	irr::f32 MasterVolume;
};

#endif
