/*
 * Ties a scene node to a body in the physics simulation and turns hits on that body into runs of
 * an action list. The first animateNode creates the body from the node's place, the offset and the
 * size; each later frame copies the body's place back to the node and then looks for a hit.
 * Created records that creation was tried and Body whether it worked, and the two are reset
 * separately: restart clears both, while the node's deletion clears only Body. The shape settings
 * are read at creation, so changing them has no effect on a body that already exists until
 * restart.
 */
#include "behaviours/CVindelAnimatorRigidPhysicsBody.h"

#include <IAttributes.h>
#include <ISceneNode.h>

#include <cmath>

#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "physics/IBody.h"
#include "physics/IPhysicsSimulation.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

// A name's index is its EBODY_TYPE value, so "Box" at index 1 is EBT_BOX. The null marks the end,
// as no length is passed along with the list.
const c8* const CVindelAnimatorRigidPhysicsBody::BODY_TYPE_NAMES[] = {"Sphere", "Box", "Cylinder", "Capsule",
                                                                      nullptr};

namespace
{
const c8* const BODY_TYPE_ATTRIBUTE = "BodyType";
const c8* const DENSITY_ATTRIBUTE = "Density";
const c8* const RADIUS_ATTRIBUTE = "Radius";
const c8* const HEIGHT_ATTRIBUTE = "Height";
const c8* const SIZE_ATTRIBUTE = "Size";
const c8* const ADDITIONAL_POSITION_ATTRIBUTE = "AdditionalPosition";
const c8* const ADDITIONAL_ROTATION_ATTRIBUTE = "AdditionalRotation";
const c8* const DO_ACTION_ATTRIBUTE = "DoActionOnImpact";
const c8* const ACTION_ATTRIBUTE = "Action";
const c8* const INTERVAL_ATTRIBUTE = "TriggerMaximalEveryMs";
const c8* const FORCE_ATTRIBUTE = "MinimalForceToTrigger";
const s32 DEFAULT_INTERVAL_MS = 100;
const f32 DEFAULT_FORCE = 3.2f;
const f32 DEFAULT_EDGE = 10.f;
// A minimal force no further than this from zero counts as no minimum at all.
const f32 NO_FORCE = 0.000001f;

// Tells for which types Size.X is saved as a radius and Size.Y as a height, instead of Size as a
// whole.
bool hasRadiusAndHeight(s32 type)
{
	return type == CVindelAnimatorRigidPhysicsBody::EBT_CYLINDER ||
	       type == CVindelAnimatorRigidPhysicsBody::EBT_CAPSULE ||
	       type == CVindelAnimatorRigidPhysicsBody::EBT_CHARACTER;
}

// The world comes from the running player's control interface, not from this behaviour's scene
// manager. Null when there is no such interface or it has no world.
physics::IPhysicsSimulation* getActiveSimulation()
{
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	return control ? control->getPhysicsWorld() : nullptr;
}
} // namespace

scene::ISceneNodeAnimator* CVindelAnimatorRigidPhysicsBody::create(scene::ISceneManager* sceneManager,
                                                                   gui::ICursorControl*)
{
	return new CVindelAnimatorRigidPhysicsBody(sceneManager);
}

CVindelAnimatorRigidPhysicsBody::CVindelAnimatorRigidPhysicsBody(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), BodyType(EBT_BOX), Density(1.f), AdditionalRotation(0.f, 0.f, 0.f),
      AdditionalPosition(0.f, 0.f, 0.f), Size(DEFAULT_EDGE, DEFAULT_EDGE, DEFAULT_EDGE),
      DoActionOnImpact(false), Action(nullptr), TriggerMaximalEveryMs(DEFAULT_INTERVAL_MS),
      MinimalForceToTrigger(DEFAULT_FORCE), Created(false), Body(nullptr), LastTriggerTime(0)
{
}

CVindelAnimatorRigidPhysicsBody::~CVindelAnimatorRigidPhysicsBody()
{
	releaseBody();
	setActionList(Action, nullptr);
}

