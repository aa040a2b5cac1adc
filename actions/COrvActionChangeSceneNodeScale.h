/*
 * Declares the node action that sets or multiplies a scale, with its settings as public fields
 * that both save formats read and write.
 */
#ifndef C_ORV_ACTION_CHANGE_SCENE_NODE_SCALE_H_INCLUDED
#define C_ORV_ACTION_CHANGE_SCENE_NODE_SCALE_H_INCLUDED

#include <vector3d.h>

#include "actions/COrvNodeTargetAction.h"

//! Sets the target's scale, or multiplies it component by component. Never animated.
class COrvActionChangeSceneNodeScale : public COrvNodeTargetAction
{
public:
	// The numbers are written into records and index SCALE_MODE_NAMES, so renumbering them would
	// change the meaning of saved data.
	enum EScaleMode
	{
		SCALE_ABSOLUTE = 0,
		SCALE_BY_VECTOR = 1
	};
	static const irr::c8* const SCALE_MODE_NAMES[];

	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::s32 ScaleMode = SCALE_ABSOLUTE;
	// The new scale or the factor per axis, by mode; a factor of 1 keeps an axis as it is.
	irr::core::vector3df Vector = irr::core::vector3df(0.f, 0.f, 0.f);
};

#endif
