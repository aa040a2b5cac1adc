/*
 * Watches one other node, the active camera or a node found by id, and runs an action list when it
 * crosses the border of an area around the animated node. Each frame animateNode finds the other
 * node, tests the area and compares the result with Inside, the state kept from the previous test,
 * so the list runs on a crossing and not for as long as the node stays. The area is a sphere
 * measured in world units or a box measured in the node's own space. Settings are stored as named
 * attributes, where the target appears by name, and as a binary record, where it appears by id.
 */
#include "behaviours/CVindelAnimatorOnCollide.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <cmath>
#include <cstdlib>

#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
const c8* const AREA_ATTRIBUTE = "TestArea";
const c8* const DISTANCE_ATTRIBUTE = "Distance";
const c8* const SIZE_ATTRIBUTE = "Size";
const c8* const NEAR_TO_WHAT_ATTRIBUTE = "Near to what";
const c8* const TARGET_ATTRIBUTE = "Near to which SceneNode";
const c8* const TRIGGERED_WHEN_ATTRIBUTE = "Triggered when";
const c8* const ACTION_ATTRIBUTE = "Action";
// The order follows ETEST_AREA, since the enum value selects the text: 0 is the sphere, 1 the box.
// The null entry ends the list.
const c8* const AREA_CHOICES[] = {"Sphere", "Box", nullptr};
const c8* const NEAR_TO_WHAT_CHOICES[] = {"The current active camera", "A scene node", nullptr};
const c8* const TRIGGERED_WHEN_CHOICES[] = {"Enters Radius", "Leaves Radius", nullptr};
const c8* const SELECT_CHOICE = "<select>";
const c8* const CURRENT_NODE_CHOICE = "[the current scene node]";
//! Texts of this value or more name a node by id; smaller numbers are never given to nodes.
const s32 FIRST_NODE_ID = 10;
// Lowest bit of the record's flag word; when set, the box size follows that word.
const u32 BOX_FLAG = 1;
const f32 DEFAULT_DISTANCE = 10.f;
// Half of this edge is 10, so the default box reaches as far along each axis as the default
// sphere.
const f32 DEFAULT_EDGE = 20.f;

// Keeps box edges non-negative, so that the minimum corner built from -Size / 2 never passes the
// maximum one: (-20, 5, -3) becomes (20, 5, 3).
core::vector3df absoluteComponents(const core::vector3df& v)
{
	return core::vector3df(fabsf(v.X), fabsf(v.Y), fabsf(v.Z));
}
} // namespace

// Inside starts false, so a node already in the area at the first test counts as entering, while a
// leave trigger must first have seen it inside.
CVindelAnimatorOnCollide::CVindelAnimatorOnCollide(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), TriggeredWhen(ETW_ENTERS), NearToWhat(ENTW_ACTIVE_CAMERA),
      TestArea(ETA_SPHERE), Distance(DEFAULT_DISTANCE), Size(DEFAULT_EDGE, DEFAULT_EDGE, DEFAULT_EDGE),
      TargetNodeId(-1), Action(nullptr), Inside(false)
{
}

CVindelAnimatorOnCollide::~CVindelAnimatorOnCollide()
{
	setActionList(Action, nullptr);
}

void CVindelAnimatorOnCollide::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (!node || !isPlayerScene())
		return;
	scene::ISceneNode* other = findOtherNode();
	// Without another node to test, Inside keeps its last value, and the next successful test is
	// compared with that.
	if (!other || other == node)
		return;
	const bool inside = isInsideArea(node, other);
	// With Distance 10 and distances of 12, 8, 6 and 11 in successive frames, ETW_ENTERS fires at
	// 8 and ETW_LEAVES at 11; the frame at 6 changes nothing.
	const bool fires = (TriggeredWhen == ETW_ENTERS && inside && !Inside) ||
	                   (TriggeredWhen == ETW_LEAVES && !inside && Inside);
	// Updated even when nothing fires, and before the list runs, so an action that asks isInside()
	// gets this frame's answer.
	Inside = inside;
	if (fires)
		runActionList(Action, other, SceneManager);
}

