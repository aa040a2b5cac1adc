#ifndef C_ORV_ACTION_RESTART_BEHAVIORS_H_INCLUDED
#define C_ORV_ACTION_RESTART_BEHAVIORS_H_INCLUDED

#include "actions/COrvNodeTargetAction.h"

//! Returns every behaviour of the target (not of its children) to its freshly loaded state.
class COrvActionRestartBehaviors : public COrvNodeTargetAction
{
public:
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;
};

#endif
