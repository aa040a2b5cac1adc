/*
 * Moves a scene node when the action runs: execute resolves the target, computePosition turns the
 * mode into a destination, and the node is either put there at once or given an animator that
 * carries it there over TimeMs. Vector changes meaning with PositionMode, serving as point,
 * offset, distance or box corner, so the attribute names and the layout of the binary record
 * depend on the mode as well. The settings are saved in two forms, named attributes and a
 * sequential record, and a change to one side of either pair needs the same change on the other.
 */
#include "actions/COrvActionChangeSceneNodePosition.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <IRandomizer.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>
#include <aabbox3d.h>
#include <cstdlib>

#include "actions/OrvActionAttributes.h"
#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

// An entry's index is the EPositionMode value it names, so index 3 is POSITION_MOVE_FORWARD. The
// array is passed on without a count, which leaves the closing nullptr as its end mark.
const c8* const COrvActionChangeSceneNodePosition::POSITION_MODE_NAMES[] = {
    "Set fixed 3D Position",
    "Move by a vector",
    "Set relative to a scene node",
    "Move by vector into facing direction",
    "Set to random position in area",
    "Set relative to last bullet impact",
    nullptr};

namespace
{
const s32 RANDOM_STEPS = 1000;
const u32 FLAG_ANIMATED = 1;

//! The engine's generator of the player's device; the C library's without one.
s32 drawRandom()
{
	kavrin::CKavrinServices* services = kavrin::getKavrinServices();
	IrrlichtDevice* device = services ? services->getDevice() : nullptr;
	IRandomizer* randomizer = device ? device->getRandomizer() : nullptr;
	const s32 value = randomizer ? randomizer->rand() : std::rand();
	// Adding 1 before negating maps -1 to 0 and the lowest s32 to the highest, where a plain
	// negation would overflow. The callers' modulo relies on a result that is not negative.
	return value < 0 ? -(value + 1) : value;
}

f32 drawCoordinate(f32 minimum, f32 maximum)
{
	// The fraction runs from 0 to 0.999. With bounds 10 and 20, a draw of 2500 leaves 500, the
	// fraction is 0.5 and the coordinate 15.
	const f32 fraction = f32(drawRandom() % RANDOM_STEPS) / f32(RANDOM_STEPS);
	return minimum + fraction * (maximum - minimum);
}

s32 readTime(io::IAttributes* in, const c8* name, s32 current)
{
	// A missing attribute keeps the current time. A negative one becomes 0, which execute treats
	// as a move without animation.
	if (!in->existsAttribute(name))
		return current;
	const s32 time = in->getAttributeAsInt(name);
	return time < 0 ? 0 : time;
}
} // namespace

s32 COrvActionChangeSceneNodePosition::getType() const
{
	return EOAT_CHANGE_SCENE_NODE_POSITION;
}

IOrvAction* COrvActionChangeSceneNodePosition::createClone()
{
	return createAssignedClone(*this);
}

void COrvActionChangeSceneNodePosition::execute(scene::ISceneNode* currentNode,
                                                scene::ISceneManager* sceneManager)
{
	scene::ISceneNode* node = resolveTarget(currentNode, sceneManager);
	if (!node)
		return;
	// The destination is worked out once, before the move starts, so an animated move does not
	// follow a relative node that travels meanwhile.
	const core::vector3df position = computePosition(node, currentNode, sceneManager);
	// readRecord stores the time unclamped, so this test also keeps a negative TimeMs away from
	// the u32 cast in moveAnimated.
	if (Animated && TimeMs > 0)
		moveAnimated(node, position, sceneManager);
	else
		node->setPosition(position);
}

