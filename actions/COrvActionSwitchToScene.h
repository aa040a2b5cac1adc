#ifndef C_ORV_ACTION_SWITCH_TO_SCENE_H_INCLUDED
#define C_ORV_ACTION_SWITCH_TO_SCENE_H_INCLUDED

#include <irrString.h>

#include "actions/IOrvAction.h"

//! Asks the player to show another scene of the document by name.
class COrvActionSwitchToScene : public IOrvAction
{
public:
	//! The "Scene" attribute: a choice among the scene names of the player's document when there is
	//! one, else a plain string.
	static void addSceneAttribute(irr::io::IAttributes* out, const irr::core::stringc& sceneName);
	//! Reads "Scene" into sceneName when present.
	static void readSceneAttribute(irr::io::IAttributes* in, irr::core::stringc& sceneName);

	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	//! An unknown name makes the player show its warning; the scene stays.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::core::stringc SceneName;
};

#endif
