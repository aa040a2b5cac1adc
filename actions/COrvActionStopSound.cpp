/*
 * Silences the sound engine that setSoundEngine handed to the action. The record carries the stop
 * mode and nothing else.
 */
#include "actions/COrvActionStopSound.h"

#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "platform/IOrvSoundEngine.h"

using namespace irr;

s32 COrvActionStopSound::getType() const
{
	return EOAT_STOP_SOUND;
}

IOrvAction* COrvActionStopSound::createClone()
{
	COrvActionStopSound* clone = new COrvActionStopSound();
	// Through the setter rather than by plain assignment, so that the clone takes a reference of
	// its own for its destructor to drop.
	clone->setSoundEngine(SoundEngine);
	clone->StopMode = StopMode;
	return clone;
}

void COrvActionStopSound::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (currentNode && sceneManager && SoundEngine && StopMode == 0)
		SoundEngine->stopAllSounds();
}

void COrvActionStopSound::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(StopMode);
}

void COrvActionStopSound::readRecord(CVindelDeserializer* reader)
{
	StopMode = reader->readS32();
}
