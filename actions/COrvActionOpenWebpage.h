#ifndef C_ORV_ACTION_OPEN_WEBPAGE_H_INCLUDED
#define C_ORV_ACTION_OPEN_WEBPAGE_H_INCLUDED

#include <irrString.h>

#include "actions/IOrvAction.h"

//! A web address to open in a browser window. Documents carry it and the player keeps it, but
//! running it does nothing: a published program opens no browser.
class COrvActionOpenWebpage : public IOrvAction
{
public:
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override {}
	//! "URL", "Target".
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::core::stringc URL = "http://";
	irr::core::stringc Target = "_blank";
};

#endif
