/*
 * Steers a character node from key events and shows the matching animation of its skinned mesh.
 * Events only update the stored key states and the shift flag; the movement happens in the
 * per-frame update, which reads them. A frame turns the node first, then works out a distance,
 * moves along the new heading, picks the animation and last of all starts a jump through the
 * node's collision response. Speed and last direction persist between frames so that acceleration
 * can build up and fade. The settings travel either as named attributes or as a binary record
 * whose field order is fixed.
 */
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "behaviours/CVindelAnimatorKeyboardControlled.h"

#include <IAnimatedMeshSceneNode.h>
#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ICursorControl.h>
#include <ISceneManager.h>
#include <ISceneNodeAnimatorCollisionResponse.h>

#include <cmath>

#include "behaviours/CVindelAnimator3rdPersonCamera.h"
#include "behaviours/VindelControllerSupport.h"
#include "engine/CVindelSceneContext.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

// Indexed by EAnimationKind, where jump comes before run, so a change to the enum order needs the
// same change here.
const c8* const CVindelAnimatorKeyboardControlled::ANIMATION_ATTRIBUTES[EAK_COUNT] = {
    "StandAnimation", "WalkAnimation", "JumpAnimation", "RunAnimation"};

namespace
{
// Tolerance for comparing animation speeds and for treating gravity as zero.
const f32 EPSILON = 0.000001f;

// Bits of the flags word in the record. Stored records depend on these values, so a new flag needs
// a bit of its own.
enum
{
	FLAG_DISABLE_WITHOUT_ACTIVE_CAMERA = 1,
	FLAG_USE_ACCELERATION = 2,
	FLAG_PAUSE_AFTER_JUMP = 4
};

// Anything not finite becomes 0, including positive infinity, which the clamp alone would turn
// into 1.
f32 clampUnit(f32 value)
{
	return std::isfinite(value) ? core::clamp(value, 0.f, 1.f) : 0.f;
}

// Gives null when the behaviour found is not an Irrlicht collision response, so callers must check
// the result.
scene::ISceneNodeAnimatorCollisionResponse* getCollisionResponse(scene::ISceneNode* node)
{
	return dynamic_cast<scene::ISceneNodeAnimatorCollisionResponse*>(
	    getAnimatorOfType(node, EVBT_COLLISION_RESPONSE));
}

} // namespace

scene::ISceneNodeAnimator* CVindelAnimatorKeyboardControlled::create(scene::ISceneManager* sceneManager,
                                                                     gui::ICursorControl* cursorControl)
{
	return new CVindelAnimatorKeyboardControlled(sceneManager, cursorControl);
}

// Linear speeds are in units per ms and RotateSpeed is in degrees per second: the default
// MoveSpeed of 0.1 is 100 units per second, and RotateSpeed 300 is 300 degrees per second.
CVindelAnimatorKeyboardControlled::CVindelAnimatorKeyboardControlled(scene::ISceneManager* sceneManager,
                                                                     gui::ICursorControl* cursorControl)
    : CVindelBehaviour(sceneManager), CursorControl(cursorControl), DisableWithoutActiveCamera(false),
      UseAcceleration(false), PauseAfterJump(false), MoveSpeed(0.1f), RunSpeed(0.2f), RotateSpeed(300.f),
      JumpSpeed(0.2f), AccelerationSpeed(0.1f), DecelerationSpeed(0.1f), LastTime(0), LastJumpTime(0),
      FirstUpdate(true), ControlledNode(nullptr), Registered(false), ShiftHeld(false), CurrentSpeed(0.f),
      LastMovedForward(true)
{
	if (CursorControl)
		CursorControl->grab();
	setDefaultCamKeyMap(KeyMap);
	for (bool& state : KeyStates)
		state = false;
}

CVindelAnimatorKeyboardControlled::~CVindelAnimatorKeyboardControlled()
{
	if (CursorControl)
		CursorControl->drop();
}

