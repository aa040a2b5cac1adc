/*
 * Checks how behaviours are loaded, run, copied, restarted and dropped along with their scene
 * nodes. The fixture hangs triggers on nodes, each with a list of one action, and drives them
 * through animate(), click() and pressKey(); an action that runs leaves its label in Log, and the
 * tests compare that log with the order they expect. Time comes from a clock set by hand, so
 * nothing depends on real waiting. Triggers learn their node during an animation pass, which is
 * why the tests animate before they post an event. Loading is tested by writing records to memory
 * and reading them into a second scene manager.
 */
#include "DocumentTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "behaviours/CVindelAnimatorOnCollide.h"
#include "behaviours/CVindelAnimatorOnFirstFrame.h"
#include "behaviours/CVindelAnimatorOnKeyPress.h"
#include "behaviours/CVindelAnimatorTimer.h"
#include "behaviours/VindelBehaviourOperations.h"
#include "document/CVindelNodeRecordReader.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/VindelTypeRegistration.h"
#include "tests/TestActionsSupport.h"

using namespace irr;
using namespace vindeltest;

namespace
{
//! A real-time clock the test sets; the virtual time stays where it is put.
class CTestClock : public ITimer
{
public:
	u32 getRealTime() const override { return Real; }
	RealTimeDate getRealTimeAndDate() const override { return RealTimeDate(); }
	u32 getTime() const override { return Virtual; }
	void setTime(u32 time) override { Virtual = time; }
	void stop() override {}
	void start() override {}
	void setSpeed(f32) override {}
	f32 getSpeed() const override { return 1.f; }
	bool isStopped() const override { return true; }
	void tick() override {}

	// A behaviour built before the first animate() starts at 1000, so the times passed to
	// animate() lie above that or equal it.
	u32 Real = 1000;
	u32 Virtual = 0;
};

//! A behaviour that takes itself off its node the first time it runs.
class CSelfRemovingBehaviour : public scene::ISceneNodeAnimator
{
public:
	// The counter belongs to the test, because it is read after the behaviour may be gone.
	explicit CSelfRemovingBehaviour(int& runs) : Runs(runs) {}
	void animateNode(scene::ISceneNode* node, u32) override
	{
		// Counted before the removal: removeAnimator() drops the node's reference, which may be
		// the last one, so no member may be touched after it.
		++Runs;
		node->removeAnimator(this);
	}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}

private:
	int& Runs;
};

// Holds the clock, the context and the log that a test's triggers share. Each test gets a new set,
// so labels and times do not carry over.
class BehaviourFramework : public DocumentTest
{
protected:
	// The base class makes the scene manager first, and the clock has to exist before attach()
	// ties both to the context.
	void SetUp() override
	{
		DocumentTest::SetUp();
		registerVindelSystemTypes();
		Clock = new CTestClock();
		Context = CVindelSceneContext::attach(Smgr, Clock);
	}
	// Undoes SetUp() backwards: the context is detached while its scene manager still exists, and
	// the clock is released after the context that was given it.
	void TearDown() override
	{
		Context->detach();
		Context->drop();
		Clock->drop();
		DocumentTest::TearDown();
	}

