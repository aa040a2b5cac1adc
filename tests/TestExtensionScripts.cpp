// Extension-script behaviours in a real player with its real script engine: one cached instance per
// behaviour, properties, input for the methods an instance has, cameras, clones and records.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <regex>

#include "actions/COrvActionCloneSceneNode.h"
#include "actions/COrvActionExecuteJavaScript.h"
#include "actions/COrvActionExtensionScript.h"
#include "behaviours/CVindelAnimatorExtensionScript.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "tests/TestActionsSupport.h"
#include "tests/TestScriptActionsSupport.h"

using namespace irr;

namespace
{
// Fills only the kind and the name. The value fields stay as the struct constructs them, so a
// caller sets just the field that its kind carries, or none where the default will do.
SExtensionScriptProperty makeProperty(s32 kind, const c8* name)
{
	SExtensionScriptProperty property;
	property.Kind = kind;
	property.Name = name;
	return property;
}

// Shared tools for attaching behaviours and posting events. A script's record() calls end up in
// RecordedCalls and script errors in Log.Lines, so the tests look at both: what ran, and that
// nothing complained.
class ExtensionScripts : public ScriptPlayerTest
{
protected:
	//! A behaviour of the class on node; borrowed, the node holds it.
	CVindelAnimatorExtensionScript* attach(scene::ISceneNode* node, const c8* className)
	{
		CVindelAnimatorExtensionScript* behaviour = new CVindelAnimatorExtensionScript(scene());
		behaviour->setClassName(className);
		node->addAnimator(behaviour);
		// addAnimator takes a reference of its own, so giving up the creation reference leaves the
		// node as the one holder. A test that removes the node must grab the behaviour first if it
		// still wants to look at it.
		behaviour->drop();
		return behaviour;
	}
	void addStringProperty(CVindelAnimatorExtensionScript* behaviour, const c8* name, const c8* value)
	{
		SExtensionScriptProperty property = makeProperty(EESPK_STRING, name);
		property.StringValue = value;
		behaviour->getProperties().add(property);
	}
	// Goes through the scene context rather than straight to a behaviour, so registration and the
	// camera's forwarding are exercised too. The result tells whether something consumed the
	// event.
	bool post(const SEvent& event) { return CVindelSceneContext::postSceneEvent(scene(), event); }
	static SEvent keyEvent(EKEY_CODE key, bool down)
	{
		SEvent event = {};
		event.EventType = EET_KEY_INPUT_EVENT;
		event.KeyInput.Key = key;
		event.KeyInput.PressedDown = down;
		return event;
	}
	static SEvent mouseEvent(EMOUSE_INPUT_EVENT kind, f32 wheel = 0.f)
	{
		SEvent event = {};
		event.EventType = EET_MOUSE_INPUT_EVENT;
		event.MouseInput.Event = kind;
		event.MouseInput.Wheel = wheel;
		return event;
	}
	//! The recorded calls as "a b c" texts, each argument by its string form.
	std::vector<std::string> recordedTexts() const
	{
		std::vector<std::string> texts;
		for (const std::vector<SRecordedValue>& call : RecordedCalls)
		{
			std::string text;
			// The separator depends on the text so far and not on the position, so {"key", "65",
			// "true"} becomes "key 65 true" without a leading space.
			for (const SRecordedValue& value : call)
				text += (text.empty() ? "" : " ") + value.String;
			texts.push_back(text);
		}
		return texts;
	}
};

// Three classes that differ only in their input methods; each has an onAnimate, so a frame logs no
// error for them. Keys switches its own receiver off on key 81, which is KEY_KEY_Q, from inside
// the handler, after recording the press.
const c8* const INPUT_CLASSES =
    "function OnlyAnimate() {}\n"
    "OnlyAnimate.prototype.onAnimate = function() {};\n"
    "function Keys() {}\n"
    "Keys.prototype.onAnimate = function() {};\n"
    "Keys.prototype.onKeyEvent = function(key, down) {\n"
    "  record('key', key, down);\n"
    "  if (key == 81) orvRegisterBehaviorEventReceiver(false, false);\n"
    "};\n"
    "function Mouse() {}\n"
    "Mouse.prototype.onAnimate = function() {};\n"
    "Mouse.prototype.onMouseEvent = function(kind, delta) { record('mouse', kind, delta); };\n";
} // namespace

