// The key, timer, proximity and first-frame triggers, and the records and attributes of all six.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/OrvActionAttributes.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "behaviours/CVindelAnimatorOnCollide.h"
#include "behaviours/CVindelAnimatorOnFirstFrame.h"
#include "behaviours/CVindelAnimatorOnKeyPress.h"
#include "behaviours/CVindelAnimatorOnMouseMove.h"
#include "behaviours/CVindelAnimatorTimer.h"
#include "behaviours/VindelKeyNames.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/VindelTypeRegistration.h"
#include "tests/TestActionsSupport.h"

using namespace irr;

namespace
{
// A clock the tests move by hand through Real. Its virtual time stays at 0 and it reports itself
// stopped, so a trigger that fires as Real advances must be measuring real time.
class CTestClock : public ITimer
{
public:
	u32 getRealTime() const override { return Real; }
	RealTimeDate getRealTimeAndDate() const override { return RealTimeDate(); }
	u32 getTime() const override { return 0; }
	void setTime(u32) override {}
	void stop() override {}
	void start() override {}
	void setSpeed(f32) override {}
	f32 getSpeed() const override { return 1.f; }
	bool isStopped() const override { return true; }
	void tick() override {}
	// Triggers made before a test moves the clock are constructed at 1000 ms; the times in the
	// steps below count from there.
	u32 Real = 1000;
};

// Triggers hang on Node with a list holding one recording action, which writes its label to Log
// when it runs. A test drives them with animate() for frames and post() for input, then compares
// Log with the labels it expects.
class TriggerEvents : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		registerVindelSystemTypes();
		Clock = new CTestClock();
		// The context gets the test clock before any behaviour exists, because a timer takes its
		// starting time when it is constructed.
		Context = CVindelSceneContext::attach(Smgr, Clock);
		Node = Smgr->addEmptySceneNode(nullptr, 20);
	}
	void TearDown() override
	{
		// The context is detached while the scene manager is still alive; dropping the device
		// destroys the manager, its nodes and their triggers. Log is a member and outlives the
		// actions that hold its address.
		Context->detach();
		Context->drop();
		Clock->drop();
		Device->drop();
	}

	IOrvActionHandler* createList(const std::string& label)
	{
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		CRecordingAction* action = new CRecordingAction(16, &Log, label);
		list->addAction(action);
		// This is a borrowed pointer: the list holds the action and the trigger holds the list. It
		// refers to the list created last, so with several triggers it tells only about the
		// newest.
		LastAction = action;
		action->drop();
		return list;
	}
	template <class T> T* attach(T* behaviour, const std::string& label = "fired")
	{
		IOrvActionHandler* list = createList(label);
		behaviour->setAction(list);
		// The trigger and the node take references of their own, so both local ones are given up.
		// The returned pointer stays valid for as long as Node keeps the animator.
		list->drop();
		Node->addAnimator(behaviour);
		behaviour->drop();
		return behaviour;
	}
	void animate(u32 realTime)
	{
		// One call stands for one frame. The virtual time passed on is 0 each time, so only Real
		// tells frames apart, and calling twice with the same value is a second pass in the same
		// frame.
		Clock->Real = realTime;
		Smgr->getRootSceneNode()->OnAnimate(0);
	}
	void post(const SEvent& event) { CVindelSceneContext::postSceneEvent(Smgr, event); }
	static SEvent keyEvent(EKEY_CODE key, bool down)
	{
		// SEvent does not initialise its members, so each field of the key input is filled in
		// here.
		SEvent event;
		event.EventType = EET_KEY_INPUT_EVENT;
		event.KeyInput.Key = key;
		event.KeyInput.PressedDown = down;
		event.KeyInput.Char = 0;
		event.KeyInput.Shift = event.KeyInput.Control = false;
		return event;
	}
	static SEvent mouseEvent(EMOUSE_INPUT_EVENT kind)
	{
		SEvent event;
		event.EventType = EET_MOUSE_INPUT_EVENT;
		event.MouseInput.Event = kind;
		event.MouseInput.X = event.MouseInput.Y = 0;
		event.MouseInput.Wheel = 0.f;
		event.MouseInput.ButtonStates = 0;
		event.MouseInput.Shift = event.MouseInput.Control = false;
		return event;
	}
	//! Writes the behaviour's record, reads it into a new behaviour of its type and gives it back.
	scene::ISceneNodeAnimator* roundTrip(scene::ISceneNodeAnimator* behaviour,
	                                     std::vector<u8>* bytes = nullptr)
	{
		CVindelSerializer writer;
		CVindelBehaviourFactory::writeBehaviourChunk(&writer, behaviour);
		// The bytes are copied out because the buffer belongs to the writer, which ends with this
		// function.
		if (bytes)
			*bytes = std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
		io::IReadFile* file = writer.createReadFile(Device->getFileSystem(), "record");
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		scene::ISceneNode* holder = Smgr->addEmptySceneNode();
		// The header has to be read first, as readBehaviourChunk() continues from the content of
		// an opened chunk.
		EXPECT_EQ(reader->readChunkHeader(), EVCT_BEHAVIOUR);
		CVindelBehaviourFactory::readBehaviourChunk(reader, holder, Smgr);
		// Being at the end shows that the reader took exactly what the writer wrote, with nothing
		// left over.
		EXPECT_TRUE(reader->isAtEnd());
		reader->drop();
		// The result belongs to the holder node, which stays in the scene, so callers must not
		// drop it. Null means that the record added no behaviour.
		return holder->getAnimators().empty() ? nullptr : *holder->getAnimators().begin();
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	CTestClock* Clock = nullptr;
	CVindelSceneContext* Context = nullptr;
	scene::ISceneNode* Node = nullptr;
	CRecordingAction* LastAction = nullptr;
	std::vector<std::string> Log;
};
} // namespace

