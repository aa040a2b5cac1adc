#ifndef C_ORV_ACTION_RELOAD_SCENE_H_INCLUDED
#define C_ORV_ACTION_RELOAD_SCENE_H_INCLUDED

#include <irrString.h>

#include "actions/IOrvAction.h"

//! Asks the player to read a scene afresh from the document; the scene on screen is replaced by
//! its fresh copy at once.
class COrvActionReloadScene : public IOrvAction
{
public:
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	//! Nothing for an empty name.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::core::stringc SceneName;
};

#endif
