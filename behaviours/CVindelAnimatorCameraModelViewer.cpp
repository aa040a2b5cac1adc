/*
 * Steers a camera around its target and holds it at a set distance. Mouse events only note the
 * button, the cursor and a wanted field of view; the camera itself moves once a frame in
 * animateNode, which turns the cursor's offset into steering values, lets them slide on, shifts
 * the position and puts it back on the orbit. The cursor helpers use the cursor control unchecked,
 * so their callers test it first. Settings travel through attributes and through a binary record
 * whose writer and reader must agree field by field.
 */
#include "behaviours/CVindelAnimatorCameraModelViewer.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ICursorControl.h>
#include <ISceneManager.h>

#include <cmath>

#include "behaviours/VindelControllerSupport.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
// Steering smaller than this counts as no input, and a sliding speed smaller than this turns
// sliding off, since slide divides by that speed.
const f32 EPSILON = 0.000001f;
//! The locked height before NoVerticalMovement has taken one.
const f32 NO_LOCKED_HEIGHT = -66666.f;

// These bits are stored in the record, so giving one a new value would change the meaning of
// records already written.
enum
{
	FLAG_LOOK_ONLY_WHEN_MOUSE_DOWN = 1,
	FLAG_SLIDE = 2,
	FLAG_ZOOM = 4
};
} // namespace

scene::ISceneNodeAnimator* CVindelAnimatorCameraModelViewer::create(scene::ISceneManager* sceneManager,
                                                                    gui::ICursorControl* cursorControl)
{
	return new CVindelAnimatorCameraModelViewer(sceneManager, cursorControl);
}

// WasInactive starts out true, so the first frame as active camera centres the cursor when
// steering needs no button.
CVindelAnimatorCameraModelViewer::CVindelAnimatorCameraModelViewer(scene::ISceneManager* sceneManager,
                                                                   gui::ICursorControl* cursorControl)
    : CVindelBehaviour(sceneManager), CursorControl(cursorControl), RotateSpeed(300.f), Radius(100.f),
      SlideAfterMovementEnd(true), SlidingSpeed(500.f), AllowZooming(false), MinZoom(20.f), MaxZoom(100.f),
      ZoomSpeed(1.6f), NoVerticalMovement(false), LookOnlyWhenMouseDown(true), LastTime(0),
      CentreCursor(0.5f, 0.5f), CursorPos(0.5f, 0.5f), DragStart(0.5f, 0.5f), ZoomTarget(90.f),
      FirstUpdate(true), WasInactive(true), MouseDown(false), SlideH(0.f), SlideV(0.f),
      LockedHeight(NO_LOCKED_HEIGHT)
{
	if (CursorControl)
		CursorControl->grab();
}

CVindelAnimatorCameraModelViewer::~CVindelAnimatorCameraModelViewer()
{
	if (CursorControl)
		CursorControl->drop();
}

// The limits are stored as given and ZoomTarget is left alone; the next accepted wheel turn or
// zoom call clamps it into the new range.
void CVindelAnimatorCameraModelViewer::setZoom(f32 minZoom, f32 maxZoom, f32 zoomSpeed)
{
	MinZoom = minZoom;
	MaxZoom = maxZoom;
	ZoomSpeed = zoomSpeed;
}

core::vector2df CVindelAnimatorCameraModelViewer::getCursorPosition() const
{
	const core::position2df position = CursorControl->getRelativePosition();
	return core::vector2df(position.X, position.Y);
}

// The position is read back instead of being taken as 0.5, because a cursor set to a whole pixel
// may report a slightly different value, and readSteering compares against it to tell whether the
// mouse moved.
void CVindelAnimatorCameraModelViewer::recentreCursor()
{
	CursorControl->setPosition(0.5f, 0.5f);
	CentreCursor = getCursorPosition();
	CursorPos = CentreCursor;
}