	//! A list of one action that notes label in Log, with its current node.
	IOrvActionHandler* createList(const std::string& label, CRecordingAction** action = nullptr)
	{
		// The list is returned with the reference from new, so the caller must drop it. The
		// pointer handed out through action is borrowed and lasts as long as the list keeps the
		// action.
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		CRecordingAction* recording = new CRecordingAction(16, &Log, label);
		list->addAction(recording);
		if (action)
			*action = recording;
		// The list holds its own reference by now; without this drop the action would outlive it.
		recording->drop();
		return list;
	}
	// Takes over the caller's reference: once the node has grabbed the behaviour, the one from new
	// is dropped. The returned pointer is therefore valid only while the node, or someone else,
	// still holds the behaviour.
	template <class T> T* attach(scene::ISceneNode* node, T* behaviour, const std::string& label)
	{
		IOrvActionHandler* list = createList(label);
		behaviour->setAction(list);
		list->drop();
		node->addAnimator(behaviour);
		behaviour->drop();
		return behaviour;
	}
	// Runs one animation pass over the whole tree. Only the real time changes; the nodes get the
	// virtual time as it stands, so two calls with the same value mean that no time has passed.
	void animate(u32 realTime)
	{
		Clock->Real = realTime;
		Smgr->getRootSceneNode()->OnAnimate(Clock->Virtual);
	}
	// Sends the release of the left button, with no press before it, straight to the scene
	// context. The event is handled before the call returns, so Log can be checked at once.
	void click(s32 x, s32 y)
	{
		// The declaration leaves the event's fields unset, so those a receiver may look at are
		// filled in by hand.
		SEvent event;
		event.EventType = EET_MOUSE_INPUT_EVENT;
		event.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
		event.MouseInput.X = x;
		event.MouseInput.Y = y;
		event.MouseInput.Wheel = 0.f;
		event.MouseInput.ButtonStates = 0;
		event.MouseInput.Shift = event.MouseInput.Control = false;
		CVindelSceneContext::postSceneEvent(Smgr, event);
	}
	// Sends the key going down and no release, so one call stands for one trigger.
	void pressKey(EKEY_CODE key)
	{
		SEvent event;
		event.EventType = EET_KEY_INPUT_EVENT;
		event.KeyInput.Key = key;
		event.KeyInput.PressedDown = true;
		event.KeyInput.Char = 0;
		event.KeyInput.Shift = event.KeyInput.Control = false;
		CVindelSceneContext::postSceneEvent(Smgr, event);
	}
	//! A camera looking along +z from (0, 0, -50), with its view up to date for picking.
	scene::ICameraSceneNode* addCamera()
	{
		// A new camera becomes the active one by default, and both picking and the order in which
		// events are handed out depend on the active camera.
		scene::ICameraSceneNode* camera = Smgr->addCameraSceneNode(nullptr);
		placeCamera(camera, core::vector3df(0, 0, -50));
		return camera;
	}
	// Moves the target along with the camera, so the view direction stays +z: at z = -50 the
	// target is z = 50, at z = -8 it is z = 92. The absolute position is updated before render(),
	// which builds the view from it.
	static void placeCamera(scene::ICameraSceneNode* camera, const core::vector3df& position)
	{
		camera->setPosition(position);
		camera->setTarget(position + core::vector3df(0, 0, 100));
		camera->updateAbsolutePosition();
		camera->render();
	}

	CTestClock* Clock = nullptr;
	CVindelSceneContext* Context = nullptr;
	// Labels in the order the actions ran. The recording actions are given its address, so it has
	// to outlive them; as a member it is destroyed after TearDown().
	std::vector<std::string> Log;
};

//! Writes a behaviour chunk of a type no class has, holding a list chunk and loose bytes.
void writeForeignBehaviour(CVindelSerializer& writer, u32 type)
{
	writer.beginChunk(EVCT_BEHAVIOUR);
	writer.writeU32(type);
	writer.writeU32(1);
	writer.beginChunk(EVCT_ACTION_LIST);
	writer.beginChunk(EVCT_ACTION);
	writer.writeS32(16);
	writer.endChunk();
	writer.endChunk();
	// Bytes after the nested list that belong to no chunk of their own. A reader that stepped over
	// the inner chunks alone would stop here, so the record has to be skipped by its own length.
	writer.writeU32(0xDEADBEEF);
	writer.endChunk();
}

// Types in the order the behaviours were attached, which for a loaded node is the order of their
// records.
std::vector<s32> behaviourTypes(scene::ISceneNode* node)
{
	std::vector<s32> types;
	const core::list<scene::ISceneNodeAnimator*>& list = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = list.begin(); it != list.end(); ++it)
		types.push_back(s32((*it)->getType()));
	return types;
}

// Counts from 0 and gives nullptr when there are too few children: index 2 under a node with two
// children stops at the end of the list.
scene::ISceneNode* childAt(scene::ISceneNode* parent, u32 index)
{
	core::list<scene::ISceneNode*>::ConstIterator it = parent->getChildren().begin();
	for (u32 i = 0; i < index && it != parent->getChildren().end(); ++i)
		++it;
	return it == parent->getChildren().end() ? nullptr : *it;
}
} // namespace

