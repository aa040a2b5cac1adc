/*
 * Turns a node over time, either spinning it at a steady rate or moving it from one rotation to
 * another within a time span. animateNode picks the mode from RotateTo, which setRotateTo switches
 * on and nothing here switches off. Spinning adds to whatever rotation the node has, counted from
 * LastTime; the timed turn works out the rotation afresh from StartTime and EndTime, so it
 * overrides other changes to the rotation.
 */
#include "behaviours/CVindelAnimatorRotation.h"

#include <IAttributes.h>
#include <ISceneNode.h>
#include <quaternion.h>

#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
//! Rotation speeds are given per this many milliseconds.
const f32 SPEED_INTERVAL_MS = 10.f;

// The quaternion constructor takes radians, while rotations here are held in degrees.
core::quaternion quaternionFromDegrees(const core::vector3df& degrees)
{
	return core::quaternion(degrees * core::DEGTORAD);
}
} // namespace

scene::ISceneNodeAnimator* CVindelAnimatorRotation::create(scene::ISceneManager* sceneManager,
                                                           gui::ICursorControl* cursorControl)
{
	// The default of 0.3 degrees per 10 ms is 30 degrees a second around X.
	return new CVindelAnimatorRotation(CVindelAnimatorFlyStraight::getVirtualTime(sceneManager),
	                                   core::vector3df(0.3f, 0.f, 0.f));
}

CVindelAnimatorRotation::CVindelAnimatorRotation(u32 startTime, const core::vector3df& rotation)
    : CVindelBehaviour(nullptr), Rotation(rotation), LastTime(startTime), RotateTo(false),
      StartTime(startTime), EndTime(startTime)
{
}

void CVindelAnimatorRotation::setRotateTo(const core::vector3df& targetRotation,
                                          const core::vector3df& startRotation, u32 endTime)
{
	// StartTime stays as the constructor set it, so the turn counts from there and not from this
	// call.
	RotateTo = true;
	TargetRotation = targetRotation;
	StartRotation = startRotation;
	EndTime = endTime;
}

void CVindelAnimatorRotation::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (!node)
		return;
	if (RotateTo)
		turnTowardsTarget(node, timeMs);
	else
		spin(node, timeMs);
}

void CVindelAnimatorRotation::spin(scene::ISceneNode* node, u32 timeMs)
{
	// A clock that went back (a restarted timer) only moves the origin: an unsigned difference
	// would spin the node by billions of degrees.
	if (timeMs <= LastTime)
	{
		LastTime = timeMs;
		return;
	}
	// Scaling by elapsed time keeps the speed independent of the frame rate: 25 ms are 2.5 steps,
	// which at 0.3 degrees make 0.75.
	const f32 steps = f32(timeMs - LastTime) / SPEED_INTERVAL_MS;
	node->setRotation(node->getRotation() + Rotation * steps);
	LastTime = timeMs;
}

void CVindelAnimatorRotation::turnTowardsTarget(scene::ISceneNode* node, u32 timeMs)
{
	if (StartTime == EndTime)
		return;
	// Signed 64-bit differences let a time before the start come out negative instead of huge.
	// From 1000 to 3000, time 1500 gives 0.25, and 500 gives -0.25, which is raised to 0 below.
	const f32 fraction = f32(s64(timeMs) - s64(StartTime)) / f32(s64(EndTime) - s64(StartTime));
	if (fraction > 1.f)
	{
		node->setRotation(TargetRotation);
		// The node's reference may be the last one, so no member may be used after this call.
		node->removeAnimator(this);
		return;
	}
	core::quaternion turned;
	// Slerp takes the shorter way between two orientations: from 0 to 270 degrees around one axis
	// it turns back by 90, and from 0 to 360 it does not turn.
	turned.slerp(quaternionFromDegrees(StartRotation), quaternionFromDegrees(TargetRotation),
	             core::max_(fraction, 0.f));
	core::vector3df radians;
	turned.toEuler(radians);
	node->setRotation(radians * core::RADTODEG);
}

scene::ISceneNodeAnimator* CVindelAnimatorRotation::createClone(scene::ISceneNode* node,
                                                                scene::ISceneManager* newManager)
{
	return new CVindelAnimatorRotation(LastTime, Rotation);
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorRotation::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_ROTATION);
}

void CVindelAnimatorRotation::serializeAttributes(io::IAttributes* out,
                                                  io::SAttributeReadWriteOptions* options) const
{
	// Only the spin rate is saved, here and in the record; the timed mode and its times are not.
	if (out)
		out->addVector3d("Rotation", Rotation);
}

void CVindelAnimatorRotation::deserializeAttributes(io::IAttributes* in,
                                                    io::SAttributeReadWriteOptions* options)
{
	if (in && in->existsAttribute("Rotation"))
		Rotation = in->getAttributeAsVector3d("Rotation");
}

void CVindelAnimatorRotation::writeRecord(CVindelSerializer* writer)
{
	writer->writeVector3(Rotation);
}

void CVindelAnimatorRotation::readRecord(CVindelDeserializer* reader)
{
	Rotation = reader->readVector3();
}
