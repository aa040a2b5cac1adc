#ifndef C_VINDEL_ANIMATOR_KEYBOARD_CONTROLLED_H_INCLUDED
#define C_VINDEL_ANIMATOR_KEYBOARD_CONTROLLED_H_INCLUDED

#include <irrArray.h>
#include <irrString.h>
#include <vector3d.h>

#include "actions/IVindelMoveSpeedSupport.h"
#include "behaviours/CVindelBehaviour.h"
#include "behaviours/SCamKeyMap.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
} // namespace irr

//! Walks, runs (shift), turns and jumps a character node with the keys of its key map, and plays
//! the stand, walk, run and jump ranges of its skinned mesh. Jumps go through the node's collision
//! response; with acceleration the character speeds up and slows down over time. Listens to the
//! scene's key events from the first frame that animates its node.
class CVindelAnimatorKeyboardControlled : public CVindelBehaviour, public IVindelMoveSpeedSupport
{
public:
	//! Longest step of one frame in ms: a frame after a long pause moves no further.
	enum
	{
		MAX_STEP_MS = 250
	};
	enum EAnimationKind
	{
		EAK_STAND = 0,
		EAK_WALK,
		EAK_JUMP,
		EAK_RUN,
		EAK_COUNT
	};
	//! The attribute names of the four animation names, in EAnimationKind order.
	static const irr::c8* const ANIMATION_ATTRIBUTES[EAK_COUNT];

	//! A document's keyboard controller with its defaults; the caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	//! Grabs the cursor control, which may be none.
	CVindelAnimatorKeyboardControlled(irr::scene::ISceneManager* sceneManager,
	                                  irr::gui::ICursorControl* cursorControl);
	~CVindelAnimatorKeyboardControlled() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Notes the keys of the key map and the shift key; never absorbs the event.
	bool OnEvent(const irr::SEvent& event) override;
	bool isEventReceiverEnabled() const override { return true; }
	//! Every setting with the key map, fresh run-time state.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	//! The animation names are choices among the named ranges of the node's mesh once the node
	//! is known, plain texts before.
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;
	void writeRecord(CVindelSerializer* writer) override;
	//! Numbers that are not finite keep the values they replace.
	void readRecord(CVindelDeserializer* reader) override;
	//! A node deleted for good is steered no more: the behaviour leaves the event receivers.
	void onSceneNodeDeleted() override;

	//! Units per ms; the "movementspeed" node variable reads and writes it.
	irr::f32 getMoveSpeed() const override { return MoveSpeed; }
	void setMoveSpeed(irr::f32 speed) override { MoveSpeed = speed; }
	irr::f32 getRunSpeed() const { return RunSpeed; }
	void setRunSpeed(irr::f32 speed) { RunSpeed = speed; }
	irr::f32 getJumpSpeed() const { return JumpSpeed; }
	void setJumpSpeed(irr::f32 speed) { JumpSpeed = speed; }
	irr::f32 getRotateSpeed() const { return RotateSpeed; }
	void setRotateSpeed(irr::f32 speed) { RotateSpeed = speed; }
	//! Replaces the key map as the first-person camera does: one entry per pair whose action is
	//! 0 to 4, without second keys.
	void setKeyMap(const irr::SKeyMap* map, irr::u32 count);
	const irr::core::array<SCamKeyMap>& getKeyMap() const { return KeyMap; }

	bool getDisableWithoutActiveCamera() const { return DisableWithoutActiveCamera; }
	void setDisableWithoutActiveCamera(bool on) { DisableWithoutActiveCamera = on; }
	bool getUseAcceleration() const { return UseAcceleration; }
	void setUseAcceleration(bool on) { UseAcceleration = on; }
	//! Both are clamped into 0 to 1.
	void setAcceleration(irr::f32 acceleration, irr::f32 deceleration);
	irr::f32 getAccelerationSpeed() const { return AccelerationSpeed; }
	irr::f32 getDecelerationSpeed() const { return DecelerationSpeed; }
	bool getPauseAfterJump() const { return PauseAfterJump; }
	void setPauseAfterJump(bool on) { PauseAfterJump = on; }
	const irr::core::vector3df& getAdditionalRotationForLooking() const { return AdditionalRotation; }
	void setAdditionalRotationForLooking(const irr::core::vector3df& rotation)
	{
		AdditionalRotation = rotation;
	}
	const irr::core::stringc& getAnimationName(EAnimationKind kind) const { return AnimationNames[kind]; }
	void setAnimationName(EAnimationKind kind, const irr::c8* name) { AnimationNames[kind] = name; }

	//! Units per ms the character moves at with acceleration.
	irr::f32 getCurrentSpeed() const { return CurrentSpeed; }
	bool isKeyDown(irr::s32 action) const;

private:
	//! False while the active camera is a third-person camera that follows another node.
	bool isSteerable(irr::scene::ISceneNode* node) const;
	void turn(irr::scene::ISceneNode* node, irr::f32 dt) const;
	//! The distance to go this frame: speed * dt, or the accelerated speed's.
	irr::f32 accelerate(irr::f32 speed, irr::f32 dt);
	void move(irr::scene::ISceneNode* node, irr::f32 distance) const;
	void animate(irr::scene::ISceneNode* node, bool falling);
	void jump(irr::scene::ISceneNode* node, irr::u32 timeMs);
	//! ms after a jump before the next one, from the jump speed and the scene's gravity.
	irr::u32 getJumpPause() const;
	void play(irr::scene::ISceneNode* node, EAnimationKind kind, bool reversed) const;
	bool isPlaying(irr::scene::ISceneNode* node, EAnimationKind kind) const;

	irr::gui::ICursorControl* CursorControl;
	bool DisableWithoutActiveCamera;
	bool UseAcceleration;
	bool PauseAfterJump;
	irr::f32 MoveSpeed;
	irr::f32 RunSpeed;
	irr::f32 RotateSpeed;
	irr::f32 JumpSpeed;
	irr::f32 AccelerationSpeed;
	irr::f32 DecelerationSpeed;
	irr::core::vector3df AdditionalRotation;
	irr::core::stringc AnimationNames[EAK_COUNT];
	irr::core::array<SCamKeyMap> KeyMap;

	bool KeyStates[ECKA_STATE_COUNT];
	irr::u32 LastTime;
	irr::u32 LastJumpTime;
	bool FirstUpdate;
	//! Compared only; the node may have left the scene.
	irr::scene::ISceneNode* ControlledNode;
	bool Registered;
	bool ShiftHeld;
	irr::f32 CurrentSpeed;
	bool LastMovedForward;
};

#endif