scene::ISceneNode* CVindelAnimatorOnCollide::findOtherNode() const
{
	if (NearToWhat == ENTW_ACTIVE_CAMERA)
		return SceneManager->getActiveCamera();
	// Irrlicht gives nodes the id -1 by default, so looking up -1 could return an arbitrary node
	// without an id. Resolving the id in each frame also avoids keeping a pointer to a node that
	// may be removed.
	return TargetNodeId == -1 ? nullptr : SceneManager->getSceneNodeFromId(TargetNodeId);
}

bool CVindelAnimatorOnCollide::isInsideArea(scene::ISceneNode* node, scene::ISceneNode* other) const
{
	const core::vector3df position = other->getAbsolutePosition();
	// Any value other than ETA_BOX is tested as a sphere. The comparison is strict: at Distance
	// 10, a node exactly 10 away is outside.
	if (TestArea != ETA_BOX)
		return position.getDistanceFrom(node->getAbsolutePosition()) < Distance;
	core::matrix4 toNode;
	// A transformation with no inverse, such as one with a scale of zero on an axis, counts as
	// outside.
	if (!node->getAbsoluteTransformation().getInverse(toNode))
		return false;
	core::vector3df local = position;
	toNode.transformVect(local);
	// The box turns and scales with the node. For an unrotated node at X = 100 with scale 2,
	// another node at X = 115 has local X 7.5, inside the -10 to 10 that an edge of 20 gives.
	const core::aabbox3df area(-Size * 0.5f, Size * 0.5f);
	return area.isPointInside(local);
}

scene::ISceneNodeAnimator* CVindelAnimatorOnCollide::createClone(scene::ISceneNode* node,
                                                                 scene::ISceneManager* newManager)
{
	CVindelAnimatorOnCollide* clone = new CVindelAnimatorOnCollide(newManager ? newManager : SceneManager);
	clone->TriggeredWhen = TriggeredWhen;
	clone->NearToWhat = NearToWhat;
	clone->TestArea = TestArea;
	clone->Distance = Distance;
	clone->Size = Size;
	clone->TargetNodeId = TargetNodeId;
	IOrvActionHandler* list = cloneActionList(Action);
	clone->setAction(list);
	if (list)
		list->drop();
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorOnCollide::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_ON_COLLIDE);
}

void CVindelAnimatorOnCollide::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions*) const
{
	if (!out)
		return;
	addOrvChoiceAttribute(out, AREA_ATTRIBUTE, TestArea, AREA_CHOICES);
	// Only the measure that the chosen area uses is written out; the record differs, as it stores
	// Distance for both areas.
	if (TestArea == ETA_BOX)
		out->addVector3d(SIZE_ATTRIBUTE, Size);
	else
		out->addFloat(DISTANCE_ATTRIBUTE, Distance);
	addOrvChoiceAttribute(out, NEAR_TO_WHAT_ATTRIBUTE, NearToWhat, NEAR_TO_WHAT_CHOICES);
	if (NearToWhat == ENTW_SCENE_NODE)
		writeTargetAttribute(out);
	addOrvChoiceAttribute(out, TRIGGERED_WHEN_ATTRIBUTE, TriggeredWhen, TRIGGERED_WHEN_CHOICES);
	addOrvActionListAttribute(out, ACTION_ATTRIBUTE, Action);
}

void CVindelAnimatorOnCollide::writeTargetAttribute(io::IAttributes* out) const
{
	scene::ISceneNode* target =
	    SceneManager && TargetNodeId != -1 ? SceneManager->getSceneNodeFromId(TargetNodeId) : nullptr;
	// Without a target the third entry is null too, which ends the list after the two fixed
	// choices.
	const c8* choices[] = {SELECT_CHOICE, CURRENT_NODE_CHOICE, target ? target->getName() : nullptr, nullptr};
	out->addEnum(TARGET_ATTRIBUTE, target ? target->getName() : SELECT_CHOICE, choices);
}

