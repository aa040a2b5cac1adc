/*
 * Moves a node along the curve of a path node found by name, at a place computed from the elapsed
 * time, and applies an end mode once an open path is done. The first animateNode call for a node
 * just remembers it; later ones resolve the path, let an inactive camera wait, turn time into a
 * fraction of the path, place the node and optionally turn it. Path is held by a reference unless
 * it is an ancestor of the node, which PathIsAncestor records, so it must be changed through
 * setPath or keepPath. PathResolved marks that the name has been looked up, found or not.
 */
#include "behaviours/CVindelAnimatorFollowPath.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <matrix4.h>

#include <cmath>

#include "actions/COrvActionSetActiveCamera.h"
#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "behaviours/VindelBehaviourLog.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelPathSceneNode.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

// WhenEndReached is written and read through this table, so the order of the names must agree with
// the mode values. The null pointer ends the list.
const c8* const CVindelAnimatorFollowPath::END_MODE_NAMES[] = {
    "Start Again", "Stop", "Switch To Camera", "Start Again and do Action", "Stop and do Action", nullptr};

namespace
{
const s32 DEFAULT_TIME_NEEDED = 5000;
//! How far ahead on the path the direction of movement is taken.
const f32 LOOK_AHEAD = 0.001f;
// Sets how far in front of a camera its target is put; for other nodes just the direction counts.
const f32 LOOK_DISTANCE = 100.f;
// A bit of the record's flags word: when set, a displacement value follows the word.
const u32 FLAG_HAS_TIME_DISPLACEMENT = 1;

// These names are the keys under which the settings are written and looked up again, so changing
// one makes existing documents lose that setting.
const c8* const PATH_ATTRIBUTE = "PathToFollow";
const c8* const TIME_ATTRIBUTE = "TimeNeeded(ms)";
const c8* const LOOK_ATTRIBUTE = "LookIntoMovementDirection";
const c8* const ROTATION_ATTRIBUTE = "AdditionalRotation";
const c8* const ONLY_ACTIVE_ATTRIBUTE = "OnlyMoveWhenCameraActive";
const c8* const DISPLACEMENT_ATTRIBUTE = "TimeDisplacement";
const c8* const END_ATTRIBUTE = "WhenEndReached";
const c8* const CAMERA_ATTRIBUTE = "Camera";
const c8* const ACTION_ATTRIBUTE = "Action";

//! True when ancestor is one of node's parents; compares pointers only.
bool isNodeAncestor(const scene::ISceneNode* ancestor, const scene::ISceneNode* node)
{
	// The walk starts at the parent, so a node is not its own ancestor, and a null node has none.
	for (const scene::ISceneNode* parent = node ? node->getParent() : nullptr; parent;
	     parent = parent->getParent())
		if (parent == ancestor)
			return true;
	return false;
}

// These modes need Action: they decide whether the list is offered as an attribute and whether the
// record has a slot for it.
bool isListMode(s32 mode)
{
	return mode == CVindelAnimatorFollowPath::EEM_START_AGAIN_AND_DO_ACTION ||
	       mode == CVindelAnimatorFollowPath::EEM_STOP_AND_DO_ACTION;
}

f32 fractionalPart(f32 t)
{
	// Drops the whole rounds: 2.25 becomes 0.25.
	return t - std::floor(t);
}

//! The first camera named name below start, or none.
scene::ICameraSceneNode* findCamera(scene::ISceneNode* start, const c8* name)
{
	if (!start)
		return nullptr;
	scene::ICameraSceneNode* camera = COrvActionSetActiveCamera::asCamera(start);
	// start is tested before its children, so with duplicate names the first in tree order wins.
	// Names must match exactly.
	if (camera && core::stringc(start->getName()) == name)
		return camera;
	for (scene::ISceneNode* child : start->getChildren())
		if (scene::ICameraSceneNode* found = findCamera(child, name))
			return found;
	return nullptr;
}

//! The names of the nodes of a type below start, in tree order, each once.
void collectNames(scene::ISceneNode* start, bool cameras, core::array<core::stringc>& names)
{
	const u32 type = u32(start->getType());
	const bool wanted = cameras ? COrvActionSetActiveCamera::asCamera(start) != nullptr : type == EVNT_PATH;
	// Nodes without a name are left out, since the behaviour refers to its path and camera by
	// name.
	if (wanted && core::stringc(start->getName()).size() > 0 &&
	    names.linear_search(core::stringc(start->getName())) < 0)
		names.push_back(start->getName());
	for (scene::ISceneNode* child : start->getChildren())
		collectNames(child, cameras, names);
}

//! A choice among the names of the scene's paths or cameras; the current name stays one of them.
void addNameChoice(io::IAttributes* out, const c8* attribute, scene::ISceneManager* sceneManager,
                   bool cameras, const core::stringc& current)
{
	core::array<core::stringc> names;
	// The empty entry lets the user choose no node at all.
	names.push_back("");
	if (sceneManager)
		collectNames(sceneManager->getRootSceneNode(), cameras, names);
	// A name whose node is not in the scene is added too; otherwise the choice could not show the
	// current setting.
	if (names.linear_search(current) < 0)
		names.push_back(current);
	// The literals point into the strings of names, so names must not change from here until
	// addEnum has returned.
	core::array<const c8*> literals;
	for (u32 i = 0; i < names.size(); ++i)
		literals.push_back(names[i].c_str());
	literals.push_back(nullptr);
	out->addEnum(attribute, current.c_str(), literals.const_pointer());
}
} // namespace

