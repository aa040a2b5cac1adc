/*
 * Moves a node round a circle, computing each position directly from the time elapsed since
 * StartTime, so skipped or uneven frames add no drift. The constructor and both loading methods
 * first replace values that are not finite and then derive U and V, two perpendicular unit vectors
 * in the plane of the circle. getPointAt relies on these, so code that changes Direction must
 * rebuild them, in that same order.
 */
#include "behaviours/CVindelAnimatorFlyCircle.h"

#include <IAttributes.h>
#include <ISceneNode.h>

#include <cmath>

#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "behaviours/VindelBehaviourLog.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
const f32 DEFAULT_RADIUS = 10.f;
// In radians per millisecond: 0.001 makes a full turn in about 6283 ms.
const f32 DEFAULT_SPEED = 0.001f;
const core::vector3df UP(0.f, 1.f, 0.f);

const c8* const CENTER_ATTRIBUTE = "Center";
const c8* const RADIUS_ATTRIBUTE = "Radius";
const c8* const SPEED_ATTRIBUTE = "Speed";
const c8* const DIRECTION_ATTRIBUTE = "Direction";

// Infinite components are rejected as well as NaN.
bool isFinite(const core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}
} // namespace

scene::ISceneNodeAnimator* CVindelAnimatorFlyCircle::create(scene::ISceneManager* sceneManager,
                                                            gui::ICursorControl* cursorControl)
{
	return new CVindelAnimatorFlyCircle(CVindelAnimatorFlyStraight::getVirtualTime(sceneManager),
	                                    core::vector3df(0.f, 0.f, 0.f), DEFAULT_RADIUS, DEFAULT_SPEED, UP);
}

CVindelAnimatorFlyCircle::CVindelAnimatorFlyCircle(u32 startTime, const core::vector3df& center, f32 radius,
                                                   f32 speed, const core::vector3df& direction)
    : CVindelBehaviour(nullptr), Center(center), Radius(radius), Speed(speed), Direction(direction),
      StartTime(startTime)
{
	replaceUnusableValues();
	recalculateBasis();
}

void CVindelAnimatorFlyCircle::recalculateBasis()
{
	// After this the squared length is close to 1 unless the vector was too short to scale, so the
	// 0.25 below separates the two cases without depending on rounding.
	Direction.normalize();
	// A zero axis (or one too short to normalise) leaves no plane: the circle turns about up.
	if (Direction.getLengthSQ() < 0.25f)
		Direction = UP;
	// The helper axis must not be parallel to Direction, or the cross product would be zero. A
	// Direction with a Y part cannot lie along X, and one without cannot lie along Y. The length
	// 50 disappears in the normalising.
	if (Direction.Y != 0.f)
		V = core::vector3df(50.f, 0.f, 0.f).crossProduct(Direction);
	else
		V = core::vector3df(0.f, 50.f, 0.f).crossProduct(Direction);
	V.normalize();
	// The operand order fixes where the circle starts and which way it turns. For Direction
	// (0,1,0), V is (0,0,1) and U is (-1,0,0); swapping the operands would negate U and reverse
	// the motion.
	U = V.crossProduct(Direction);
	U.normalize();
}

void CVindelAnimatorFlyCircle::replaceUnusableValues()
{
	// A value that is no number would put the node nowhere, and every node below it as well.
	if (!isFinite(Center))
	{
		logVindelBehaviourWarning("Fly-circle behaviour: the centre is not a number; using the origin");
		Center.set(0.f, 0.f, 0.f);
	}
	// Only non-finite numbers are replaced. A negative radius starts on the opposite side, a
	// negative speed turns the other way and a speed of 0 holds the node still.
	if (!std::isfinite(Radius))
	{
		logVindelBehaviourWarning("Fly-circle behaviour: the radius is not a number; using 10");
		Radius = DEFAULT_RADIUS;
	}
	if (!std::isfinite(Speed))
	{
		logVindelBehaviourWarning("Fly-circle behaviour: the speed is not a number; using 0.001");
		Speed = DEFAULT_SPEED;
	}
	if (!isFinite(Direction))
	{
		logVindelBehaviourWarning("Fly-circle behaviour: the direction is not a number; turning about up");
		Direction = UP;
	}
}