// Puts a foreign record before, between and after known ones, so one skipped too short or too far
// would damage a known neighbour or the second node.
TEST_F(BehaviourFramework, RecordsOfUnknownTypesAreSkippedWholeAndTheRestLoads)
{
	CVindelAnimatorOnClick* click = new CVindelAnimatorOnClick(Smgr);
	click->setNoClickWhenOccluded(false);
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	COrvActionSetOrChangeAVariable* action = new COrvActionSetOrChangeAVariable();
	action->VariableName = "clicks";
	list->addAction(action);
	action->drop();
	click->setAction(list);
	list->drop();
	CVindelAnimatorTimer* timer = new CVindelAnimatorTimer(Smgr);
	timer->setInterval(1234);
	CVindelAnimatorOnKeyPress* key = new CVindelAnimatorOnKeyPress(Smgr);
	key->setKey(KEY_SPACE);

	CScopedNodeType nodes{EVNT_BILLBOARD, createTestNode<EVNT_BILLBOARD, 0>};
	CVindelSerializer writer;
	beginNodeTree(writer);
	SNodeRecord record;
	record.Type = EVNT_BILLBOARD;
	record.Name = "first";
	beginNodeRecord(writer, record);
	writeTestNodeData(writer, 0);
	writeForeignBehaviour(writer, 99);
	CVindelBehaviourFactory::writeBehaviourChunk(&writer, click);
	writeForeignBehaviour(writer, 119);
	CVindelBehaviourFactory::writeBehaviourChunk(&writer, timer);
	writeForeignBehaviour(writer, 150);
	CVindelBehaviourFactory::writeBehaviourChunk(&writer, key);
	writer.endChunk();
	record.Name = "second";
	beginNodeRecord(writer, record);
	writeTestNodeData(writer, 0);
	// Ends the second node's record; the two ends after it close what beginNodeTree() left open.
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	click->drop();
	timer->drop();
	key->drop();

	// An empty manager of its own, so the loaded nodes are the first children of its root and
	// childAt() can find them by index.
	scene::ISceneManager* target = Smgr->createNewSceneManager(false);
	io::IReadFile* file = createFile(writer);
	CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
	file->drop();
	// The header has to be consumed here, as readNodeTree() goes on from inside the chunk.
	ASSERT_EQ(reader->readChunkHeader(), EVCT_NODE_TREE);
	CVindelNodeRecordReader(reader, target).readNodeTree();
	// Together these show that the skipping was exact: the reader stops at the end of the data and
	// has counted no chunk as broken.
	EXPECT_TRUE(reader->isAtEnd());
	EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
	reader->drop();

	scene::ISceneNode* first = childAt(target->getRootSceneNode(), 0);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(behaviourTypes(first), (std::vector<s32>{EVBT_ON_CLICK, EVBT_TIMER, EVBT_ON_KEY_PRESS}));
	const core::list<scene::ISceneNodeAnimator*>& read = first->getAnimators();
	CVindelAnimatorOnClick* readClick = dynamic_cast<CVindelAnimatorOnClick*>(*read.begin());
	ASSERT_NE(readClick, nullptr);
	EXPECT_FALSE(readClick->getNoClickWhenOccluded());
	ASSERT_NE(readClick->getAction(), nullptr);
	ASSERT_EQ(readClick->getAction()->getActionCount(), 1);
	EXPECT_EQ(
	    static_cast<COrvActionSetOrChangeAVariable*>(readClick->getAction()->getAction(0))->VariableName,
	    "clicks");
	EXPECT_EQ(dynamic_cast<CVindelAnimatorTimer*>(*(++read.begin()))->getInterval(), 1234);
	EXPECT_EQ(dynamic_cast<CVindelAnimatorOnKeyPress*>(*read.getLast())->getKey(), s32(KEY_SPACE));
	scene::ISceneNode* second = childAt(target->getRootSceneNode(), 1);
	ASSERT_NE(second, nullptr);
	EXPECT_STREQ(second->getName(), "second");
	// Destroys the loaded nodes too, so it comes after the last look at first and second.
	target->drop();
}