core::vector3df COrvActionChangeSceneNodePosition::computePosition(scene::ISceneNode* node,
                                                                   scene::ISceneNode* currentNode,
                                                                   scene::ISceneManager* sceneManager) const
{
	switch (PositionMode)
	{
	case POSITION_FIXED:
		return Vector;
	case POSITION_MOVE_BY_VECTOR:
		return node->getPosition() + Vector;
	case POSITION_RELATIVE_TO_NODE:
	{
		scene::ISceneNode* relative = Relative.resolve(currentNode, sceneManager);
		return relative ? relative->getPosition() + Vector : node->getPosition();
	}
	case POSITION_MOVE_FORWARD:
		// Vector gives only the distance here: (0, 3, 4) moves the node 5 units forward, and its
		// own direction has no effect. A facing direction of zero length stays zero when
		// normalized, so the node then stays where it is.
		return node->getPosition() + getFacingDirection(node).normalize() * Vector.getLength();
	case POSITION_RANDOM_IN_AREA:
		return drawRandomPosition(Vector, MaxPosition);
	case POSITION_RELATIVE_TO_IMPACT:
		return getImpactPosition(node, sceneManager);
	default:
		return node->getPosition();
	}
}

core::vector3df COrvActionChangeSceneNodePosition::getFacingDirection(scene::ISceneNode* node)
{
	// A camera's view follows from its target point, which need not agree with its node rotation,
	// so it is handled before the general case.
	if (u32(node->getType()) == EVNT_CAMERA)
	{
		scene::ICameraSceneNode* camera = dynamic_cast<scene::ICameraSceneNode*>(node);
		if (camera)
			return camera->getTarget() - camera->getPosition();
	}
	core::vector3df direction(1.f, 0.f, 0.f);
	// rotateVect applies the matrix without its translation, but scale still affects the length.
	// The result is therefore not a unit vector, and computePosition normalizes it.
	node->getAbsoluteTransformation().rotateVect(direction);
	return direction;
}

core::vector3df COrvActionChangeSceneNodePosition::drawRandomPosition(const core::vector3df& cornerA,
                                                                      const core::vector3df& cornerB)
{
	// Growing a box from one corner sorts the bounds on each axis, so the corners may come in any
	// order: (5, 0, 0) and (1, 2, 0) give X from 1 to 5 and Y from 0 to 2.
	core::aabbox3df area(cornerA);
	area.addInternalPoint(cornerB);
	// X, then Y, then Z: the order of the draws is part of the sequence a seeded generator gives.
	const f32 x = drawCoordinate(area.MinEdge.X, area.MaxEdge.X);
	const f32 y = drawCoordinate(area.MinEdge.Y, area.MaxEdge.Y);
	const f32 z = drawCoordinate(area.MinEdge.Z, area.MaxEdge.Z);
	return core::vector3df(x, y, z);
}

core::vector3df COrvActionChangeSceneNodePosition::getImpactPosition(scene::ISceneNode* node,
                                                                     scene::ISceneManager* sceneManager) const
{
	io::IAttributes* parameters = sceneManager->getParameters();
	// While the scene manager holds no impact parameter the node keeps its place, and Vector is
	// not added either.
	if (!parameters->existsAttribute(CVindelAnimatorFlyStraight::IMPACT_PARAMETER))
		return node->getPosition();
	return parameters->getAttributeAsVector3d(CVindelAnimatorFlyStraight::IMPACT_PARAMETER) + Vector;
}

void COrvActionChangeSceneNodePosition::moveAnimated(scene::ISceneNode* node, const core::vector3df& end,
                                                     scene::ISceneManager* sceneManager) const
{
	CVindelAnimatorFlyStraight* move = new CVindelAnimatorFlyStraight(
	    node->getPosition(), end, u32(TimeMs), false,
	    CVindelAnimatorFlyStraight::getVirtualTime(sceneManager), true, false, nullptr);
	// The node takes its own reference to the animator, so the drop below gives up the one from
	// new and leaves the node as owner.
	node->addAnimator(move);
	move->drop();
}

