// Cost of script natives and of the per-frame event call, side by side with bare SpiderMonkey in
// the same context: an empty JSNative, a JSNative doing a typical native's work by hand, and the
// same function called by name without the engine around it; and natives that take a node on a
// 10-node and a 10,000-node scene, whose validity test asks the scene's membership index, beside
// the same call on the large scene without a scene context, where the test walks the tree; and
// property writes that go through the list of all a node's attributes or set the node directly.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <jsapi.h>
#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include <irrlicht.h>

#include "engine/CVindelSceneContext.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "scripting/CScriptArguments.h"
#include "scripting/CSpidermonkeyScriptEngine.h"
#include "scripting/ScriptPreludes.h"

using namespace irr;

namespace
{
const int NATIVE_CALLS = 1000000;
const int FRAME_CALLS = 100000;
const int ROUNDS = 5;

scene::ISceneNode* BenchNode = nullptr;
volatile s32 Sink = 0;

bool bareEmpty(JSContext* context, unsigned argc, JS::Value* vp)
{
	JS::CallArgsFromVp(argc, vp).rval().setUndefined();
	return true;
}

//! A typical native by hand: a node and three numbers in, an integer out.
bool bareTypical(JSContext* context, unsigned argc, JS::Value* vp)
{
	JS::CallArgs call = JS::CallArgsFromVp(argc, vp);
	double numbers[3] = {0, 0, 0};
	for (unsigned i = 1; i < 4 && i < call.length(); ++i)
		if (!JS::ToNumber(context, call[i], &numbers[i - 1]))
			return false;
	Sink = s32(numbers[0] + numbers[1] + numbers[2]) + (call.get(0).isObject() ? 1 : 0);
	call.rval().setInt32(Sink);
	return true;
}

void engineEmpty(IScriptEngine* engine) {}

//! The same work through the engine: arguments as attributes, one result.
void engineTypical(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 4 || arguments.type(0) != io::EAT_USER_POINTER)
		return;
	Sink = s32(arguments.getFloat(1) + arguments.getFloat(2) + arguments.getFloat(3)) + 1;
	engine->setReturnValueInt(Sink);
}

void makeNode(IScriptEngine* engine)
{
	engine->setReturnValueSceneNode(BenchNode);
}

double nowNs()
{
	return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
	                  std::chrono::steady_clock::now().time_since_epoch())
	                  .count());
}

//! A scene of count empty nodes under the root; the last one, which a walk of the tree meets last,
//! is the script's "probe".
scene::ISceneManager* makeScene(IrrlichtDevice* device, int count, scene::ISceneNode*& last)
{
	scene::ISceneManager* smgr = device->getSceneManager()->createNewSceneManager(false);
	for (int i = 0; i < count; ++i)
		last = smgr->addEmptySceneNode();
	return smgr;
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

//! Nanoseconds per call of a script loop calling function with the arguments, minus the empty loop.
double timeScriptLoop(CSpidermonkeyScriptEngine* engine, const std::string& call, double loopCost,
                      int calls = NATIVE_CALLS)
{
	const std::string code = "for (var i = 0; i < " + std::to_string(calls) + "; ++i) " + call + ";";
	std::vector<double> samples;
	for (int round = 0; round < ROUNDS; ++round)
	{
		const double start = nowNs();
		engine->executeCode(code.c_str(), "bench");
		samples.push_back((nowNs() - start) / calls - loopCost);
	}
	return median(samples);
}

template <typename CALL> double timeCalls(CALL call)
{
	std::vector<double> samples;
	for (int round = 0; round < ROUNDS; ++round)
	{
		const double start = nowNs();
		for (int i = 0; i < FRAME_CALLS; ++i)
			call();
		samples.push_back((nowNs() - start) / FRAME_CALLS);
	}
	return median(samples);
}

void printRow(const c8* what, double ns, double baseline)
{
	printf("  %-52s %9.1f ns  %6.2fx\n", what, ns, baseline > 0 ? ns / baseline : 0.0);
}
} // namespace