// Instances are made lazily, by the first frame and not by attaching, and their ids are indices
// into the script array _orvScriptCache. The global counter made shows how often the constructor
// ran.
TEST_F(ExtensionScripts, BehavioursOfOneClassGetInstancesInCreationOrder)
{
	ASSERT_TRUE(
	    run("var made = 0;\n"
	        "function Mover() { made++; record('made', typeof this.name); }\n"
	        "Mover.prototype.onAnimate = function(node, time) { record(this.name, node, typeof time); };"));
	scene::ISceneNode* first = addNode(20);
	scene::ISceneNode* second = addNode(21);
	CVindelAnimatorExtensionScript* firstBehaviour = attach(first, "Mover");
	CVindelAnimatorExtensionScript* secondBehaviour = attach(second, "Mover");
	addStringProperty(firstBehaviour, "name", "first");
	addStringProperty(secondBehaviour, "name", "second");
	// -1 stands for "no instance yet"; setting the class name and adding properties does not
	// create one.
	EXPECT_EQ(firstBehaviour->getInstanceId(), -1);

	Player->drawFrame();
	EXPECT_EQ(firstBehaviour->getInstanceId(), 0);
	EXPECT_EQ(secondBehaviour->getInstanceId(), 1);
	EXPECT_EQ(evaluate("_orvScriptCache[0].name + ' ' + _orvScriptCache[1].name"), "first second");
	// The constructor runs before the properties arrive; onAnimate gets the node and the time.
	ASSERT_EQ(RecordedCalls.size(), 4u);
	EXPECT_EQ(recordedTexts()[0], "made undefined");
	EXPECT_EQ(recordedTexts()[2], "made undefined");
	const scene::ISceneNode* nodes[] = {first, second};
	const c8* names[] = {"first", "second"};
	for (u32 i = 0; i < 2; ++i)
	{
		// Each behaviour is constructed and animated before the next one starts, so the calls
		// alternate: made, first, made, second. The onAnimate calls are therefore at 2 * i + 1,
		// that is 1 and 3.
		const std::vector<SRecordedValue>& call = RecordedCalls[2 * i + 1];
		EXPECT_EQ(call[0].String, names[i]);
		EXPECT_EQ(call[1].Pointer, nodes[i]);
		EXPECT_EQ(call[2].String, "number");
	}

	RecordedCalls.clear();
	// The second frame reuses the cached instances: made stays at 2 and only the two onAnimate
	// calls are recorded, still in creation order.
	Player->drawFrame();
	EXPECT_EQ(evaluate("made"), "2");
	ASSERT_EQ(RecordedCalls.size(), 2u);
	EXPECT_EQ(RecordedCalls[0][0].String, "first");
	EXPECT_EQ(RecordedCalls[1][0].String, "second");
	EXPECT_TRUE(Log.Lines.empty());
	// No behaviour is left as the running one between calls.
	EXPECT_EQ(Player->getRunningExtensionScript(), nullptr);
}

// Covers how values cross into the script, and what a setter that throws does to the properties
// after it. The instance must still be animated afterwards.
TEST_F(ExtensionScripts, PropertiesArriveAndAssignmentErrorsAreSwallowed)
{
	ASSERT_TRUE(
	    run("function Shown() { Object.defineProperty(this, 'locked', { set: function() { throw "
	        "new Error('locked'); } }); }\n"
	        "Shown.prototype.onAnimate = function() {\n"
	        "  record(this.text, this.where instanceof vector3d, this.where.x, this.where.z == -0.333333,"
	        " typeof this.after);\n"
	        "};"));
	CVindelAnimatorExtensionScript* behaviour = attach(addNode(20), "Shown");
	// The quotes and the final backslash have to be escaped on their way into the script.
	// Unescaped, the backslash would swallow the closing quote of a string literal.
	addStringProperty(behaviour, "text", "a \"quoted\" word\\");
	// The script compares z with -0.333333 exactly. The float nearest to -1/3 is about
	// -0.33333334, so the comparison holds only if the component arrives as text with six
	// decimals.
	SExtensionScriptProperty where = makeProperty(EESPK_VECTOR, "where");
	where.VectorValue = core::vector3df(2.5f, 0.f, -1.f / 3.f);
	behaviour->getProperties().add(where);
	// The order matters: "locked" hits the throwing setter, and "after" stands behind it to show
	// that it is no longer assigned.
	behaviour->getProperties().add(makeProperty(EESPK_BOOL, "locked"));
	behaviour->getProperties().add(makeProperty(EESPK_INTEGER, "after"));
	Player->drawFrame();
	ASSERT_EQ(RecordedCalls.size(), 1u);
	EXPECT_EQ(RecordedCalls[0][0].String, "a \"quoted\" word\\");
	EXPECT_TRUE(RecordedCalls[0][1].Bool);
	EXPECT_FLOAT_EQ(RecordedCalls[0][2].Float, 2.5f);
	EXPECT_TRUE(RecordedCalls[0][3].Bool);
	// The failing assignment ended the try block before the next property.
	EXPECT_EQ(RecordedCalls[0][4].String, "undefined");
	EXPECT_TRUE(Log.Lines.empty());
}