TEST_F(BehaviourFramework, AnInvisibleNodeRunsNoBehavioursOfItsOwnOrOfItsChildren)
{
	// Every node class of the build, since a class may animate its children itself.
	const u32 types[] = {EVNT_MESH,
	                     EVNT_ANIMATED_MESH,
	                     EVNT_CAMERA,
	                     EVNT_LIGHT,
	                     EVNT_BILLBOARD,
	                     EVNT_SKY_BOX,
	                     EVNT_DUMMY_TRANSFORMATION,
	                     EVNT_TERRAIN,
	                     EVNT_WATER,
	                     EVNT_PARTICLE_SYSTEM,
	                     EVNT_PATH,
	                     EVNT_HOTSPOT,
	                     EVNT_2D_OVERLAY,
	                     EVNT_2D_MOBILE_INPUT,
	                     EVNT_3D_SOUND};
	scene::ISceneNode* empty = Smgr->addEmptySceneNode();
	std::vector<scene::ISceneNode*> parents{empty};
	for (u32 type : types)
		if (scene::ISceneNode* node =
		        CVindelNodeFactory::createNode(type, Smgr->getRootSceneNode(), Smgr, -1, core::vector3df()))
		{
			// A type for which the factory gives no node is left out. The root keeps the node
			// alive after the drop.
			parents.push_back(node);
			node->drop();
		}
	// Both run parallel to parents: index i is the trigger on the node itself and the one on its
	// child.
	std::vector<CVindelAnimatorOnFirstFrame*> own, children;
	for (scene::ISceneNode* parent : parents)
	{
		own.push_back(attach(parent, new CVindelAnimatorOnFirstFrame(Smgr), "own"));
		scene::ISceneNode* child = Smgr->addEmptySceneNode(parent);
		children.push_back(attach(child, new CVindelAnimatorOnFirstFrame(Smgr), "child"));
		// The child stays visible itself, so its trigger can be silent only because of the parent.
		parent->setVisible(false);
	}
	animate(1100);
	for (size_t i = 0; i < parents.size(); ++i)
	{
		SCOPED_TRACE(getVindelNodeTypeName(u32(parents[i]->getType())));
		EXPECT_FALSE(own[i]->hasFired());
		EXPECT_FALSE(children[i]->hasFired());
	}
	EXPECT_TRUE(Log.empty());

	// The same triggers must fire now. This shows that they worked all along and that the hidden
	// pass did not use up their first frame.
	for (scene::ISceneNode* parent : parents)
		parent->setVisible(true);
	animate(1200);
	for (size_t i = 0; i < parents.size(); ++i)
	{
		SCOPED_TRACE(getVindelNodeTypeName(u32(parents[i]->getType())));
		EXPECT_TRUE(own[i]->hasFired());
		EXPECT_TRUE(children[i]->hasFired());
	}
}

TEST_F(BehaviourFramework, TriggersInsideAnInvisibleParentDoNotRunAndResumeWithTheirState)
{
	scene::ICameraSceneNode* camera = addCamera();
	scene::ISceneNode* parent = Smgr->addEmptySceneNode();
	scene::ISceneNode* box = Smgr->addCubeSceneNode(10.f, parent);
	box->updateAbsolutePosition();
	CVindelAnimatorTimer* timer = attach(box, new CVindelAnimatorTimer(Smgr), "timer");
	// Built at real time 1000, the timer is due at 1100: the pass at 1050 is too early, the one at
	// 1500 is late enough.
	timer->setInterval(100);
	attach(box, new CVindelAnimatorOnClick(Smgr), "click");
	attach(box, new CVindelAnimatorOnKeyPress(Smgr), "key");
	attach(box, new CVindelAnimatorOnCollide(Smgr), "collide");
	animate(1050); // learns the node; the camera is 50 away, outside the 10 of the collide trigger
	ASSERT_TRUE(Log.empty());

	parent->setVisible(false);
	// Now 8 from the box's centre, within the 10 of the collide trigger, yet still 3 in front of
	// its near face at z = -5, so a click meets the box from outside.
	placeCamera(camera, core::vector3df(0, 0, -8));
	// The timer is due and the camera is near, and a click and a key follow, so all four triggers
	// have their cause and only the hidden parent holds them back.
	animate(1500);
	click(320, 240);
	pressKey(KEY_KEY_A);
	EXPECT_TRUE(Log.empty());

	parent->setVisible(true);
	// The same time as the hidden pass. A timer that started over when shown would have 0 ms
	// behind it and stay silent.
	animate(1500);
	click(320, 240);
	pressKey(KEY_KEY_A);
	// The timer counts from its construction, not from when its node became visible again.
	EXPECT_EQ(Log, (std::vector<std::string>{"timer", "collide", "click", "key"}));
}

