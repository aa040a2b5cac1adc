#ifndef C_ORV_ACTION_SET_OVERLAY_TEXT_H_INCLUDED
#define C_ORV_ACTION_SET_OVERLAY_TEXT_H_INCLUDED

#include <irrString.h>

#include "actions/COrvNodeTargetAction.h"

class IOrvControlInterface;

//! Gives a 2D overlay node a text, with the values of the variables named between two dollar
//! signs put in place of the names and their signs.
class COrvActionSetOverlayText : public COrvNodeTargetAction
{
public:
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	//! Only "v2do" nodes take the text; it is not updated later when variables change.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! text with every "$name$" of an existing variable replaced by its value. A name that is no
	//! variable stays, and its closing sign may open the next name. Without control, text as it is.
	static irr::core::stringc substituteVariables(const irr::core::stringc& text,
	                                              IOrvControlInterface* control);

	irr::core::stringc Text;
};

#endif