void CVindelAnimatorKeyboardControlled::setKeyMap(const SKeyMap* map, u32 count)
{
	setCamKeyMap(KeyMap, map, count);
}

void CVindelAnimatorKeyboardControlled::setAcceleration(f32 acceleration, f32 deceleration)
{
	AccelerationSpeed = clampUnit(acceleration);
	DecelerationSpeed = clampUnit(deceleration);
}

bool CVindelAnimatorKeyboardControlled::isKeyDown(s32 action) const
{
	// The range test comes first, so an action outside the table reads as not pressed instead of
	// indexing past the array.
	return action >= 0 && action < ECKA_STATE_COUNT && KeyStates[action];
}

bool CVindelAnimatorKeyboardControlled::OnEvent(const SEvent& event)
{
	if (event.EventType != EET_KEY_INPUT_EVENT)
		return false;
	// Taken from every key event, mapped or not, so the run state follows shift whichever key
	// reports it.
	ShiftHeld = event.KeyInput.Shift;
	const s32 action = findCamKeyAction(KeyMap, s32(event.KeyInput.Key));
	// Keys without an action in the table's range are ignored here.
	if (action >= 0 && action < ECKA_STATE_COUNT)
		KeyStates[action] = event.KeyInput.PressedDown;
	// False even for a mapped key, so the event stays available to other receivers.
	return false;
}

void CVindelAnimatorKeyboardControlled::onSceneNodeDeleted()
{
	if (!Registered)
		return;
	// Cleared before leaving the receivers, so a repeated call returns at the check above.
	Registered = false;
	// The receivers' reference may be the last but the node's, which the deletion still holds.
	grab();
	unregisterFromEvents();
	drop();
}

void CVindelAnimatorKeyboardControlled::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (!node)
		return;
	// A node seen for the first time restarts the jump pause from this frame. With PauseAfterJump
	// on, it therefore cannot jump until that pause has passed.
	if (node != ControlledNode)
	{
		LastJumpTime = timeMs;
		if (isPlayerScene() && !Registered)
			Registered = registerForEvents(false);
		ControlledNode = node;
	}
	// Without this the first step would be measured from time 0 and could be as long as the cap
	// allows.
	if (FirstUpdate)
	{
		LastTime = timeMs;
		FirstUpdate = false;
	}
	// LastTime is not advanced on this path, so the first steered frame afterwards covers the
	// whole gap, up to the cap.
	if (!isPlayerScene() || !isSteerable(node))
		return;
	// The unsigned difference stays right when the ms counter wraps. The cap limits a jump in
	// position: after a gap of 1000 ms, dt is 250, which at a speed of 0.1 moves 25 units instead
	// of 100.
	const f32 dt = f32(core::min_(timeMs - LastTime, u32(MAX_STEP_MS)));
	LastTime = timeMs;

	// Turning comes before moving because the step follows the node's rotation.
	turn(node, dt);
	scene::ISceneNodeAnimatorCollisionResponse* response = getCollisionResponse(node);
	move(node, accelerate(ShiftHeld ? RunSpeed : MoveSpeed, dt));
	animate(node, response && response->isFalling());
	// Needs a collision response that reports the node on the ground, so holding the key does not
	// jump again in mid-air.
	if (KeyStates[ECKA_JUMP] && response && !response->isFalling())
		jump(node, timeMs);
}

// With the option on, the active camera must carry a third-person behaviour that follows this very
// node; any other active camera blocks steering. Having no active camera at all does not.
bool CVindelAnimatorKeyboardControlled::isSteerable(scene::ISceneNode* node) const
{
	if (!DisableWithoutActiveCamera)
		return true;
	scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
	if (!camera)
		return true;
	CVindelAnimator3rdPersonCamera* follower =
	    dynamic_cast<CVindelAnimator3rdPersonCamera*>(getAnimatorOfType(camera, EVBT_THIRD_PERSON_CAMERA));
	return follower && follower->getFollowedNode() == node;
}