bool CVindelAnimatorCameraModelViewer::OnEvent(const SEvent& event)
{
	if (event.EventType != EET_MOUSE_INPUT_EVENT)
		return false;
	switch (event.MouseInput.Event)
	{
	case EMIE_MOUSE_MOVED:
		if (CursorControl)
			CursorPos = getCursorPosition();
		return true;
	case EMIE_LMOUSE_PRESSED_DOWN:
	{
		if (CursorControl)
			DragStart = getCursorPosition();
		// Only the first press of a drag is used up; a second press without a release between them
		// is passed on.
		const bool wasDown = MouseDown;
		MouseDown = true;
		return !wasDown && LookOnlyWhenMouseDown;
	}
	case EMIE_LMOUSE_LEFT_UP:
	{
		const bool wasDown = MouseDown;
		MouseDown = false;
		if (!wasDown || !LookOnlyWhenMouseDown)
			return false;
		return isViewDrag(DragStart, CursorPos);
	}
	case EMIE_MOUSE_WHEEL:
		if (!AllowZooming)
			return false;
		// The wheel moves only the target, for example from 90 to 91.6 degrees for one step at
		// speed 1.6; zoom brings the field of view after it frame by frame.
		ZoomTarget = core::clamp(ZoomSpeed * event.MouseInput.Wheel + ZoomTarget, MinZoom, MaxZoom);
		return true;
	default:
		return false;
	}
}

// Leaves dx and dy as they came in when there is nothing to steer, so the caller must start them
// at zero.
void CVindelAnimatorCameraModelViewer::readSteering(f32& dx, f32& dy)
{
	CursorPos = getCursorPosition();
	if (LookOnlyWhenMouseDown)
	{
		if (!MouseDown)
			return;
		// With RotateSpeed 300, a drag to the right by a tenth of the window gives 0.1 * 640 * 300
		// / 50000 = 0.384.
		dx = (DragStart.X - CursorPos.X) * -640.f * RotateSpeed / 50000.f;
		dy = (DragStart.Y - CursorPos.Y) * -480.f * RotateSpeed / 50000.f;
		// The start follows the cursor, so each frame steers by the newest movement and not by the
		// whole drag again.
		DragStart = CursorPos;
		return;
	}
	if (CursorPos == CentreCursor)
		return;
	dx = (0.5f - CursorPos.X) * RotateSpeed;
	dy = (0.5f - CursorPos.Y) * RotateSpeed;
	recentreCursor();
}

// While there is input, it is only remembered in slideValue; once it stops, the remembered value
// takes its place and shrinks each frame. An input of 0.384 at SlidingSpeed 500 leaves 0.192,
// which is used on the next frame and then, with dt 16, falls to 0.192 * 0.9 - 0.032 = 0.1408. The
// limits at zero keep it from changing sign.
void CVindelAnimatorCameraModelViewer::slide(f32& input, f32& slideValue, f32 dt) const
{
	if (std::fabs(input) > EPSILON)
	{
		slideValue = input * SlidingSpeed / 1000.f;
		return;
	}
	input = slideValue;
	slideValue *= 0.9f;
	if (slideValue > 0.f)
		slideValue = core::max_(slideValue - dt / SlidingSpeed, 0.f);
	else if (slideValue < 0.f)
		slideValue = core::min_(slideValue + dt / SlidingSpeed, 0.f);
}

void CVindelAnimatorCameraModelViewer::moveVertically(core::vector3df& pos, const core::vector3df& target,
                                                      const core::vector3df& up, f32 step) const
{
	// A radius of 100 gives a limit of 10 units.
	const f32 limit = Radius / 10.f;
	if ((pos - target).getLength() <= limit)
		return;
	const core::vector3df candidate = pos + core::vector3df(up).normalize() * step;
	// Measured where the camera will stand, on the orbit: a move that would end near the axis is
	// refused, one that leads away from it is taken, so the camera never tips over a pole and
	// never sticks there.
	core::vector3df onOrbit = target + (candidate - target).normalize() * Radius;
	onOrbit.Y = target.Y;
	if ((onOrbit - target).getLength() > limit)
		pos = candidate;
}

