#ifndef C_ORV_SOUND_H_INCLUDED
#define C_ORV_SOUND_H_INCLUDED

#include "platform/IOrvSoundEngine.h"

#include <AL/al.h>
#include <irrString.h>

class COrvSoundEngine;
class COrvSoundSource;
class COrvSoundStream;

//! One play of a source on one OpenAL source. The engine holds a reference while it plays; a
//! caller that asked for a handle holds another. Once finished it has given its OpenAL source
//! back and every operation on it does nothing.
//! The handle operations go through the engine, which serialises them with its stream thread;
//! the ...Locked operations are the engine's own and run with its lock held.
class COrvSound : public IOrvSound
{
public:
	COrvSound(COrvSoundEngine* engine, COrvSoundSource* source, bool is3D);
	~COrvSound() override;

	void setVolume(irr::f32 volume) override;
	void setMinMaxDistance(irr::f32 minDistance, irr::f32 maxDistance) override;
	void setMinDistance(irr::f32 minDistance) override;
	void setMaxDistance(irr::f32 maxDistance) override;
	void setPosition(const irr::core::vector3df& position) override;
	void setIsPaused(bool paused) override;
	bool isFinished() override;
	void stop() override;

	COrvSoundSource* getSource() const { return Source; }
	bool isStreamed() const { return Stream != nullptr; }
	bool is3D() const { return Is3D; }
	bool hasFinished() const { return Finished; }

	//! Takes alSource (already reset by the engine) and queues the sound on it, paused. False
	//! with the reason in error; the source then stays the engine's.
	bool startLocked(ALuint alSource, bool looped, const irr::core::vector3df& position,
	                 irr::u32 streamChunkFrames, irr::u32 streamChunkCount, irr::core::stringc& error);
	void setPausedLocked(bool paused);
	//! Played to its end, or paused with nobody left who could resume it.
	bool isDoneLocked() const;
	void serviceStreamLocked();
	//! Stops, gives the OpenAL source back and forgets the engine; from then on the sound is
	//! finished and its handle inert.
	void finishLocked();

private:
	bool hasPlayback() const { return Engine && HasAlSource; }
	void applyDistances();

	COrvSoundEngine* Engine;
	COrvSoundSource* Source;
	COrvSoundStream* Stream;
	ALuint AlSource;
	bool HasAlSource;
	bool Is3D;
	bool Paused;
	bool Finished;
	irr::f32 MinDistance;
	irr::f32 MaxDistance;
};

#endif
