#ifndef C_ORV_ACTION_SET_SCENE_NODE_ANIMATION_H_INCLUDED
#define C_ORV_ACTION_SET_SCENE_NODE_ANIMATION_H_INCLUDED

#include <irrString.h>

#include "actions/COrvNodeTargetAction.h"

namespace irr
{
namespace scene
{
class IAnimatedMeshSceneNode;
}
} // namespace irr

//! Plays a named animation range of an animated mesh node's skinned mesh, all its frames, or none.
class COrvActionSetSceneNodeAnimation : public COrvNodeTargetAction
{
public:
	//! The names that are no range: the whole frame range and the empty one (compared ignoring case).
	static const irr::c8* const ALL_ANIMATIONS;
	static const irr::c8* const NO_ANIMATION;

	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	//! "Animation Name" is a choice among the target mesh's range names when it has some.
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! Plays on node the range of its mesh called name, all its frames for ALL_ANIMATIONS or none
	//! for NO_ANIMATION (both ignoring case); false, changing nothing, for any other name. The loop
	//! mode is left as it is. Shared with the script function.
	static bool playAnimation(irr::scene::IAnimatedMeshSceneNode* node, const irr::core::stringc& name);

	irr::core::stringc AnimationName = ALL_ANIMATIONS;
	bool Loop = false;

private:
	//! Borrowed; the node when it is an animated mesh node playing a skinned mesh, else none.
	static irr::scene::IAnimatedMeshSceneNode* getSkinnedNode(irr::scene::ISceneNode* node);
	static bool playNamedRange(irr::scene::IAnimatedMeshSceneNode* node, const irr::core::stringc& name);
	static void playWholeRange(irr::scene::IAnimatedMeshSceneNode* node);
};

#endif