// The entry being run is erased from the list that the pass is walking. The trigger behind it must
// still get its turn in the same pass.
TEST_F(BehaviourFramework, ABehaviourMayRemoveItselfWhileItsNodeIsAnimated)
{
	scene::ISceneNode* node = Smgr->addEmptySceneNode();
	int runs = 0;
	CSelfRemovingBehaviour* leaving = new CSelfRemovingBehaviour(runs);
	node->addAnimator(leaving);
	leaving->drop();
	CVindelAnimatorOnFirstFrame* after = attach(node, new CVindelAnimatorOnFirstFrame(Smgr), "after");
	animate(1000);
	EXPECT_EQ(runs, 1);
	EXPECT_TRUE(after->hasFired());
	EXPECT_EQ(node->getAnimators().size(), 1u);
}

// A single key press must give both labels, so the length of the list may not be fixed before its
// first action runs. The appended action has no OnRun of its own, which ends the growth.
TEST_F(BehaviourFramework, AnActionMayAppendToTheListThatRunsIt)
{
	scene::ISceneNode* node = Smgr->addEmptySceneNode();
	CVindelAnimatorOnKeyPress* key = attach(node, new CVindelAnimatorOnKeyPress(Smgr), "first");
	IOrvActionHandler* list = key->getAction();
	CRecordingAction* first = static_cast<CRecordingAction*>(list->getAction(0));
	first->OnRun = [this, list]()
	{
		CRecordingAction* appended = new CRecordingAction(16, &Log, "appended");
		list->addAction(appended);
		appended->drop();
	};
	animate(1000);
	pressKey(KEY_KEY_A);
	EXPECT_EQ(Log, (std::vector<std::string>{"first", "appended"}));
}

TEST_F(BehaviourFramework, ADeletedNodesTriggerFiresNothing)
{
	scene::ISceneNode* removed = Smgr->addEmptySceneNode();
	scene::ISceneNode* queued = Smgr->addEmptySceneNode();
	CVindelAnimatorOnKeyPress* removedKey = attach(removed, new CVindelAnimatorOnKeyPress(Smgr), "removed");
	CVindelAnimatorOnKeyPress* queuedKey = attach(queued, new CVindelAnimatorOnKeyPress(Smgr), "queued");
	animate(1000);
	ASSERT_EQ(Context->getEventAnimatorCount(), 2u);
	// Extra references keep both triggers readable after their nodes have let go of them.
	removedKey->grab();
	queuedKey->grab();

	// Taken out of the tree directly, the node is gone but its trigger still listens.
	removed->remove();
	Context->addToDeletionQueue(queued, 0);
	// The node was queued at virtual time 0; the clock moves past that before the queue is
	// processed.
	Clock->Virtual = 10;
	Context->processDeletionQueue(false);
	pressKey(KEY_KEY_A);
	EXPECT_TRUE(Log.empty());
	EXPECT_TRUE(Context->isEventAnimatorRegistered(removedKey));
	// Deleted through the queue, it leaves the event receivers and is released.
	EXPECT_FALSE(Context->isEventAnimatorRegistered(queuedKey));
	// Only the test's own reference is left, so the node and the event receivers have both given
	// up theirs.
	EXPECT_EQ(queuedKey->getReferenceCount(), 1);
	removedKey->drop();
	queuedKey->drop();
}