TEST_F(TriggerEvents, KeyPressFiresOnEveryRepeatOfItsKeyAndDirection)
{
	CVindelAnimatorOnKeyPress* down = attach(new CVindelAnimatorOnKeyPress(Smgr), "down");
	down->setKey(KEY_KEY_A);
	CVindelAnimatorOnKeyPress* up = attach(new CVindelAnimatorOnKeyPress(Smgr), "up");
	// Both triggers wait for the same key and differ only in direction: the first keeps its
	// default of key down, this one is set to key up.
	up->setKey(KEY_KEY_A);
	up->setKeyEvent(CVindelAnimatorOnKeyPress::EKE_LEFT_UP);
	post(keyEvent(KEY_KEY_A, true));
	EXPECT_TRUE(Log.empty()); // not listening before the first frame of its node
	animate(1000);
	// A held key repeats its key-down message; each one fires.
	for (int i = 0; i < 3; ++i)
		post(keyEvent(KEY_KEY_A, true));
	post(keyEvent(KEY_KEY_B, true));
	// The B key matches neither trigger, and the release of A reaches only the second one, so the
	// log ends with a single "up".
	post(keyEvent(KEY_KEY_A, false));
	EXPECT_EQ(Log, (std::vector<std::string>{"down", "down", "down", "up"}));
	EXPECT_EQ(LastAction->LastCurrentNode, Node);
}

TEST_F(TriggerEvents, KeyPressStandsForTheMouseButtonsWithKeysOneAndTwo)
{
	struct SCase
	{
		s32 Key;
		s32 KeyEvent;
		EMOUSE_INPUT_EVENT Fires;
	} cases[] = {{1, CVindelAnimatorOnKeyPress::EKE_PRESSED_DOWN, EMIE_LMOUSE_PRESSED_DOWN},
	             {1, CVindelAnimatorOnKeyPress::EKE_LEFT_UP, EMIE_LMOUSE_LEFT_UP},
	             {2, CVindelAnimatorOnKeyPress::EKE_PRESSED_DOWN, EMIE_RMOUSE_PRESSED_DOWN},
	             {2, CVindelAnimatorOnKeyPress::EKE_LEFT_UP, EMIE_RMOUSE_LEFT_UP}};
	const EMOUSE_INPUT_EVENT kinds[] = {
	    EMIE_LMOUSE_PRESSED_DOWN, EMIE_RMOUSE_PRESSED_DOWN, EMIE_MMOUSE_PRESSED_DOWN, EMIE_LMOUSE_LEFT_UP,
	    EMIE_RMOUSE_LEFT_UP,      EMIE_MMOUSE_LEFT_UP,      EMIE_MOUSE_MOVED};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "key " << c.Key << ", event " << c.KeyEvent);
		// The trigger lives on the stack with a reference count of 1, so it must be off the node
		// again before the loop body ends.
		CVindelAnimatorOnKeyPress trigger(Smgr);
		trigger.setKey(c.Key);
		trigger.setKeyEvent(c.KeyEvent);
		IOrvActionHandler* list = createList("fired");
		trigger.setAction(list);
		list->drop();
		Node->addAnimator(&trigger);
		// No frame is animated in this test, so the trigger is told its node directly, and events
		// go straight to OnEvent().
		trigger.setNode(Node);
		for (EMOUSE_INPUT_EVENT kind : kinds)
		{
			Log.clear();
			// The trigger returns false even when it fires, which leaves the event to other
			// receivers.
			EXPECT_FALSE(trigger.OnEvent(mouseEvent(kind)));
			EXPECT_EQ(Log.size(), kind == c.Fires ? 1u : 0u) << "mouse event " << kind;
		}
		trigger.setNode(nullptr);
		Node->removeAnimator(&trigger);
		// The node's reference is gone and only the initial one is left. A higher count would mean
		// that something still points at an object about to leave the stack.
		EXPECT_EQ(trigger.getReferenceCount(), 1);
	}
}