scene::ISceneNodeAnimator* CVindelAnimatorFollowPath::create(scene::ISceneManager* sceneManager,
                                                             gui::ICursorControl* cursorControl)
{
	return new CVindelAnimatorFollowPath(sceneManager);
}

CVindelAnimatorFollowPath::CVindelAnimatorFollowPath(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), TimeNeeded(DEFAULT_TIME_NEEDED), LookIntoMovementDirection(false),
      OnlyMoveWhenCameraActive(true), WhenEndReached(EEM_START_AGAIN), TimeDisplacement(0), Action(nullptr),
      Node(nullptr), NodeIsCamera(false), Path(nullptr), PathIsAncestor(false), PathResolved(false),
      StartTime(0), CameraWasInactive(false), CameraSwitched(false), StopActionDone(false),
      LastActionFraction(0.f)
{
}

CVindelAnimatorFollowPath::~CVindelAnimatorFollowPath()
{
	// Gives back the path's reference if one was taken; an ancestor path is merely forgotten.
	setPath(nullptr);
	if (Action)
		Action->drop();
}

CVindelPathSceneNode* CVindelAnimatorFollowPath::findPath(scene::ISceneNode* start, const c8* name)
{
	if (!start)
		return nullptr;
	// The type is checked before the cast, and the first match in tree order is returned.
	if (u32(start->getType()) == EVNT_PATH && core::stringc(start->getName()) == name)
		return dynamic_cast<CVindelPathSceneNode*>(start);
	for (scene::ISceneNode* child : start->getChildren())
		if (CVindelPathSceneNode* found = findPath(child, name))
			return found;
	return nullptr;
}

void CVindelAnimatorFollowPath::setPathToFollow(const c8* name)
{
	PathToFollow = name ? name : "";
	// The search is left to the next step. Until then the old path stays in Path with its
	// reference.
	PathResolved = false;
}

// An ancestor path is not grabbed: it holds the node, the node holds this behaviour, and a
// reference back would close a ring that is never released.
void CVindelAnimatorFollowPath::setPath(CVindelPathSceneNode* path, bool ancestor)
{
	if (path == Path && ancestor == PathIsAncestor)
		return;
	// The new reference is taken before the old one is given back, so that a path cannot be freed
	// in between if both are the same node.
	if (path && !ancestor)
		path->grab();
	if (Path && !PathIsAncestor)
		Path->drop();
	Path = path;
	PathIsAncestor = ancestor;
}

// Returns false when the node has been moved out from under its ancestor path. The name is then
// looked up again in the next step. No drop is due, as no reference was taken.
bool CVindelAnimatorFollowPath::keepPath(scene::ISceneNode* node)
{
	if (!PathIsAncestor || isNodeAncestor(Path, node))
		return true;
	// Only compared: a path that is no longer above the node may be gone already.
	Path = nullptr;
	PathIsAncestor = false;
	PathResolved = false;
	return false;
}

bool CVindelAnimatorFollowPath::resolvePath()
{
	// The name is searched once, and a failure is remembered as well. That keeps the tree from
	// being searched and the warning from being logged in each frame; a path added later is found
	// after setPathToFollow resets the flag.
	if (PathResolved)
		return Path != nullptr;
	PathResolved = true;
	// A newly looked up path begins with a new clock; 0 stands for no start time of its own.
	StartTime = 0;
	setPath(nullptr);
	// No name means no path is wanted, so there is nothing to warn about.
	if (PathToFollow.size() == 0)
		return false;
	CVindelPathSceneNode* path = findPath(SceneManager->getRootSceneNode(), PathToFollow.c_str());
	// A node moved along itself would chase its own curve; and it would hold itself for good.
	if (path == Node)
		path = nullptr;
	if (!path)
	{
		const core::stringc line =
		    core::stringc("Follow-path behaviour: there is no path node named ") + PathToFollow;
		logVindelBehaviourWarning(line.c_str());
		return false;
	}
	// Whether the path is above the node is settled here, because it decides if a reference may be
	// taken.
	setPath(path, isNodeAncestor(path, Node));
	return true;
}

