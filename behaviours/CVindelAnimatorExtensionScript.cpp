/*
 * Runs one instance of a JavaScript class for a scene node by building short lines of script and
 * handing them to the player's script engine. The first animated frame that finds an engine
 * creates the instance, fills in its properties and lets it announce its input methods; later
 * frames call onAnimate, and OnEvent calls the input methods. InstanceId links these paths: it is
 * the instance's index in a global script array, and while it is -1 input is ignored. Calls into
 * the engine sit between setRunningExtensionScript(this) and a reset to null, so native functions
 * called by the script can tell which behaviour is running.
 */
#include "behaviours/CVindelAnimatorExtensionScript.h"

#include <IEventReceiver.h>
#include <ISceneNode.h>
#include <IrrlichtDevice.h>

#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CExtensionScriptCode.h"
#include "scripting/CKavrinServices.h"
#include "scripting/IScriptEngine.h"

using namespace irr;

scene::ISceneNodeAnimator* CVindelAnimatorExtensionScript::create(scene::ISceneManager* sceneManager,
                                                                  gui::ICursorControl* cursorControl)
{
	return new CVindelAnimatorExtensionScript(sceneManager);
}

CVindelAnimatorExtensionScript::CVindelAnimatorExtensionScript(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), Node(nullptr), InstanceId(-1), WantsMouseEvents(false),
      WantsKeyEvents(false), OnCamera(false)
{
}

core::stringc CVindelAnimatorExtensionScript::getInstancePrefix() const
{
	// The trailing dot lets callers append a member name directly: InstanceId 7 gives
	// "_orvScriptCache[7].".
	return core::stringc("_orvScriptCache[") + core::stringc(InstanceId) + "].";
}

void CVindelAnimatorExtensionScript::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	// An empty class name has to stop here, since the creation code would otherwise read "new
	// ();", which is not valid script.
	if (!node || CVindelSceneContext::isEditorMode(node->getSceneManager()) || ClassName.empty())
		return;
	// Set before createInstance runs, because that reads the node's type through this field.
	Node = node;
	if (!SceneManager)
		SceneManager = node->getSceneManager();
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	if (!control)
		return;
	control->setRunningExtensionScript(this);
	if (IScriptEngine* engine = control->getScriptEngine())
	{
		if (InstanceId == -1)
			createInstance(engine, control);
		// The node travels as its id, read afresh each frame. For instance 7, node id 12 and time
		// 4000 the engine gets "_orvScriptCache[7].onAnimate(orvGetSceneNodeFromId(12), 4000);".
		const core::stringc call = getInstancePrefix() + "onAnimate(orvGetSceneNodeFromId(" +
		                           core::stringc(node->getID()) + "), " + core::stringc(timeMs) + ");";
		engine->executeCode(call.c_str(), ClassName.c_str());
	}
	// The player's slot held a reference: nothing of this object is used after it lets go.
	control->setRunningExtensionScript(nullptr);
}

void CVindelAnimatorExtensionScript::createInstance(IScriptEngine* engine, IOrvControlInterface* control)
{
	// The id comes first because the prefix and all code below are built from it. It stays set
	// whatever the script does, so creation runs once and is not repeated every frame.
	InstanceId = engine->createUniqueId();
	const core::stringc prefix = getInstancePrefix();
	// The array is shared by all behaviours of this kind, so it is made only when it does not
	// exist yet; making it anew would drop the instances already stored in it.
	const core::stringc creation =
	    core::stringc("if (typeof _orvScriptCache == 'undefined') _orvScriptCache = new Array(); "
	                  "_orvScriptCache[") +
	    core::stringc(InstanceId) + "] = new " + ClassName + "();";
	engine->executeCode(creation.c_str());
	ILogger* logger = engine->getDevice() ? engine->getDevice()->getLogger() : nullptr;
	// The assignments run after the constructor, so the author's values replace defaults the
	// constructor set, and the constructor itself cannot see them yet.
	const core::stringc assignments =
	    CExtensionScriptCode::createAssignmentCode(Properties, prefix.c_str(), control, logger);
	// An exception here skips the remaining assignments but leaves the instance in place.
	engine->executeCode((core::stringc("try {") + assignments + "} catch(e) {}").c_str());
	// Must be known before the announcement runs, because setEventInterest decides by it whether
	// to register.
	OnCamera = u32(Node->getType()) == EVNT_CAMERA;
	// The instance names its input methods; the native finds this behaviour as the running one.
	const core::stringc announcement = core::stringc("try { orvRegisterBehaviorEventReceiver(typeof ") +
	                                   prefix + "onMouseEvent != 'undefined', typeof " + prefix +
	                                   "onKeyEvent != 'undefined'); } catch(e) {}";
	engine->executeCode(announcement.c_str());
}

void CVindelAnimatorExtensionScript::setEventInterest(bool wantsMouse, bool wantsKey)
{
	WantsMouseEvents = wantsMouse;
	WantsKeyEvents = wantsKey;
	// A camera already passes events on, so registering there as well would deliver each one
	// twice.
	if (!OnCamera)
		registerForEvents();
}