TEST_F(TriggerEvents, TimerFiresAtMostOnceAFrameAndCountsFromTheFiringFrame)
{
	CVindelAnimatorTimer* timer = attach(new CVindelAnimatorTimer(Smgr));
	timer->setInterval(100);
	CVindelAnimatorTimer* never = attach(new CVindelAnimatorTimer(Smgr), "never");
	// An interval of 0 switches the timer off. If it fired, its entry would make the log one too
	// long in the steps below.
	never->setInterval(0);
	struct SStep
	{
		u32 Time;
		bool Fires;
	} steps[] = {
	    {1050, false}, {1100, false}, // 100 ms after construction is not more than the interval
	    {1101, true},  {1101, false}, // a second pass in the same frame
	    {1650, true},                 // a late frame makes up nothing
	    {1700, false}, {1751, true},  // the next interval counts from the late frame
	};
	for (const SStep& step : steps)
	{
		SCOPED_TRACE(step.Time);
		Log.clear();
		animate(step.Time);
		EXPECT_EQ(Log.size(), step.Fires ? 1u : 0u);
	}
	// The virtual clock stands still all along; the real one wraps without a false firing.
	Log.clear();
	// The first timer is switched off so that only the new one can write to the log.
	timer->setInterval(0);
	// The clock is set before the timer is made, so that it starts just below the wrap. Unsigned
	// subtraction carries across it: 0x10 minus 0xFFFFFFF0 is 0x20, or 32 ms, and 0x80 gives 0x90,
	// or 144 ms, which is more than 100.
	Clock->Real = 0xFFFFFFF0u;
	attach(new CVindelAnimatorTimer(Smgr), "wrap")->setInterval(100);
	animate(0xFFFFFFF0u);
	animate(0x00000010u);
	EXPECT_TRUE(Log.empty());
	animate(0x00000080u);
	EXPECT_EQ(Log, (std::vector<std::string>{"wrap"}));
}

TEST_F(TriggerEvents, ACloneTimerCountsItsFirstIntervalFromItsOwnConstruction)
{
	CVindelAnimatorTimer* timer = attach(new CVindelAnimatorTimer(Smgr));
	timer->setInterval(100);
	// The copy is constructed at 1090 and the original at 1000. At 1150 they have counted 60 and
	// 150 ms, so only the original fires. At 1191 the copy reaches 101, while the original is at
	// 41 since its firing.
	Clock->Real = 1090;
	scene::ISceneNode* copy = Node->clone();
	animate(1150);
	EXPECT_EQ(Log, (std::vector<std::string>{"fired"}));
	animate(1191);
	EXPECT_EQ(Log, (std::vector<std::string>{"fired", "fired clone"}));
	EXPECT_NE(copy, nullptr);
}

