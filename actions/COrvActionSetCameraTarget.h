#ifndef C_ORV_ACTION_SET_CAMERA_TARGET_H_INCLUDED
#define C_ORV_ACTION_SET_CAMERA_TARGET_H_INCLUDED

#include <vector3d.h>

#include "actions/COrvNodeTargetAction.h"

//! Points a camera, the target node, at a fixed point, at a point offset from the camera, or at a
//! point offset from another node; animated through a fly-straight behaviour that moves the
//! camera's target.
class COrvActionSetCameraTarget : public COrvNodeTargetAction
{
public:
	enum ETargetMode
	{
		TARGET_FIXED = 0,
		TARGET_FROM_CAMERA = 1,
		TARGET_RELATIVE_TO_NODE = 2
	};
	static const irr::c8* const TARGET_MODE_NAMES[];

	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	//! Nothing unless the target node is a camera; unknown modes keep the camera's target.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	//! "Vector" is written as "Position" outside mode 1; reading tries "Vector" first.
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	//! Follows both the camera and the relative node.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::s32 TargetMode = TARGET_FIXED;
	irr::core::vector3df Vector = irr::core::vector3df(0.f, 0.f, 0.f);
	//! RelativeNodeId and RelativeUseCurrentNode: the node mode 2 aims at.
	SOrvNodeTarget Relative;
	bool Animated = false;
	irr::s32 TimeMs = 1000;
};

#endif
