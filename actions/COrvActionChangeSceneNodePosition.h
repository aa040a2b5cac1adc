#ifndef C_ORV_ACTION_CHANGE_SCENE_NODE_POSITION_H_INCLUDED
#define C_ORV_ACTION_CHANGE_SCENE_NODE_POSITION_H_INCLUDED

#include <vector3d.h>

#include "actions/COrvNodeTargetAction.h"

//! Places the target: at a point, by a vector, relative to another node, forward along its facing
//! direction, at random inside a box, or relative to the last bullet impact. Animated moves leave
//! a fly-straight behaviour on the target that removes itself on arrival.
class COrvActionChangeSceneNodePosition : public COrvNodeTargetAction
{
public:
	enum EPositionMode
	{
		POSITION_FIXED = 0,
		POSITION_MOVE_BY_VECTOR = 1,
		POSITION_RELATIVE_TO_NODE = 2,
		POSITION_MOVE_FORWARD = 3,
		POSITION_RANDOM_IN_AREA = 4,
		POSITION_RELATIVE_TO_IMPACT = 5
	};
	static const irr::c8* const POSITION_MODE_NAMES[];

	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	//! "Vector" is written as "Position" in modes 0 and 2 and as "MinPosition" in mode 4; reading
	//! tries "Vector", "Position", then "MinPosition".
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	//! Follows both the target and the relative node.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! Where the target goes by the mode; its own position for unknown modes and missing
	//! references.
	irr::core::vector3df computePosition(irr::scene::ISceneNode* node, irr::scene::ISceneNode* currentNode,
	                                     irr::scene::ISceneManager* sceneManager) const;
	//! The direction node faces: a document camera's view direction, else +X turned by the node's
	//! absolute rotation.
	static irr::core::vector3df getFacingDirection(irr::scene::ISceneNode* node);
	//! One coordinate per axis drawn from the box of the two corners, in steps of 1/1000 of its
	//! extent, with the engine's random generator.
	static irr::core::vector3df drawRandomPosition(const irr::core::vector3df& cornerA,
	                                               const irr::core::vector3df& cornerB);

	irr::s32 PositionMode = POSITION_FIXED;
	//! The position, offset or area minimum, by mode.
	irr::core::vector3df Vector = irr::core::vector3df(0.f, 0.f, 0.f);
	irr::core::vector3df MaxPosition = irr::core::vector3df(0.f, 0.f, 0.f);
	//! RelativeNodeId and RelativeUseCurrentNode: the node mode 2 places the target by.
	SOrvNodeTarget Relative;
	bool Animated = false;
	irr::s32 TimeMs = 1000;

private:
	const irr::c8* getVectorAttributeName() const;
	irr::core::vector3df getImpactPosition(irr::scene::ISceneNode* node,
	                                       irr::scene::ISceneManager* sceneManager) const;
	void moveAnimated(irr::scene::ISceneNode* node, const irr::core::vector3df& end,
	                  irr::scene::ISceneManager* sceneManager) const;
};

#endif