TEST_F(TriggerEvents, OnCollideFiresOnEnteringAndLeavingIncludingTheFirstFrame)
{
	scene::ICameraSceneNode* camera = Smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, 5));
	struct SCase
	{
		s32 When;
		bool StartsInside;
		// A trigger starts out as if the target had been outside. A camera already inside
		// therefore counts as entering in the first frame, while one already outside has not left.
		bool FiresFirst;
	} cases[] = {{CVindelAnimatorOnCollide::ETW_ENTERS, true, true},
	             {CVindelAnimatorOnCollide::ETW_LEAVES, true, false},
	             {CVindelAnimatorOnCollide::ETW_ENTERS, false, false},
	             {CVindelAnimatorOnCollide::ETW_LEAVES, false, false}};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "when " << c.When << (c.StartsInside ? ", inside" : ", outside"));
		// This releases the trigger of the case before, which would otherwise go on writing to the
		// log.
		Node->removeAnimators();
		Log.clear();
		CVindelAnimatorOnCollide* collide = attach(new CVindelAnimatorOnCollide(Smgr), "collide");
		collide->setTriggeredWhen(c.When);
		camera->setPosition(core::vector3df(0, 0, c.StartsInside ? 5.f : 50.f));
		// setPosition() changes only the relative position. Node was added before the camera and
		// is animated first, so without this update its trigger would still see the old absolute
		// position.
		camera->updateAbsolutePosition();
		animate(1000);
		EXPECT_EQ(Log.size(), c.FiresFirst ? 1u : 0u);
		// Going across the border once each way fires exactly once, with the camera as the
		// current node of the actions.
		camera->setPosition(core::vector3df(0, 0, c.StartsInside ? 50.f : 5.f));
		camera->updateAbsolutePosition();
		animate(1016);
		// A second frame at the same place must add nothing, since only a change of side fires.
		animate(1032);
		camera->setPosition(core::vector3df(0, 0, c.StartsInside ? 5.f : 50.f));
		camera->updateAbsolutePosition();
		animate(1048);
		// For "enters" starting inside, the way out is silent and the way back fires, which makes
		// two with the first frame. In the other three cases just one of the two crossings fires.
		EXPECT_EQ(Log.size(), c.FiresFirst ? 2u : 1u);
		EXPECT_EQ(LastAction->LastCurrentNode, camera);
	}
}

TEST_F(TriggerEvents, OnCollideBoxFollowsTheNodesTransformationAndAChosenNode)
{
	Node->setScale(core::vector3df(2, 1, 1));
	Node->setRotation(core::vector3df(0, 90, 0));
	Node->updateAbsolutePosition();
	scene::ISceneNode* other = Smgr->addEmptySceneNode(nullptr, 42);
	CVindelAnimatorOnCollide* collide = attach(new CVindelAnimatorOnCollide(Smgr));
	collide->setTestArea(CVindelAnimatorOnCollide::ETA_BOX);
	// The size is the full length of the edges, so the box reaches 5 units each way from the node.
	// The scale doubles that to 10 along local x, hence 9.9 is inside and 10.5 outside, while
	// across it 4.9 is inside and 5.5 outside.
	collide->setSize(core::vector3df(10, 10, 10));
	collide->setNearToWhat(CVindelAnimatorOnCollide::ENTW_SCENE_NODE);
	// Turned by 90 degrees about y, the doubled local x lies along world z: a box 20 deep, 10 wide.
	struct SCase
	{
		core::vector3df Position;
		bool Inside;
	} cases[] = {{{0, 0, 9.9f}, true}, {{0, 0, -9.9f}, true}, {{0, 0, 10.5f}, false},
	             {{4.9f, 0, 0}, true}, {{5.5f, 0, 0}, false}, {{0, 5.5f, 0}, false}};
	animate(1000);
	EXPECT_FALSE(collide->isInside()); // no target chosen yet: nothing is tested
	collide->setTargetNodeId(42);
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Position.X << ", " << c.Position.Y << ", " << c.Position.Z);
		other->setPosition(c.Position);
		other->updateAbsolutePosition();
		animate(1000);
		EXPECT_EQ(collide->isInside(), c.Inside);
	}
	// The node itself is never the one that comes near.
	collide->setTargetNodeId(20);
	collide->setTestArea(CVindelAnimatorOnCollide::ETA_SPHERE);
	// The last case left the target outside, so this is false. Node is at distance 0 from itself
	// and would be inside any sphere; an unchanged false shows that it was passed over.
	const bool before = collide->isInside();
	animate(1000);
	EXPECT_EQ(collide->isInside(), before);
}