core::vector3df CVindelAnimatorFlyCircle::getPointAt(s32 elapsedMs) const
{
	// In double precision: after hours of play the angle is large and single precision would
	// move the node in visible steps.
	const f64 angle = f64(Speed) * f64(elapsedMs);
	const f32 c = f32(std::cos(angle));
	const f32 s = f32(std::sin(angle));
	// With the default values the node starts at (-10,0,0) and reaches about (0,0,10) after 1571
	// ms, a quarter turn.
	return Center + (U * c + V * s) * Radius;
}

// Sets an absolute position, so movement that others gave the node earlier in the frame is
// overwritten. With a start of 5000 and a clock of 4000 the elapsed time is -1000 ms.
void CVindelAnimatorFlyCircle::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (!node)
		return;
	// Signed, so that a clock set before the start turns the node back instead of by billions of
	// milliseconds.
	node->setPosition(getPointAt(s32(timeMs - StartTime)));
}

scene::ISceneNodeAnimator* CVindelAnimatorFlyCircle::createClone(scene::ISceneNode* node,
                                                                 scene::ISceneManager* newManager)
{
	// Passing StartTime on keeps the clone in phase with the original; the constructor derives the
	// basis again.
	return new CVindelAnimatorFlyCircle(StartTime, Center, Radius, Speed, Direction);
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorFlyCircle::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_FLY_CIRCLE);
}

void CVindelAnimatorFlyCircle::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	out->addVector3d(CENTER_ATTRIBUTE, Center);
	out->addFloat(RADIUS_ATTRIBUTE, Radius);
	out->addFloat(SPEED_ATTRIBUTE, Speed);
	out->addVector3d(DIRECTION_ATTRIBUTE, Direction);
}

void CVindelAnimatorFlyCircle::deserializeAttributes(io::IAttributes* in,
                                                     io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	// An attribute that is absent leaves the current value as it is, so a partial set changes only
	// what it names.
	if (in->existsAttribute(CENTER_ATTRIBUTE))
		Center = in->getAttributeAsVector3d(CENTER_ATTRIBUTE);
	if (in->existsAttribute(RADIUS_ATTRIBUTE))
		Radius = in->getAttributeAsFloat(RADIUS_ATTRIBUTE);
	if (in->existsAttribute(SPEED_ATTRIBUTE))
		Speed = in->getAttributeAsFloat(SPEED_ATTRIBUTE);
	if (in->existsAttribute(DIRECTION_ATTRIBUTE))
		Direction = in->getAttributeAsVector3d(DIRECTION_ATTRIBUTE);
	// From here the phase depends on the clock value alone, not on when the behaviour was made.
	StartTime = 0;
	replaceUnusableValues();
	recalculateBasis();
}

void CVindelAnimatorFlyCircle::writeRecord(CVindelSerializer* writer)
{
	// Direction comes before the two floats, unlike in the attributes; readRecord reads in this
	// same order. U and V are not stored, since they follow from Direction.
	writer->writeVector3(Center);
	writer->writeVector3(Direction);
	writer->writeF32(Radius);
	writer->writeF32(Speed);
}

void CVindelAnimatorFlyCircle::readRecord(CVindelDeserializer* reader)
{
	Center = reader->readVector3();
	Direction = reader->readVector3();
	Radius = reader->readF32();
	Speed = reader->readF32();
	// Must precede the basis, which would otherwise be built from a direction that is not finite.
	// StartTime is not part of the record and keeps its value.
	replaceUnusableValues();
	recalculateBasis();
}
