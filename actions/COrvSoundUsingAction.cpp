/*
 * Holds one counted reference to a sound engine, exchanged by the setter and released when the
 * destructor passes null.
 */
#include "actions/COrvSoundUsingAction.h"

#include "platform/IOrvSoundEngine.h"

COrvSoundUsingAction::~COrvSoundUsingAction()
{
	setSoundEngine(nullptr);
}

void COrvSoundUsingAction::setSoundEngine(IOrvSoundEngine* soundEngine)
{
	if (soundEngine == SoundEngine)
		return;
	if (soundEngine)
		soundEngine->grab();
	if (SoundEngine)
		SoundEngine->drop();
	SoundEngine = soundEngine;
}
