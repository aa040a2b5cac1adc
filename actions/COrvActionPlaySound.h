#ifndef C_ORV_ACTION_PLAY_SOUND_H_INCLUDED
#define C_ORV_ACTION_PLAY_SOUND_H_INCLUDED

#include <irrString.h>
#include <vector3d.h>

#include "actions/COrvSoundUsingAction.h"
#include "actions/IOrvAction.h"
#include "actions/SOrvNodeTarget.h"

//! Plays a sound file once or looped, flat or at a point of the scene. The point is taken when the
//! action runs: the sound does not follow a node.
class COrvActionPlaySound : public IOrvAction, public COrvSoundUsingAction
{
public:
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	//! Nothing without a node, a manager, a sound engine or a file name; a file that does not play
	//! plays nothing.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	//! "SoundFileName", "Looped", "Volume" (percent), "PlayAs2D", "3DRadius", "3DPosition",
	//! "Relative to Scene Node", "Relative to which SceneNode".
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;

	//! Where a 3D sound starts: Position, plus the relative node's absolute position when there is one.
	irr::core::vector3df getStartPosition(irr::scene::ISceneNode* currentNode,
	                                      irr::scene::ISceneManager* sceneManager) const;

	irr::core::stringc SoundFileName;
	bool Looped = false;
	//! 0 to 1.
	irr::f32 Volume = 1.f;
	bool PlayAs2D = true;
	//! Only distances above 0 reach the sound.
	irr::f32 MinDistance = 100.f;
	irr::f32 MaxDistance = -1.f;
	irr::core::vector3df Position;
	//! The node whose position Position is relative to; none by default.
	SOrvNodeTarget Relative;
};

#endif
