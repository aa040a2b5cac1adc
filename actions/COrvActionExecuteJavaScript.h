#ifndef C_ORV_ACTION_EXECUTE_JAVA_SCRIPT_H_INCLUDED
#define C_ORV_ACTION_EXECUTE_JAVA_SCRIPT_H_INCLUDED

#include <irrString.h>

#include "actions/IOrvAction.h"

//! Runs a script text in the player's script engine.
class COrvActionExecuteJavaScript : public IOrvAction
{
public:
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	//! The script finds nodes itself: neither argument reaches it. Errors are the engine's to
	//! report; the list goes on.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::core::stringc Code;
};

#endif