// An instance's methods decide which input its behaviour asks for, and this is settled when the
// instance is made in the first frame. The test then follows events through to the handlers and
// lets a script switch its own input off.
TEST_F(ExtensionScripts, InputReachesOnlyTheMethodsAnInstanceHas)
{
	ASSERT_TRUE(run(INPUT_CLASSES));
	// A camera without behaviours: the default camera's first-person behaviour would take mouse moves.
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(scene()->getRootSceneNode(), scene(), 30);
	camera->drop();
	scene()->setActiveCamera(camera);
	CVindelAnimatorExtensionScript* quiet = attach(addNode(20), "OnlyAnimate");
	CVindelAnimatorExtensionScript* keys = attach(addNode(21), "Keys");
	CVindelAnimatorExtensionScript* mouse = attach(addNode(22), "Mouse");
	// Before its first frame an instance hears nothing.
	post(keyEvent(KEY_KEY_A, true));
	EXPECT_TRUE(RecordedCalls.empty());
	Player->drawFrame();
	// OnlyAnimate has neither onKeyEvent nor onMouseEvent, so its receiver stays off altogether.
	EXPECT_FALSE(quiet->isEventReceiverEnabled());
	EXPECT_TRUE(keys->wantsKeyEvents());
	EXPECT_FALSE(keys->wantsMouseEvents());
	EXPECT_TRUE(mouse->wantsMouseEvents());
	EXPECT_FALSE(mouse->wantsKeyEvents());
	// Behaviours on ordinary nodes get their events through the context's registration. Those on
	// the system's cameras do not, as the camera test below shows.
	EXPECT_TRUE(CVindelSceneContext::get(scene())->isEventAnimatorRegistered(keys));

	// The handler runs and the result is still false: a script that hears an event does not
	// consume it, so others can receive it as well.
	EXPECT_FALSE(post(keyEvent(KEY_KEY_A, true)));
	EXPECT_FALSE(post(keyEvent(KEY_KEY_A, false)));
	const struct
	{
		// Nine events go in and six come out. The kinds reach the script as left down 3, right
		// down 5, left up 2, right up 4, move 0 and wheel 1. Middle button and double click are
		// not passed on, and only the wheel has a delta other than 0.
		EMOUSE_INPUT_EVENT Kind;
		f32 Wheel;
	} mouseEvents[] = {
	    {EMIE_LMOUSE_PRESSED_DOWN, 0.f}, {EMIE_RMOUSE_PRESSED_DOWN, 0.f}, {EMIE_LMOUSE_LEFT_UP, 0.f},
	    {EMIE_RMOUSE_LEFT_UP, 0.f},      {EMIE_MOUSE_MOVED, 0.f},         {EMIE_MOUSE_WHEEL, -1.5f},
	    {EMIE_MMOUSE_PRESSED_DOWN, 0.f}, {EMIE_MMOUSE_LEFT_UP, 0.f},      {EMIE_LMOUSE_DOUBLE_CLICK, 0.f}};
	for (const auto& event : mouseEvents)
		EXPECT_FALSE(post(mouseEvent(event.Kind, event.Wheel)));
	EXPECT_EQ(recordedTexts(),
	          (std::vector<std::string>{"key 65 true", "key 65 false", "mouse 3 0", "mouse 5 0", "mouse 2 0",
	                                    "mouse 4 0", "mouse 0 0", "mouse 1 -1.500000"}));

	// The instance's own calls reach its behaviour, which is the running one while they run.
	RecordedCalls.clear();
	// The press is recorded and then the handler calls orvRegisterBehaviorEventReceiver(false,
	// false), which applies to the behaviour being run. The release that follows is already
	// unheard, hence a single record.
	post(keyEvent(KEY_KEY_Q, true));
	post(keyEvent(KEY_KEY_Q, false));
	EXPECT_FALSE(keys->wantsKeyEvents());
	EXPECT_EQ(recordedTexts(), (std::vector<std::string>{"key 81 true"}));
	// Outside the behaviours' calls, and with another argument count, the native changes nothing.
	EXPECT_TRUE(run("orvRegisterBehaviorEventReceiver(true, true); orvRegisterBehaviorEventReceiver(true);"));
	// Neither call in the script had an effect: the first has no running behaviour to apply to,
	// the second passes one argument instead of two. Keys stays switched off from before.
	EXPECT_FALSE(keys->wantsKeyEvents());
	EXPECT_FALSE(quiet->wantsKeyEvents());
	EXPECT_TRUE(Log.Lines.empty());
}

