/*
 * Stops the sounds of one sound file, named by the action's single setting. A run asks the engine
 * for the source belonging to that file name and stops what plays from it. The name travels as an
 * attribute, in the record and to clones, which share the engine.
 */
#include "actions/COrvActionStopSpecificSound.h"

#include <IAttributes.h>

#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "platform/IOrvSoundEngine.h"

using namespace irr;

namespace
{
const c8* const FILE_ATTRIBUTE = "SoundFileName";
}

s32 COrvActionStopSpecificSound::getType() const
{
	return EOAT_STOP_SPECIFIC_SOUND;
}

IOrvAction* COrvActionStopSpecificSound::createClone()
{
	COrvActionStopSpecificSound* clone = new COrvActionStopSpecificSound();
	clone->setSoundEngine(SoundEngine);
	clone->SoundFileName = SoundFileName;
	return clone;
}

void COrvActionStopSpecificSound::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (!currentNode || !sceneManager || !SoundEngine || SoundFileName.size() == 0)
		return;
	if (IOrvSoundSource* source = SoundEngine->getSoundSource(SoundFileName.c_str()))
		SoundEngine->stopAllSoundsOfSoundSource(source);
}

void COrvActionStopSpecificSound::serializeAttributes(io::IAttributes* out,
                                                      scene::ISceneManager* sceneManager)
{
	if (out)
		out->addString(FILE_ATTRIBUTE, SoundFileName.c_str());
}

void COrvActionStopSpecificSound::deserializeAttributes(io::IAttributes* in,
                                                        scene::ISceneManager* sceneManager)
{
	// A missing attribute keeps the present name.
	if (in && in->existsAttribute(FILE_ATTRIBUTE))
		SoundFileName = in->getAttributeAsString(FILE_ATTRIBUTE);
}

void COrvActionStopSpecificSound::writeRecord(CVindelSerializer* writer)
{
	// A fixed integer precedes the name. readRecord reads and discards it, so dropping it on one
	// side alone would make the name start at the wrong place.
	writer->writeS32(0);
	writer->writeFileName(SoundFileName);
}

void COrvActionStopSpecificSound::readRecord(CVindelDeserializer* reader)
{
	reader->readS32();
	SoundFileName = reader->readFileName();
}