TEST_F(TriggerEvents, OnFirstFrameFiresOnceAndAfterAReloadOnlyWhenAskedTo)
{
	CVindelAnimatorOnFirstFrame* first = attach(new CVindelAnimatorOnFirstFrame(Smgr), "first");
	animate(1000);
	animate(1016);
	EXPECT_EQ(Log, (std::vector<std::string>{"first"}));
	// A copy fires again in its own first frame.
	Node->clone();
	animate(1032);
	EXPECT_EQ(Log, (std::vector<std::string>{"first", "first clone"}));
	EXPECT_TRUE(first->hasFired());

	for (bool alsoOnReload : {false, true})
	{
		SCOPED_TRACE(alsoOnReload);
		Log.clear();
		scene::ISceneManager* reloaded = Smgr->createNewSceneManager(false);
		// The mark is set before the trigger sees its first frame, which is when it decides
		// whether to run its actions.
		CVindelSceneContext::setReloaded(reloaded, true);
		CVindelAnimatorOnFirstFrame* trigger = new CVindelAnimatorOnFirstFrame(reloaded);
		trigger->setAlsoOnReload(alsoOnReload);
		IOrvActionHandler* list = createList("reloaded");
		trigger->setAction(list);
		list->drop();
		scene::ISceneNode* node = reloaded->addEmptySceneNode();
		node->addAnimator(trigger);
		trigger->drop();
		// animate() drives only the fixture's own scene manager, so the frame is given to this
		// root directly.
		reloaded->getRootSceneNode()->OnAnimate(0);
		EXPECT_EQ(Log.size(), alsoOnReload ? 1u : 0u);
		// hasFired() is true in both cases: it tells that the first frame has passed, not that the
		// actions ran.
		EXPECT_TRUE(trigger->hasFired());
		// Dropping the manager destroys the node and the trigger with it, so the trigger is
		// checked before this.
		reloaded->drop();
	}
}

TEST_F(TriggerEvents, InTheEditorNoTriggerFires)
{
	Smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0));
	// The camera stands at the node, the timer's interval is long over and the key matches, so in
	// the frame below nothing but this parameter holds the triggers back.
	Smgr->getParameters()->setAttribute(CVindelSceneContext::EDITOR_PARAMETER, true);
	attach(new CVindelAnimatorOnKeyPress(Smgr))->setKey(KEY_KEY_A);
	attach(new CVindelAnimatorTimer(Smgr))->setInterval(1);
	attach(new CVindelAnimatorOnCollide(Smgr));
	CVindelAnimatorOnFirstFrame* first = attach(new CVindelAnimatorOnFirstFrame(Smgr));
	animate(2000);
	post(keyEvent(KEY_KEY_A, true));
	EXPECT_TRUE(Log.empty());
	// The first frame has passed in the editor; the trigger does not wait for the player.
	EXPECT_TRUE(first->hasFired());
	Smgr->getParameters()->setAttribute(CVindelSceneContext::EDITOR_PARAMETER, false);
	animate(3000);
	post(keyEvent(KEY_KEY_A, true));
	// The three entries come from the timer, the proximity trigger and the key. The camera counts
	// as entering only now, because its nearness was not recorded in the editor, and the
	// first-frame trigger has used up its chance.
	EXPECT_EQ(Log, (std::vector<std::string>{"fired", "fired", "fired"}));
}