// Removing a node must take its behaviour out of the input registration, even when something else
// still keeps the behaviour alive.
TEST_F(ExtensionScripts, ADeletedNodesBehaviourHearsNoMoreInput)
{
	ASSERT_TRUE(run(INPUT_CLASSES));
	scene::ISceneNode* node = addNode(21);
	CVindelAnimatorExtensionScript* keys = attach(node, "Keys");
	Player->drawFrame();
	// The node holds the only other reference, so without this grab the behaviour would be freed
	// with the node and the checks below would read a dead object.
	keys->grab();
	CVindelSceneContext::get(scene())->addToDeletionQueue(node, 0);
	// The queue is worked off by hand, without drawing a frame, so the node is gone before the
	// next event is posted.
	CVindelSceneContext::get(scene())->processDeletionQueue(true);
	EXPECT_EQ(scene()->getSceneNodeFromId(21), nullptr);
	// The behaviour itself still lives through the grab, so it is the node's removal that ends the
	// registration and not the destructor.
	EXPECT_FALSE(CVindelSceneContext::get(scene())->isEventAnimatorRegistered(keys));
	post(keyEvent(KEY_KEY_A, true));
	EXPECT_TRUE(RecordedCalls.empty());
	// The instance stays behind.
	EXPECT_EQ(evaluate("typeof _orvScriptCache[0].onKeyEvent"), "function");
	// Gives back the reference taken above, after the last use of keys; this frees the behaviour.
	keys->drop();
}

// A camera of the system's own class hands input to its behaviours itself, so such a behaviour is
// enabled without being registered with the context.
TEST_F(ExtensionScripts, BehavioursOnTheSystemsCamerasHearInputThroughTheCamera)
{
	ASSERT_TRUE(run(INPUT_CLASSES));
	CVindelCameraSceneNode* camera =
	    new CVindelCameraSceneNode(scene()->getRootSceneNode(), scene(), 30, core::vector3df(0.f, 0.f, -50.f),
	                               core::vector3df(0.f, 0.f, 0.f));
	camera->drop();
	// The camera under test has to be the active one before the event is posted, as input takes
	// its way through the camera here.
	scene()->setActiveCamera(camera);
	CVindelAnimatorExtensionScript* keys = attach(camera, "Keys");
	Player->drawFrame();
	EXPECT_TRUE(keys->isOnCamera());
	EXPECT_TRUE(keys->isEventReceiverEnabled());
	EXPECT_FALSE(CVindelSceneContext::get(scene())->isEventAnimatorRegistered(keys));
	post(keyEvent(KEY_KEY_B, true));
	// Exactly one record for one event: the key comes by the camera's path alone and is not
	// delivered a second time by the context.
	EXPECT_EQ(recordedTexts(), (std::vector<std::string>{"key 66 true"}));
}