void CVindelAnimatorFollowPath::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	// TimeNeeded is the divisor of the path fraction below, so 0 means no movement.
	if (!node || !SceneManager || TimeNeeded == 0)
		return;
	if (node != Node)
	{
		// The first step only learns the node: which kind it is decides the rules below.
		Node = node;
		NodeIsCamera = u32(node->getType()) == EVNT_CAMERA;
		return;
	}
	// The order matters: resolvePath makes sure there is a path, and keepPath then checks that an
	// ancestor path is still above the node before it is used.
	if (!resolvePath() || !keepPath(node))
		return;
	// The list may delete the node or release the scene; both stay until this step is over.
	grab();
	node->grab();
	CVindelPathSceneNode* path = Path;
	// An ancestor path has no reference from this behaviour, so the step takes one of its own.
	path->grab();
	if (!waitWhileCameraInactive(node, timeMs))
	{
		u32 start = StartTime;
		// Without an own start time the scene's start counts, so nodes with equal settings move in
		// step. Cameras that wait for their turn get an own start in waitWhileCameraInactive.
		if (start == 0)
		{
			CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
			start = context ? context->getSceneStartTime() : 0;
		}
		// Signed: a time before the start (a negative displacement, a clock set back) is a place
		// before the path's start, not one billions of milliseconds along it.
		const s32 elapsed = s32(timeMs + u32(TimeDisplacement) - start);
		// 1 is the end of the path: 7500 ms with TimeNeeded 5000 give 1.5. The division is done in
		// f64 because an f32 cannot hold large millisecond counts exactly.
		f32 t = f32(f64(elapsed) / f64(TimeNeeded));
		// A closed path has no end, so its fraction is passed on as it is. Whenever no end mode
		// applies, the camera switch is armed again for the next arrival.
		if (t > 1.f && !path->isClosedCircle())
			t = applyEndMode(node, t);
		else
			CameraSwitched = false;
		const core::vector3df point = path->getPathPoint(t, false);
		// An action list may have run just before this; the references taken above keep the node
		// and path valid here.
		node->setPosition(point);
		if (LookIntoMovementDirection && path->getPoints().size() > 0)
			look(node, point, t);
	}
	path->drop();
	node->drop();
	// Last, as it may delete this behaviour.
	drop();
}

// Parks a camera at the first path point while another camera is active, and starts its clock when
// it becomes active. Returns true while parked, and the caller then skips the movement.
bool CVindelAnimatorFollowPath::waitWhileCameraInactive(scene::ISceneNode* node, u32 timeMs)
{
	if (!NodeIsCamera || !OnlyMoveWhenCameraActive)
		return false;
	if (SceneManager->getActiveCamera() != node)
	{
		if (Path->getPoints().size() > 0)
		{
			// Path points are relative to the path node, so a copy is moved into scene coordinates
			// before use.
			core::vector3df first = Path->getPoints()[0];
			Path->getAbsoluteTransformation().transformVect(first);
			node->setPosition(first);
		}
		CameraWasInactive = true;
		return true;
	}
	// The clock restarts on each change from inactive to active. The test for 0 covers a camera
	// that was active from its first step and so never waited.
	if (CameraWasInactive || StartTime == 0)
		StartTime = timeMs;
	CameraWasInactive = false;
	return false;
}

// Called for fractions above 1 on an open path. Returns the fraction to place the node at, and
// triggers the camera switch or the action list on the way.
f32 CVindelAnimatorFollowPath::applyEndMode(scene::ISceneNode* node, f32 t)
{
	switch (WhenEndReached)
	{
	case EEM_START_AGAIN:
		return fractionalPart(t);
	case EEM_STOP:
		return 1.f;
	case EEM_SWITCH_TO_CAMERA:
		// t stays above 1 in the frames after the end, so the flag limits the switch to one per
		// arrival.
		if (!CameraSwitched)
		{
			CameraSwitched = true;
			switchCamera();
		}
		return 1.f;
	case EEM_START_AGAIN_AND_DO_ACTION:
		// Runs the list about once a round: if the first run comes at 1.02, the next comes when t
		// exceeds 2.02. Since t is already above 1 here, the first pass always qualifies while
		// LastActionFraction is 0.
		if (t > LastActionFraction + 1.f)
		{
			LastActionFraction = t;
			runList(node);
		}
		return fractionalPart(t);
	case EEM_STOP_AND_DO_ACTION:
		if (!StopActionDone)
		{
			// Set before the list runs, so the list is already marked as done while its actions
			// execute.
			StopActionDone = true;
			runList(node);
		}
		return 1.f;
	// A record stores the mode as a byte, which can hold a value without a case here; the fraction
	// is then left as it is.
	default:
		return t;
	}
}