// ---------------------------------------------------------------- body

void CVindelAnimatorRigidPhysicsBody::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (!node)
		return;
	if (!Created)
	{
		// Set before the attempt, so a failed creation is not tried again every frame; only
		// restart allows another.
		Created = true;
		createBody(node);
	}
	if (!Body)
		return;
	followBody(node);
	checkImpact(node, timeMs);
}

void CVindelAnimatorRigidPhysicsBody::createBody(scene::ISceneNode* node)
{
	// Without a world Body stays null, and animateNode stops there on this and later frames.
	physics::IPhysicsSimulation* simulation = getActiveSimulation();
	if (!simulation)
		return;
	// The offset is fixed here, in BodyOffset as its inverse, for as long as the body lives. With
	// AdditionalPosition (0, 2, 0), an unrotated node at (0, 5, 0) gets its body at (0, 7, 0), and
	// followBody brings the 7 back to 5.
	core::matrix4 offset;
	offset.setRotationDegrees(AdditionalRotation);
	offset.setTranslation(AdditionalPosition);
	BodyOffset.makeIdentity();
	offset.getInverse(BodyOffset);
	// The body stands where the offset puts it from the node, so that following it back through
	// the inverse offset leaves the node where it is.
	// Whatever moved the node since the last frame has not reached its absolute place yet.
	node->updateAbsolutePosition();
	core::matrix4 place;
	place.setRotationDegrees(node->getRotation());
	place.setTranslation(node->getAbsolutePosition());
	// The right-hand matrix applies first, so the offset lies in the node's own axes and turns
	// with the node.
	const core::matrix4 start = place * offset;
	// The size is scaled per axis: Size (10, 10, 10) on a node scaled (2, 1, 1) makes a body of
	// (20, 10, 10). Later changes of the node's scale do not reach the body.
	Body = simulation->createBody(BodyType, start.getTranslation(), start.getRotationDegrees(),
	                              Size * node->getScale(), Density, true);
	if (Body)
		Body->grab();
}

// Overwrites the node's position and rotation on each frame with a body, so a move made by other
// code does not last. The scale is left alone.
void CVindelAnimatorRigidPhysicsBody::followBody(scene::ISceneNode* node) const
{
	const core::matrix4 place = Body->getTransformation() * BodyOffset;
	node->setPosition(place.getTranslation());
	node->setRotation(place.getRotationDegrees());
}

void CVindelAnimatorRigidPhysicsBody::checkImpact(scene::ISceneNode* node, u32 timeMs)
{
	if (!DoActionOnImpact || !Action || Body->getLastCollisionTime() == 0)
		return;
	// A collision time of zero means no hit is waiting. Clearing it before the tests below
	// discards a hit that is too early or too weak, rather than keeping it for a later frame.
	Body->setLastCollisionTime(0);
	// The first hit is due at once, and an interval of zero or less sets no limit. Otherwise more
	// than the interval must have passed: after a run at 1000 with 100 ms, 1100 is too early and
	// 1101 is due. The 64-bit sum cannot wrap, and the test for zero or less keeps a negative
	// interval out of the unsigned cast.
	const bool due = LastTriggerTime == 0 || TriggerMaximalEveryMs <= 0 ||
	                 u64(LastTriggerTime) + u64(TriggerMaximalEveryMs) < u64(timeMs);
	if (!due)
		return;
	// The impulse must be above the minimum, not equal to it: with 3.2 set, 3.2 runs nothing.
	// Negating the comparison also turns away an impulse that is not a number.
	if (fabsf(MinimalForceToTrigger) > NO_FORCE && !(Body->getCollisionImpulse() > MinimalForceToTrigger))
		return;
	// Only a hit that gets this far starts a new interval; a weak one does not delay the next.
	LastTriggerTime = timeMs;
	// Last: the actions may delete the node or leave the scene.
	runActionList(Action, node, SceneManager);
}