void CVindelAnimatorKeyboardControlled::turn(scene::ISceneNode* node, f32 dt) const
{
	core::vector3df rotation = node->getRotation();
	// Degrees for this frame: 300 * 16 ms * 0.001 is 4.8. The strafe keys turn the character here,
	// and both together cancel out.
	const f32 step = RotateSpeed * dt * 0.001f;
	if (KeyStates[ECKA_STRAFE_LEFT])
		rotation.Y -= step;
	if (KeyStates[ECKA_STRAFE_RIGHT])
		rotation.Y += step;
	node->setRotation(rotation);
}

// Updates CurrentSpeed and LastMovedForward, which move() reads afterwards, so it has to run first
// in the frame. The result can be negative just after a change of direction.
f32 CVindelAnimatorKeyboardControlled::accelerate(f32 speed, f32 dt)
{
	f32 distance = speed * dt;
	// A frame without elapsed time leaves the stored speed and direction as they are and yields a
	// distance of 0.
	if (!UseAcceleration || dt <= 0.f)
		return distance;
	const bool forward = KeyStates[ECKA_MOVE_FORWARD];
	const bool backward = KeyStates[ECKA_MOVE_BACKWARD];
	if (forward || backward)
	{
		// Turning round: with deceleration the character stops first, without it the speed it had
		// carries it on the old way until the new direction's speed overcomes it.
		if (LastMovedForward != forward)
			CurrentSpeed = std::fabs(DecelerationSpeed) > 0.f ? 0.f : -CurrentSpeed;
		LastMovedForward = !backward;
		// The gain is a share of the target speed per second: with speed 0.1 and AccelerationSpeed
		// 0.1, a step of 100 ms adds 0.001, so full speed takes 10 seconds from rest. The upper
		// limit also cuts running speed to walking speed at once when shift is released.
		CurrentSpeed = core::min_(CurrentSpeed + speed * AccelerationSpeed * dt / 1000.f, speed);
		return dt * CurrentSpeed;
	}
	// Zero deceleration means an immediate stop. The distance returned goes unused, because move()
	// does nothing without a direction key once CurrentSpeed is 0.
	if (DecelerationSpeed == 0.f)
	{
		CurrentSpeed = 0.f;
		return distance;
	}
	// Slows by a share of the speed per second: from 0.1 with DecelerationSpeed 0.5, 100 ms take
	// off 0.005 and a full stop takes 2 seconds. A negative speed left from turning round goes
	// straight to 0.
	CurrentSpeed = core::max_(CurrentSpeed - speed * DecelerationSpeed * dt / 1000.f, 0.f);
	return dt * CurrentSpeed;
}

void CVindelAnimatorKeyboardControlled::move(scene::ISceneNode* node, f32 distance) const
{
	const bool forward = KeyStates[ECKA_MOVE_FORWARD];
	const bool backward = KeyStates[ECKA_MOVE_BACKWARD];
	// Without a direction key the character moves on only while acceleration is in use and some
	// speed is left.
	if (!forward && !backward && !(UseAcceleration && CurrentSpeed != 0.f))
		return;
	core::matrix4 rotation, additional;
	rotation.setRotationDegrees(node->getRotation());
	additional.setRotationDegrees(AdditionalRotation);
	// Forward is the local Z axis. The additional rotation is applied before the node's own, so it
	// corrects a model that faces another way without changing the node's rotation.
	core::vector3df direction(0.f, 0.f, 1.f);
	(rotation * additional).rotateVect(direction);
	core::vector3df step = direction.normalize() * distance;
	// Backward wins when both keys are down, and a coasting character keeps its last direction. A
	// negative distance flips the step again: turning from forward to backward with CurrentSpeed
	// -0.1 still carries it forward.
	if (backward || (!forward && !LastMovedForward))
		step = -step;
	node->setPosition(node->getPosition() + step);
}