// A clone copies the class name and the properties but not the instance. Node properties that
// point into the copied subtree are redirected to the copies, so the two behaviours work on
// separate nodes.
TEST_F(ExtensionScripts, ClonedBehavioursMakeTheirOwnInstanceAndFollowTheCopiedNodes)
{
	ASSERT_TRUE(
	    run("function Watcher() {}\n"
	        "Watcher.prototype.onAnimate = function(node) { record(this.self, this.child, node); };"));
	scene::ISceneNode* source = addNode(20);
	scene::ISceneNode* child = scene()->addEmptySceneNode(source, 21);
	CVindelAnimatorExtensionScript* behaviour = attach(source, "Watcher");
	SExtensionScriptProperty self = makeProperty(EESPK_SCENE_NODE, "self");
	// A node property stores an id. The script sees the node itself, which is why the recorded
	// values are compared as pointers further down.
	self.IntValue = 20;
	behaviour->getProperties().add(self);
	SExtensionScriptProperty target = makeProperty(EESPK_SCENE_NODE, "child");
	target.IntValue = 21;
	behaviour->getProperties().add(target);
	Player->drawFrame();
	ASSERT_EQ(behaviour->getInstanceId(), 0);

	scene::ISceneNode* copy = COrvActionCloneSceneNode::cloneSceneNode(source, scene(), true);
	ASSERT_NE(copy, nullptr);
	ASSERT_EQ(copy->getChildren().size(), 1u);
	scene::ISceneNode* copiedChild = *copy->getChildren().begin();
	CVindelAnimatorExtensionScript* cloned =
	    dynamic_cast<CVindelAnimatorExtensionScript*>(*copy->getAnimators().begin());
	ASSERT_NE(cloned, nullptr);
	EXPECT_EQ(cloned->getClassName(), "Watcher");
	// Starting again at -1 makes the next frame create an instance for the clone; a copied id
	// would make both behaviours share one script object.
	EXPECT_EQ(cloned->getInstanceId(), -1);
	// The ids 20 and 21 meant the source and its child, so the clone must hold the ids of their
	// copies. The source's own property keeps 21.
	EXPECT_EQ(cloned->getProperties().get(0)->IntValue, copy->getID());
	EXPECT_EQ(cloned->getProperties().get(1)->IntValue, copiedChild->getID());
	EXPECT_EQ(behaviour->getProperties().get(1)->IntValue, 21);

	RecordedCalls.clear();
	Player->drawFrame();
	EXPECT_EQ(cloned->getInstanceId(), 1);
	ASSERT_EQ(RecordedCalls.size(), 2u);
	// The source is animated before its copy, so the first record belongs to the source and the
	// second to the clone.
	EXPECT_EQ(RecordedCalls[0][0].Pointer, source);
	EXPECT_EQ(RecordedCalls[0][1].Pointer, child);
	EXPECT_EQ(RecordedCalls[1][0].Pointer, copy);
	EXPECT_EQ(RecordedCalls[1][1].Pointer, copiedChild);
	EXPECT_EQ(RecordedCalls[1][2].Pointer, copy);
}