void CVindelAnimatorRigidPhysicsBody::releaseBody()
{
	if (!Body)
		return;
	// The body leaves its world while the reference taken in createBody still keeps it alive; only
	// then is that reference dropped. Clearing Body makes a second call harmless, as when the
	// destructor follows onSceneNodeDeleted.
	if (physics::IPhysicsSimulation* simulation = Body->getSimulation())
		simulation->removeBody(Body);
	Body->drop();
	Body = nullptr;
}

void CVindelAnimatorRigidPhysicsBody::restart()
{
	releaseBody();
	Created = false;
	LastTriggerTime = 0;
}

void CVindelAnimatorRigidPhysicsBody::onSceneNodeDeleted()
{
	// Created stays true, so a further frame would not make a new body for the deleted node.
	releaseBody();
}

void CVindelAnimatorRigidPhysicsBody::setPhysicsVelocity(const core::vector3df& velocity)
{
	// Without a body the velocity is dropped, not kept for a body made later.
	if (Body)
		Body->setLinearVelocity(velocity.X, velocity.Y, velocity.Z);
}

// ---------------------------------------------------------------- copies, lists, type

scene::ISceneNodeAnimator* CVindelAnimatorRigidPhysicsBody::createClone(scene::ISceneNode* node,
                                                                        scene::ISceneManager* newManager)
{
	CVindelAnimatorRigidPhysicsBody* clone =
	    new CVindelAnimatorRigidPhysicsBody(newManager ? newManager : SceneManager);
	// Only settings are copied. Body, Created and LastTriggerTime keep their starting values, so
	// the clone makes its body on its own first frame.
	clone->BodyType = BodyType;
	clone->Density = Density;
	clone->AdditionalRotation = AdditionalRotation;
	clone->AdditionalPosition = AdditionalPosition;
	clone->Size = Size;
	clone->DoActionOnImpact = DoActionOnImpact;
	clone->TriggerMaximalEveryMs = TriggerMaximalEveryMs;
	clone->MinimalForceToTrigger = MinimalForceToTrigger;
	IOrvActionHandler* list = cloneActionList(Action);
	clone->setAction(list);
	if (list)
		list->drop();
	return clone;
}

IOrvAction* CVindelAnimatorRigidPhysicsBody::findActionByType(s32 actionType)
{
	return Action ? Action->findActionByType(actionType) : nullptr;
}

void CVindelAnimatorRigidPhysicsBody::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (Action)
		Action->remapReferencedNodeId(oldId, newId);
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorRigidPhysicsBody::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_RIGID_PHYSICS_BODY);
}

// ---------------------------------------------------------------- attributes and record

void CVindelAnimatorRigidPhysicsBody::serializeAttributes(io::IAttributes* out,
                                                          io::SAttributeReadWriteOptions*) const
{
	if (!out)
		return;
	addOrvChoiceAttribute(out, BODY_TYPE_ATTRIBUTE, BodyType, BODY_TYPE_NAMES);
	out->addFloat(DENSITY_ATTRIBUTE, Density);
	// The type decides which parts of Size are written: a sphere only X, a cylinder, capsule or
	// character X and Y, and the rest the whole vector.
	if (BodyType == EBT_SPHERE)
	{
		out->addFloat(RADIUS_ATTRIBUTE, Size.X);
	}
	else if (hasRadiusAndHeight(BodyType))
	{
		out->addFloat(RADIUS_ATTRIBUTE, Size.X);
		out->addFloat(HEIGHT_ATTRIBUTE, Size.Y);
	}
	else
	{
		out->addVector3d(SIZE_ATTRIBUTE, Size);
	}
	out->addVector3d(ADDITIONAL_POSITION_ATTRIBUTE, AdditionalPosition);
	out->addVector3d(ADDITIONAL_ROTATION_ATTRIBUTE, AdditionalRotation);
	out->addBool(DO_ACTION_ATTRIBUTE, DoActionOnImpact);
	// With the impact action off, the list and its two limits are left out of the attributes,
	// though writeRecord still stores them.
	if (!DoActionOnImpact)
		return;
	addOrvActionListAttribute(out, ACTION_ATTRIBUTE, Action);
	out->addInt(INTERVAL_ATTRIBUTE, TriggerMaximalEveryMs);
	out->addFloat(FORCE_ATTRIBUTE, MinimalForceToTrigger);
}