TEST_F(TriggerEvents, RecordsReadBackWhatWasWrittenByteForByte)
{
	// Gives a trigger a list with one real action, so that the record contains a nested list with
	// content. The lambda is generic because it has to return the pointer in its own type for the
	// setters that follow.
	auto withList = [this](auto* behaviour)
	{
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		COrvActionSetOrChangeAVariable* action = new COrvActionSetOrChangeAVariable();
		action->VariableName = "counter";
		list->addAction(action);
		action->drop();
		behaviour->setAction(list);
		list->drop();
		return behaviour;
	};
	CVindelAnimatorOnClick* click = withList(new CVindelAnimatorOnClick(Smgr));
	click->setBoundingBoxTestOnly(true);
	click->setNoClickWhenOccluded(false);
	CVindelAnimatorOnMouseMove* hover = new CVindelAnimatorOnMouseMove(Smgr, nullptr);
	hover->setNoActionWhenOccluded(false);
	COrvActionHandler* leave = new COrvActionHandler(nullptr, nullptr);
	// Only the leave list is set, so one record covers both a list that is present and one that is
	// absent.
	hover->setLeaveAction(leave);
	leave->drop();
	CVindelAnimatorOnKeyPress* key = withList(new CVindelAnimatorOnKeyPress(Smgr));
	key->setKey(KEY_RETURN);
	key->setKeyEvent(CVindelAnimatorOnKeyPress::EKE_LEFT_UP);
	key->setOnlyIfCameraActive(false);
	CVindelAnimatorTimer* timer = withList(new CVindelAnimatorTimer(Smgr));
	timer->setInterval(250);
	CVindelAnimatorOnCollide* sphere = withList(new CVindelAnimatorOnCollide(Smgr));
	sphere->setDistance(3.5f);
	sphere->setTargetNodeId(77);
	sphere->setNearToWhat(CVindelAnimatorOnCollide::ENTW_SCENE_NODE);
	// This trigger gets no list at all, and its box shape makes the record carry the size, which
	// the sphere above does not.
	CVindelAnimatorOnCollide* box = new CVindelAnimatorOnCollide(Smgr);
	box->setTestArea(CVindelAnimatorOnCollide::ETA_BOX);
	box->setSize(core::vector3df(1, 2, 3));
	box->setTriggeredWhen(CVindelAnimatorOnCollide::ETW_LEAVES);
	CVindelAnimatorOnFirstFrame* first = withList(new CVindelAnimatorOnFirstFrame(Smgr));
	first->setAlsoOnReload(true);

	scene::ISceneNodeAnimator* behaviours[] = {click, hover, key, timer, sphere, box, first};
	for (scene::ISceneNodeAnimator* behaviour : behaviours)
	{
		SCOPED_TRACE(getVindelBehaviourTypeName(behaviour->getType()));
		std::vector<u8> written, rewritten;
		scene::ISceneNodeAnimator* read = roundTrip(behaviour, &written);
		ASSERT_NE(read, nullptr);
		EXPECT_EQ(read->getType(), behaviour->getType());
		// The behaviour read back is written once more and the bytes are compared. A setting lost
		// or altered in reading shows up as a difference without a getter being called for each
		// one.
		roundTrip(read, &rewritten);
		EXPECT_EQ(rewritten, written);
		// These behaviours were never added to a node, so the test holds their only reference.
		behaviour->drop();
	}
}

