#ifndef C_ORV_ACTION_DELETE_SCENE_NODE_H_INCLUDED
#define C_ORV_ACTION_DELETE_SCENE_NODE_H_INCLUDED

#include "actions/COrvNodeTargetAction.h"

//! Queues the target for deletion after a delay. The node stays fully alive until the scene's
//! deletion queue removes it, at the earliest at the end of the next frame, so later actions of
//! the same list still find it.
class COrvActionDeleteSceneNode : public COrvNodeTargetAction
{
public:
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	//! Nothing without the scene's context, which holds the queue. A negative delay is none.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::s32 DelayMs = 0;
};

#endif
