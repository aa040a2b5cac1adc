#ifndef C_ORV_ACTION_CHANGE_SCENE_NODE_ROTATION_H_INCLUDED
#define C_ORV_ACTION_CHANGE_SCENE_NODE_ROTATION_H_INCLUDED

#include <vector3d.h>

#include "actions/COrvNodeTargetAction.h"

//! Sets the target's rotation or turns it further, at once or within a time through a timed
//! rotation behaviour that leaves the node when done.
class COrvActionChangeSceneNodeRotation : public COrvNodeTargetAction
{
public:
	enum ERotationMode
	{
		ROTATION_ABSOLUTE = 0,
		ROTATION_BY_VECTOR = 1
	};
	static const irr::c8* const ROTATION_MODE_NAMES[];

	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	//! Unknown modes turn the target to (0, 0, 0). An animated turn with no time turns at once.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::s32 RotationMode = ROTATION_ABSOLUTE;
	irr::core::vector3df Vector = irr::core::vector3df(0.f, 0.f, 0.f);
	bool Animated = false;
	irr::s32 TimeMs = 1000;

private:
	void rotateAnimated(irr::scene::ISceneNode* node, const irr::core::vector3df& rotation,
	                    irr::scene::ISceneManager* sceneManager) const;
};

#endif
