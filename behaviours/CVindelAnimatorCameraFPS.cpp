/*
 * Steers the active camera from mouse and keyboard. OnEvent just notes which actions are held and
 * where the cursor is; animateNode then turns that into motion: look changes the angles, walk
 * moves along them, jumpCollisionResponses starts jumps and drift lets the camera glide to a stop.
 * The order matters, since walking needs the new angles and drifting compares the position after
 * walking with the one before. Settings live apart from the run state, which resetRunState clears
 * so that the next animated frame starts afresh. Attributes and records pass their speeds and
 * angle through the setters, which refuse numbers that are not finite.
 */
#include "behaviours/CVindelAnimatorCameraFPS.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ICursorControl.h>
#include <ISceneManager.h>
#include <ISceneNodeAnimatorCollisionResponse.h>
#include <matrix4.h>

#include <cmath>

#include "behaviours/VindelControllerSupport.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
const f32 DEFAULT_MAX_VERTICAL_ANGLE = 88.f;
// The flags are single bits of one stored number, so a further flag needs a free bit such as 4.
const u32 FLAG_LOOK_ONLY_WHEN_MOUSE_DOWN = 1;
const u32 FLAG_HAS_MS_TO_SLOW_DOWN = 2;
// Used when attributes turn smooth moving on without giving a time.
const u32 DEFAULT_MS_TO_SLOW_DOWN = 250;
const f32 DRIFT_TOLERANCE = 0.00001f;

// A NaN or infinity that got into a speed would spread to the camera's position and stay there,
// since each frame builds on the last position. The setters therefore keep the old value instead.
f32 finiteOr(f32 value, f32 fallback)
{
	return std::isfinite(value) ? value : fallback;
}

core::vector3df rotated(const core::vector3df& v, const core::vector3df& degrees)
{
	core::matrix4 matrix;
	matrix.setRotationDegrees(degrees);
	core::vector3df result = v;
	matrix.transformVect(result);
	return result;
}
} // namespace

scene::ISceneNodeAnimator* CVindelAnimatorCameraFPS::create(scene::ISceneManager* sceneManager,
                                                            gui::ICursorControl* cursorControl)
{
	return new CVindelAnimatorCameraFPS(cursorControl, sceneManager);
}

CVindelAnimatorCameraFPS::CVindelAnimatorCameraFPS(gui::ICursorControl* cursorControl,
                                                   scene::ISceneManager* sceneManager, f32 rotateSpeed,
                                                   f32 moveSpeed, f32 jumpSpeed, bool noVerticalMovement)
    : CursorControl(cursorControl), SceneManager(sceneManager), MaxVerticalAngle(DEFAULT_MAX_VERTICAL_ANGLE),
      MoveSpeed(moveSpeed), RotateSpeed(rotateSpeed), JumpSpeed(jumpSpeed),
      NoVerticalMovement(noVerticalMovement), LookOnlyWhenMouseDown(false), InvertMouse(false),
      MsToSlowDown(0)
{
	// Grabbed for the animator's whole life and dropped in the destructor. It may be null: keys
	// then still move the camera, but the mouse does not turn it.
	if (CursorControl)
		CursorControl->grab();
	setDefaultCamKeyMap(KeyMap);
	rebuildEngineKeyMap();
	// Gives the members that the initializer list leaves out their first values, so it has to run
	// before any event or frame.
	resetRunState();
}

CVindelAnimatorCameraFPS::~CVindelAnimatorCameraFPS()
{
	if (CursorControl)
		CursorControl->drop();
}

void CVindelAnimatorCameraFPS::resetRunState()
{
	LastAnimationTime = 0;
	LastRelativeTarget.set(0.f, 0.f, 0.f);
	CenterCursor = CursorPos = DragPos = core::position2df(0.5f, 0.5f);
	for (bool& state : KeyStates)
		state = false;
	// Makes the next animated frame take its time as the new starting point, so that the pause
	// before it does not count as movement.
	FirstUpdate = true;
	MouseDown = false;
	DriftVelocity.set(0.f, 0.f, 0.f);
	LastMoveTime = 0;
	HasMoved = false;
}

void CVindelAnimatorCameraFPS::restart()
{
	resetRunState();
}

