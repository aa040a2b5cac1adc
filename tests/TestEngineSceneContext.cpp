/*
 * Runs the scene context against a real Irrlicht scene manager on the null video driver, so
 * nothing is shown on screen. Small helper nodes and behaviours append short strings to one shared
 * log, and the tests compare that log with the exact sequence they expect; order therefore counts
 * as much as content. The fixture gives each test a fresh manager with a context attached and a
 * stopped timer at 1000 ms, so time moves only where a test sets it. Most tests queue, register or
 * move something, run a drawing pass through the context, and then check the log, the tree and the
 * reference counts.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/CVindelSceneContext.h"
#include "engine/CVindelVideoDriverExtras.h"
#include "engine/ISceneDrawCallbacks.h"
#include "engine/ISceneNodeDeletionQueueClearCallback.h"
#include "engine/IVindelAnimatorExtras.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelNodeOperations.h"

using namespace irr;

namespace
{
// Compared as a whole, so an extra, missing or swapped entry fails a test.
typedef std::vector<std::string> Log;

//! A behaviour that writes what happens to it into a shared log.
class CRecordingBehaviour : public scene::ISceneNodeAnimator, public IVindelAnimatorExtras
{
public:
	// Keeps a reference to the log, not a copy, so the log must outlive the behaviour. With
	// absorbs set, the behaviour claims each event it receives.
	CRecordingBehaviour(Log& log, const char* name, bool absorbs = false)
	    : Events(log), Name(name), Absorbs(absorbs)
	{
	}
	void animateNode(scene::ISceneNode* node, u32 timeMs) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode* node, scene::ISceneManager* newManager) override
	{
		// The clone writes to the same log under the same name, but OnEventAction and Gone are not
		// carried over. The caller owns the returned reference.
		return new CRecordingBehaviour(Events, Name.c_str(), Absorbs);
	}
	bool OnEvent(const SEvent& event) override
	{
		Events.push_back(Name + ":event");
		// Runs after the entry is logged, so the event is on record even when the action changes
		// the registrations.
		if (OnEventAction)
			OnEventAction();
		// True tells the sender that the event is used up, which ends its walk over the receivers.
		return Absorbs;
	}
	void onSceneNodeDeleted() override { Events.push_back(Name + ":deleted"); }
	~CRecordingBehaviour() override
	{
		// The flag must still exist when the last reference goes, since it is written from the
		// destructor.
		if (Gone)
			*Gone = true;
	}

	std::function<void()> OnEventAction;
	//! Set when the behaviour is destroyed, if given.
	bool* Gone = nullptr;

private:
	Log& Events;
	std::string Name;
	bool Absorbs;
};

// Stores bare pointers without taking references. A test that wants to do more than compare them
// must hold its own.
class CRecordingDeletionCallback : public ISceneNodeDeletionQueueClearCallback
{
public:
	void onSceneNodeDeleted(scene::ITriangleSelector* selector, scene::ISceneNode* node) override
	{
		Calls.push_back(std::make_pair(selector, node));
	}
	std::vector<std::pair<scene::ITriangleSelector*, scene::ISceneNode*>> Calls;
};

//! A node that draws nothing and records, per render call, the pass and what the driver's override
//! would make of a material that asks for fog.
class CProbeNode : public scene::ISceneNode
{
public:
	// The parent takes its own reference to the node, so whoever creates one still owns the first
	// and has to drop it.
	CProbeNode(scene::ISceneNode* parent, scene::ISceneManager* smgr, Log& log, const char* name,
	           bool overlay)
	    : ISceneNode(parent, smgr), Events(log), Name(name), Overlay(overlay)
	{
	}
	void OnRegisterSceneNode() override
	{
		// Returning here also skips the base class call below, so the children of a hidden node
		// are not registered either.
		if (!IsVisible)
			return;
		// Overlay nodes are unknown to the scene manager's own passes; they register with the
		// context, which renders them in a pass of its own.
		if (Overlay)
			CVindelSceneContext::get(SceneManager)->registerNodeForOverlayPass(this);
		else
			SceneManager->registerNodeForRendering(this, scene::ESNRP_SOLID);
		// The base class passes the registration on to the children.
		ISceneNode::OnRegisterSceneNode();
	}
	void render() override
	{
		CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
		Events.push_back(Name + (context->isOverlayPassRunning() ? ":overlay" : ":3d"));
		// Comes before the override is read, so a switch changed by the action already shows in
		// this render's result.
		if (BeforeProbe)
			BeforeProbe();
		// The material asks for fog and the driver's override then has its say. True is recorded
		// when the override leaves fog alone, false when it forces fog off.
		video::SMaterial material;
		material.FogEnable = true;
		SceneManager->getVideoDriver()->getOverrideMaterial().apply(material);
		MaterialFog.push_back(material.FogEnable);
	}
	const core::aabbox3df& getBoundingBox() const override { return Box; }

	// One entry per render call, in order, so the index is the number of the drawing.
	std::vector<bool> MaterialFog;
	std::function<void()> BeforeProbe;

private:
	Log& Events;
	std::string Name;
	bool Overlay;
	core::aabbox3df Box{-1, -1, -1, 1, 1, 1};
};

//! A node registered for one pass of its choice that logs every render with the pass it ran in.
class CPassNode : public scene::ISceneNode
{
public:
	// Hangs directly under the root. The tree holds one reference and the creator another, which
	// the test drops at the end.
	CPassNode(scene::ISceneManager* smgr, Log& log, const char* name, scene::E_SCENE_NODE_RENDER_PASS pass)
	    : ISceneNode(smgr->getRootSceneNode(), smgr), Events(log), Name(name), Pass(pass)
	{
	}
	void OnRegisterSceneNode() override
	{
		SceneManager->registerNodeForRendering(this, Pass);
		ISceneNode::OnRegisterSceneNode();
	}
	void render() override { Events.push_back(Name); }
	const core::aabbox3df& getBoundingBox() const override { return Box; }

private:
	Log& Events;
	std::string Name;
	scene::E_SCENE_NODE_RENDER_PASS Pass;
	core::aabbox3df Box{-1, -1, -1, 1, 1, 1};
};

//! Registers for the pre-render pass and, there, draws the scene again with itself as callbacks,
//! as a water node does for its reflection. It also asks for the overlay pass every time.
class CReflectingNode : public scene::ISceneNode, public scene::ISceneDrawCallbacks
{
public:
	CReflectingNode(scene::ISceneManager* smgr, Log& log)
	    : ISceneNode(smgr->getRootSceneNode(), smgr), Events(log)
	{
	}
	void OnRegisterSceneNode() override
	{
		// The registration walk of the nested drawing comes through here too, so both requests are
		// made again while the reflection is being drawn. The expected log shows that this leads
		// neither to a second reflection nor to a second overlay render.
		CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
		context->registerNodeForPreRenderPass(this);
		context->registerNodeForOverlayPass(this);
		ISceneNode::OnRegisterSceneNode();
	}
	void render() override
	{
		CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
		// The same method serves both passes, so the context has to be asked which one is running.
		// Without the early return the overlay pass would start another reflection.
		if (context->isOverlayPassRunning())
		{
			Events.push_back("overlay");
			return;
		}
		Events.push_back("reflection begins");
		// Passing itself as the callbacks brings OnPreDraw and OnCameraTransformationsSet into the
		// middle of this call, between the two log entries.
		Nested = context->drawSceneWithCallbacks(this);
		Events.push_back("reflection ends");
	}
	void OnPreDraw(video::IVideoDriver* driver) override { Events.push_back("pre-draw"); }
	void OnCameraTransformationsSet(video::IVideoDriver* driver) override
	{
		Events.push_back("camera set");
		// Asks for a further drawing while one with callbacks is under way. The answer is kept so
		// that the test can see it was refused.
		NestedAgain = CVindelSceneContext::get(SceneManager)->drawSceneWithCallbacks(nullptr);
	}
	const core::aabbox3df& getBoundingBox() const override { return Box; }

	bool Nested = false;
	// Starts as true so that only a call that was really made and refused can turn it false.
	bool NestedAgain = true;

private:
	Log& Events;
	core::aabbox3df Box{-1, -1, -1, 1, 1, 1};
};

// Owns the device, the manager and the context that a test works on. The log is a member as well,
// so it is still there when TearDown detaches the context and queued nodes report their deletion.
class EngineSceneContext : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Timer = Device->getTimer();
		// With the clock stopped, due times can be checked to the millisecond. Starting at 1000
		// rather than 0 keeps a recorded start time apart from the 0 that means no drawing yet.
		Timer->stop();
		Timer->setTime(1000);
		// A separate manager, so the device's own one stays without a context; the first test
		// relies on that.
		Smgr = Device->getSceneManager()->createNewSceneManager(false);
		Context = CVindelSceneContext::attach(Smgr, Timer);
	}
	void TearDown() override
	{
		if (Context)
		{
			// Detaching comes first because it still works on the manager's nodes, which must
			// exist until then. Some tests have detached already, so this call must also be
			// harmless the second time.
			Context->detach();
			Context->drop();
		}
		Smgr->drop();
		// Goes last, since the manager and the timer came from the device.
		Device->drop();
	}

	// After the drop the node holds the only reference, so the returned pointer is good only as
	// long as the node keeps the behaviour.
	CRecordingBehaviour* addBehaviour(scene::ISceneNode* node, const char* name)
	{
		CRecordingBehaviour* behaviour = new CRecordingBehaviour(Events, name);
		node->addAnimator(behaviour);
		behaviour->drop();
		return behaviour;
	}

	SEvent mouseEvent() const
	{
		SEvent event;
		event.EventType = EET_MOUSE_INPUT_EVENT;
		// A button release and not a move, so it also reaches receivers that are registered
		// without interest in mouse moves.
		event.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
		event.MouseInput.X = 10;
		event.MouseInput.Y = 10;
		event.MouseInput.Wheel = 0;
		event.MouseInput.ButtonStates = 0;
		event.MouseInput.Shift = false;
		event.MouseInput.Control = false;
		return event;
	}

	IrrlichtDevice* Device = nullptr;
	ITimer* Timer = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	CVindelSceneContext* Context = nullptr;
	Log Events;
};
} // namespace

TEST_F(EngineSceneContext, IsReachedFromItsOwnManagerOnly)
{
	EXPECT_EQ(CVindelSceneContext::get(Smgr), Context);
	// A manager without a context yields null rather than the context of some other manager.
	EXPECT_EQ(CVindelSceneContext::get(Device->getSceneManager()), nullptr);
	scene::ISceneManager* other = Device->getSceneManager()->createNewSceneManager(false);
	CVindelSceneContext* otherContext = CVindelSceneContext::attach(other, Timer);
	EXPECT_EQ(CVindelSceneContext::get(other), otherContext);
	EXPECT_EQ(CVindelSceneContext::get(Smgr), Context);

	// The flag belongs to one manager: setting it on the second must leave the first untouched.
	CVindelSceneContext::setReloaded(other, true);
	EXPECT_TRUE(CVindelSceneContext::isReloaded(other));
	EXPECT_FALSE(CVindelSceneContext::isReloaded(Smgr));
	EXPECT_FALSE(CVindelSceneContext::isEditorMode(Smgr));
	// Editor mode is read from the manager's parameters, so setting the attribute is enough; the
	// context itself is not told.
	Smgr->getParameters()->setAttribute(CVindelSceneContext::EDITOR_PARAMETER, true);
	EXPECT_TRUE(CVindelSceneContext::isEditorMode(Smgr));
	EXPECT_FALSE(CVindelSceneContext::isEditorMode(nullptr));

	// Detaching ends the lookup at once, although the context still exists until the reference
	// from attach is dropped.
	otherContext->detach();
	EXPECT_EQ(CVindelSceneContext::get(other), nullptr);
	otherContext->drop();
	other->drop();
}

TEST_F(EngineSceneContext, SceneStartTimeIsTheFirstDrawingPass)
{
	// Zero stands for a scene that has not been drawn yet.
	EXPECT_EQ(Context->getSceneStartTime(), 0u);
	Context->drawAll();
	EXPECT_EQ(Context->getSceneStartTime(), 1000u);
	Timer->setTime(2500);
	Context->drawAll();
	// The second pass, at 2500, must not overwrite the time taken by the first.
	EXPECT_EQ(Context->getSceneStartTime(), 1000u);
}

TEST_F(EngineSceneContext, DeletionWaitsUntilTheTimerHasPassedTheDueTime)
{
	scene::ISceneNode* node = Smgr->addEmptySceneNode();
	// Due at 1000 + 0 = 1000. The pass at 1000 leaves the node alone because the clock has to be
	// past the due time, not equal to it; at 1001 it goes.
	Context->addToDeletionQueue(node, 0);
	Context->drawAll();
	EXPECT_TRUE(isNodeInTree(Smgr->getRootSceneNode(), node))
	    << "a 0 ms entry survives the pass that queued it";
	Timer->setTime(1001);
	Context->drawAll();
	EXPECT_FALSE(isNodeInTree(Smgr->getRootSceneNode(), node));
	EXPECT_EQ(Context->getDeletionQueueSize(), 0u);

	scene::ISceneNode* later = Smgr->addEmptySceneNode();
	// The clock stands at 1001, so this entry is due at 1501 and the first pass that deletes it is
	// the one at 1502.
	Context->addToDeletionQueue(later, 500);
	Timer->setTime(1501);
	Context->drawAll();
	EXPECT_TRUE(isNodeInTree(Smgr->getRootSceneNode(), later)) << "due at 1501: not yet past";
	Timer->setTime(1502);
	Context->drawAll();
	EXPECT_FALSE(isNodeInTree(Smgr->getRootSceneNode(), later));

	// A null node is ignored and takes no place in the queue.
	Context->addToDeletionQueue(nullptr, 0);
	EXPECT_EQ(Context->getDeletionQueueSize(), 0u);
}

TEST_F(EngineSceneContext, DeletingANodeTellsSelectorCallbackAndBehavioursInOrder)
{
	scene::ISceneNode* node = Smgr->addEmptySceneNode();
	scene::ISceneNode* keeper = Smgr->addEmptySceneNode();
	scene::ITriangleSelector* selector = Smgr->createTriangleSelectorFromBoundingBox(node);
	scene::ITriangleSelector* kept = Smgr->createTriangleSelectorFromBoundingBox(keeper);
	node->setTriangleSelector(selector);
	// A collidable child goes with its parent: its geometry must leave the world too.
	scene::ISceneNode* child = Smgr->addEmptySceneNode(node);
	scene::ITriangleSelector* childSelector = Smgr->createTriangleSelectorFromBoundingBox(child);
	child->setTriangleSelector(childSelector);
	IVindelMetaTriangleSelector* world = createVindelMetaTriangleSelector();
	// Both the node's selector and its child's are in the world, together with one of an unrelated
	// node that has to stay.
	world->addTriangleSelector(selector);
	world->addTriangleSelector(childSelector);
	world->addTriangleSelector(kept);
	Context->setWorldSelector(world);
	CRecordingDeletionCallback callback;
	Context->setDeletionCallback(&callback);
	addBehaviour(node, "first");
	addBehaviour(node, "second");

	// Keeps the node alive past its deletion, so its parent and reference count can be read
	// afterwards.
	node->grab();
	Context->addToDeletionQueue(node, 10);
	// Queued at 1000 with a delay of 10, the entry is due at 1010, so 1011 is the first time that
	// lets it through.
	Timer->setTime(1011);
	Context->drawAll();

	EXPECT_EQ(Events, (Log{"first:deleted", "second:deleted"}));
	// One call for the queued node. The child has a selector too, but gets no call of its own.
	ASSERT_EQ(callback.Calls.size(), 1u);
	EXPECT_EQ(callback.Calls[0].first, selector);
	EXPECT_EQ(callback.Calls[0].second, node);
	// Of the three selectors only the unrelated one is left: the child's geometry went although
	// only the parent was queued.
	ASSERT_EQ(world->getSelectorCount(), 1u);
	EXPECT_EQ(world->getSelector(0), kept);
	EXPECT_EQ(node->getParent(), nullptr);
	EXPECT_EQ(node->getReferenceCount(), 1) << "the queue let go of its reference";
	node->drop();
	selector->drop();
	childSelector->drop();
	kept->drop();
	world->drop();
}

TEST_F(EngineSceneContext, ANodeQueuedTwiceIsDeletedOnceAndReleasedFully)
{
	scene::ISceneNode* node = Smgr->addEmptySceneNode();
	addBehaviour(node, "b");
	node->grab();
	// The tree's reference and the one just grabbed make 2. Each queue entry adds one, giving 4
	// below.
	const s32 references = node->getReferenceCount();
	Context->addToDeletionQueue(node, 5000);
	Context->addToDeletionQueue(node, 0);
	EXPECT_EQ(node->getReferenceCount(), references + 2);
	// Only the second entry is due, at 1000; the first would wait until 6000. Deleting the node
	// takes out both entries and their two references, and the tree gives up its own, so 4 falls
	// to the single one held here.
	Timer->setTime(1001);
	Context->drawAll();
	EXPECT_EQ(node->getParent(), nullptr);
	EXPECT_EQ(Events, (Log{"b:deleted"}));
	EXPECT_EQ(Context->getDeletionQueueSize(), 0u);
	EXPECT_EQ(node->getReferenceCount(), 1);
	node->drop();
}

TEST_F(EngineSceneContext, DetachDeletesEveryQueuedNodeDueOrNot)
{
	scene::ISceneNode* a = Smgr->addEmptySceneNode();
	scene::ISceneNode* b = Smgr->addEmptySceneNode();
	addBehaviour(a, "a");
	addBehaviour(b, "b");
	Context->addToDeletionQueue(a, 100000);
	// 1000 + 0xFFFFFFFF wraps round to 999 in 32 bits. A plain comparison with the clock would
	// take that for a time already past.
	Context->addToDeletionQueue(b, 0xFFFFFFFFu);
	Context->drawAll();
	Timer->setTime(5000);
	Context->drawAll();
	EXPECT_TRUE(Events.empty()) << "a delay that wraps the clock must not make the entry due at once";
	// Neither entry is due, yet both nodes are deleted, in the order they were queued, and their
	// behaviours are told.
	Context->detach();
	EXPECT_EQ(Events, (Log{"a:deleted", "b:deleted"}));
	EXPECT_TRUE(Smgr->getRootSceneNode()->getChildren().empty());
	EXPECT_EQ(CVindelSceneContext::get(Smgr), nullptr);
}

TEST_F(EngineSceneContext, ClearingTheSceneProcessesTheQueueFirst)
{
	scene::ISceneNode* node = Smgr->addEmptySceneNode();
	addBehaviour(node, "n");
	// Due only at 101000, so the deletion notice below can come only from clearing the scene.
	Context->addToDeletionQueue(node, 100000);
	Context->clearScene();
	EXPECT_EQ(Events, (Log{"n:deleted"}));
	EXPECT_EQ(Context->getDeletionQueueSize(), 0u);
	EXPECT_TRUE(Smgr->getRootSceneNode()->getChildren().empty());
}

TEST_F(EngineSceneContext, EventRegistrationKeepsOneEntryAndOneReference)
{
	CRecordingBehaviour* behaviour = new CRecordingBehaviour(Events, "b");
	// The repeated registration must add neither an entry nor a reference: one from new and one
	// from the context make 2. The null is ignored.
	Context->registerEventAnimator(behaviour);
	Context->registerEventAnimator(behaviour);
	Context->registerEventAnimator(nullptr);
	EXPECT_EQ(Context->getEventAnimatorCount(), 1u);
	EXPECT_EQ(behaviour->getReferenceCount(), 2);
	Context->unregisterEventAnimator(behaviour);
	EXPECT_EQ(Context->getEventAnimatorCount(), 0u);
	EXPECT_EQ(behaviour->getReferenceCount(), 1);
	// Taking out what is no longer registered must not drop a reference again, or the count of 1
	// would reach 0 and destroy the behaviour.
	Context->unregisterEventAnimator(behaviour);
	EXPECT_EQ(behaviour->getReferenceCount(), 1);

	Context->registerEventAnimator(behaviour);
	Context->detach();
	EXPECT_EQ(behaviour->getReferenceCount(), 1) << "detaching releases the registrations";
	behaviour->drop();
}

TEST_F(EngineSceneContext, EventsReachBehavioursInOrderUntilOneAbsorbs)
{
	CRecordingBehaviour* first = new CRecordingBehaviour(Events, "first");
	CRecordingBehaviour* absorbing = new CRecordingBehaviour(Events, "absorbing", true);
	CRecordingBehaviour* last = new CRecordingBehaviour(Events, "last");
	for (CRecordingBehaviour* b : {first, absorbing, last})
		Context->registerEventAnimator(b);
	// The result is true because the second receiver absorbed the event, and the third never hears
	// of it.
	EXPECT_TRUE(Context->postEventFromUser(mouseEvent()));
	EXPECT_EQ(Events, (Log{"first:event", "absorbing:event"}));

	// One that leaves the list while an earlier one handles the event does not hear of it.
	Events.clear();
	// Without the absorbing one, the walk would go on to the last receiver, so its silence can
	// only come from being unregistered by the first.
	Context->unregisterEventAnimator(absorbing);
	first->OnEventAction = [this, last]() { Context->unregisterEventAnimator(last); };
	// Takes the static way in, which finds the context through the manager. False means that no
	// receiver absorbed the event.
	EXPECT_FALSE(CVindelSceneContext::postSceneEvent(Smgr, mouseEvent()));
	EXPECT_EQ(Events, (Log{"first:event"}));
	for (CRecordingBehaviour* b : {first, absorbing, last})
		b->drop();
}

TEST_F(EngineSceneContext, AReceiverLetGoDuringAWalkLivesUntilTheWalkIsOver)
{
	CRecordingBehaviour* first = new CRecordingBehaviour(Events, "first");
	CRecordingBehaviour* later = new CRecordingBehaviour(Events, "later");
	bool laterGone = false;
	later->Gone = &laterGone;
	Context->registerEventAnimator(first);
	Context->registerEventAnimator(later);
	later->drop(); // the registration holds the only reference
	// Starts as true so that the check fails if the action never runs.
	bool goneDuringWalk = true;
	first->OnEventAction = [&]()
	{
		// Gives up the last reference in the middle of the walk. The context has to keep the
		// object alive until the walk ends, as it may still hold a pointer to it.
		Context->unregisterEventAnimator(later);
		goneDuringWalk = laterGone;
	};
	Context->postEventFromUser(mouseEvent());
	EXPECT_FALSE(goneDuringWalk);
	EXPECT_TRUE(laterGone) << "released once the walk is over";
	EXPECT_EQ(Events, (Log{"first:event"}));
	first->drop();
}

TEST_F(EngineSceneContext, MouseMovesPassByReceiversThatNeverActOnThem)
{
	CRecordingBehaviour* moves = new CRecordingBehaviour(Events, "moves");
	CRecordingBehaviour* buttons = new CRecordingBehaviour(Events, "buttons");
	Context->registerEventAnimator(moves);
	// The false declines mouse moves only; other mouse events still arrive, in order of
	// registration.
	Context->registerEventAnimator(buttons, false);
	SEvent move = mouseEvent();
	move.MouseInput.Event = EMIE_MOUSE_MOVED;
	Context->postEventFromUser(move);
	EXPECT_EQ(Events, (Log{"moves:event"}));
	Events.clear();
	Context->postEventFromUser(mouseEvent());
	EXPECT_EQ(Events, (Log{"moves:event", "buttons:event"}));
	moves->drop();
	buttons->drop();
}

TEST_F(EngineSceneContext, TheActiveCameraHearsEventsFirst)
{
	scene::ICameraSceneNode* camera = Smgr->addCameraSceneNode();
	camera->setInputReceiverEnabled(true);
	Smgr->setActiveCamera(camera);
	CRecordingBehaviour* registered = new CRecordingBehaviour(Events, "registered");
	Context->registerEventAnimator(registered);

	// The camera may receive input but has nothing that absorbs this event, so it travels on to
	// the registered behaviour and the result is false.
	EXPECT_FALSE(Context->postEventFromUser(mouseEvent()));
	EXPECT_EQ(Events, (Log{"registered:event"}));

	// The engine's first-person camera absorbs its movement keys.
	Smgr->setActiveCamera(Smgr->addCameraSceneNodeFPS());
	Events.clear();
	SEvent key;
	key.EventType = EET_KEY_INPUT_EVENT;
	key.KeyInput.Key = KEY_UP;
	key.KeyInput.PressedDown = true;
	key.KeyInput.Char = 0;
	key.KeyInput.Shift = false;
	key.KeyInput.Control = false;
	// The camera takes the key before the registered behaviour is asked, so the result is true and
	// the log stays empty.
	EXPECT_TRUE(Context->postEventFromUser(key));
	EXPECT_TRUE(Events.empty());
	registered->drop();
}

TEST_F(EngineSceneContext, FogGoesToTheDriverWithTheSceneSwitch)
{
	video::IVideoDriver* driver = Smgr->getVideoDriver();
	CProbeNode* probe = new CProbeNode(Smgr->getRootSceneNode(), Smgr, Events, "probe", false);
	// The values are only handed over during a drawing pass, so the driver is queried after
	// drawAll.
	Context->setFog(true, 0.02f, video::SColor(0xFF102030));
	Context->drawAll();

	video::SColor color;
	video::E_FOG_TYPE type;
	f32 start, end, density;
	bool pixelFog, rangeFog;
	driver->getFog(color, type, start, end, density, pixelFog, rangeFog);
	EXPECT_EQ(color.color, 0xFF102030u);
	EXPECT_EQ(type, video::EFT_FOG_EXP);
	// setFog takes neither a start nor an end. Exponential fog is governed by its density, but the
	// two values are pinned here all the same.
	EXPECT_FLOAT_EQ(start, 50.f);
	EXPECT_FLOAT_EQ(end, 100.f);
	EXPECT_FLOAT_EQ(density, 0.02f);
	EXPECT_FALSE(pixelFog);
	EXPECT_FALSE(rangeFog);
	EXPECT_TRUE(CVindelVideoDriverExtras::get(driver)->isSceneFogEnabled());

	Context->setFog(false, 0.02f, video::SColor(0xFF102030));
	Context->drawAll();
	EXPECT_FALSE(CVindelVideoDriverExtras::get(driver)->isSceneFogEnabled());

	// A node that switches fog off for its own draw (as water does) is obeyed in the same pass.
	Context->setFog(true, 0.02f, video::SColor(0xFF102030));
	probe->BeforeProbe = [driver]() { CVindelVideoDriverExtras::get(driver)->setSceneFogEnabled(false); };
	Context->drawAll();
	// One entry for each of the three drawings: fog on, fog off by the scene switch, and fog on
	// again but switched off by the node just before its probe.
	EXPECT_EQ(probe->MaterialFog, (std::vector<bool>{true, false, false}));
	probe->drop();
}

TEST_F(EngineSceneContext, OverlayNodesRenderAfterTheThreeDPasses)
{
	// Created first, so it comes first in the tree; being logged last shows that the pass decides
	// the order and not the tree.
	CProbeNode* overlay = new CProbeNode(Smgr->getRootSceneNode(), Smgr, Events, "overlay", true);
	CProbeNode* solid = new CProbeNode(Smgr->getRootSceneNode(), Smgr, Events, "solid", false);
	const s32 references = overlay->getReferenceCount();
	Context->drawAll();
	EXPECT_EQ(Events, (Log{"solid:3d", "overlay:overlay"}));
	// Whatever the pass did with its registrations, no reference may be left behind.
	EXPECT_EQ(overlay->getReferenceCount(), references);

	// A drawing that bypasses the context leaves no stale registration for the next pass.
	Events.clear();
	// This walk registers the overlay node with the context, but the overlay pass does not run. If
	// that entry survived, the next drawing would render the node twice.
	Smgr->drawAll();
	Context->drawAll();
	EXPECT_EQ(Events, (Log{"solid:3d", "solid:3d", "overlay:overlay"}));
	overlay->drop();
	solid->drop();
}

TEST_F(EngineSceneContext, PreRenderNodesDrawTheSceneAgainWithCallbacksAfterTheCameraPass)
{
	CPassNode* camera = new CPassNode(Smgr, Events, "camera pass", scene::ESNRP_CAMERA);
	CPassNode* solid = new CPassNode(Smgr, Events, "solid", scene::ESNRP_SOLID);
	CReflectingNode* water = new CReflectingNode(Smgr, Events);
	Context->drawAll();
	EXPECT_TRUE(water->Nested);
	// The outer drawing logs its camera pass and solid node before the water renders. Everything
	// between the reflection's begin and end belongs to the nested drawing, where the camera
	// callback comes after the camera pass and before the solid node. The overlay is logged once,
	// by the outer drawing.
	EXPECT_EQ(Events, (Log{"camera pass", "solid", "reflection begins", "pre-draw", "camera pass",
	                       "camera set", "solid", "reflection ends", "overlay"}));
	EXPECT_FALSE(water->NestedAgain) << "a drawing with callbacks cannot start inside another";
	EXPECT_FALSE(Context->isDrawingWithCallbacks());

	// The next frame registers afresh; nothing is left over from the nested drawing.
	Events.clear();
	Context->drawAll();
	// The log was cleared, so these count the second frame alone. Zero would mean lost
	// registrations, two would mean leftovers.
	EXPECT_EQ(std::count(Events.begin(), Events.end(), "reflection begins"), 1);
	EXPECT_EQ(std::count(Events.begin(), Events.end(), "overlay"), 1);
	// The list type is written out because the three pointers have different classes and no common
	// type could be deduced.
	for (scene::ISceneNode* node : std::initializer_list<scene::ISceneNode*>{camera, solid, water})
		node->drop();
}

namespace
{
//! Moves its own node under another while the scene animates, as a script may.
class CReparentingBehaviour : public scene::ISceneNodeAnimator
{
public:
	CReparentingBehaviour(CVindelSceneContext* context, scene::ISceneNode* newParent)
		: Context(context), NewParent(newParent)
	{
	}
	// Moving the node right here would change the child list that the animation walk is going
	// through. The parent is read back immediately to record that the move was put off.
	void animateNode(scene::ISceneNode* node, u32) override
	{
		Context->setParentWhenSafe(node, NewParent);
		ParentDuringWalk = node->getParent();
	}
	// Cloning is not supported; these tests copy no nodes.
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override { return nullptr; }
	CVindelSceneContext* Context;
	scene::ISceneNode* NewParent;
	scene::ISceneNode* ParentDuringWalk = nullptr;
};
} // namespace

TEST_F(EngineSceneContext, ParentChangesDuringDrawingWaitUntilTheWalkIsOver)
{
	scene::ISceneNode* root = Smgr->getRootSceneNode();
	scene::ISceneNode* moved = Smgr->addEmptySceneNode(root);
	scene::ISceneNode* target = Smgr->addEmptySceneNode(root);
	CReparentingBehaviour* behaviour = new CReparentingBehaviour(Context, target);
	moved->addAnimator(behaviour);
	behaviour->drop();
	Context->drawAll();
	// The parent seen inside the walk is still the old one, and by the time drawAll returns the
	// move has been made.
	EXPECT_EQ(behaviour->ParentDuringWalk, root);
	EXPECT_EQ(moved->getParent(), target);
	// Outside a walk the move happens at once.
	Context->setParentWhenSafe(moved, root);
	EXPECT_EQ(moved->getParent(), root);
}

TEST_F(EngineSceneContext, MembershipInsideAWalkFollowsDeletionsMovesAndUnannouncedNodes)
{
	scene::ISceneNode* root = Smgr->getRootSceneNode();
	scene::ISceneNode* doomed = Smgr->addEmptySceneNode();
	scene::ISceneNode* doomedChild = Smgr->addEmptySceneNode(doomed);
	scene::ISceneNode* mover = Smgr->addEmptySceneNode();
	// Passing null as the parent still puts the node under the root. The grab followed by remove
	// leaves a living node that belongs to no tree.
	scene::ISceneNode* outside = Smgr->addEmptySceneNode(nullptr);
	outside->grab();
	outside->remove();

	// From here until the end call, membership may be answered from an index, so the changes below
	// check that it keeps up with the tree.
	CVindelSceneContext::beginTrustedWalk();
	EXPECT_TRUE(Context->containsNode(root));
	EXPECT_TRUE(Context->containsNode(doomedChild)) << "the index is built from the tree";
	EXPECT_FALSE(Context->containsNode(outside));
	scene::ISceneNode* late = Smgr->addEmptySceneNode(mover);
	EXPECT_TRUE(Context->containsNode(late)) << "a node added without notice is found by the walk";

	Context->addToDeletionQueue(doomed, 0);
	// The entry is due at 1000 and the clock stands at 1000, so an ordinary pass would leave it;
	// passing true deletes it regardless.
	Context->processDeletionQueue(true);
	// Nothing holds these two nodes any longer, so the pointers serve as bare addresses and the
	// lookup must not follow them.
	EXPECT_FALSE(Context->containsNode(doomed));
	EXPECT_FALSE(Context->containsNode(doomedChild)) << "the children leave with their parent";

	// Outside a drawing the move is made at once, even within a trusted walk. The new parent is
	// not in the scene, so the whole subtree leaves the index, and it has to come back whole as
	// well.
	Context->setParentWhenSafe(mover, outside);
	EXPECT_FALSE(Context->containsNode(mover)) << "moved out of the tree";
	EXPECT_FALSE(Context->containsNode(late));
	Context->setParentWhenSafe(mover, root);
	EXPECT_TRUE(Context->containsNode(late)) << "and back in";
	CVindelSceneContext::endTrustedWalk();

	// Outside a walk nothing is known of what other code did: the tree itself answers.
	mover->remove();
	// The removal gave up the last reference to the node and so to its child. Both questions must
	// be settled by comparing addresses with what is in the tree.
	EXPECT_FALSE(Context->containsNode(mover));
	EXPECT_FALSE(isNodeInScene(Smgr, late));
	outside->drop();
}
