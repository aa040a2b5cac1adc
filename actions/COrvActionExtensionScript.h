#ifndef C_ORV_ACTION_EXTENSION_SCRIPT_H_INCLUDED
#define C_ORV_ACTION_EXTENSION_SCRIPT_H_INCLUDED

#include <irrString.h>

#include "actions/IOrvAction.h"
#include "scripting/CExtensionScriptProperties.h"

//! Makes a fresh instance of an author's JavaScript class in the global "_orvScriptTmp", gives it
//! the action's properties and calls its execute method with the current node.
class COrvActionExtensionScript : public IOrvAction
{
public:
	irr::s32 getType() const override;
	//! Properties are deep-copied, action lists cloned.
	IOrvAction* createClone() override;
	//! Nothing without both arguments, a class name or a script engine. Script errors are the
	//! engine's to report; the list goes on.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	//! One attribute per property.
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	//! Node properties and the properties' action lists follow the cloned node.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! The name of a JavaScript constructor function.
	irr::core::stringc ClassName;
	CExtensionScriptProperties Properties;
};

#endif