bool CVindelAnimatorCameraFPS::OnEvent(const SEvent& event)
{
	if (event.EventType == EET_KEY_INPUT_EVENT)
	{
		// Keys without an action are expected to give a number outside the range, which the test
		// keeps from indexing KeyStates.
		const s32 action = findCamKeyAction(KeyMap, s32(event.KeyInput.Key));
		if (action >= 0 && action < ACTION_COUNT)
			KeyStates[action] = event.KeyInput.PressedDown;
		// Key events are noted but not consumed, so other receivers still get them.
		return false;
	}
	if (event.EventType != EET_MOUSE_INPUT_EVENT)
		return false;
	switch (event.MouseInput.Event)
	{
	case EMIE_MOUSE_MOVED:
		if (CursorControl)
			CursorPos = CursorControl->getRelativePosition();
		return true;
	case EMIE_LMOUSE_PRESSED_DOWN:
	{
		if (CursorControl)
			DragPos = CursorControl->getRelativePosition();
		const bool wasDown = MouseDown;
		MouseDown = true;
		// Consumes just the first press, and just when dragging steers the view; otherwise the
		// click goes on to others.
		return !wasDown && LookOnlyWhenMouseDown;
	}
	case EMIE_LMOUSE_LEFT_UP:
	{
		const bool wasDown = MouseDown;
		MouseDown = false;
		if (!wasDown || !LookOnlyWhenMouseDown)
			return false;
		// A click without a drag still reaches the click triggers.
		return isViewDrag(DragPos, CursorPos);
	}
	default:
		return false;
	}
}

// Gives the camera when this animator may move it, otherwise null: the node has to be a camera and
// the active one, and the scene must not be in editor mode. The node's own manager stands in when
// the animator has none.
scene::ICameraSceneNode* CVindelAnimatorCameraFPS::getSteeredCamera(scene::ISceneNode* node) const
{
	scene::ICameraSceneNode* camera = getCameraNode(node);
	if (!camera)
		return nullptr;
	scene::ISceneManager* manager = SceneManager ? SceneManager : node->getSceneManager();
	if (!manager || manager->getActiveCamera() != camera || CVindelSceneContext::isEditorMode(manager))
		return nullptr;
	return camera;
}

void CVindelAnimatorCameraFPS::centreCursor()
{
	// The position is read back instead of assumed to be 0.5, because the cursor lands on a whole
	// pixel. look compares with the value read, so a mouse at rest does not count as moved.
	// Callers make sure that CursorControl is not null.
	CursorControl->setPosition(0.5f, 0.5f);
	CenterCursor = CursorControl->getRelativePosition();
	CursorPos = CenterCursor;
}

void CVindelAnimatorCameraFPS::beginFirstUpdate(scene::ICameraSceneNode* camera, u32 timeMs)
{
	// animateNode takes the view direction from the absolute position right after this, so that
	// has to be up to date.
	camera->updateAbsolutePosition();
	if (CursorControl && !LookOnlyWhenMouseDown)
		centreCursor();
	// Makes the first step 0 ms long; otherwise it would span all the time since the clock's zero.
	LastAnimationTime = timeMs;
	FirstUpdate = false;
}

void CVindelAnimatorCameraFPS::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	scene::ICameraSceneNode* camera = getSteeredCamera(node);
	if (!camera)
		return;
	if (FirstUpdate)
		beginFirstUpdate(camera, timeMs);
	// A clock set back gives no step rather than one of about fifty days.
	const s32 elapsed = s32(timeMs - LastAnimationTime);
	const f32 dt = elapsed > 0 ? f32(elapsed) : 0.f;
	LastAnimationTime = timeMs;

	core::vector3df pos = camera->getPosition();
	// Kept from before walking so that drift can tell whether this frame's keys moved the camera.
	const core::vector3df start = pos;
	// The angles are taken anew from the camera's target, so a target set by other code between
	// frames is respected rather than overwritten.
	core::vector3df rot = (camera->getTarget() - camera->getAbsolutePosition()).getHorizontalAngle();
	if (CursorControl)
		look(rot);

	// Just the direction matters to the view, but the target lies further away the further the
	// camera is from its origin. A million units out, floats are 0.0625 apart, and a target one
	// unit away would make the view turn in jerks. The minimum of 1 keeps target and position
	// apart at the origin.
	const f32 reach = core::max_(1.f, f32(pos.getLength()));
	const core::vector3df target =
	    rotated(core::vector3df(0.f, 0.f, reach), core::vector3df(rot.X, rot.Y, 0.f));
	walk(pos, target, rot, camera->getUpVector(), dt);
	if (KeyStates[ACTION_JUMP])
		jumpCollisionResponses(camera);
	if (MsToSlowDown != 0)
		drift(pos, start, dt, timeMs);

	camera->setPosition(pos);
	LastRelativeTarget = target;
	// Set after the position and relative to it, so that walking carries the target along and does
	// not turn the view.
	camera->setTarget(pos + target);
}