int main()
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	if (!device)
		return 1;
	device->getLogger()->setLogLevel(ELL_WARNING);
	BenchNode = device->getSceneManager()->addEmptySceneNode();
	BenchNode->setID(7);
	CSpidermonkeyScriptEngine* engine = new CSpidermonkeyScriptEngine(device, nullptr, true, false);
	if (!engine->isReady())
		return 1;
	JSContext* context = engine->getContext();
	JS::RootedObject global(context, engine->getGlobalObject());
	JS_DefineFunction(context, global, "bareEmpty", &bareEmpty, 0, 0);
	JS_DefineFunction(context, global, "bareTypical", &bareTypical, 0, 0);
	engine->registerFunction(&engineEmpty, "engineEmpty");
	engine->registerFunction(&engineTypical, "engineTypical");
	engine->registerFunction(&makeNode, "makeNode");
	engine->executeCode("var node = makeNode(); var x = 1.5;", "bench");

	const double loop = timeScriptLoop(engine, "x = x", 0.0);
	const double bareEmptyNs = timeScriptLoop(engine, "bareEmpty()", loop);
	const double bareTypicalNs = timeScriptLoop(engine, "bareTypical(node, x, 2, 3.25)", loop);
	const double engineEmptyNs = timeScriptLoop(engine, "engineEmpty()", loop);
	const double engineTypicalNs = timeScriptLoop(engine, "engineTypical(node, x, 2, 3.25)", loop);
	const double findByIdNs = timeScriptLoop(engine, "orvGetSceneNodeFromId(7)", loop);

	printf("One native call from script (median of %d rounds of %d calls, empty loop subtracted)\n", ROUNDS,
	       NATIVE_CALLS);
	printRow("bare SpiderMonkey: empty JSNative", bareEmptyNs, bareEmptyNs);
	printRow("bare SpiderMonkey: typical work by hand", bareTypicalNs, bareEmptyNs);
	printRow("engine dispatcher: empty handler", engineEmptyNs, bareEmptyNs);
	printRow("engine dispatcher: typical native (node, 3 numbers)", engineTypicalNs, bareEmptyNs);
	printRow("engine: orvGetSceneNodeFromId on a small scene", findByIdNs, bareEmptyNs);

	struct SSceneCase
	{
		const c8* Name;
		int Nodes;
		bool Context;
	};
	const SSceneCase sceneCases[] = {{"10 nodes", 10, true},
	                                 {"10,000 nodes", 10000, true},
	                                 {"10,000 nodes, tree walk (no context)", 10000, false}};
	const c8* const nodeCalls[] = {"orvGetSceneNodeChildCount(probe)",
	                               "orvGetSceneNodeProperty(probe, 'Visible')",
	                               "orvGetSceneNodeProperty(probe, 'Position')"};
	printf("Node-taking natives on the probe, the last node of the scene's tree\n");
	for (const c8* call : nodeCalls)
	{
		double small = 0.0;
		for (const SSceneCase& sceneCase : sceneCases)
		{
			scene::ISceneNode* probe = nullptr;
			scene::ISceneManager* smgr = makeScene(device, sceneCase.Nodes, probe);
			CVindelSceneContext* sceneContext =
			    sceneCase.Context ? CVindelSceneContext::attach(smgr, device->getTimer()) : nullptr;
			engine->setSceneManager(smgr);
			BenchNode = probe;
			engine->executeCode("var probe = makeNode();", "bench");
			// The walk costs too much for a million calls: a thousandth of them, scaled.
			const double ns = sceneCase.Context ? timeScriptLoop(engine, call, loop)
			                                    : timeScriptLoop(engine, call, loop, NATIVE_CALLS / 1000);
			if (small == 0.0)
				small = ns;
			const std::string what = std::string(call) + ", " + sceneCase.Name;
			printf("  %-72s %9.1f ns  %8.2fx empty JSNative  %8.2fx the 10-node scene\n", what.c_str(), ns,
			       ns / bareEmptyNs, ns / small);
			engine->setSceneManager(nullptr);
			if (sceneContext)
			{
				sceneContext->detach();
				sceneContext->drop();
			}
			smgr->drop();
		}
	}

	// Writes: the system's mesh node is set directly, the engine's empty node through the list of
	// all its attributes, written and read back.
	struct SWriteCase
	{
		const c8* Name;
		bool Mesh;
	};
	const SWriteCase writeCases[] = {{"engine's empty node (attribute list)", false},
	                                 {"mesh node (set directly)", true}};
	const c8* const writeCalls[] = {"orvSetSceneNodeProperty(probe, 'Position', x, 2, 3)",
	                                "orvSetSceneNodeProperty(probe, 'Visible', true)"};
	printf("Node property writes on a 10-node scene\n");
	for (const SWriteCase& writeCase : writeCases)
	{
		scene::ISceneNode* probe = nullptr;
		scene::ISceneManager* smgr = makeScene(device, 10, probe);
		if (writeCase.Mesh)
		{
			probe = new CVindelMeshSceneNode(smgr->getRootSceneNode(), smgr, -1);
			probe->drop();
		}
		CVindelSceneContext* sceneContext = CVindelSceneContext::attach(smgr, device->getTimer());
		engine->setSceneManager(smgr);
		BenchNode = probe;
		engine->executeCode("var probe = makeNode();", "bench");
		for (const c8* call : writeCalls)
		{
			const double ns = timeScriptLoop(engine, call, loop);
			const std::string what = std::string(call) + ", " + writeCase.Name;
			printf("  %-72s %9.1f ns  %8.2fx empty JSNative\n", what.c_str(), ns, ns / bareEmptyNs);
		}
		engine->setSceneManager(nullptr);
		sceneContext->detach();
		sceneContext->drop();
		smgr->drop();
	}

	engine->executeCode(FRAME_EVENTS_PRELUDE, "bench");
	engine->executeCode(
	    "var frames = 0; for (var i = 0; i < 10; ++i) orvRegisterOnFrameEvent(function() { ++frames; });",
	    "bench");
	const double engineFrameNs =
	    timeCalls([&]() { engine->callFunction("orvInternalCallFrameEventFunctions"); });
	const double bareFrameNs = timeCalls(
	    [&]()
	    {
		    JS::RootedValue result(context);
		    JS_CallFunctionName(context, global, "orvInternalCallFrameEventFunctions",
		                        JS::HandleValueArray::empty(), &result);
	    });
	printf("Frame-event call with ten registered frame functions (median of %d rounds of %d calls)\n", ROUNDS,
	       FRAME_CALLS);
	printRow("bare SpiderMonkey: JS_CallFunctionName", bareFrameNs, bareFrameNs);
	printRow("engine: callFunction", engineFrameNs, bareFrameNs);

	engine->drop();
	device->drop();
	return 0;
}
