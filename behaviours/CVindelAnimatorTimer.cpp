/*
 * Fires an action list at a steady pace of real time and carries its settings through cloning,
 * attributes and records. Each frame animateNode compares the clock with LastFireTime and, once
 * the interval is over, hands the list to runActionList. The timer holds a reference to its list,
 * which the destructor gives back.
 */
#include "behaviours/CVindelAnimatorTimer.h"

#include <IAttributes.h>

#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
const c8* const INTERVAL_ATTRIBUTE = "IntervalMS";
const c8* const ACTION_ATTRIBUTE = "Action";
const s32 DEFAULT_INTERVAL_MS = 5000;
} // namespace

CVindelAnimatorTimer::CVindelAnimatorTimer(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), LastFireTime(getRealTime(sceneManager)),
      IntervalMS(DEFAULT_INTERVAL_MS), Action(nullptr)
{
}

CVindelAnimatorTimer::~CVindelAnimatorTimer()
{
	setActionList(Action, nullptr);
}

void CVindelAnimatorTimer::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	// LastFireTime stands still while this returns early, so a timer held at 0 for a minute fires
	// on the first frame after it is given 5000. A negative interval must stop here: the cast
	// below would turn -1 into 4294967295.
	if (!node || IntervalMS <= 0 || !isPlayerScene())
		return;
	const u32 now = getRealTime();
	// The unsigned difference survives the clock's wrap: from 4294967000 to 5000 it is 5296, which
	// fires at an interval of 5000. A difference of exactly 5000 still waits.
	if (now - LastFireTime <= u32(IntervalMS))
		return;
	// Noted before the list runs, so that a list which takes long does not shorten the next wait.
	LastFireTime = now;
	runActionList(Action, node, SceneManager);
}

scene::ISceneNodeAnimator* CVindelAnimatorTimer::createClone(scene::ISceneNode* node,
                                                             scene::ISceneManager* newManager)
{
	CVindelAnimatorTimer* clone = new CVindelAnimatorTimer(newManager ? newManager : SceneManager);
	clone->IntervalMS = IntervalMS;
	IOrvActionHandler* list = cloneActionList(Action);
	clone->setAction(list);
	// setAction has grabbed the copy, so the reference that came from cloneActionList is let go;
	// otherwise the list would outlive the clone.
	if (list)
		list->drop();
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorTimer::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_TIMER);
}

void CVindelAnimatorTimer::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
	if (!out)
		return;
	out->addInt(INTERVAL_ATTRIBUTE, IntervalMS);
	addOrvActionListAttribute(out, ACTION_ATTRIBUTE, Action);
}

void CVindelAnimatorTimer::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
	if (!in)
		return;
	if (in->existsAttribute(INTERVAL_ATTRIBUTE))
		IntervalMS = in->getAttributeAsInt(INTERVAL_ATTRIBUTE);
	readOrvActionListAttribute(in, ACTION_ATTRIBUTE, Action);
}

void CVindelAnimatorTimer::writeRecord(CVindelSerializer* writer)
{
	if (!writer)
		return;
	writer->writeS32(IntervalMS);
	// readRecord reads this word and discards it. Both sides must keep it, or the list flag is
	// read from the wrong place.
	writer->writeU32(0);
	writeActionListSlot(writer, Action);
}

void CVindelAnimatorTimer::readRecord(CVindelDeserializer* reader)
{
	if (!reader)
		return;
	IntervalMS = reader->readS32();
	reader->readU32();
	readActionListSlot(reader, Action);
}

IOrvAction* CVindelAnimatorTimer::findActionByType(s32 actionType)
{
	return Action ? Action->findActionByType(actionType) : nullptr;
}

void CVindelAnimatorTimer::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (Action)
		Action->remapReferencedNodeId(oldId, newId);
}