void CVindelAnimatorCameraFPS::look(core::vector3df& rot)
{
	CursorPos = CursorControl->getRelativePosition();
	const f32 invert = InvertMouse ? -1.f : 1.f;
	if (!LookOnlyWhenMouseDown)
	{
		// Without this return a resting mouse would be put back in the middle each frame.
		if (CursorPos == CenterCursor)
			return;
		// The distance from the middle is the turn: at X 0.6 and a RotateSpeed of 100 this adds 10
		// degrees of yaw. Time plays no part, as the cursor's travel already covers the whole
		// frame.
		rot.Y -= (0.5f - CursorPos.X) * RotateSpeed;
		rot.X -= (0.5f - CursorPos.Y) * RotateSpeed * invert;
		clampPitch(rot);
		// Back to the middle, so that the next frame measures new travel only and the cursor never
		// stops at the window's edge.
		centreCursor();
		return;
	}
	if (!MouseDown)
		return;
	rot.Y -= (DragPos.X - CursorPos.X) * RotateSpeed;
	rot.X -= (DragPos.Y - CursorPos.Y) * RotateSpeed * invert;
	// Each frame turns by the travel since the one before; keeping the old point would apply the
	// same drag again and again.
	DragPos = CursorPos;
}

// With a limit of 88, the allowed pitches are 0 to 88 and 272 to 360. A pitch of 200 becomes 272,
// the upward limit, and 100 becomes 88, the downward one. The first test has to come first, as the
// second would also catch 200.
void CVindelAnimatorCameraFPS::clampPitch(core::vector3df& rot) const
{
	// Pitch runs from 0 to 360 here: just under 360 looks up, just over 0 looks down.
	if (rot.X > MaxVerticalAngle * 2.f && rot.X < 360.f - MaxVerticalAngle)
		rot.X = 360.f - MaxVerticalAngle;
	else if (rot.X > MaxVerticalAngle && rot.X < 360.f - MaxVerticalAngle)
		rot.X = MaxVerticalAngle;
}

void CVindelAnimatorCameraFPS::walk(core::vector3df& pos, const core::vector3df& target,
                                    const core::vector3df& rot, const core::vector3df& up, f32 dt) const
{
	core::vector3df direction = target;
	// Built from the yaw alone, so that looking at the floor does not shorten the steps: after
	// normalizing, the whole step is horizontal.
	if (NoVerticalMovement)
		direction = rotated(core::vector3df(0.f, 0.f, core::max_(1.f, f32(pos.getLength()))),
		                    core::vector3df(0.f, rot.Y, 0.f));
	direction.normalize();
	// dt is in milliseconds, so MoveSpeed is units per millisecond: 16 ms at 0.5 gives 8 units.
	const f32 step = dt * MoveSpeed;
	if (KeyStates[ACTION_FORWARD])
		pos += direction * step;
	if (KeyStates[ACTION_BACKWARD])
		pos -= direction * step;
	// In the engine's left-handed axes this points left: looking along +Z with +Y up gives -X.
	// Hence left adds and right subtracts.
	core::vector3df strafe = target.crossProduct(up);
	if (NoVerticalMovement)
		strafe.Y = 0.f;
	strafe.normalize();
	if (KeyStates[ACTION_LEFT])
		pos += strafe * step;
	if (KeyStates[ACTION_RIGHT])
		pos -= strafe * step;
}

void CVindelAnimatorCameraFPS::jumpCollisionResponses(scene::ISceneNode* node) const
{
	const core::list<scene::ISceneNodeAnimator*>& animators = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin(); it != animators.end();
	     ++it)
	{
		if (s32((*it)->getType()) != EVBT_COLLISION_RESPONSE)
			continue;
		// The type number is not proof of the class, so the cast is checked before use.
		scene::ISceneNodeAnimatorCollisionResponse* response =
		    dynamic_cast<scene::ISceneNodeAnimatorCollisionResponse*>(*it);
		// A held key asks again each frame; the test stops a second jump in the air, and the
		// camera jumps again once it has landed.
		if (response && !response->isFalling())
			response->jump(JumpSpeed);
	}
}