// Comparing a remembered node address with the nodes in the tree would find a match here, though
// it is another node.
TEST_F(BehaviourFramework, ATriggerOfARemovedNodeIgnoresANewNodeAtTheSameAddress)
{
	scene::ISceneNode* removed = Smgr->addEmptySceneNode();
	CVindelAnimatorOnKeyPress* key = attach(removed, new CVindelAnimatorOnKeyPress(Smgr), "removed");
	animate(1000);
	// Kept for comparison only; after remove() it must not be dereferenced.
	const scene::ISceneNode* formerAddress = removed;
	removed->remove();
	// The allocator usually hands the same block to the next node of that size.
	bool reused = false;
	// Each node made stays in the scene, so every try takes another block. Reuse is likely but not
	// certain: the test goes on without it, and the failure message tells which case was met.
	for (int i = 0; i < 100 && !reused; ++i)
		reused = Smgr->addEmptySceneNode() == formerAddress;
	// Without this, an empty log could simply mean that the trigger no longer listens.
	ASSERT_TRUE(Context->isEventAnimatorRegistered(key));
	pressKey(KEY_KEY_A);
	EXPECT_TRUE(Log.empty()) << (reused ? "with the address reused" : "without reuse");
}

TEST_F(BehaviourFramework, TheActiveCameraSeesEventsFirstAndMayAbsorbThem)
{
	scene::ICameraSceneNode* camera = addCamera();
	scene::ISceneNode* node = Smgr->addEmptySceneNode();
	attach(node, new CVindelAnimatorOnKeyPress(Smgr), "key");
	animate(1000);

	int cameraEvents = 0;
	// The stock camera absorbs what a camera behaviour that receives events absorbs.
	struct CAbsorbing : public scene::ISceneNodeAnimator
	{
		int& Seen;
		explicit CAbsorbing(int& seen) : Seen(seen) {}
		void animateNode(scene::ISceneNode*, u32) override {}
		scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
		{
			return nullptr;
		}
		// A camera passes events only to animators that answer true here; with the default of
		// false, OnEvent() would not be called.
		bool isEventReceiverEnabled() const override { return true; }
		bool OnEvent(const SEvent&) override
		{
			++Seen;
			// True marks the event as absorbed, so the key trigger must not see it.
			return true;
		}
	};
	CAbsorbing* absorber = new CAbsorbing(cameraEvents);
	camera->addAnimator(absorber);
	absorber->drop();
	camera->setInputReceiverEnabled(true);
	pressKey(KEY_KEY_A);
	EXPECT_EQ(cameraEvents, 1);
	EXPECT_TRUE(Log.empty());

	// The absorber stays attached, but a camera with its input turned off passes nothing to it, so
	// the second press reaches the node. Log holds one "key" for the two presses.
	camera->setInputReceiverEnabled(false);
	pressKey(KEY_KEY_A);
	EXPECT_EQ(Log, (std::vector<std::string>{"key"}));
}

TEST_F(BehaviourFramework, CloningRemapsIdsOfTheCopiedTreeForEveryBehaviourOfTheCopy)
{
	// source (20) holds a trigger aiming at its child b (22); child a (21) aims at its sibling b.
	scene::ISceneNode* source = Smgr->addEmptySceneNode(nullptr, 20);
	scene::ISceneNode* a = Smgr->addEmptySceneNode(source, 21);
	scene::ISceneNode* b = Smgr->addEmptySceneNode(source, 22);
	scene::ISceneNode* unnamed = Smgr->addEmptySceneNode(source, -1);
	Smgr->addEmptySceneNode(unnamed, 23);
	CRecordingAction* sourceAction = nullptr;
	CRecordingAction* siblingAction = nullptr;
	CRecordingAction* noneAction = nullptr;
	// Gives node a key trigger whose action aims at targetId. The action pointer may not be null,
	// because the target is written through it.
	auto aimed = [&](scene::ISceneNode* node, s32 targetId, CRecordingAction** action)
	{
		CVindelAnimatorOnKeyPress* key = new CVindelAnimatorOnKeyPress(Smgr);
		IOrvActionHandler* list = createList("aimed", action);
		(*action)->TargetId = targetId;
		key->setAction(list);
		list->drop();
		node->addAnimator(key);
		key->drop();
	};
	aimed(source, 22, &sourceAction);
	aimed(a, 22, &siblingAction);
	aimed(b, -1, &noneAction);

	// The clone keeps the children in the order of the source, so childAt() finds the partner of
	// a, b and unnamed at 0, 1 and 2.
	scene::ISceneNode* copy = source->clone();
	ASSERT_NE(copy, nullptr);
	// The ids the clone procedure gives; the copy of the node without id gets one too.
	copy->setID(30);
	childAt(copy, 0)->setID(31);
	childAt(copy, 1)->setID(32);
	// Its source has the id -1, so a plain table of old and new ids would hold -1 to 34 and turn
	// the "none" of b into 34.
	childAt(copy, 2)->setID(34);
	childAt(childAt(copy, 2), 0)->setID(33);
	// Comes after the new ids are set, since the remap takes them from the copy: 22 becomes 32
	// wherever a copied action aims at it.
	remapClonedNodeIds(source, copy);

	auto copiedTarget = [](scene::ISceneNode* node)
	{
		CVindelAnimatorOnKeyPress* key =
		    dynamic_cast<CVindelAnimatorOnKeyPress*>(*node->getAnimators().begin());
		return static_cast<CRecordingAction*>(key->getAction()->getAction(0))->TargetId;
	};
	EXPECT_EQ(copiedTarget(copy), 32);
	EXPECT_EQ(copiedTarget(childAt(copy, 0)), 32);
	// -1 names no node: a source node without id never makes "none" point at its copy.
	EXPECT_EQ(copiedTarget(childAt(copy, 1)), -1);
	// The source side keeps its references.
	EXPECT_EQ(sourceAction->TargetId, 22);
	EXPECT_EQ(siblingAction->TargetId, 22);
}

