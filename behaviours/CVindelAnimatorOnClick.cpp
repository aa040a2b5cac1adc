/*
 * Turns a left-button release over a node into a run of an action list. animateNode feeds setNode,
 * which remembers the node and joins or leaves the event receivers; OnEvent then filters mouse
 * events, asks isNodeHit and runs the list. Node is borrowed, while World and Action are held by
 * reference and released in the destructor. The settings travel in two forms, named attributes and
 * a binary record whose reading order must match its writing order.
 */
#include "behaviours/CVindelAnimatorOnClick.h"

#include <IAttributes.h>
#include <IEventReceiver.h>
#include <IMetaTriangleSelector.h>
#include <ISceneNode.h>

#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "behaviours/VindelNodePicking.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
const c8* const BOX_ONLY_ATTRIBUTE = "BoundingBoxTestOnly";
const c8* const OCCLUSION_ATTRIBUTE = "NoClickWhenOccluded";
const c8* const ACTION_ATTRIBUTE = "Action";
} // namespace

CVindelAnimatorOnClick::CVindelAnimatorOnClick(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), Node(nullptr), World(nullptr), Registered(false),
      BoundingBoxTestOnly(false), OcclusionTest(true), Action(nullptr)
{
}

CVindelAnimatorOnClick::~CVindelAnimatorOnClick()
{
	setWorld(nullptr);
	setActionList(Action, nullptr);
}

void CVindelAnimatorOnClick::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	// Comparing pointers keeps the per-frame work small: setNode runs only when the node differs,
	// as in the first frame, when Node is still null.
	if (node != Node)
		setNode(node);
}

void CVindelAnimatorOnClick::setNode(scene::ISceneNode* node)
{
	Node = node;
	if (node && !Registered)
		Registered = registerForEvents(false);
	else if (!node && Registered)
	{
		// Clearing the flag along with the registration means a second setNode(nullptr) does not
		// unregister twice, and a later node can register again.
		Registered = false;
		unregisterFromEvents();
	}
}

bool CVindelAnimatorOnClick::OnEvent(const SEvent& event)
{
	if (event.EventType != EET_MOUSE_INPUT_EVENT || event.MouseInput.Event != EMIE_LMOUSE_LEFT_UP || !Node)
		return false;
	// The tests run left to right, so the pick test is made only when mayFireFor agrees.
	if (mayFireFor(Node) && isNodeHit(Node, event.MouseInput.X, event.MouseInput.Y))
		runActionList(Action, Node, SceneManager);
	else
		// Nothing moved: the next trigger may reuse this one's ray and world test.
		CVindelSceneContext::keepPickEpoch();
	return false;
}

bool CVindelAnimatorOnClick::isNodeHit(scene::ISceneNode* node, s32 x, s32 y) const
{
	SVindelPickOptions options;
	options.BoundingBoxTestOnly = BoundingBoxTestOnly;
	options.OcclusionTest = OcclusionTest;
	options.World = World;
	return isVindelNodeHit(SceneManager, node, core::position2di(x, y), options);
}

scene::ISceneNodeAnimator* CVindelAnimatorOnClick::createClone(scene::ISceneNode* node,
                                                               scene::ISceneManager* newManager)
{
	scene::ISceneManager* manager = newManager ? newManager : SceneManager;
	CVindelAnimatorOnClick* clone = new CVindelAnimatorOnClick(manager);
	clone->copyPickSettings(this);
	// setAction takes its own reference to the copied list, so the one held here is dropped
	// afterwards; without that the list would outlive the clone.
	IOrvActionHandler* list = cloneActionList(Action);
	clone->setAction(list);
	if (list)
		list->drop();
	// A copy in the same scene is hidden by the same walls as its original; one in another
	// scene takes that scene's world, if it has been shown.
	if (manager == SceneManager)
		clone->setWorld(World);
	else if (CVindelSceneContext* context = CVindelSceneContext::get(manager))
		clone->setWorld(context->getWorldSelector());
	// Comes last because a non-null node registers the clone at once, without waiting for its
	// first frame; its list and world are in place by then.
	clone->setNode(node);
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorOnClick::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_ON_CLICK);
}

void CVindelAnimatorOnClick::copyPickSettings(const CVindelAnimatorOnClick* other)
{
	BoundingBoxTestOnly = other->BoundingBoxTestOnly;
	OcclusionTest = other->OcclusionTest;
}

void CVindelAnimatorOnClick::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
	if (!out)
		return;
	out->addBool(BOX_ONLY_ATTRIBUTE, BoundingBoxTestOnly);
	out->addBool(OCCLUSION_ATTRIBUTE, OcclusionTest);
	addOrvActionListAttribute(out, ACTION_ATTRIBUTE, Action);
}

void CVindelAnimatorOnClick::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
	if (!in)
		return;
	// A missing attribute leaves the present value alone, so a partial set of attributes can be
	// applied.
	if (in->existsAttribute(BOX_ONLY_ATTRIBUTE))
		BoundingBoxTestOnly = in->getAttributeAsBool(BOX_ONLY_ATTRIBUTE);
	if (in->existsAttribute(OCCLUSION_ATTRIBUTE))
		OcclusionTest = in->getAttributeAsBool(OCCLUSION_ATTRIBUTE);
	readOrvActionListAttribute(in, ACTION_ATTRIBUTE, Action);
}

void CVindelAnimatorOnClick::readPickSettings(CVindelDeserializer* reader)
{
	BoundingBoxTestOnly = reader->readBool();
	OcclusionTest = reader->readBool();
	// The value is not used, but the word has to be consumed: the action list slot follows it in
	// the record.
	reader->readU32();
}

void CVindelAnimatorOnClick::writePickSettings(CVindelSerializer* writer) const
{
	writer->writeBool(BoundingBoxTestOnly);
	writer->writeBool(OcclusionTest);
	writer->writeU32(0);
}

void CVindelAnimatorOnClick::writeRecord(CVindelSerializer* writer)
{
	if (!writer)
		return;
	writePickSettings(writer);
	writeActionListSlot(writer, Action);
}

void CVindelAnimatorOnClick::readRecord(CVindelDeserializer* reader)
{
	if (!reader)
		return;
	readPickSettings(reader);
	readActionListSlot(reader, Action);
}

IOrvAction* CVindelAnimatorOnClick::findActionByType(s32 actionType)
{
	return Action ? Action->findActionByType(actionType) : nullptr;
}

void CVindelAnimatorOnClick::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (Action)
		Action->remapReferencedNodeId(oldId, newId);
}

void CVindelAnimatorOnClick::onSceneNodeDeleted()
{
	// Node holds no reference, so the pointer must be forgotten here as well as the registration
	// ended.
	setNode(nullptr);
}

void CVindelAnimatorOnClick::setWorld(scene::ITriangleSelector* world)
{
	if (world == World)
		return;
	// Grabbing before dropping matters when the old selector holds the last other reference to the
	// new one: dropping first would destroy the selector about to be stored.
	if (world)
		world->grab();
	if (World)
		World->drop();
	World = world;
}