void CVindelAnimatorRigidPhysicsBody::deserializeAttributes(io::IAttributes* in,
                                                            io::SAttributeReadWriteOptions*)
{
	if (!in)
		return;
	BodyType = readOrvChoiceAttribute(in, BODY_TYPE_ATTRIBUTE, BODY_TYPE_NAMES, BodyType);
	if (in->existsAttribute(DENSITY_ATTRIBUTE))
		Density = in->getAttributeAsFloat(DENSITY_ATTRIBUTE);
	// Parts of Size that are not given keep their values: a Radius of 4 alone turns (10, 10, 10)
	// into (4, 10, 10). A Size attribute is read last and replaces all three.
	if (in->existsAttribute(RADIUS_ATTRIBUTE))
		Size.X = in->getAttributeAsFloat(RADIUS_ATTRIBUTE);
	if (in->existsAttribute(HEIGHT_ATTRIBUTE))
		Size.Y = in->getAttributeAsFloat(HEIGHT_ATTRIBUTE);
	if (in->existsAttribute(SIZE_ATTRIBUTE))
		Size = in->getAttributeAsVector3d(SIZE_ATTRIBUTE);
	if (in->existsAttribute(ADDITIONAL_POSITION_ATTRIBUTE))
		AdditionalPosition = in->getAttributeAsVector3d(ADDITIONAL_POSITION_ATTRIBUTE);
	if (in->existsAttribute(ADDITIONAL_ROTATION_ATTRIBUTE))
		AdditionalRotation = in->getAttributeAsVector3d(ADDITIONAL_ROTATION_ATTRIBUTE);
	if (in->existsAttribute(DO_ACTION_ATTRIBUTE))
		DoActionOnImpact = in->getAttributeAsBool(DO_ACTION_ATTRIBUTE);
	readOrvActionListAttribute(in, ACTION_ATTRIBUTE, Action);
	if (in->existsAttribute(INTERVAL_ATTRIBUTE))
		TriggerMaximalEveryMs = in->getAttributeAsInt(INTERVAL_ATTRIBUTE);
	if (in->existsAttribute(FORCE_ATTRIBUTE))
		MinimalForceToTrigger = in->getAttributeAsFloat(FORCE_ATTRIBUTE);
}

void CVindelAnimatorRigidPhysicsBody::writeRecord(CVindelSerializer* writer)
{
	if (!writer)
		return;
	// Unlike the attributes, the record has one fixed layout for every body type, and readRecord
	// must take the fields in this same order.
	writer->writeS32(BodyType);
	writer->writeF32(Density);
	writer->writeVector3(AdditionalPosition);
	writer->writeVector3(AdditionalRotation);
	writer->writeVector3(Size);
	writer->writeU32(0);
	writer->writeBool(DoActionOnImpact);
	writeActionListSlot(writer, Action);
	writer->writeS32(TriggerMaximalEveryMs);
	writer->writeF32(MinimalForceToTrigger);
}

void CVindelAnimatorRigidPhysicsBody::readRecord(CVindelDeserializer* reader)
{
	if (!reader)
		return;
	BodyType = reader->readS32();
	Density = reader->readF32();
	AdditionalPosition = reader->readVector3();
	AdditionalRotation = reader->readVector3();
	Size = reader->readVector3();
	// Skips the zero that writeRecord puts here; without this read the following fields would be
	// shifted.
	reader->readU32();
	DoActionOnImpact = reader->readBool();
	readActionListSlot(reader, Action);
	TriggerMaximalEveryMs = reader->readS32();
	MinimalForceToTrigger = reader->readF32();
}