// The cube 21 meets the empty node 31, so the walk ends there. The pair 22 and 32 behind it is not
// taken up either, although their types match, and both targets keep their old ids.
TEST_F(BehaviourFramework, TheRemapWalkStopsAtTheFirstChildOfAnotherType)
{
	scene::ISceneNode* source = Smgr->addEmptySceneNode(nullptr, 20);
	Smgr->addCubeSceneNode(1.f, source, 21);
	Smgr->addEmptySceneNode(source, 22);
	CRecordingAction* first = nullptr;
	CRecordingAction* second = nullptr;
	CVindelAnimatorOnKeyPress* key = new CVindelAnimatorOnKeyPress(Smgr);
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	first = new CRecordingAction(16, &Log, "first");
	first->TargetId = 21;
	second = new CRecordingAction(16, &Log, "second");
	second->TargetId = 22;
	list->addAction(first);
	list->addAction(second);
	first->drop();
	second->drop();
	key->setAction(list);
	list->drop();
	source->addAnimator(key);
	key->drop();

	// Built by hand, as clone() would copy the cube and leave no difference in type.
	scene::ISceneNode* copy = Smgr->addEmptySceneNode(nullptr, 30);
	Smgr->addEmptySceneNode(copy, 31); // where the source has a cube
	Smgr->addEmptySceneNode(copy, 32);
	CVindelAnimatorOnKeyPress* copiedKey =
	    static_cast<CVindelAnimatorOnKeyPress*>(key->createClone(copy, Smgr));
	copy->addAnimator(copiedKey);
	copiedKey->drop();
	remapClonedNodeIds(source, copy);
	EXPECT_EQ(static_cast<CRecordingAction*>(copiedKey->getAction()->getAction(0))->TargetId, 21);
	EXPECT_EQ(static_cast<CRecordingAction*>(copiedKey->getAction()->getAction(1))->TargetId, 22);
}

// The child has a recorder as well, so a restart that went down the tree would add "child" to the
// log.
TEST_F(BehaviourFramework, RestartReachesTheBehavioursOfOneNodeInOrder)
{
	struct CRestartRecorder : public ::CTestBehaviour
	{
		CRestartRecorder(std::vector<std::string>& log, const char* name)
		    : ::CTestBehaviour(100), Log(log), Name(name)
		{
		}
		void restart() override { Log.push_back(Name); }
		std::vector<std::string>& Log;
		std::string Name;
	};
	scene::ISceneNode* node = Smgr->addEmptySceneNode();
	scene::ISceneNode* child = Smgr->addEmptySceneNode(node);
	for (const char* name : {"one", "two"})
	{
		CRestartRecorder* behaviour = new CRestartRecorder(Log, name);
		node->addAnimator(behaviour);
		behaviour->drop();
	}
	CRestartRecorder* childBehaviour = new CRestartRecorder(Log, "child");
	child->addAnimator(childBehaviour);
	childBehaviour->drop();
	restartNodeBehaviours(node);
	EXPECT_EQ(Log, (std::vector<std::string>{"one", "two"}));
}
