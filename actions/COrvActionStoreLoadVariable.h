#ifndef C_ORV_ACTION_STORE_LOAD_VARIABLE_H_INCLUDED
#define C_ORV_ACTION_STORE_LOAD_VARIABLE_H_INCLUDED

#include <irrString.h>
#include "actions/COrvCachedVariable.h"
#include "actions/IOrvAction.h"

//! Saves a variable's value to the persistent store, or loads it back from there.
class COrvActionStoreLoadVariable : public IOrvAction
{
public:
	//! Choice texts of the mode: index 0 loads, index 1 saves; zero-terminated.
	static const irr::c8* const MODE_NAMES[];

	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::core::stringc VariableName;
	bool Load = true;

private:
	COrvCachedVariable Target;
};

#endif