// Direction keys choose walk or run even while falling. Without them a falling character keeps its
// current animation.
void CVindelAnimatorKeyboardControlled::animate(scene::ISceneNode* node, bool falling)
{
	const bool forward = KeyStates[ECKA_MOVE_FORWARD];
	const bool backward = KeyStates[ECKA_MOVE_BACKWARD];
	if (forward || backward)
	{
		play(node, ShiftHeld ? EAK_RUN : EAK_WALK, backward);
		return;
	}
	if (falling)
		return;
	// Only this behaviour's own moving animations give way to standing, so a different range
	// started elsewhere is not cut off.
	if (isPlaying(node, EAK_WALK) || isPlaying(node, EAK_RUN) || isPlaying(node, EAK_JUMP))
		play(node, EAK_STAND, false);
}

u32 CVindelAnimatorKeyboardControlled::getJumpPause() const
{
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	const f32 gravity = context ? context->getGravity() : 0.f;
	// Also covers a scene without a context, and avoids a division by zero or by a value that is
	// not finite.
	if (!std::isfinite(gravity) || std::fabs(gravity) <= EPSILON)
		return 0;
	// In double, so that 0.2 / 10 * 2000 stays 40 and is not cut to 39.
	const f64 pause = f64(JumpSpeed) / f64(gravity) * 2000.0;
	// A negative or too large pause becomes 0, since converting a value outside the u32 range is
	// undefined.
	return pause > 0.0 && pause < 4294967295.0 ? u32(pause) : 0;
}

void CVindelAnimatorKeyboardControlled::jump(scene::ISceneNode* node, u32 timeMs)
{
	// The limit itself still blocks: with a pause of 40 ms, the next jump is possible from 41 ms
	// on.
	if (PauseAfterJump && timeMs - LastJumpTime <= getJumpPause())
		return;
	// Looked up again: the animation calls above may have changed the node's behaviours.
	scene::ISceneNodeAnimatorCollisionResponse* response = getCollisionResponse(node);
	if (!response)
		return;
	response->jump(JumpSpeed);
	play(node, EAK_JUMP, false);
	LastJumpTime = timeMs;
}

// Called every frame while a direction key is held, so it must leave a range that is already
// running alone.
void CVindelAnimatorKeyboardControlled::play(scene::ISceneNode* node, EAnimationKind kind,
                                             bool reversed) const
{
	scene::IAnimatedMeshSceneNode* animated = getSkinnedNode(node);
	if (!animated)
		return;
	const SVindelAnimationRange* range = findNamedRange(animated, AnimationNames[kind]);
	if (!range)
	{
		// An unknown animation name holds the mesh at frame 0 instead of letting the previous
		// range run on.
		animated->setFrameLoop(0, 0);
		animated->setLoopMode(false);
		return;
	}
	// Walking backward plays the same range with negative speed.
	const f32 speed = reversed ? -range->FramesPerSecond : range->FramesPerSecond;
	const s32 first = CVindelAnimatedMeshSceneNode::toWholeFrame(range->FirstFrame);
	const s32 last = CVindelAnimatedMeshSceneNode::toWholeFrame(range->LastFrame);
	// Setting the loop again would restart the range each frame and the animation would seem
	// frozen.
	if (animated->getStartFrame() == first && animated->getEndFrame() == last &&
	    std::fabs(animated->getAnimationSpeed() - speed) <= EPSILON)
		return;
	// The speed first, so that a reversed range starts at its end.
	if (speed != 0.f)
		animated->setAnimationSpeed(speed);
	animated->setFrameLoop(first, last);
	// A jump plays once; the other ranges repeat.
	animated->setLoopMode(kind != EAK_JUMP);
}

// Compares the frames but not the speed, so a range played in reverse counts too. A name without a
// range is never playing.
bool CVindelAnimatorKeyboardControlled::isPlaying(scene::ISceneNode* node, EAnimationKind kind) const
{
	scene::IAnimatedMeshSceneNode* animated = getSkinnedNode(node);
	const SVindelAnimationRange* range = animated ? findNamedRange(animated, AnimationNames[kind]) : nullptr;
	return range &&
	       animated->getStartFrame() == CVindelAnimatedMeshSceneNode::toWholeFrame(range->FirstFrame) &&
	       animated->getEndFrame() == CVindelAnimatedMeshSceneNode::toWholeFrame(range->LastFrame);
}