void CVindelAnimatorCameraModelViewer::zoom(scene::ICameraSceneNode* camera)
{
	f32 fov = camera->getFOV() * core::RADTODEG;
	ZoomTarget = core::clamp(ZoomTarget, MinZoom, MaxZoom);
	// Covers an eighth of the remaining way, but at least ZoomSpeed: from 72 towards 90 degrees
	// the step is 2.25, and close to the target it is 1.6 by default.
	const f32 step = core::max_(std::fabs(ZoomTarget - fov) * 0.125f, ZoomSpeed);
	if (MaxZoom - step > fov && ZoomTarget > fov)
		fov = core::min_(fov + step, MaxZoom);
	// Tests the value the step above may have changed, so an overshoot is taken back in the same
	// call: with target 90 and step 1.6, 89.5 goes to 91.1 and returns to 89.5.
	if (step + MinZoom < fov && ZoomTarget < fov)
		fov = core::max_(fov - step, MinZoom);
	camera->setFOV(fov * core::DEGTORAD);
}

void CVindelAnimatorCameraModelViewer::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	scene::ICameraSceneNode* camera = getCameraNode(node);
	if (!camera)
		return;
	const bool active = !SceneManager || SceneManager->getActiveCamera() == camera;
	if (FirstUpdate)
	{
		// The view direction below is computed from the absolute position, which has to be current
		// on the first frame too.
		camera->updateAbsolutePosition();
		LastTime = timeMs;
		FirstUpdate = false;
	}
	if (!active)
		WasInactive = true;
	else if (WasInactive)
	{
		// Has to come before readSteering, or the cursor's place from before the camera became
		// active would be taken as a steering move.
		if (CursorControl && !LookOnlyWhenMouseDown)
			recentreCursor();
		WasInactive = false;
	}

	const f32 dt = f32(timeMs - LastTime);
	LastTime = timeMs;
	core::vector3df pos = camera->getPosition();
	const core::vector3df target = camera->getTarget();
	const core::vector3df view = target - camera->getAbsolutePosition();
	f32 dx = 0.f, dy = 0.f;
	if (CursorControl && active)
		readSteering(dx, dy);
	if (SlideAfterMovementEnd && std::fabs(SlidingSpeed) > EPSILON)
	{
		slide(dx, SlideH, dt);
		slide(dy, SlideV, dt);
	}

	core::vector3df side = view.crossProduct(camera->getUpVector());
	// Without its height the side vector moves the camera horizontally, even when the up vector is
	// tilted.
	side.Y = 0.f;
	side.normalize();
	if (std::fabs(dx) > EPSILON)
		pos += side * dt * dx;
	if (!NoVerticalMovement && std::fabs(dy) > EPSILON)
		moveVertically(pos, target, camera->getUpVector(), dt * dy);
	if (NoVerticalMovement)
	{
		// The height is taken once and then kept, also when NoVerticalMovement is switched off and
		// on again.
		if (std::fabs(LockedHeight - NO_LOCKED_HEIGHT) < EPSILON)
			LockedHeight = pos.Y;
		pos.Y = LockedHeight;
	}
	if (AllowZooming)
		zoom(camera);
	// A sideways step leaves the orbit slightly: 10 units at radius 100 end about 100.5 from the
	// target. Scaling the direction back to Radius corrects that, and also applies a changed
	// radius.
	pos = target + (pos - target).normalize() * Radius;
	camera->setPosition(pos);
}

scene::ISceneNodeAnimator* CVindelAnimatorCameraModelViewer::createClone(scene::ISceneNode* node,
                                                                         scene::ISceneManager* newManager)
{
	// The constructor grabs the cursor control again for the clone, so both objects hold their own
	// reference.
	CVindelAnimatorCameraModelViewer* clone =
	    new CVindelAnimatorCameraModelViewer(newManager ? newManager : SceneManager, CursorControl);
	clone->RotateSpeed = RotateSpeed;
	clone->Radius = Radius;
	clone->SlideAfterMovementEnd = SlideAfterMovementEnd;
	clone->SlidingSpeed = SlidingSpeed;
	clone->AllowZooming = AllowZooming;
	clone->setZoom(MinZoom, MaxZoom, ZoomSpeed);
	clone->NoVerticalMovement = NoVerticalMovement;
	clone->LookOnlyWhenMouseDown = LookOnlyWhenMouseDown;
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorCameraModelViewer::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_CAMERA_MODEL_VIEWER);
}