TEST_F(TriggerEvents, RecordsFollowTheDocumentLayout)
{
	// Builds a record field by field, without the behaviour's own writer, so the layout is checked
	// against fixed values and not against whatever the writer produces.
	auto read = [this](const std::function<void(CVindelSerializer&)>& fields) -> scene::ISceneNodeAnimator*
	{
		CVindelSerializer writer;
		writer.beginChunk(EVCT_BEHAVIOUR);
		fields(writer);
		writer.endChunk();
		io::IReadFile* file = writer.createReadFile(Device->getFileSystem(), "record");
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		scene::ISceneNode* holder = Smgr->addEmptySceneNode();
		reader->readChunkHeader();
		CVindelBehaviourFactory::readBehaviourChunk(reader, holder, Smgr);
		EXPECT_TRUE(reader->isAtEnd());
		reader->drop();
		return holder->getAnimators().empty() ? nullptr : *holder->getAnimators().begin();
	};
	// A list chunk without content still creates a list object, so getAction() is not null for it.
	auto emptyList = [](CVindelSerializer& w)
	{
		w.beginChunk(EVCT_ACTION_LIST);
		w.endChunk();
	};
	// A box flag with bit 0 set brings the size; any non-zero has-list flag brings a list.
	CVindelAnimatorOnCollide* box = dynamic_cast<CVindelAnimatorOnCollide*>(read(
	    [&](CVindelSerializer& w)
	    {
		    // The order after the type number is: when it triggers, near to what, distance, target
		    // id, area flags, the size if bit 0 is set, the list flag, and the list.
		    w.writeU32(108);
		    w.writeS32(1);
		    w.writeS32(1);
		    w.writeF32(5.f);
		    w.writeS32(42);
		    // In 3 bit 0 is set, so a size must follow. The sphere below writes 2, where bit 0 is
		    // clear, and goes straight on to the list flag.
		    w.writeU32(3);
		    w.writeVector3(core::vector3df(1, 2, 3));
		    w.writeU32(7);
		    emptyList(w);
	    }));
	// The cast gives null both for a behaviour of another type and for none at all, so this one
	// check covers both.
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->getTriggeredWhen(), 1);
	EXPECT_EQ(box->getNearToWhat(), 1);
	EXPECT_EQ(box->getDistance(), 5.f);
	EXPECT_EQ(box->getTargetNodeId(), 42);
	EXPECT_EQ(box->getTestArea(), CVindelAnimatorOnCollide::ETA_BOX);
	EXPECT_EQ(box->getSize(), core::vector3df(1, 2, 3));
	EXPECT_NE(box->getAction(), nullptr);
	CVindelAnimatorOnCollide* sphere = dynamic_cast<CVindelAnimatorOnCollide*>(read(
	    [&](CVindelSerializer& w)
	    {
		    w.writeU32(108);
		    w.writeS32(0);
		    w.writeS32(0);
		    w.writeF32(2.f);
		    w.writeS32(-1);
		    w.writeU32(2);
		    w.writeU32(0);
	    }));
	ASSERT_NE(sphere, nullptr);
	EXPECT_EQ(sphere->getTestArea(), CVindelAnimatorOnCollide::ETA_SPHERE);
	// The record brought no size, so the default of 20 on each axis is still in place.
	EXPECT_EQ(sphere->getSize(), core::vector3df(20, 20, 20));
	EXPECT_EQ(sphere->getAction(), nullptr);
	// The mouse-over trigger stores its leave list before its enter list.
	CVindelAnimatorOnMouseMove* hover = dynamic_cast<CVindelAnimatorOnMouseMove*>(read(
	    [&](CVindelSerializer& w)
	    {
		    w.writeU32(110);
		    w.writeBool(true);
		    w.writeBool(false);
		    w.writeU32(0);
		    // This 1 announces the leave list that follows; the 0 after it says that there is no
		    // enter list.
		    w.writeU32(1);
		    emptyList(w);
		    w.writeU32(0);
	    }));
	ASSERT_NE(hover, nullptr);
	EXPECT_TRUE(hover->getBoundingBoxTestOnly());
	EXPECT_FALSE(hover->getNoActionWhenOccluded());
	EXPECT_NE(hover->getLeaveAction(), nullptr);
	EXPECT_EQ(hover->getEnterAction(), nullptr);
	CVindelAnimatorOnKeyPress* key = dynamic_cast<CVindelAnimatorOnKeyPress*>(read(
	    [&](CVindelSerializer& w)
	    {
		    w.writeU32(112);
		    // The event comes before the key. The two values differ, so reading them in the wrong
		    // order would be noticed.
		    w.writeS32(1);
		    w.writeS32(2);
		    w.writeU8(0);
		    w.writeU32(0);
		    w.writeU32(0);
	    }));
	ASSERT_NE(key, nullptr);
	EXPECT_EQ(key->getKeyEvent(), 1);
	EXPECT_EQ(key->getKey(), 2);
	EXPECT_FALSE(key->getOnlyIfCameraActive());
}

TEST_F(TriggerEvents, KeyNamesCoverFiftyKeysAndUnknownNamesReadAs255)
{
	EXPECT_EQ(getVindelKeyNameCount(), 50u);
	struct SCase
	{
		s32 Code;
		const char* Name;
	} cases[] = {{1, "Left Mouse Button"},
	             {2, "Right Mouse Button"},
	             {13, "Enter"},
	             {32, "Space"},
	             {93, "App Menu Key"},
	             {65, "A"},
	             {90, "Z"},
	             {48, "0"},
	             {57, "9"}};
	CVindelAnimatorOnKeyPress* key = attach(new CVindelAnimatorOnKeyPress(Smgr));
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		EXPECT_STREQ(getVindelKeyName(c.Code), c.Name);
		io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes();
		attributes->addString("Key", c.Name);
		key->deserializeAttributes(attributes);
		EXPECT_EQ(key->getKey(), c.Code);
		// Clearing first makes sure that the name checked below was written by the trigger and is
		// not the string put in above.
		attributes->clear();
		key->serializeAttributes(attributes);
		EXPECT_EQ(attributes->getAttributeAsString("Key"), c.Name);
		attributes->drop();
	}
	// A key without a name gives an empty string, not null. In the other direction the match is
	// case-sensitive, so "a" is unknown although "A" is 65.
	EXPECT_STREQ(getVindelKeyName(112), ""); // F1 has no name
	EXPECT_EQ(getVindelKeyCode("a"), VINDEL_UNKNOWN_KEY_CODE);
	EXPECT_EQ(getVindelKeyCode("F1"), VINDEL_UNKNOWN_KEY_CODE);
}