const c8* COrvActionChangeSceneNodePosition::getVectorAttributeName() const
{
	// Must stay in step with the names deserializeAttributes tries. The default covers both offset
	// modes, the forward mode and unknown values.
	switch (PositionMode)
	{
	case POSITION_FIXED:
	case POSITION_RELATIVE_TO_NODE:
		return "Position";
	case POSITION_RANDOM_IN_AREA:
		return "MinPosition";
	default:
		return "Vector";
	}
}

void COrvActionChangeSceneNodePosition::serializeAttributes(io::IAttributes* out,
                                                            scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	addOrvChoiceAttribute(out, "Set position type", PositionMode, POSITION_MODE_NAMES);
	Target.serializeAttribute(out, TARGET_ATTRIBUTE, sceneManager);
	out->addVector3d(getVectorAttributeName(), Vector);
	if (PositionMode == POSITION_RANDOM_IN_AREA)
		out->addVector3d("MaxPosition", MaxPosition);
	if (PositionMode == POSITION_RELATIVE_TO_NODE)
		Relative.serializeAttribute(out, "Relative to which SceneNode", sceneManager);
	out->addBool("Move Animated", Animated);
	out->addInt("Time to move (ms)", TimeMs);
}

void COrvActionChangeSceneNodePosition::deserializeAttributes(io::IAttributes* in,
                                                              scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	PositionMode = readOrvChoiceAttribute(in, "Set position type", POSITION_MODE_NAMES, PositionMode);
	Target.deserializeAttribute(in, TARGET_ATTRIBUTE, sceneManager);
	// The area minimum is written as "MinPosition"; reading it too keeps mode 4 whole.
	const c8* const vectorNames[] = {"Vector", "Position", "MinPosition"};
	// The first name present wins, whatever the mode; with none of them present Vector keeps its
	// value.
	for (const c8* name : vectorNames)
	{
		if (in->existsAttribute(name))
		{
			Vector = in->getAttributeAsVector3d(name);
			break;
		}
	}
	if (in->existsAttribute("MaxPosition"))
		MaxPosition = in->getAttributeAsVector3d("MaxPosition");
	Relative.deserializeAttribute(in, "Relative to which SceneNode", sceneManager);
	if (in->existsAttribute("Move Animated"))
		Animated = in->getAttributeAsBool("Move Animated");
	TimeMs = readTime(in, "Time to move (ms)", TimeMs);
}

void COrvActionChangeSceneNodePosition::remapReferencedNodeId(s32 oldId, s32 newId)
{
	COrvNodeTargetAction::remapReferencedNodeId(oldId, newId);
	Relative.remapReferencedNodeId(oldId, newId);
}

void COrvActionChangeSceneNodePosition::writeRecord(CVindelSerializer* writer)
{
	// The mode goes first because the reader needs it to know whether a second vector follows. The
	// relative node is written in every mode, the time only for animated moves.
	writer->writeS32(PositionMode);
	Target.writeRecord(writer);
	writer->writeVector3(Vector);
	if (PositionMode == POSITION_RANDOM_IN_AREA)
		writer->writeVector3(MaxPosition);
	writer->writeBool(Relative.UseCurrentNode);
	writer->writeS32(Relative.SceneNodeId);
	writer->writeS32(Animated ? FLAG_ANIMATED : 0);
	if (Animated)
		writer->writeS32(TimeMs);
}

void COrvActionChangeSceneNodePosition::readRecord(CVindelDeserializer* reader)
{
	PositionMode = reader->readS32();
	Target.readRecord(reader);
	Vector = reader->readVector3();
	if (PositionMode == POSITION_RANDOM_IN_AREA)
		MaxPosition = reader->readVector3();
	Relative.UseCurrentNode = reader->readBool();
	Relative.SceneNodeId = reader->readS32();
	// Only the lowest bit counts: 3 reads as animated, 2 does not. Without it no time follows in
	// the record and TimeMs keeps its value.
	Animated = (u32(reader->readS32()) & FLAG_ANIMATED) != 0;
	if (Animated)
		TimeMs = reader->readS32();
}