void CVindelAnimatorOnCollide::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
	if (!in)
		return;
	TestArea = readOrvChoiceAttribute(in, AREA_ATTRIBUTE, AREA_CHOICES, TestArea);
	if (in->existsAttribute(DISTANCE_ATTRIBUTE))
		Distance = fabsf(in->getAttributeAsFloat(DISTANCE_ATTRIBUTE));
	if (in->existsAttribute(SIZE_ATTRIBUTE))
		Size = absoluteComponents(in->getAttributeAsVector3d(SIZE_ATTRIBUTE));
	NearToWhat = readOrvChoiceAttribute(in, NEAR_TO_WHAT_ATTRIBUTE, NEAR_TO_WHAT_CHOICES, NearToWhat);
	readTargetAttribute(in);
	TriggeredWhen =
	    readOrvChoiceAttribute(in, TRIGGERED_WHEN_ATTRIBUTE, TRIGGERED_WHEN_CHOICES, TriggeredWhen);
	readOrvActionListAttribute(in, ACTION_ATTRIBUTE, Action);
}

// Tries the text as a node id, then as a placeholder, then as a node name. "25" sets id 25; "Door"
// parses as 0, below FIRST_NODE_ID, and goes on to the name lookup.
void CVindelAnimatorOnCollide::readTargetAttribute(io::IAttributes* in)
{
	if (!in->existsAttribute(TARGET_ATTRIBUTE))
		return;
	const core::stringc text = in->getAttributeAsString(TARGET_ATTRIBUTE);
	const long number = strtol(text.c_str(), nullptr, 10);
	// The upper bound protects the cast to s32 on platforms where long has 64 bits.
	if (number >= FIRST_NODE_ID && number <= 0x7fffffffL)
	{
		TargetNodeId = s32(number);
		return;
	}
	if (text.empty() || text == SELECT_CHOICE || text == CURRENT_NODE_CHOICE)
	{
		// The behaviour knows no node of its own to stand for the current one.
		TargetNodeId = -1;
		return;
	}
	if (!SceneManager)
		return;
	scene::ISceneNode* current =
	    TargetNodeId != -1 ? SceneManager->getSceneNodeFromId(TargetNodeId) : nullptr;
	// Names need not be unique. If the present target already bears this name it is kept, because
	// a lookup could switch to a namesake.
	if (current && text == current->getName())
		return;
	// A name that no node bears leaves the target id as it was.
	if (scene::ISceneNode* named = SceneManager->getSceneNodeFromName(text.c_str()))
		TargetNodeId = named->getID();
}

void CVindelAnimatorOnCollide::writeRecord(CVindelSerializer* writer)
{
	if (!writer)
		return;
	writer->writeS32(TriggeredWhen);
	writer->writeS32(NearToWhat);
	writer->writeF32(Distance);
	writer->writeS32(TargetNodeId);
	writer->writeU32(TestArea == ETA_BOX ? BOX_FLAG : 0);
	if (TestArea == ETA_BOX)
		writer->writeVector3(Size);
	writeActionListSlot(writer, Action);
}

void CVindelAnimatorOnCollide::readRecord(CVindelDeserializer* reader)
{
	if (!reader)
		return;
	TriggeredWhen = reader->readS32();
	NearToWhat = reader->readS32();
	Distance = reader->readF32();
	TargetNodeId = reader->readS32();
	// Only the lowest bit counts: a word of 3 means box, a word of 2 means sphere. For a sphere no
	// size follows, and Size keeps its present value.
	const bool box = (reader->readU32() & BOX_FLAG) != 0;
	TestArea = box ? ETA_BOX : ETA_SPHERE;
	if (box)
		Size = reader->readVector3();
	readActionListSlot(reader, Action);
}

IOrvAction* CVindelAnimatorOnCollide::findActionByType(s32 actionType)
{
	return Action ? Action->findActionByType(actionType) : nullptr;
}

void CVindelAnimatorOnCollide::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (Action)
		Action->remapReferencedNodeId(oldId, newId);
}