// A failed construction is not tried again, but each frame still attempts the call and reports it.
// The second half checks that the editor parameter suspends behaviours without using up an
// instance id.
TEST_F(ExtensionScripts, AMissingClassIsReportedEveryFrameAndEditorScenesRunNothing)
{
	CVindelAnimatorExtensionScript* missing = attach(addNode(20), "Nowhere");
	CVindelAnimatorExtensionScript* nameless = attach(addNode(21), "");
	Player->drawFrame();
	Player->drawFrame();
	// The missing class takes id 0 although its constructor never ran. An empty class name takes
	// no id and logs nothing.
	EXPECT_EQ(missing->getInstanceId(), 0);
	EXPECT_EQ(nameless->getInstanceId(), -1);
	// Two frames give three lines: the first frame reports the unknown class and then the failing
	// call, the second only the failing call.
	ASSERT_EQ(Log.Lines.size(), 3u);
	EXPECT_EQ(Log.Lines[0], "script:1:ReferenceError: Nowhere is not defined\n");
	// The wording after "TypeError: " belongs to the script engine, so the pattern leaves it open
	// and fixes just the source name, line and error type.
	EXPECT_TRUE(std::regex_match(Log.Lines[1], std::regex("Nowhere:1:TypeError: .+\n"))) << Log.Lines[1];
	EXPECT_EQ(Log.Lines[2], Log.Lines[1]);

	ASSERT_TRUE(run("function Counted() {}\nCounted.prototype.onAnimate = function() { record('ran'); };"));
	CVindelAnimatorExtensionScript* counted = attach(addNode(22), "Counted");
	scene()->getParameters()->setAttribute(CVindelSceneContext::EDITOR_PARAMETER, true);
	// Drops the lines logged so far, so the empty log after the next frame also proves that the
	// behaviour with the missing class was not run.
	Log.Lines.clear();
	Player->drawFrame();
	EXPECT_EQ(counted->getInstanceId(), -1);
	EXPECT_TRUE(RecordedCalls.empty());
	EXPECT_TRUE(Log.Lines.empty());
	scene()->getParameters()->setAttribute(CVindelSceneContext::EDITOR_PARAMETER, false);
	Player->drawFrame();
	// Id 0 went to the missing class, so the first class that exists gets 1, and only once the
	// editor parameter is off again.
	EXPECT_EQ(counted->getInstanceId(), 1);
	EXPECT_EQ(RecordedCalls.size(), 1u);
}

// Writes one property of each kind through the behaviour chunk and then through the
// extension-script action, and compares what is read back.
TEST_F(ExtensionScripts, RecordsCarryEveryPropertyKindForBehavioursAndActions)
{
	video::ITexture* texture =
	    Player->getDevice()->getVideoDriver()->addTexture(core::dimension2du(2, 2), "textures/stone.png");
	COrvActionExecuteJavaScript* nested = new COrvActionExecuteJavaScript();
	nested->Code = "nested();";
	IOrvActionHandler* list = createList({nested});
	CVindelAnimatorExtensionScript* behaviour = new CVindelAnimatorExtensionScript(scene());
	behaviour->setClassName("Everything");
	CExtensionScriptProperties& properties = behaviour->getProperties();
	// Runs one step past the last named kind on purpose. That unknown kind has to survive as well
	// and is compared by its IntValue in the final branch below.
	for (s32 kind = EESPK_INTEGER; kind <= EESPK_ACTION_LIST + 1; ++kind)
	{
		SExtensionScriptProperty property = makeProperty(kind, ("p" + std::to_string(kind)).c_str());
		// All value fields are filled for every kind, and differently per kind, so a value written
		// from the wrong field or read for the wrong property shows up.
		property.IntValue = 100 + kind;
		property.FloatValue = 0.25f * f32(kind);
		property.StringValue = core::stringc("text \"") + core::stringc(kind);
		property.VectorValue = core::vector3df(1.f, f32(kind), -3.f);
		property.Texture = kind == EESPK_TEXTURE ? texture : nullptr;
		property.Actions = kind == EESPK_ACTION_LIST ? list : nullptr;
		properties.add(property);
	}
	// The stored property has to keep the list alive from here on, as the creation reference goes
	// before anything is written.
	list->drop();
	CVindelSerializer writer;
	ASSERT_TRUE(CVindelBehaviourFactory::writeBehaviourChunk(&writer, behaviour));

	// The behaviour comes back through the document's behaviour table.
	scene::ISceneNode* node = addNode(20);
	io::IReadFile* file = writer.createReadFile(Player->getDevice()->getFileSystem(), "archive");
	CVindelDeserializer* reader = new CVindelDeserializer(file, Player->getDevice(), nullptr);
	file->drop();
	// The chunk header has to be consumed first; readBehaviourChunk starts behind it.
	ASSERT_EQ(reader->readChunkHeader(), u16(EVCT_BEHAVIOUR));
	CVindelBehaviourFactory::readBehaviourChunk(reader, node, scene());
	// Being exactly at the end shows that reading took as many bytes as were written, the unknown
	// kind included.
	EXPECT_TRUE(reader->isAtEnd());
	reader->drop();
	ASSERT_EQ(node->getAnimators().size(), 1u);
	CVindelAnimatorExtensionScript* read =
	    dynamic_cast<CVindelAnimatorExtensionScript*>(*node->getAnimators().begin());
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(read->getClassName(), "Everything");
	ASSERT_EQ(read->getProperties().size(), properties.size());
	for (u32 i = 0; i < properties.size(); ++i)
	{
		const SExtensionScriptProperty& expected = *properties.get(i);
		const SExtensionScriptProperty& got = *read->getProperties().get(i);
		const s32 kind = expected.Kind;
		EXPECT_EQ(got.Kind, kind);
		EXPECT_EQ(got.Name, expected.Name);
		// Only the field that belongs to the kind is compared; the others were filled too, but are
		// not expected back.
		if (kind == EESPK_FLOAT)
			EXPECT_EQ(got.FloatValue, expected.FloatValue);
		else if (kind == EESPK_STRING)
			EXPECT_EQ(got.StringValue, expected.StringValue);
		else if (kind == EESPK_VECTOR)
			EXPECT_EQ(got.VectorValue, expected.VectorValue);
		else if (kind == EESPK_TEXTURE)
			EXPECT_EQ(got.Texture, texture);
		else if (kind == EESPK_ACTION_LIST)
		{
			ASSERT_NE(got.Actions, nullptr);
			ASSERT_EQ(got.Actions->getActionCount(), 1);
			EXPECT_EQ(dynamic_cast<COrvActionExecuteJavaScript*>(got.Actions->getAction(0))->Code,
			          "nested();");
		}
		else
			EXPECT_EQ(got.IntValue, expected.IntValue) << kind;
	}

	// The extension-script action carries the same list after its class name.
	COrvActionExtensionScript* action = new COrvActionExtensionScript();
	action->ClassName = "Everything";
	action->Properties.copyFrom(properties);
	IOrvActionHandler* actions = createList({action});
	IOrvActionHandler* again = roundTrip(actions);
	actions->drop();
	COrvActionExtensionScript* readAction = dynamic_cast<COrvActionExtensionScript*>(again->getAction(0));
	ASSERT_NE(readAction, nullptr);
	EXPECT_EQ(readAction->ClassName, "Everything");
	ASSERT_EQ(readAction->Properties.size(), properties.size());
	// The kinds work as indices because the loop added them in order: the string kind sits at 2
	// with the text made from 2, and the node kind at 8 with 100 + 8.
	EXPECT_EQ(readAction->Properties.get(EESPK_STRING)->StringValue, "text \"2");
	EXPECT_EQ(readAction->Properties.get(EESPK_SCENE_NODE)->IntValue, 108);
	again->drop();
	// Has to come last, since properties is a reference into this behaviour.
	behaviour->drop();
}

