#ifndef C_ORV_ACTION_STOP_SPECIFIC_SOUND_H_INCLUDED
#define C_ORV_ACTION_STOP_SPECIFIC_SOUND_H_INCLUDED

#include <irrString.h>

#include "actions/COrvSoundUsingAction.h"
#include "actions/IOrvAction.h"

//! Stops every playing sound of one file. A file that never played is not loaded for this and
//! stops nothing.
class COrvActionStopSpecificSound : public IOrvAction, public COrvSoundUsingAction
{
public:
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	//! "SoundFileName".
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::core::stringc SoundFileName;
};

#endif