TEST_F(TriggerEvents, AttributesNameSettingsAsAnAuthorSeesThem)
{
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes();
	CVindelAnimatorOnCollide* collide = attach(new CVindelAnimatorOnCollide(Smgr));
	collide->serializeAttributes(attributes);
	EXPECT_EQ(attributes->getAttributeAsString("TestArea"), "Sphere");
	EXPECT_TRUE(attributes->existsAttribute("Distance"));
	// Only settings that apply are offered: a sphere has a distance but no size, and the active
	// camera needs no target node. After the change to a box and a scene node below, it is the
	// other way round.
	EXPECT_FALSE(attributes->existsAttribute("Size"));
	EXPECT_FALSE(attributes->existsAttribute("Near to which SceneNode"));
	EXPECT_EQ(attributes->getAttributeAsString("Near to what"), "The current active camera");
	EXPECT_EQ(attributes->getAttributeAsString("Triggered when"), "Enters Radius");
	EXPECT_EQ(attributes->getAttributeType("Action"), ORV_ACTION_LIST_ATTRIBUTE_KIND);

	// Read back: lengths lose their sign; the target is named and comes back as its id.
	Smgr->addEmptySceneNode(nullptr, 55)->setName("door");
	attributes->clear();
	attributes->addEnum("TestArea", "Box", nullptr);
	attributes->addVector3d("Size", core::vector3df(-1, 2, -3));
	attributes->addFloat("Distance", -4.f);
	attributes->addString("Near to what", "A scene node");
	attributes->addString("Near to which SceneNode", "door");
	attributes->addString("Triggered when", "Leaves Radius");
	collide->deserializeAttributes(attributes);
	EXPECT_EQ(collide->getTestArea(), CVindelAnimatorOnCollide::ETA_BOX);
	EXPECT_EQ(collide->getSize(), core::vector3df(1, 2, 3));
	EXPECT_EQ(collide->getDistance(), 4.f);
	EXPECT_EQ(collide->getNearToWhat(), CVindelAnimatorOnCollide::ENTW_SCENE_NODE);
	EXPECT_EQ(collide->getTargetNodeId(), 55);
	EXPECT_EQ(collide->getTriggeredWhen(), CVindelAnimatorOnCollide::ETW_LEAVES);
	attributes->clear();
	collide->serializeAttributes(attributes);
	EXPECT_EQ(attributes->getAttributeAsString("Near to which SceneNode"), "door");
	EXPECT_FALSE(attributes->existsAttribute("Distance"));

	// The camera setting of the key trigger is offered only on a camera of the scene.
	CVindelAnimatorOnKeyPress* key = attach(new CVindelAnimatorOnKeyPress(Smgr));
	// The trigger learns its node in this frame. Node is an empty node and not a camera, so the
	// setting is left out.
	animate(1000);
	attributes->clear();
	key->serializeAttributes(attributes);
	EXPECT_FALSE(attributes->existsAttribute("OnlyIfCameraActive"));
	EXPECT_EQ(attributes->getAttributeAsString("KeyEvent"), "Key Pressed Down");
	key->setNode(Smgr->addCameraSceneNode());
	attributes->clear();
	key->serializeAttributes(attributes);
	EXPECT_TRUE(attributes->existsAttribute("OnlyIfCameraActive"));

	// A list handed over as an attribute replaces the trigger's own; absent settings stay.
	CVindelAnimatorTimer* timer = attach(new CVindelAnimatorTimer(Smgr));
	IOrvActionHandler* list = createList("given");
	attributes->clear();
	addOrvActionListAttribute(attributes, "Action", list);
	timer->deserializeAttributes(attributes);
	// The pointers are equal, so the trigger holds the very list that was handed over and not a
	// copy.
	EXPECT_EQ(timer->getAction(), list);
	// The attributes had no interval, so the default of 5000 ms is unchanged.
	EXPECT_EQ(timer->getInterval(), 5000);
	list->drop();
	attributes->drop();
}
