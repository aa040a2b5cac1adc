#ifndef C_VINDEL_ANIMATOR_3RD_PERSON_CAMERA_H_INCLUDED
#define C_VINDEL_ANIMATOR_3RD_PERSON_CAMERA_H_INCLUDED

#include <vector3d.h>

#include "behaviours/CVindelBehaviour.h"
#include "engine/IVindelWorldReceiver.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
namespace scene
{
class ICameraSceneNode;
class ITriangleSelector;
} // namespace scene
} // namespace irr

//! Makes a camera look at a followed node and, while it is the active camera, follow it: staying
//! where it is (mode 0), keeping its first offset behind the node as the node turns (mode 1,
//! smoothed, jumping to its place when it falls far behind) or keeping that offset in the
//! world's directions (mode 2). The world's geometry between the node and the camera pulls the
//! camera in front of it.
class CVindelAnimator3rdPersonCamera : public CVindelBehaviour, public IVindelWorldReceiver
{
public:
	enum EFollowMode
	{
		EFM_FIXED = 0,
		EFM_FOLLOW_FROM_BEHIND = 1,
		EFM_FOLLOW_FIXED_ROTATION = 2
	};
	//! The "FollowMode" literals, in mode order, ending with none.
	static const irr::c8* const FOLLOW_MODE_NAMES[];
	//! The attribute that holds the followed node's id.
	static const irr::c8* const OBJECT_TO_FOLLOW;

	//! A document's third-person camera with its defaults; the caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	explicit CVindelAnimator3rdPersonCamera(irr::scene::ISceneManager* sceneManager);
	~CVindelAnimator3rdPersonCamera() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Every setting with the followed node's id, which the copy resolves again; fresh state.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	//! A new "Object to Follow" is looked up again in the next frame.
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;
	void writeRecord(CVindelSerializer* writer) override;
	//! Follows the node of the id read at once when the scene already has it; numbers that are not
	//! finite keep the values they replace.
	void readRecord(CVindelDeserializer* reader) override;

	//! A copy that followed the source's copied node follows the copy's.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	//! The camera is gone for good: it lets go of the node it followed.
	void onSceneNodeDeleted() override;

	//! Grabs the selector and drops the one it replaces.
	void setWorld(irr::scene::ITriangleSelector* world) override;
	//! Borrowed; may be none.
	irr::scene::ITriangleSelector* getWorld() const { return World; }
	void setCollideWithWorld(bool on) { CollideWithWorld = on; }
	bool getCollideWithWorld() const { return CollideWithWorld; }

	//! Follows node (grabbed; none stops following) from its current place and takes its id.
	void setFollowedNode(irr::scene::ISceneNode* node);
	//! Borrowed; may be none.
	irr::scene::ISceneNode* getFollowedNode() const { return FollowedNode; }
	irr::s32 getFollowedNodeId() const { return FollowedNodeId; }
	//! The node of that id is looked up in the next frame.
	void setFollowedNodeId(irr::s32 id);

	irr::s32 getFollowMode() const { return FollowMode; }
	void setFollowMode(irr::s32 mode) { FollowMode = mode; }
	irr::f32 getFollowSmoothingSpeed() const { return FollowSmoothingSpeed; }
	void setFollowSmoothingSpeed(irr::f32 speed) { FollowSmoothingSpeed = speed; }
	const irr::core::vector3df& getAdditionalRotationForLooking() const { return AdditionalRotation; }
	void setAdditionalRotationForLooking(const irr::core::vector3df& rotation)
	{
		AdditionalRotation = rotation;
	}
	irr::f32 getTargetHeight() const { return TargetHeight; }
	void setTargetHeight(irr::f32 height) { TargetHeight = height; }
	//! The offset from the camera to the followed node in the node's frame, zero until taken.
	const irr::core::vector3df& getFollowOffset() const { return FollowOffset; }

private:
	void releaseFollowedNode();
	//! Looks the followed id up once; false while there is no node to follow.
	bool resolveFollowedNode();
	//! Where the camera goes this frame, before the world is in the way; false to stay.
	bool placeCamera(irr::scene::ICameraSceneNode* camera, irr::f32 dt, irr::core::vector3df& place) const;
	//! Pulls place in front of the first world triangle between the camera's target and it.
	void collide(irr::scene::ICameraSceneNode* camera, irr::core::vector3df& place) const;
	void takeFollowOffset(irr::scene::ICameraSceneNode* camera);

	irr::s32 FollowedNodeId;
	irr::f32 FollowSmoothingSpeed;
	irr::core::vector3df AdditionalRotation;
	irr::s32 FollowMode;
	irr::f32 TargetHeight;
	bool CollideWithWorld;
	irr::scene::ITriangleSelector* World;

	irr::scene::ISceneNode* FollowedNode;
	bool Resolved;
	bool NewTarget;
	irr::u32 LastTime;
	irr::core::vector3df FollowOffset;
	irr::core::vector3df TargetOffset;
};

#endif
