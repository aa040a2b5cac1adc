#ifndef C_VINDEL_ANIMATOR_CAMERA_FPS_H_INCLUDED
#define C_VINDEL_ANIMATOR_CAMERA_FPS_H_INCLUDED

#include <ISceneNodeAnimatorCameraFPS.h>
#include <Keycodes.h>
#include <SKeyMap.h>
#include <position2d.h>
#include <vector3d.h>

#include "behaviours/IVindelAnimationDrawerSupport.h"
#include "behaviours/SCamKeyMap.h"
#include "engine/IVindelAnimatorExtras.h"
#include "format/IVindelSerializationSupport.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
namespace scene
{
class ICameraSceneNode;
}
} // namespace irr

//! The first-person camera: keys walk the active camera along its view (or only horizontally),
//! the mouse turns it, by the cursor's distance from the window's centre or, with
//! LookOnlyWhenMouseDown, by dragging with the left button. The jump key makes a collision
//! response on the same camera jump, and with MsToSlowDown the camera drifts on for a while after
//! the keys are let go.
class CVindelAnimatorCameraFPS : public irr::scene::ISceneNodeAnimatorCameraFPS,
                                 public IVindelSerializationSupport,
                                 public IVindelAnimationDrawerSupport,
                                 public IVindelAnimatorExtras
{
public:
	//! A document's camera with its defaults; the caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	//! cursorControl (grabbed) may be none, which turns mouse look off; sceneManager (not grabbed)
	//! may be none, the camera's own manager is used then.
	CVindelAnimatorCameraFPS(irr::gui::ICursorControl* cursorControl, irr::scene::ISceneManager* sceneManager,
	                         irr::f32 rotateSpeed = 300.f, irr::f32 moveSpeed = 0.1f,
	                         irr::f32 jumpSpeed = 4.f, bool noVerticalMovement = false);
	~CVindelAnimatorCameraFPS() override;

	// ISceneNodeAnimator
	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Every setting and the key map; fresh run-time state.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	bool isEventReceiverEnabled() const override { return true; }
	//! Notes keys and the cursor; takes mouse moves, and with LookOnlyWhenMouseDown the presses
	//! and the releases that ended a drag.
	bool OnEvent(const irr::SEvent& event) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// ISceneNodeAnimatorCameraFPS
	irr::f32 getMoveSpeed() const override { return MoveSpeed; }
	//! Values that are not numbers are ignored, here and in the other speed setters.
	void setMoveSpeed(irr::f32 moveSpeed) override;
	irr::f32 getRotateSpeed() const override { return RotateSpeed; }
	void setRotateSpeed(irr::f32 rotateSpeed) override;
	//! One entry per pair whose action walks or jumps (second key none); others are left out.
	void setKeyMap(irr::SKeyMap* map, irr::u32 count) override;
	void setKeyMap(const irr::core::array<irr::SKeyMap>& keymap) override;
	//! The first key of each entry.
	const irr::core::array<irr::SKeyMap>& getKeyMap() const override { return EngineKeyMap; }
	void setVerticalMovement(bool allow) override { NoVerticalMovement = !allow; }
	void setInvertMouse(bool invert) override { InvertMouse = invert; }

	void setJumpSpeed(irr::f32 jumpSpeed);
	irr::f32 getJumpSpeed() const { return JumpSpeed; }
	bool getLookOnlyWhenMouseDown() const { return LookOnlyWhenMouseDown; }
	void setLookOnlyWhenMouseDown(bool on) { LookOnlyWhenMouseDown = on; }
	irr::f32 getMaxVerticalAngle() const { return MaxVerticalAngle; }
	void setMaxVerticalAngle(irr::f32 angle);
	bool getVerticalMovement() const { return !NoVerticalMovement; }
	irr::u32 getMsToSlowDown() const { return MsToSlowDown; }
	void setMsToSlowDown(irr::u32 ms) { MsToSlowDown = ms; }
	//! Replaces the key map with these entries, second keys included.
	void setCamKeyMap(const irr::core::array<SCamKeyMap>& map);
	const irr::core::array<SCamKeyMap>& getCamKeyMap() const { return KeyMap; }

	// IVindelAnimatorExtras
	//! Back to the first frame: keys up, no drift, the cursor centred again.
	void restart() override;

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	// IVindelAnimationDrawerSupport
	void drawEditorVisualization(irr::video::IVideoDriver* driver, irr::scene::ISceneNode* node,
	                             irr::u32 flags) override
	{
	}

private:
	enum
	{
		ACTION_COUNT = 6,
		ACTION_FORWARD = 0,
		ACTION_BACKWARD = 1,
		ACTION_LEFT = 2,
		ACTION_RIGHT = 3,
		ACTION_JUMP = 4
	};

	//! The camera node to steer this frame, or none: only the active camera of a player scene.
	irr::scene::ICameraSceneNode* getSteeredCamera(irr::scene::ISceneNode* node) const;
	void beginFirstUpdate(irr::scene::ICameraSceneNode* camera, irr::u32 timeMs);
	void centreCursor();
	//! Turns rot (pitch X, yaw Y) by the mouse since the last frame.
	void look(irr::core::vector3df& rot);
	void clampPitch(irr::core::vector3df& rot) const;
	//! Adds this frame's key movement to pos.
	void walk(irr::core::vector3df& pos, const irr::core::vector3df& target, const irr::core::vector3df& rot,
	          const irr::core::vector3df& up, irr::f32 dt) const;
	void jumpCollisionResponses(irr::scene::ISceneNode* node) const;
	//! Keeps the camera moving a while after the keys are let go.
	void drift(irr::core::vector3df& pos, const irr::core::vector3df& start, irr::f32 dt, irr::u32 timeMs);
	void resetRunState();
	void rebuildEngineKeyMap();

	irr::gui::ICursorControl* CursorControl;
	irr::scene::ISceneManager* SceneManager;
	irr::f32 MaxVerticalAngle;
	irr::f32 MoveSpeed;
	irr::f32 RotateSpeed;
	irr::f32 JumpSpeed;
	irr::core::array<SCamKeyMap> KeyMap;
	irr::core::array<irr::SKeyMap> EngineKeyMap;
	bool NoVerticalMovement;
	bool LookOnlyWhenMouseDown;
	bool InvertMouse;
	irr::u32 MsToSlowDown;

	irr::u32 LastAnimationTime;
	irr::core::vector3df LastRelativeTarget;
	irr::core::position2df CenterCursor;
	irr::core::position2df CursorPos;
	irr::core::position2df DragPos;
	bool KeyStates[ACTION_COUNT];
	bool FirstUpdate;
	bool MouseDown;
	irr::core::vector3df DriftVelocity;
	irr::u32 LastMoveTime;
	bool HasMoved;
};

#endif