void CVindelAnimatorFollowPath::switchCamera()
{
	if (!isPlayerScene())
		return;
	// The name is looked up at the moment of the switch, so the camera may have been added at any
	// time before. If none matches, the active camera stays.
	scene::ICameraSceneNode* camera = findCamera(SceneManager->getRootSceneNode(), Camera.c_str());
	if (!camera)
		return;
	// The player changes cameras between frames; without one the scene's manager does it now.
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	if (control)
		control->setActiveCamera(camera);
	else
		SceneManager->setActiveCamera(camera);
}

void CVindelAnimatorFollowPath::runList(scene::ISceneNode* node)
{
	if (isPlayerScene())
		runActionList(Action, node, SceneManager);
}

void CVindelAnimatorFollowPath::look(scene::ISceneNode* node, const core::vector3df& point, f32 t)
{
	// The direction is that from the present point to one 0.001 further on; with TimeNeeded 5000
	// that is the place 5 ms later.
	const core::vector3df ahead = Path->getPathPoint(t + LOOK_AHEAD, false);
	core::vector3df direction = ahead - point;
	// Where both points coincide there is no direction, so the node keeps its present rotation or
	// target.
	if (direction.equals(core::vector3df(0.f, 0.f, 0.f), 0.000001f))
		return;
	direction.setLength(LOOK_DISTANCE);
	if (NodeIsCamera)
	{
		// A camera is turned through its target, so AdditionalRotation has no effect on it.
		if (scene::ICameraSceneNode* camera = COrvActionSetActiveCamera::asCamera(node))
			camera->setTarget(point + direction);
		return;
	}
	core::matrix4 heading;
	heading.setRotationDegrees(direction.getHorizontalAngle());
	core::matrix4 additional;
	additional.setRotationDegrees(AdditionalRotation);
	// In this product the additional rotation is applied first, about the node's own axes, and the
	// heading after it. The other order would turn the node about the outer axes instead.
	node->setRotation((heading * additional).getRotationDegrees());
}

scene::ISceneNodeAnimator* CVindelAnimatorFollowPath::createClone(scene::ISceneNode* node,
                                                                  scene::ISceneManager* newManager)
{
	// The copy has no node and no start time yet; it learns its node in its own first step. The
	// caller drops it.
	CVindelAnimatorFollowPath* clone = new CVindelAnimatorFollowPath(newManager ? newManager : SceneManager);
	clone->PathToFollow = PathToFollow;
	clone->TimeNeeded = TimeNeeded;
	clone->LookIntoMovementDirection = LookIntoMovementDirection;
	clone->OnlyMoveWhenCameraActive = OnlyMoveWhenCameraActive;
	clone->AdditionalRotation = AdditionalRotation;
	clone->WhenEndReached = WhenEndReached;
	clone->Camera = Camera;
	clone->TimeDisplacement = TimeDisplacement;
	// A path above the node is looked up again for the copy, which may sit under a copy of it.
	if (!PathIsAncestor)
	{
		// The copy takes its own reference to the same path. If the name has not been looked up
		// yet, the copy searches for itself.
		clone->setPath(Path);
		clone->PathResolved = PathResolved;
	}
	IOrvActionHandler* list = cloneActionList(Action);
	clone->setAction(list);
	// setAction keeps its own reference, so the one from cloning is given back.
	if (list)
		list->drop();
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorFollowPath::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_FOLLOW_PATH);
}

IOrvAction* CVindelAnimatorFollowPath::findActionByType(s32 actionType)
{
	return Action ? Action->findActionByType(actionType) : nullptr;
}

void CVindelAnimatorFollowPath::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (Action)
		Action->remapReferencedNodeId(oldId, newId);
}

