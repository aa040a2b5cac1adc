/*
 * Runs an action list when a chosen key or mouse button goes down or comes up. animateNode hands
 * the node to setNode, which registers for events; from then on OnEvent does the work, with
 * matches and matchesMouse deciding whether an event is the wanted one. Mouse buttons share the
 * Key field with keyboard keys through two special codes, so one setting covers both devices. Node
 * is borrowed and must be cleared when it is deleted, while the list is held by reference.
 */
#include "behaviours/CVindelAnimatorOnKeyPress.h"

#include <IAttributes.h>
#include <IEventReceiver.h>
#include <ISceneNode.h>

#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "behaviours/VindelKeyNames.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
const c8* const KEY_ATTRIBUTE = "Key";
const c8* const KEY_EVENT_ATTRIBUTE = "KeyEvent";
const c8* const CAMERA_ATTRIBUTE = "OnlyIfCameraActive";
const c8* const ACTION_ATTRIBUTE = "Action";
const c8* const KEY_EVENT_CHOICES[] = {"Key Pressed Down", "Key Left Up", nullptr};
const s32 DEFAULT_KEY = 65;
} // namespace

CVindelAnimatorOnKeyPress::CVindelAnimatorOnKeyPress(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), KeyEvent(EKE_PRESSED_DOWN), OnlyIfCameraActive(true), Key(DEFAULT_KEY),
      Node(nullptr), Registered(false), Action(nullptr)
{
}

CVindelAnimatorOnKeyPress::~CVindelAnimatorOnKeyPress()
{
	setActionList(Action, nullptr);
}

void CVindelAnimatorOnKeyPress::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (node != Node)
		setNode(node);
}

void CVindelAnimatorOnKeyPress::setNode(scene::ISceneNode* node)
{
	Node = node;
	// Registered makes repeated calls harmless: changing from one node to another only replaces
	// the pointer, without joining the event receivers a second time.
	if (node && !Registered)
		Registered = registerForEvents(false);
	else if (!node && Registered)
	{
		Registered = false;
		unregisterFromEvents();
	}
}

bool CVindelAnimatorOnKeyPress::OnEvent(const SEvent& event)
{
	// The order lets most events fail early: mayFireFor is asked only once there is a node and the
	// event is the wanted one.
	if (Node && matches(event) && mayFireFor(Node))
		runActionList(Action, Node, SceneManager);
	return false;
}

// Keeps no state between events, so each matching event counts by itself. With a release wanted,
// down is false and a key event matches when its PressedDown is false as well.
bool CVindelAnimatorOnKeyPress::matches(const SEvent& event) const
{
	const bool down = KeyEvent == EKE_PRESSED_DOWN;
	if (event.EventType == EET_KEY_INPUT_EVENT)
		return event.KeyInput.PressedDown == down && s32(event.KeyInput.Key) == Key;
	if (event.EventType == EET_MOUSE_INPUT_EVENT)
		return matchesMouse(event.MouseInput.Event);
	return false;
}

// Moves, the wheel and other buttons match nothing, and with an ordinary keyboard key in Key no
// mouse event does. A KeyEvent other than EKE_PRESSED_DOWN is treated as a release.
bool CVindelAnimatorOnKeyPress::matchesMouse(EMOUSE_INPUT_EVENT kind) const
{
	const bool down = KeyEvent == EKE_PRESSED_DOWN;
	if (Key == LEFT_MOUSE_BUTTON_KEY)
		return kind == (down ? EMIE_LMOUSE_PRESSED_DOWN : EMIE_LMOUSE_LEFT_UP);
	if (Key == RIGHT_MOUSE_BUTTON_KEY)
		return kind == (down ? EMIE_RMOUSE_PRESSED_DOWN : EMIE_RMOUSE_LEFT_UP);
	return false;
}

