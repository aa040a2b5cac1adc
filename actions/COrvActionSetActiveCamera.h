#ifndef C_ORV_ACTION_SET_ACTIVE_CAMERA_H_INCLUDED
#define C_ORV_ACTION_SET_ACTIVE_CAMERA_H_INCLUDED

#include "actions/IOrvAction.h"

namespace irr
{
namespace scene
{
class ICameraSceneNode;
}
} // namespace irr

//! Asks the player to make a camera the active one; the player switches after the frame.
class COrvActionSetActiveCamera : public IOrvAction
{
public:
	//! Borrowed; node as a camera when it is the engine's or a document's camera, else none.
	static irr::scene::ICameraSceneNode* asCamera(irr::scene::ISceneNode* node);

	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	//! "New active Camera": the node-target choices without the current node.
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! -1: no camera chosen.
	irr::s32 SceneNodeId = -1;
};

#endif
