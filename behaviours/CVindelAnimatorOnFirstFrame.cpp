/*
 * Runs an action list at most once per object, on the first call of animateNode. Fired guards that
 * single chance and belongs to the running object alone: neither the attributes nor the record
 * carry it. The other state, AlsoOnReload and the list, is copied by createClone and stored in
 * both forms.
 */
#include "behaviours/CVindelAnimatorOnFirstFrame.h"

#include <IAttributes.h>

#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
const c8* const RELOAD_ATTRIBUTE = "AlsoOnReload";
const c8* const ACTION_ATTRIBUTE = "Action";
} // namespace

CVindelAnimatorOnFirstFrame::CVindelAnimatorOnFirstFrame(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), Fired(false), AlsoOnReload(false), Action(nullptr)
{
}

CVindelAnimatorOnFirstFrame::~CVindelAnimatorOnFirstFrame()
{
	setActionList(Action, nullptr);
}

void CVindelAnimatorOnFirstFrame::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (Fired)
		return;
	// Set before the checks below, so a first frame outside a player scene, or in a reloaded scene
	// with AlsoOnReload off, uses up the chance too. It also stops a nested animateNode call from
	// running the list again.
	Fired = true;
	if (!isPlayerScene())
		return;
	if (!AlsoOnReload && CVindelSceneContext::isReloaded(SceneManager))
		return;
	runActionList(Action, node, SceneManager);
}

scene::ISceneNodeAnimator* CVindelAnimatorOnFirstFrame::createClone(scene::ISceneNode* node,
                                                                    scene::ISceneManager* newManager)
{
	CVindelAnimatorOnFirstFrame* clone =
	    new CVindelAnimatorOnFirstFrame(newManager ? newManager : SceneManager);
	// Fired is deliberately left out of the copied state; the constructor has set it to false.
	clone->AlsoOnReload = AlsoOnReload;
	IOrvActionHandler* list = cloneActionList(Action);
	clone->setAction(list);
	// The clone now holds its own reference, so the one from cloneActionList is given back.
	if (list)
		list->drop();
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorOnFirstFrame::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_ON_FIRST_FRAME);
}

void CVindelAnimatorOnFirstFrame::serializeAttributes(io::IAttributes* out,
                                                      io::SAttributeReadWriteOptions*) const
{
	if (!out)
		return;
	out->addBool(RELOAD_ATTRIBUTE, AlsoOnReload);
	addOrvActionListAttribute(out, ACTION_ATTRIBUTE, Action);
}

void CVindelAnimatorOnFirstFrame::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
	if (!in)
		return;
	// An absent attribute keeps the present setting.
	if (in->existsAttribute(RELOAD_ATTRIBUTE))
		AlsoOnReload = in->getAttributeAsBool(RELOAD_ATTRIBUTE);
	readOrvActionListAttribute(in, ACTION_ATTRIBUTE, Action);
}

void CVindelAnimatorOnFirstFrame::writeRecord(CVindelSerializer* writer)
{
	if (!writer)
		return;
	writer->writeBool(AlsoOnReload);
	// This word holds the place that readRecord skips between the flag and the list slot; both
	// methods must keep it.
	writer->writeU32(0);
	writeActionListSlot(writer, Action);
}

void CVindelAnimatorOnFirstFrame::readRecord(CVindelDeserializer* reader)
{
	if (!reader)
		return;
	// Reading restores the settings only: an object that has already fired stays so.
	AlsoOnReload = reader->readBool();
	reader->readU32();
	readActionListSlot(reader, Action);
}

IOrvAction* CVindelAnimatorOnFirstFrame::findActionByType(s32 actionType)
{
	return Action ? Action->findActionByType(actionType) : nullptr;
}

void CVindelAnimatorOnFirstFrame::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (Action)
		Action->remapReferencedNodeId(oldId, newId);
}