void CVindelAnimatorCameraModelViewer::serializeAttributes(io::IAttributes* out,
                                                           io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	out->addFloat("RotateSpeed", RotateSpeed);
	out->addFloat("Radius", Radius);
	out->addBool("VerticalMovementAllowed", !NoVerticalMovement);
	out->addBool("LookOnlyWhenMouseDown", LookOnlyWhenMouseDown);
	out->addBool("SlideAfterMovementEnd", SlideAfterMovementEnd);
	if (SlideAfterMovementEnd)
		out->addFloat("SlidingSpeed", SlidingSpeed);
	out->addBool("AllowZooming", AllowZooming);
	if (!AllowZooming)
		return;
	out->addFloat("MinZoom", MinZoom);
	out->addFloat("MaxZoom", MaxZoom);
	out->addFloat("ZoomSpeed", ZoomSpeed);
}

void CVindelAnimatorCameraModelViewer::deserializeAttributes(io::IAttributes* in,
                                                             io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	readFloatAttribute(in, "RotateSpeed", RotateSpeed);
	readFloatAttribute(in, "Radius", Radius);
	// The attribute holds the opposite of the member. Without the test, a missing attribute would
	// read as false and lock the height.
	if (in->existsAttribute("VerticalMovementAllowed"))
		NoVerticalMovement = !in->getAttributeAsBool("VerticalMovementAllowed");
	readBoolAttribute(in, "LookOnlyWhenMouseDown", LookOnlyWhenMouseDown);
	readBoolAttribute(in, "SlideAfterMovementEnd", SlideAfterMovementEnd);
	readFloatAttribute(in, "SlidingSpeed", SlidingSpeed);
	readBoolAttribute(in, "AllowZooming", AllowZooming);
	readFloatAttribute(in, "MinZoom", MinZoom);
	readFloatAttribute(in, "MaxZoom", MaxZoom);
	readFloatAttribute(in, "ZoomSpeed", ZoomSpeed);
}

// SlidingSpeed and the three zoom values are written only when their flag is set. The defaults
// give flags 1 | 2 = 3, followed by SlidingSpeed and no zoom values.
void CVindelAnimatorCameraModelViewer::writeRecord(CVindelSerializer* writer)
{
	writer->writeF32(Radius);
	writer->writeF32(RotateSpeed);
	writer->writeBool(NoVerticalMovement);
	u32 flags = 0;
	if (LookOnlyWhenMouseDown)
		flags |= FLAG_LOOK_ONLY_WHEN_MOUSE_DOWN;
	if (SlideAfterMovementEnd)
		flags |= FLAG_SLIDE;
	if (AllowZooming)
		flags |= FLAG_ZOOM;
	writer->writeU32(flags);
	if (SlideAfterMovementEnd)
		writer->writeF32(SlidingSpeed);
	if (!AllowZooming)
		return;
	writer->writeF32(MinZoom);
	writer->writeF32(MaxZoom);
	writer->writeF32(ZoomSpeed);
}

void CVindelAnimatorCameraModelViewer::readRecord(CVindelDeserializer* reader)
{
	readFiniteF32(reader, Radius);
	readFiniteF32(reader, RotateSpeed);
	NoVerticalMovement = reader->readBool();
	// The flags decide which fields follow, so they must be decoded before any optional field is
	// read; settings absent from the record keep their present values.
	const u32 flags = reader->readU32();
	LookOnlyWhenMouseDown = (flags & FLAG_LOOK_ONLY_WHEN_MOUSE_DOWN) != 0;
	SlideAfterMovementEnd = (flags & FLAG_SLIDE) != 0;
	AllowZooming = (flags & FLAG_ZOOM) != 0;
	if (SlideAfterMovementEnd)
		readFiniteF32(reader, SlidingSpeed);
	if (!AllowZooming)
		return;
	readFiniteF32(reader, MinZoom);
	readFiniteF32(reader, MaxZoom);
	readFiniteF32(reader, ZoomSpeed);
}
