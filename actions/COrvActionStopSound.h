/*
 * Joins the action interface with the shared sound engine holder, so that one object both runs in
 * an action list and keeps the engine it acts on.
 */
#ifndef C_ORV_ACTION_STOP_SOUND_H_INCLUDED
#define C_ORV_ACTION_STOP_SOUND_H_INCLUDED

#include "actions/COrvSoundUsingAction.h"
#include "actions/IOrvAction.h"

//! Stops every sound playing. Only the stop mode 0 exists; other modes do nothing.
class COrvActionStopSound : public IOrvAction, public COrvSoundUsingAction
{
public:
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	//! No attributes.
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override {}
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override {}
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	// Travels by record and by clone; the attribute form leaves it as it was.
	irr::s32 StopMode = 0;
};

#endif