// Held keys, current speed and event registration are not copied: the clone registers on its own
// first frame. The caller owns the returned reference.
scene::ISceneNodeAnimator* CVindelAnimatorKeyboardControlled::createClone(scene::ISceneNode* node,
                                                                          scene::ISceneManager* newManager)
{
	CVindelAnimatorKeyboardControlled* clone =
	    new CVindelAnimatorKeyboardControlled(newManager ? newManager : SceneManager, CursorControl);
	clone->DisableWithoutActiveCamera = DisableWithoutActiveCamera;
	clone->UseAcceleration = UseAcceleration;
	clone->PauseAfterJump = PauseAfterJump;
	clone->MoveSpeed = MoveSpeed;
	clone->RunSpeed = RunSpeed;
	clone->RotateSpeed = RotateSpeed;
	clone->JumpSpeed = JumpSpeed;
	clone->AccelerationSpeed = AccelerationSpeed;
	clone->DecelerationSpeed = DecelerationSpeed;
	clone->AdditionalRotation = AdditionalRotation;
	for (u32 i = 0; i < EAK_COUNT; ++i)
		clone->AnimationNames[i] = AnimationNames[i];
	clone->KeyMap = KeyMap;
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorKeyboardControlled::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_KEYBOARD_CONTROLLED);
}

void CVindelAnimatorKeyboardControlled::serializeAttributes(io::IAttributes* out,
                                                            io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	out->addFloat("MoveSpeed", MoveSpeed);
	out->addFloat("RotateSpeed", RotateSpeed);
	out->addFloat("JumpSpeed", JumpSpeed);
	out->addFloat("RunSpeed", RunSpeed);
	// The node is asked for its ranges only while it is known to be alive.
	scene::IAnimatedMeshSceneNode* animated =
	    ControlledNode && isInScene(ControlledNode) ? getSkinnedNode(ControlledNode) : nullptr;
	const CVindelSkinnedMesh* mesh = animated ? CVindelSkinnedMesh::fromMesh(animated->getMesh()) : nullptr;
	core::array<const c8*> choices;
	// The empty first choice stands for no animation, and the null at the end terminates the list
	// for addEnum. The texts are borrowed from the mesh, so it must stay unchanged until they are
	// written.
	choices.push_back("");
	for (u32 i = 0; mesh && i < mesh->getAnimationRangeCount(); ++i)
		choices.push_back(mesh->getAnimationRange(i).Name.c_str());
	choices.push_back(nullptr);
	// Sets the order in which the attributes are listed. Reading goes by name and does not depend
	// on it.
	const EAnimationKind order[EAK_COUNT] = {EAK_STAND, EAK_WALK, EAK_RUN, EAK_JUMP};
	for (const EAnimationKind kind : order)
	{
		if (mesh)
			out->addEnum(ANIMATION_ATTRIBUTES[kind], AnimationNames[kind].c_str(), choices.const_pointer());
		else
			out->addString(ANIMATION_ATTRIBUTES[kind], AnimationNames[kind].c_str());
	}
	out->addVector3d("AdditionalRotationForLooking", AdditionalRotation);
	out->addBool("DisableWithoutActiveCamera", DisableWithoutActiveCamera);
	out->addBool("UseAcceleration", UseAcceleration);
	if (UseAcceleration)
	{
		out->addFloat("AccelerationSpeed", AccelerationSpeed);
		out->addFloat("DecelerationSpeed", DecelerationSpeed);
	}
	out->addBool("PauseAfterJump", PauseAfterJump);
}