bool CVindelAnimatorExtensionScript::OnEvent(const SEvent& event)
{
	// A behaviour that has not had its first frame, such as a new clone, has no instance to call.
	if (InstanceId == -1 || !isPlayerScene())
		return false;
	const core::stringc code = createEventCode(event);
	if (!code.empty())
		runInstanceCode(code);
	return false;
}

core::stringc CVindelAnimatorExtensionScript::createEventCode(const SEvent& event) const
{
	if (event.EventType == EET_MOUSE_INPUT_EVENT && WantsMouseEvents)
		return createMouseEventCode(event.MouseInput);
	// The key is sent as its engine key code: pressing A, code 65, on instance 7 gives
	// "_orvScriptCache[7].onKeyEvent(65, true);".
	if (event.EventType == EET_KEY_INPUT_EVENT && WantsKeyEvents)
		return getInstancePrefix() + "onKeyEvent(" + core::stringc(s32(event.KeyInput.Key)) + ", " +
		       (event.KeyInput.PressedDown ? "true);" : "false);");
	return core::stringc();
}

core::stringc CVindelAnimatorExtensionScript::createMouseEventCode(const SEvent::SMouseInput& mouse) const
{
	// Has no initial value: each case that leaves the switch must assign it, and the default case
	// returns instead.
	s32 number;
	f32 delta = 0.f;
	switch (mouse.Event)
	{
	case EMIE_LMOUSE_PRESSED_DOWN:
		number = EME_LEFT_DOWN;
		break;
	case EMIE_RMOUSE_PRESSED_DOWN:
		number = EME_RIGHT_DOWN;
		break;
	case EMIE_LMOUSE_LEFT_UP:
		number = EME_LEFT_UP;
		break;
	case EMIE_RMOUSE_LEFT_UP:
		number = EME_RIGHT_UP;
		break;
	case EMIE_MOUSE_MOVED:
		number = EME_MOVED;
		break;
	case EMIE_MOUSE_WHEEL:
		number = EME_WHEEL;
		delta = mouse.Wheel;
		break;
	default:
		// Middle button, double and triple clicks have no number.
		return core::stringc();
	}
	// Both arguments are sent for every event; delta stays 0 except for the wheel. A left press
	// sends 3 as its number.
	return getInstancePrefix() + "onMouseEvent(" + core::stringc(number) + "," +
	       CExtensionScriptCode::formatFloat(delta) + ");";
}

void CVindelAnimatorExtensionScript::runInstanceCode(const core::stringc& code)
{
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	if (!control)
		return;
	control->setRunningExtensionScript(this);
	if (IScriptEngine* engine = control->getScriptEngine())
		engine->executeCode(code.c_str(), ClassName.c_str());
	// Stays the last statement, as in animateNode: the slot may hold the last reference to this
	// object. Callers must not touch members afterwards; OnEvent only returns a constant.
	control->setRunningExtensionScript(nullptr);
}

scene::ISceneNodeAnimator* CVindelAnimatorExtensionScript::createClone(scene::ISceneNode* node,
                                                                       scene::ISceneManager* newManager)
{
	CVindelAnimatorExtensionScript* clone =
	    new CVindelAnimatorExtensionScript(newManager ? newManager : SceneManager);
	// InstanceId and the input flags are left at their constructor values, so the clone announces
	// its own input methods on its first frame.
	clone->ClassName = ClassName;
	clone->Properties.copyFrom(Properties);
	clone->Node = node;
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorExtensionScript::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_EXTENSION_SCRIPT);
}

void CVindelAnimatorExtensionScript::serializeAttributes(io::IAttributes* out,
                                                         io::SAttributeReadWriteOptions*) const
{
	Properties.serializeAttributes(out);
}

void CVindelAnimatorExtensionScript::deserializeAttributes(io::IAttributes* in,
                                                           io::SAttributeReadWriteOptions*)
{
	Properties.deserializeAttributes(in);
}

void CVindelAnimatorExtensionScript::writeRecord(CVindelSerializer* writer)
{
	if (!writer)
		return;
	// The order of name, integer and properties is the record's layout; readRecord has to follow
	// it exactly.
	writer->writeString(ClassName);
	writer->writeS32(0);
	Properties.writeRecord(writer);
}

void CVindelAnimatorExtensionScript::readRecord(CVindelDeserializer* reader)
{
	if (!reader)
		return;
	reader->readString(ClassName);
	// The value is not used, but it must be consumed or the properties would be read from the
	// wrong place.
	reader->readS32();
	Properties.readRecord(reader);
}

IOrvAction* CVindelAnimatorExtensionScript::findActionByType(s32 actionType)
{
	return Properties.findActionByType(actionType);
}

void CVindelAnimatorExtensionScript::remapReferencedNodeId(s32 oldId, s32 newId)
{
	Properties.remapReferencedNodeId(oldId, newId);
}

void CVindelAnimatorExtensionScript::onSceneNodeDeleted()
{
	Node = nullptr;
	unregisterFromEvents();
}