// While keys move the camera this records its velocity, and afterwards it adds a shrinking share
// of it. The glide is added after the comparison with start, so it does not count as movement and
// cannot keep itself going.
void CVindelAnimatorCameraFPS::drift(core::vector3df& pos, const core::vector3df& start, f32 dt, u32 timeMs)
{
	const core::vector3df moved = pos - start;
	if (moved.getLength() > DRIFT_TOLERANCE)
	{
		// A frame of 0 ms has no velocity; the last one is kept instead of dividing by zero.
		if (dt > 0.f)
			DriftVelocity = moved / dt;
		LastMoveTime = timeMs;
		HasMoved = true;
		return;
	}
	// Until the first move LastMoveTime holds no real time, which is what HasMoved guards.
	if (!HasMoved || DriftVelocity.getLength() <= DRIFT_TOLERANCE)
		return;
	const u32 sinceMove = timeMs - LastMoveTime;
	// Once the time is up the velocity is cleared, so later frames leave at the test above.
	if (sinceMove == 0 || sinceMove >= MsToSlowDown)
	{
		DriftVelocity.set(0.f, 0.f, 0.f);
		return;
	}
	const f32 speed = f32(DriftVelocity.getLength());
	// Falls evenly from 1 to 0: with 250 ms to slow down, 100 ms after the last move it is 0.6.
	// Halved below, the camera then glides at 30 percent of its old speed.
	const f32 fade = 1.f - f32(sinceMove) / f32(MsToSlowDown);
	pos += core::vector3df(DriftVelocity).normalize() * speed * fade * dt * 0.5f;
}

void CVindelAnimatorCameraFPS::setMoveSpeed(f32 moveSpeed)
{
	MoveSpeed = finiteOr(moveSpeed, MoveSpeed);
}

void CVindelAnimatorCameraFPS::setRotateSpeed(f32 rotateSpeed)
{
	RotateSpeed = finiteOr(rotateSpeed, RotateSpeed);
}

void CVindelAnimatorCameraFPS::setJumpSpeed(f32 jumpSpeed)
{
	JumpSpeed = finiteOr(jumpSpeed, JumpSpeed);
}

void CVindelAnimatorCameraFPS::setMaxVerticalAngle(f32 angle)
{
	MaxVerticalAngle = finiteOr(angle, MaxVerticalAngle);
}

void CVindelAnimatorCameraFPS::setKeyMap(SKeyMap* map, u32 count)
{
	core::array<SCamKeyMap> keys;
	::setCamKeyMap(keys, map, count);
	setCamKeyMap(keys);
}

void CVindelAnimatorCameraFPS::setKeyMap(const core::array<SKeyMap>& keymap)
{
	setKeyMap(keymap.const_pointer() ? const_cast<SKeyMap*>(keymap.const_pointer()) : nullptr, keymap.size());
}

void CVindelAnimatorCameraFPS::setCamKeyMap(const core::array<SCamKeyMap>& map)
{
	// Forgets held keys, because the release of a key that the new map lacks would no longer find
	// its action, and the camera would walk on forever.
	KeyMap = map;
	for (bool& state : KeyStates)
		state = false;
	rebuildEngineKeyMap();
}

// Mirrors KeyMap in the engine's own key type. It has to run after each change of KeyMap, or the
// two lists disagree.
void CVindelAnimatorCameraFPS::rebuildEngineKeyMap()
{
	EngineKeyMap.clear();
	for (u32 i = 0; i < KeyMap.size(); ++i)
	{
		SKeyMap key;
		key.Action = EKEY_ACTION(KeyMap[i].Action);
		key.KeyCode = EKEY_CODE(KeyMap[i].KeyCode);
		EngineKeyMap.push_back(key);
	}
}

scene::ISceneNodeAnimator* CVindelAnimatorCameraFPS::createClone(scene::ISceneNode* node,
                                                                 scene::ISceneManager* newManager)
{
	// The constructor gives the clone its own reference to the cursor control and a fresh run
	// state, so held keys and a glide under way are not copied.
	CVindelAnimatorCameraFPS* clone =
	    new CVindelAnimatorCameraFPS(CursorControl, newManager ? newManager : SceneManager, RotateSpeed,
	                                 MoveSpeed, JumpSpeed, NoVerticalMovement);
	clone->MaxVerticalAngle = MaxVerticalAngle;
	clone->LookOnlyWhenMouseDown = LookOnlyWhenMouseDown;
	clone->InvertMouse = InvertMouse;
	clone->MsToSlowDown = MsToSlowDown;
	clone->setCamKeyMap(KeyMap);
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorCameraFPS::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_CAMERA_FPS);
}