void CVindelAnimatorFollowPath::serializeAttributes(io::IAttributes* out,
                                                    io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	addNameChoice(out, PATH_ATTRIBUTE, SceneManager, false, PathToFollow);
	out->addInt(TIME_ATTRIBUTE, TimeNeeded);
	out->addBool(LOOK_ATTRIBUTE, LookIntoMovementDirection);
	// Before its first step the behaviour does not know its node: it offers what any node takes.
	const bool mayBeCamera = NodeIsCamera || !Node;
	const bool mayBeOther = !NodeIsCamera;
	if (LookIntoMovementDirection && mayBeOther)
		out->addVector3d(ROTATION_ATTRIBUTE, AdditionalRotation);
	if (mayBeCamera)
		out->addBool(ONLY_ACTIVE_ATTRIBUTE, OnlyMoveWhenCameraActive);
	out->addInt(DISPLACEMENT_ATTRIBUTE, TimeDisplacement);
	// A closed path has no end, so the end mode, camera and action list are not offered.
	if (Path && Path->isClosedCircle())
		return;
	addOrvChoiceAttribute(out, END_ATTRIBUTE, WhenEndReached, END_MODE_NAMES);
	if (WhenEndReached == EEM_SWITCH_TO_CAMERA)
		addNameChoice(out, CAMERA_ATTRIBUTE, SceneManager, true, Camera);
	if (isListMode(WhenEndReached))
		addOrvActionListAttribute(out, ACTION_ATTRIBUTE, Action);
}

void CVindelAnimatorFollowPath::deserializeAttributes(io::IAttributes* in,
                                                      io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	// Goes through the setter so that the new name is looked up in the next step.
	if (in->existsAttribute(PATH_ATTRIBUTE))
		setPathToFollow(in->getAttributeAsString(PATH_ATTRIBUTE).c_str());
	if (in->existsAttribute(TIME_ATTRIBUTE))
		TimeNeeded = in->getAttributeAsInt(TIME_ATTRIBUTE);
	if (in->existsAttribute(LOOK_ATTRIBUTE))
		LookIntoMovementDirection = in->getAttributeAsBool(LOOK_ATTRIBUTE);
	if (in->existsAttribute(ROTATION_ATTRIBUTE))
		AdditionalRotation = in->getAttributeAsVector3d(ROTATION_ATTRIBUTE);
	if (in->existsAttribute(ONLY_ACTIVE_ATTRIBUTE))
		OnlyMoveWhenCameraActive = in->getAttributeAsBool(ONLY_ACTIVE_ATTRIBUTE);
	if (in->existsAttribute(DISPLACEMENT_ATTRIBUTE))
		TimeDisplacement = in->getAttributeAsInt(DISPLACEMENT_ATTRIBUTE);
	// The present mode is passed as the fallback for an attribute that gives none.
	WhenEndReached = readOrvChoiceAttribute(in, END_ATTRIBUTE, END_MODE_NAMES, WhenEndReached);
	if (in->existsAttribute(CAMERA_ATTRIBUTE))
		Camera = in->getAttributeAsString(CAMERA_ATTRIBUTE);
	readOrvActionListAttribute(in, ACTION_ATTRIBUTE, Action);
}

// Shared by writeRecord and readRecord so that both agree on whether a list slot ends the record.
bool CVindelAnimatorFollowPath::hasListRecord() const
{
	return isListMode(WhenEndReached);
}

void CVindelAnimatorFollowPath::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(TimeNeeded);
	writer->writeBool(LookIntoMovementDirection);
	writer->writeString(PathToFollow);
	writer->writeBool(OnlyMoveWhenCameraActive);
	writer->writeVector3(AdditionalRotation);
	writer->writeU8(u8(WhenEndReached));
	writer->writeString(Camera);
	// The displacement is stored just when it is not 0; the flag tells the reader whether to
	// expect it.
	writer->writeU32(TimeDisplacement != 0 ? FLAG_HAS_TIME_DISPLACEMENT : 0);
	if (TimeDisplacement != 0)
		writer->writeS32(TimeDisplacement);
	if (hasListRecord())
		writeActionListSlot(writer, Action);
}

void CVindelAnimatorFollowPath::readRecord(CVindelDeserializer* reader)
{
	TimeNeeded = reader->readS32();
	LookIntoMovementDirection = reader->readBool();
	setPathToFollow(reader->readString().c_str());
	OnlyMoveWhenCameraActive = reader->readBool();
	AdditionalRotation = reader->readVector3();
	WhenEndReached = reader->readU8();
	reader->readString(Camera);
	const u32 flags = reader->readU32();
	TimeDisplacement = (flags & FLAG_HAS_TIME_DISPLACEMENT) ? reader->readS32() : 0;
	// Depends on WhenEndReached, which must have been read before this point.
	if (hasListRecord())
		readActionListSlot(reader, Action);
}
