/*
 * Polls the mouse cursor while its node is animated and runs an action list on each change between
 * being over the node and off it. A frame goes from animateNode through the time limit in
 * takeCheck to check, which compares a fresh pick test with the remembered Inside. The pick test
 * and its settings come from the base class, the cursor position from a cursor control held by
 * reference. Learning another node starts this over, so a change is only ever measured against an
 * earlier check of the same node.
 */
#include "behaviours/CVindelAnimatorOnMouseMove.h"

#include <IAttributes.h>
#include <ICursorControl.h>
#include <ISceneNode.h>

#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
const c8* const BOX_ONLY_ATTRIBUTE = "BoundingBoxTestOnly";
const c8* const OCCLUSION_ATTRIBUTE = "NoActionWhenOccluded";
const c8* const ENTER_ATTRIBUTE = "ActionOnEnterMouse";
const c8* const LEAVE_ATTRIBUTE = "ActionOnLeaveMouse";
} // namespace

CVindelAnimatorOnMouseMove::CVindelAnimatorOnMouseMove(scene::ISceneManager* sceneManager,
                                                       gui::ICursorControl* cursorControl)
    : CVindelAnimatorOnClick(sceneManager), EnterAction(nullptr), LeaveAction(nullptr), LastCheckTime(0),
      CheckTimeKnown(false), Checked(false), Inside(false), CursorControl(cursorControl)
{
	// Without a cursor control the behaviour can still be saved, loaded and cloned; animateNode
	// then returns before any check.
	if (CursorControl)
		CursorControl->grab();
}

CVindelAnimatorOnMouseMove::~CVindelAnimatorOnMouseMove()
{
	setActionList(EnterAction, nullptr);
	setActionList(LeaveAction, nullptr);
	if (CursorControl)
		CursorControl->drop();
}

void CVindelAnimatorOnMouseMove::setNode(scene::ISceneNode* node)
{
	// Inside keeps its old value: with Checked false, the next check overwrites it before
	// comparing.
	Node = node;
	LastCheckTime = 0;
	CheckTimeKnown = false;
	Checked = false;
}

void CVindelAnimatorOnMouseMove::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (node != Node)
		setNode(node);
	// takeCheck stands last because it uses up the interval, which a frame without a node or
	// cursor control must not do.
	if (!node || !CursorControl || !takeCheck(getRealTime()))
		return;
	if (SceneManager && CVindelSceneContext::isEditorMode(SceneManager))
		return;
	check(node);
}

bool CVindelAnimatorOnMouseMove::takeCheck(u32 now)
{
	// Exactly 200 ms is still too soon: after a check at 1000, 1200 is refused and 1201 passes.
	// The unsigned difference stays right when the clock wraps past zero. CheckTimeKnown lets the
	// first check through even if the clock itself reads under 200.
	if (CheckTimeKnown && now - LastCheckTime <= CHECK_INTERVAL_MS)
		return false;
	LastCheckTime = now;
	CheckTimeKnown = true;
	return true;
}

void CVindelAnimatorOnMouseMove::check(scene::ISceneNode* node)
{
	const core::position2di cursor = CursorControl->getPosition();
	const bool hit = isNodeHit(node, cursor.X, cursor.Y);
	if (!Checked)
	{
		// Where the cursor starts is no movement: nothing runs.
		Checked = true;
		Inside = hit;
		return;
	}
	if (hit == Inside)
		return;
	// Stored before the list runs, so that one crossing runs one list once; no member is touched
	// after the run.
	Inside = hit;
	runActionList(hit ? EnterAction : LeaveAction, node, SceneManager);
}

scene::ISceneNodeAnimator* CVindelAnimatorOnMouseMove::createClone(scene::ISceneNode* node,
                                                                   scene::ISceneManager* newManager)
{
	CVindelAnimatorOnMouseMove* clone =
	    new CVindelAnimatorOnMouseMove(newManager ? newManager : SceneManager, CursorControl);
	clone->copyPickSettings(this);
	// Each cloned list comes with a reference of its own and the setter takes another, so the
	// first is dropped below. The check state is not copied: the clone's first check is silent
	// again.
	IOrvActionHandler* enter = cloneActionList(EnterAction);
	IOrvActionHandler* leave = cloneActionList(LeaveAction);
	clone->setEnterAction(enter);
	clone->setLeaveAction(leave);
	if (enter)
		enter->drop();
	if (leave)
		leave->drop();
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorOnMouseMove::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_ON_MOUSE_MOVE);
}

void CVindelAnimatorOnMouseMove::serializeAttributes(io::IAttributes* out,
                                                     io::SAttributeReadWriteOptions*) const
{
	if (!out)
		return;
	out->addBool(BOX_ONLY_ATTRIBUTE, BoundingBoxTestOnly);
	out->addBool(OCCLUSION_ATTRIBUTE, OcclusionTest);
	addOrvActionListAttribute(out, ENTER_ATTRIBUTE, EnterAction);
	addOrvActionListAttribute(out, LEAVE_ATTRIBUTE, LeaveAction);
}

void CVindelAnimatorOnMouseMove::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
	if (!in)
		return;
	// A missing attribute leaves the current setting as it is.
	if (in->existsAttribute(BOX_ONLY_ATTRIBUTE))
		BoundingBoxTestOnly = in->getAttributeAsBool(BOX_ONLY_ATTRIBUTE);
	if (in->existsAttribute(OCCLUSION_ATTRIBUTE))
		OcclusionTest = in->getAttributeAsBool(OCCLUSION_ATTRIBUTE);
	readOrvActionListAttribute(in, ENTER_ATTRIBUTE, EnterAction);
	readOrvActionListAttribute(in, LEAVE_ATTRIBUTE, LeaveAction);
}

void CVindelAnimatorOnMouseMove::writeRecord(CVindelSerializer* writer)
{
	if (!writer)
		return;
	writePickSettings(writer);
	// The leave list goes first, unlike in the attributes. readRecord must keep this order, or the
	// two lists would change places.
	writeActionListSlot(writer, LeaveAction);
	writeActionListSlot(writer, EnterAction);
}

void CVindelAnimatorOnMouseMove::readRecord(CVindelDeserializer* reader)
{
	if (!reader)
		return;
	readPickSettings(reader);
	readActionListSlot(reader, LeaveAction);
	readActionListSlot(reader, EnterAction);
}

IOrvAction* CVindelAnimatorOnMouseMove::findActionByType(s32 actionType)
{
	IOrvAction* found = LeaveAction ? LeaveAction->findActionByType(actionType) : nullptr;
	if (!found && EnterAction)
		found = EnterAction->findActionByType(actionType);
	return found;
}

void CVindelAnimatorOnMouseMove::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (LeaveAction)
		LeaveAction->remapReferencedNodeId(oldId, newId);
	if (EnterAction)
		EnterAction->remapReferencedNodeId(oldId, newId);
}
