// Cost of handing one mouse event to a 10,000-node scene with 100, 1,000 and 10,000 registered click
// triggers, each on its own cube node, none of them under the cursor. Two events: a mouse move,
// which every trigger turns down at once, and a left-button release, for which every trigger tests
// that its node is still in the scene and casts its ray. Beside them: the engine's own scene manager
// handing the same event to its camera alone, the same number of bare virtual calls on trivial
// receivers, and what the release cost on top when each trigger's membership test was a walk of
// the tree (the same walks, timed here). Each figure is the best of a few runs, in microseconds per
// event.

#include <irrlicht.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "behaviours/CVindelAnimatorOnClick.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelNodeOperations.h"

using namespace irr;

namespace
{
const int RUNS = 5;
//! Each run repeats the event until at least this much time has passed.
const double RUN_MICROSECONDS = 20000.0;
const int SCENE_NODES = 10000;

//! A receiver that does nothing, reached through its interface like the triggers are.
class CBareReceiver : public IEventReceiver
{
public:
	bool OnEvent(const SEvent& event) override
	{
		Seen += event.MouseInput.X;
		return false;
	}
	long Seen = 0;
};

template <class F> double bestMicrosecondsPerCall(F call, int runs = RUNS)
{
	double best = 1e30;
	for (int run = 0; run < runs; ++run)
	{
		int calls = 0;
		const auto start = std::chrono::steady_clock::now();
		std::chrono::duration<double, std::micro> elapsed(0);
		while (elapsed.count() < RUN_MICROSECONDS)
		{
			call();
			++calls;
			elapsed = std::chrono::steady_clock::now() - start;
		}
		if (elapsed.count() / calls < best)
			best = elapsed.count() / calls;
	}
	return best;
}

SEvent mouseEvent(EMOUSE_INPUT_EVENT kind, s32 x, s32 y)
{
	SEvent event;
	event.EventType = EET_MOUSE_INPUT_EVENT;
	event.MouseInput.Event = kind;
	event.MouseInput.X = x;
	event.MouseInput.Y = y;
	event.MouseInput.Wheel = 0.f;
	event.MouseInput.ButtonStates = 0;
	event.MouseInput.Shift = false;
	event.MouseInput.Control = false;
	return event;
}

//! N cube nodes on a grid beside the line of sight, each with a click trigger that has learnt its
//! node and registered, as after the scene's first frame.
void addTriggers(scene::ISceneManager* smgr, int count)
{
	const int side = 100;
	for (int i = 0; i < count; ++i)
	{
		const core::vector3df position(f32(20 + (i % side) * 3), f32(20 + (i / side) * 3), 200.f);
		scene::ISceneNode* node = smgr->addCubeSceneNode(1.f, nullptr, -1, position);
		CVindelAnimatorOnClick* trigger = new CVindelAnimatorOnClick(smgr);
		node->addAnimator(trigger);
		trigger->drop();
	}
	// The rest of the scene: plain nodes far behind the camera.
	for (int i = count; i < SCENE_NODES; ++i)
		smgr->addEmptySceneNode(nullptr, -1)->setPosition(core::vector3df(0.f, 0.f, -1000.f));
	smgr->getRootSceneNode()->OnAnimate(0);
}

void measure(IrrlichtDevice* device, int count)
{
	scene::ISceneManager* smgr = device->getSceneManager()->createNewSceneManager(false);
	CVindelSceneContext* context = CVindelSceneContext::attach(smgr, device->getTimer());
	scene::ICameraSceneNode* camera =
	    smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100));
	camera->updateAbsolutePosition();
	camera->render();
	addTriggers(smgr, count);
	if (context->getEventAnimatorCount() != u32(count))
		std::printf("only %u of %d triggers registered\n", context->getEventAnimatorCount(), count);

	const SEvent move = mouseEvent(EMIE_MOUSE_MOVED, 320, 240);
	const SEvent release = mouseEvent(EMIE_LMOUSE_LEFT_UP, 320, 240);
	const double moveTime = bestMicrosecondsPerCall([&]() { context->postEventFromUser(move); });
	const double clickTime = bestMicrosecondsPerCall([&]() { context->postEventFromUser(release); });
	const double engineTime = bestMicrosecondsPerCall([&]() { smgr->postEventFromUser(release); });

	std::vector<CBareReceiver> receivers(count);
	std::vector<IEventReceiver*> list;
	for (CBareReceiver& receiver : receivers)
		list.push_back(&receiver);
	const double bareTime = bestMicrosecondsPerCall(
	    [&]()
	    {
		    for (IEventReceiver* receiver : list)
			    if (receiver->OnEvent(release))
				    break;
	    });

	// The membership test as a walk of the tree per trigger, for every trigger of the release.
	std::vector<scene::ISceneNode*> triggerNodes;
	for (scene::ISceneNode* child : smgr->getRootSceneNode()->getChildren())
		if (!child->getAnimators().empty())
			triggerNodes.push_back(child);
	long found = 0;
	const double walkTime = bestMicrosecondsPerCall(
	    [&]()
	    {
		    for (scene::ISceneNode* node : triggerNodes)
			    found += isNodeInTree(smgr->getRootSceneNode(), node);
	    },
	    count >= 10000 ? 1 : RUNS);

	std::printf("%6d triggers: move %8.2f us  release %9.2f us (%5.3f us per trigger beyond the bare calls) "
	            "| engine alone %6.3f us  bare calls %8.2f us | release/bare %6.1f | release with tree walks "
	            "%12.2f us, %7.1fx the release now\n",
	            count, moveTime, clickTime, (clickTime - bareTime) / count, engineTime, bareTime,
	            clickTime / bareTime, clickTime + walkTime, (clickTime + walkTime) / clickTime);
	if (found != 0 && found % long(triggerNodes.size()) != 0)
		std::printf("a trigger's node was missing from the tree\n");
	context->detach();
	context->drop();
	smgr->drop();
}
} // namespace

int main()
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(640, 480));
	if (!device)
	{
		std::printf("no null device\n");
		return 1;
	}
	device->getLogger()->setLogLevel(ELL_NONE);
	std::printf("one mouse event through the scene context of a %d-node scene, best of %d runs\n",
	            SCENE_NODES, RUNS);
	for (int count : {100, 1000, 10000})
		measure(device, count);
	device->drop();
	return 0;
}