void CVindelAnimatorCameraFPS::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions*) const
{
	if (!out)
		return;
	out->addFloat("MoveSpeed", MoveSpeed);
	out->addFloat("RotateSpeed", RotateSpeed);
	out->addFloat("JumpSpeed", JumpSpeed);
	out->addFloat("MaxVerticalAngle", MaxVerticalAngle);
	// Stored the other way round from the member; deserializeAttributes turns it back.
	out->addBool("CanFly", !NoVerticalMovement);
	out->addBool("LookOnlyWhenMouseDown", LookOnlyWhenMouseDown);
	out->addBool("SmoothMoving", MsToSlowDown != 0);
	if (MsToSlowDown != 0)
		out->addInt("MsToSlowDown", s32(MsToSlowDown));
}

void CVindelAnimatorCameraFPS::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
	if (!in)
		return;
	if (in->existsAttribute("MoveSpeed"))
		setMoveSpeed(in->getAttributeAsFloat("MoveSpeed"));
	if (in->existsAttribute("RotateSpeed"))
		setRotateSpeed(in->getAttributeAsFloat("RotateSpeed"));
	if (in->existsAttribute("JumpSpeed"))
		setJumpSpeed(in->getAttributeAsFloat("JumpSpeed"));
	if (in->existsAttribute("MaxVerticalAngle"))
		setMaxVerticalAngle(in->getAttributeAsFloat("MaxVerticalAngle"));
	if (in->existsAttribute("CanFly"))
		NoVerticalMovement = !in->getAttributeAsBool("CanFly");
	if (in->existsAttribute("LookOnlyWhenMouseDown"))
		LookOnlyWhenMouseDown = in->getAttributeAsBool("LookOnlyWhenMouseDown");
	// SmoothMoving set to false wins over any time given. Otherwise a given time counts, with
	// negative ones becoming 0, and SmoothMoving alone means 250 ms. With neither attribute the
	// current value stays.
	const bool hasSmoothMoving = in->existsAttribute("SmoothMoving");
	if (hasSmoothMoving && !in->getAttributeAsBool("SmoothMoving"))
		MsToSlowDown = 0;
	else if (in->existsAttribute("MsToSlowDown"))
		MsToSlowDown = u32(core::max_(in->getAttributeAsInt("MsToSlowDown"), 0));
	else if (hasSmoothMoving)
		MsToSlowDown = DEFAULT_MS_TO_SLOW_DOWN;
}

void CVindelAnimatorCameraFPS::writeRecord(CVindelSerializer* writer)
{
	writer->writeF32(MaxVerticalAngle);
	writer->writeF32(MoveSpeed);
	writer->writeF32(RotateSpeed);
	writer->writeF32(JumpSpeed);
	writer->writeBool(NoVerticalMovement);
	u32 flags = LookOnlyWhenMouseDown ? FLAG_LOOK_ONLY_WHEN_MOUSE_DOWN : 0;
	if (MsToSlowDown != 0)
		flags |= FLAG_HAS_MS_TO_SLOW_DOWN;
	// The second flag tells the reader whether a time follows. The number is written just when the
	// bit is set, and readRecord has to test the same bit, or it would take the next data for the
	// time.
	writer->writeU32(flags);
	if (MsToSlowDown != 0)
		writer->writeU32(MsToSlowDown);
}

void CVindelAnimatorCameraFPS::readRecord(CVindelDeserializer* reader)
{
	// The fields come in the order writeRecord puts them. A value that is not finite is still
	// read, so the fields after it stay in place, but the setter keeps the old setting.
	setMaxVerticalAngle(reader->readF32());
	setMoveSpeed(reader->readF32());
	setRotateSpeed(reader->readF32());
	setJumpSpeed(reader->readF32());
	NoVerticalMovement = reader->readBool();
	const u32 flags = reader->readU32();
	LookOnlyWhenMouseDown = (flags & FLAG_LOOK_ONLY_WHEN_MOUSE_DOWN) != 0;
	MsToSlowDown = (flags & FLAG_HAS_MS_TO_SLOW_DOWN) ? reader->readU32() : 0;
}
