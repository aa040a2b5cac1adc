#ifndef C_ORV_ACTION_MAKE_SCENE_NODE_INVISIBLE_H_INCLUDED
#define C_ORV_ACTION_MAKE_SCENE_NODE_INVISIBLE_H_INCLUDED

#include "actions/COrvNodeTargetAction.h"

//! Hides, shows or toggles the target node.
class COrvActionMakeSceneNodeInvisible : public COrvNodeTargetAction
{
public:
	enum EVisibilityMode
	{
		VISIBILITY_MAKE_INVISIBLE = 0,
		VISIBILITY_MAKE_VISIBLE = 1,
		VISIBILITY_TOGGLE = 2
	};
	//! Choice texts of the modes, in index order, zero-terminated.
	static const irr::c8* const VISIBILITY_MODE_NAMES[];

	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	//! Unknown modes change nothing.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::s32 VisibilityMode = VISIBILITY_TOGGLE;
};

#endif
