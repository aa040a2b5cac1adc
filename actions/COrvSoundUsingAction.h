#ifndef C_ORV_SOUND_USING_ACTION_H_INCLUDED
#define C_ORV_SOUND_USING_ACTION_H_INCLUDED

#include "actions/IOrvEngineObjectsSupport.h"

//! The part the sound actions share beside the action itself, so that it combines with any action
//! base: the sound engine their list hands them, grabbed, and shared with their clones.
class COrvSoundUsingAction : public IOrvEngineObjectsSupport
{
public:
	~COrvSoundUsingAction() override;
	void setSoundEngine(IOrvSoundEngine* soundEngine) override;
	//! Borrowed; may be none.
	IOrvSoundEngine* getSoundEngine() const { return SoundEngine; }

protected:
	IOrvSoundEngine* SoundEngine = nullptr;
};

#endif