void CVindelAnimatorKeyboardControlled::deserializeAttributes(io::IAttributes* in,
                                                              io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	readFloatAttribute(in, "MoveSpeed", MoveSpeed);
	readFloatAttribute(in, "RotateSpeed", RotateSpeed);
	readFloatAttribute(in, "JumpSpeed", JumpSpeed);
	readFloatAttribute(in, "RunSpeed", RunSpeed);
	// A missing attribute keeps the current name.
	for (u32 i = 0; i < EAK_COUNT; ++i)
		if (in->existsAttribute(ANIMATION_ATTRIBUTES[i]))
			AnimationNames[i] = in->getAttributeAsString(ANIMATION_ATTRIBUTES[i]);
	readVectorAttribute(in, "AdditionalRotationForLooking", AdditionalRotation);
	readBoolAttribute(in, "DisableWithoutActiveCamera", DisableWithoutActiveCamera);
	readBoolAttribute(in, "UseAcceleration", UseAcceleration);
	// Accepted whether or not UseAcceleration is set, and limited to 0 to 1 as in
	// setAcceleration().
	if (in->existsAttribute("AccelerationSpeed"))
		AccelerationSpeed = clampUnit(in->getAttributeAsFloat("AccelerationSpeed"));
	if (in->existsAttribute("DecelerationSpeed"))
		DecelerationSpeed = clampUnit(in->getAttributeAsFloat("DecelerationSpeed"));
	readBoolAttribute(in, "PauseAfterJump", PauseAfterJump);
}

// The fields have no names, so readRecord() must take them in exactly this order; note that run
// speed precedes move speed.
void CVindelAnimatorKeyboardControlled::writeRecord(CVindelSerializer* writer)
{
	writer->writeU32(0);
	writer->writeF32(RunSpeed);
	writer->writeF32(MoveSpeed);
	writer->writeF32(RotateSpeed);
	writer->writeF32(JumpSpeed);
	writer->writeVector3(AdditionalRotation);
	writer->writeString(AnimationNames[EAK_STAND]);
	writer->writeString(AnimationNames[EAK_WALK]);
	writer->writeString(AnimationNames[EAK_JUMP]);
	writer->writeString(AnimationNames[EAK_RUN]);
	// Disabling without a camera plus the pause gives 1 + 4 = 5, and the record then ends here
	// because the acceleration bit is not set.
	u32 flags = 0;
	if (DisableWithoutActiveCamera)
		flags |= FLAG_DISABLE_WITHOUT_ACTIVE_CAMERA;
	if (UseAcceleration)
		flags |= FLAG_USE_ACCELERATION;
	if (PauseAfterJump)
		flags |= FLAG_PAUSE_AFTER_JUMP;
	writer->writeU32(flags);
	if (!UseAcceleration)
		return;
	writer->writeF32(AccelerationSpeed);
	writer->writeF32(DecelerationSpeed);
}

void CVindelAnimatorKeyboardControlled::readRecord(CVindelDeserializer* reader)
{
	// Skips the leading word, which writeRecord() writes as 0, to stay aligned with the fields.
	reader->readU32();
	readFiniteF32(reader, RunSpeed);
	readFiniteF32(reader, MoveSpeed);
	readFiniteF32(reader, RotateSpeed);
	readFiniteF32(reader, JumpSpeed);
	readFiniteVector3(reader, AdditionalRotation);
	reader->readString(AnimationNames[EAK_STAND]);
	reader->readString(AnimationNames[EAK_WALK]);
	reader->readString(AnimationNames[EAK_JUMP]);
	reader->readString(AnimationNames[EAK_RUN]);
	const u32 flags = reader->readU32();
	DisableWithoutActiveCamera = (flags & FLAG_DISABLE_WITHOUT_ACTIVE_CAMERA) != 0;
	UseAcceleration = (flags & FLAG_USE_ACCELERATION) != 0;
	PauseAfterJump = (flags & FLAG_PAUSE_AFTER_JUMP) != 0;
	// Without the flag the record holds no acceleration values. Reading on would consume data that
	// follows it, so both members keep what they had.
	if (!UseAcceleration)
		return;
	readFiniteF32(reader, AccelerationSpeed);
	readFiniteF32(reader, DecelerationSpeed);
}