scene::ISceneNodeAnimator* CVindelAnimatorOnKeyPress::createClone(scene::ISceneNode* node,
                                                                  scene::ISceneManager* newManager)
{
	CVindelAnimatorOnKeyPress* clone = new CVindelAnimatorOnKeyPress(newManager ? newManager : SceneManager);
	clone->KeyEvent = KeyEvent;
	clone->OnlyIfCameraActive = OnlyIfCameraActive;
	clone->Key = Key;
	IOrvActionHandler* list = cloneActionList(Action);
	clone->setAction(list);
	if (list)
		list->drop();
	// Registers the clone straight away if there is a node, so its settings and list are filled in
	// first.
	clone->setNode(node);
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorOnKeyPress::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_ON_KEY_PRESS);
}

bool CVindelAnimatorOnKeyPress::isSceneCamera() const
{
	// isInScene is asked before Node is dereferenced, because the pointer carries no reference and
	// the node may have left the scene.
	if (!Node || !isInScene(Node))
		return false;
	const u32 type = u32(Node->getType());
	// Irrlicht's own camera and the EVNT_CAMERA type both count; the casts let values of two
	// separate enums be compared.
	return type == u32(scene::ESNT_CAMERA) || type == EVNT_CAMERA;
}

void CVindelAnimatorOnKeyPress::serializeAttributes(io::IAttributes* out,
                                                    io::SAttributeReadWriteOptions*) const
{
	if (!out)
		return;
	out->addString(KEY_ATTRIBUTE, getVindelKeyName(Key));
	addOrvChoiceAttribute(out, KEY_EVENT_ATTRIBUTE, KeyEvent, KEY_EVENT_CHOICES);
	// The attribute appears only for a camera in the scene, whereas writeRecord stores the flag
	// for every node, keeping the record's layout fixed.
	if (isSceneCamera())
		out->addBool(CAMERA_ATTRIBUTE, OnlyIfCameraActive);
	addOrvActionListAttribute(out, ACTION_ATTRIBUTE, Action);
}

void CVindelAnimatorOnKeyPress::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
	if (!in)
		return;
	// Attributes hold the key by name and the record holds its number, so only this path needs the
	// translation.
	if (in->existsAttribute(KEY_ATTRIBUTE))
		Key = getVindelKeyCode(in->getAttributeAsString(KEY_ATTRIBUTE).c_str());
	KeyEvent = readOrvChoiceAttribute(in, KEY_EVENT_ATTRIBUTE, KEY_EVENT_CHOICES, KeyEvent);
	if (in->existsAttribute(CAMERA_ATTRIBUTE))
		OnlyIfCameraActive = in->getAttributeAsBool(CAMERA_ATTRIBUTE);
	readOrvActionListAttribute(in, ACTION_ATTRIBUTE, Action);
}

void CVindelAnimatorOnKeyPress::writeRecord(CVindelSerializer* writer)
{
	if (!writer)
		return;
	writer->writeS32(KeyEvent);
	writer->writeS32(Key);
	writer->writeBool(OnlyIfCameraActive);
	writer->writeU32(0);
	writeActionListSlot(writer, Action);
}

void CVindelAnimatorOnKeyPress::readRecord(CVindelDeserializer* reader)
{
	if (!reader)
		return;
	KeyEvent = reader->readS32();
	Key = reader->readS32();
	OnlyIfCameraActive = reader->readBool();
	// Skips the word that writeRecord puts before the list slot, to stay in step with the stream.
	reader->readU32();
	readActionListSlot(reader, Action);
}

IOrvAction* CVindelAnimatorOnKeyPress::findActionByType(s32 actionType)
{
	return Action ? Action->findActionByType(actionType) : nullptr;
}

void CVindelAnimatorOnKeyPress::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (Action)
		Action->remapReferencedNodeId(oldId, newId);
}

void CVindelAnimatorOnKeyPress::onSceneNodeDeleted()
{
	// Forgets the borrowed pointer and ends the registration, so later events stop at the Node
	// check.
	setNode(nullptr);
}