// One behaviour with every named kind, and two action lists, goes through action search, cloning,
// id remapping and the attribute exchange. Each step also checks that the original is left alone.
TEST_F(ExtensionScripts, ClonesAttributesRemappingAndActionSearch)
{
	std::vector<std::string> log;
	CRecordingAction* first = new CRecordingAction(EOAT_SHOOT, &log, "first");
	first->TargetId = 1234;
	// The quit action comes first, so first has index 1 in this list; the remapping check below
	// looks it up there.
	IOrvActionHandler* firstList =
	    createList({new CRecordingAction(EOAT_QUIT_APPLICATION, &log, "quit"), first});
	IOrvActionHandler* secondList = createList({new CRecordingAction(EOAT_SHOOT, &log, "second")});
	CVindelAnimatorExtensionScript* behaviour = new CVindelAnimatorExtensionScript(scene());
	behaviour->setClassName("Thing");
	CExtensionScriptProperties& properties = behaviour->getProperties();
	const s32 kinds[] = {EESPK_FLOAT,       EESPK_STRING,  EESPK_BOOL,       EESPK_COLOR,
	                     EESPK_VECTOR,      EESPK_TEXTURE, EESPK_SCENE_NODE, EESPK_ACTION_LIST,
	                     EESPK_ACTION_LIST, EESPK_INTEGER};
	// Runs parallel to kinds. A scene node is exposed as a plain integer like EESPK_INTEGER, and
	// an action list as a user pointer.
	const io::E_ATTRIBUTE_TYPE attributeKinds[] = {
	    io::EAT_FLOAT,   io::EAT_STRING, io::EAT_BOOL,         io::EAT_COLOR,        io::EAT_VECTOR3D,
	    io::EAT_TEXTURE, io::EAT_INT,    io::EAT_USER_POINTER, io::EAT_USER_POINTER, io::EAT_INT};
	for (u32 i = 0; i < sizeof(kinds) / sizeof(kinds[0]); ++i)
	{
		SExtensionScriptProperty property = makeProperty(kinds[i], ("p" + std::to_string(i)).c_str());
		// The node property holds the same id as first->TargetId, so one remap call can be checked
		// both on a property and inside an action list.
		property.IntValue = kinds[i] == EESPK_SCENE_NODE ? 1234 : 7;
		property.Actions = i == 7 ? firstList : i == 8 ? secondList : nullptr;
		properties.add(property);
	}
	firstList->drop();
	secondList->drop();
	// The first hit of the lists in order, the second list's only if the first has none.
	EXPECT_EQ(behaviour->findActionByType(EOAT_SHOOT), first);
	EXPECT_NE(behaviour->findActionByType(EOAT_QUIT_APPLICATION), nullptr);
	EXPECT_EQ(behaviour->findActionByType(EOAT_IF), nullptr);

	scene::ISceneNode* node = addNode(20);
	CVindelAnimatorExtensionScript* clone =
	    dynamic_cast<CVindelAnimatorExtensionScript*>(behaviour->createClone(node, scene()));
	ASSERT_NE(clone, nullptr);
	EXPECT_EQ(clone->getClassName(), "Thing");
	// The clone must own a copy of the list. With a shared one, remapping the clone would also
	// change first->TargetId, which is checked to be 1234 still.
	EXPECT_NE(clone->getProperties().get(7)->Actions, properties.get(7)->Actions);
	clone->remapReferencedNodeId(1234, 5678);
	EXPECT_EQ(clone->getProperties().get(6)->IntValue, 5678);
	EXPECT_EQ(dynamic_cast<CRecordingAction*>(clone->getProperties().get(7)->Actions->getAction(1))->TargetId,
	          5678);
	EXPECT_EQ(properties.get(6)->IntValue, 1234);
	EXPECT_EQ(first->TargetId, 1234);

	io::IAttributes* attributes =
	    Player->getDevice()->getFileSystem()->createEmptyAttributes(Player->getDevice()->getVideoDriver());
	behaviour->serializeAttributes(attributes);
	ASSERT_EQ(attributes->getAttributeCount(), sizeof(kinds) / sizeof(kinds[0]));
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
		EXPECT_EQ(attributes->getAttributeType(("p" + std::to_string(i)).c_str()), attributeKinds[i]) << i;
	// Attributes are addressed by property name, so changing p1 and p0 here and reading them into
	// the clone shows that values are matched by name.
	attributes->setAttribute("p1", "changed");
	attributes->setAttribute("p0", 2.5f);
	clone->deserializeAttributes(attributes);
	EXPECT_EQ(clone->getProperties().get(1)->StringValue, "changed");
	EXPECT_FLOAT_EQ(clone->getProperties().get(0)->FloatValue, 2.5f);
	// The user pointer carries the list itself and not a copy, so after this exchange the clone
	// refers to the original's list, unlike after createClone.
	EXPECT_EQ(clone->getProperties().get(7)->Actions, properties.get(7)->Actions);
	attributes->drop();

	// A node selector's text: above 9 an id, empty or 1 to 9 none, anything else keeps the id.
	const struct
	{
		const c8* Text;
		s32 Expected;
	} nodeTexts[] = {{"25", 25}, {"", -1}, {"5", -1}, {"-1", -1}, {"0", 5678}, {"Cube", 5678}};
	for (const auto& c : nodeTexts)
	{
		// Set back before each case, so that a result of 5678 means the text left the id alone and
		// not that an earlier case did.
		clone->getProperties().get(6)->IntValue = 5678;
		io::IAttributes* in = Player->getDevice()->getFileSystem()->createEmptyAttributes();
		in->addString("p6", c.Text);
		clone->deserializeAttributes(in);
		in->drop();
		EXPECT_EQ(clone->getProperties().get(6)->IntValue, c.Expected) << c.Text;
	}
	clone->drop();
	behaviour->drop();
}
