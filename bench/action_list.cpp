// Cost of running an action list of 1,000 set-or-change-a-variable actions ("Add (+)" of the
// literal 1 to one of 20 variables), against the same 1,000 updates done without the list: on the
// variable objects directly, and on a bare array of floats. Each figure is the best of a few runs
// of many list passes, in nanoseconds per pass and per update.

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/CVindelVariable.h"
#include "actions/CVindelVariableStore.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace irr;

namespace
{
// Runs the same additions in three ways and compares their times: through an action list that
// finds its variables by name, on variable objects, and on plain floats. A small control interface
// stands in for the player and leads variable requests to a store; it has to be set in the
// services before the list runs. Each way does 5 x 2,000 passes, so all three must end on the same
// totals, which main checks before it reports success.
const int ACTIONS = 1000;
// ACTIONS has to stay a multiple of this, or the variables would gain different amounts and the
// expected total would be wrong.
const int VARIABLES = 20;
const int PASSES = 2000;
const int RUNS = 5;

//! The player's variable operations over a variable store, as CPlayer offers them.
class CBenchControl : public IOrvControlInterface
{
public:
	// The store is borrowed: no reference is taken, so it must outlive the last call through this
	// object.
	explicit CBenchControl(CVindelVariableStore* store) : Store(store) {}
	IOrvVariable* getVariable(const c8* name, bool create) override
	{
		return Store->getVariable(name, create, nullptr);
	}
	CVindelVariableStore* getVariableStore() override { return Store; }
	void onVariableChanged(IOrvVariable* variable) override { Store->onVariableChanged(variable, nullptr); }
	bool storeOrLoadVariable(IOrvVariable* variable, bool load) override
	{
		return Store->storeOrLoadVariable(variable, load);
	}
	void switchToScene(const c8*) override {}
	void reloadScene(const c8*) override {}
	void setActiveCamera(scene::ICameraSceneNode*) override {}
	IScriptEngine* getScriptEngine() override { return nullptr; }
	irr::physics::IPhysicsSimulation* getPhysicsWorld() override { return nullptr; }
	void setRunningExtensionScript(scene::ISceneNodeAnimator*) override {}
	s32 registerActionHandler(IOrvActionHandler*) override { return 0; }
	IVideoStreamControl* getVideoStream(const c8*, bool, IOrvActionHandler*) override { return nullptr; }
	INetworkSupport* getNetworkSupport() override { return nullptr; }

private:
	CVindelVariableStore* Store;
};

std::string variableName(int index)
{
	// Names repeat every 20 actions: 0, 20 and 40 all give Counter0.
	return "Counter" + std::to_string(index % VARIABLES);
}

// A template, not a function pointer, so that the compiler can inline the pass and the call adds
// little to the bare loop's figure.
template <class F> double bestNanosecondsPerPass(F pass)
{
	double best = 1e30;
	for (int run = 0; run < RUNS; ++run)
	{
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < PASSES; ++i)
			pass();
		const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
		// Keeps the fastest run, since disturbances from the rest of the machine can only add
		// time.
		if (elapsed.count() / PASSES < best)
			best = elapsed.count() / PASSES;
	}
	return best;
}

IOrvActionHandler* buildList()
{
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	for (int i = 0; i < ACTIONS; ++i)
	{
		COrvActionSetOrChangeAVariable* action = new COrvActionSetOrChangeAVariable();
		action->VariableName = variableName(i).c_str();
		action->Operation = COrvActionSetOrChangeAVariable::OPERATION_ADD;
		// The operand is given as text, as a document would hold it, not as a number.
		action->Value = "1";
		list->addAction(action);
		// Gives up the creator's reference; the list keeps the action from here on.
		action->drop();
	}
	return list;
}

void report(const char* label, double nanoseconds, double baseline)
{
	printf("%-40s %12.0f ns/pass %9.1f ns/update %8.1fx\n", label, nanoseconds, nanoseconds / ACTIONS,
	       nanoseconds / baseline);
}
} // namespace

int main()
{
	kavrin::CKavrinServices* services = new kavrin::CKavrinServices(nullptr, nullptr);
	CVindelVariableStore* store = new CVindelVariableStore(nullptr, nullptr);
	CBenchControl control(store);
	// Must come before the list runs, as execute is given only null pointers and so no way to the
	// store.
	services->setControlInterface(&control);
	IOrvActionHandler* list = buildList();

	// The same updates on variable objects that are already at hand.
	std::vector<CVindelVariable*> direct(VARIABLES);
	for (CVindelVariable*& variable : direct)
		variable = new CVindelVariable();
	std::vector<float> bare(VARIABLES, 0.f);
	// Volatile forces every read and write to happen; otherwise the compiler could merge the
	// additions or drop them.
	volatile float* bareValues = bare.data();

	const double listNs = bestNanosecondsPerPass([&]() { list->execute(nullptr, nullptr); });
	const double directNs = bestNanosecondsPerPass(
	    [&]()
	    {
		    for (int i = 0; i < ACTIONS; ++i)
		    {
			    CVindelVariable* variable = direct[i % VARIABLES];
			    variable->setValueAsFloat(variable->getValueAsFloat() + 1.f);
		    }
	    });
	const double bareNs = bestNanosecondsPerPass(
	    [&]()
	    {
		    for (int i = 0; i < ACTIONS; ++i)
			    bareValues[i % VARIABLES] = bareValues[i % VARIABLES] + 1.f;
	    });

	// Every way did the same updates: each variable gained ACTIONS / VARIABLES per pass.
	const float expected = float(RUNS) * PASSES * (ACTIONS / VARIABLES);
	// Asks in other letter case than the actions used, so the check also needs names to match
	// regardless of case. With create false, a missing variable gives null and the check fails.
	IOrvVariable* first = control.getVariable("COUNTER0", false);
	// Exact comparison works here: 5 x 2,000 x 50 is 500,000, and a float holds whole numbers
	// exactly up to 16,777,216.
	const bool same = first && first->getValueAsFloat() == expected &&
	                  direct[0]->getValueAsFloat() == expected && bare[0] == expected;

	printf("%d actions over %d variables, best of %d runs of %d passes\n", ACTIONS, VARIABLES, RUNS, PASSES);
	report("action list (set-or-change, Add 1)", listNs, bareNs);
	report("direct updates on variable objects", directNs, bareNs);
	report("bare float array", bareNs, bareNs);
	printf("action list against direct updates: %.1fx (goal: at most 10x)\n", listNs / directNs);
	printf("results agree: %s\n", same ? "yes" : "NO");

	if (first)
		first->drop();
	for (CVindelVariable* variable : direct)
		variable->drop();
	list->drop();
	// The control is on the stack and points at the store, so the services must let go of it
	// before either goes away.
	services->setControlInterface(nullptr);
	store->drop();
	services->drop();
	return same ? 0 : 1;
}
