#include "scripting/SpidermonkeyProcess.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <js/Initialization.h>

namespace
{
std::once_flag InitialiseOnce;
bool Initialised = false;
std::atomic<int> LiveContexts(0);
thread_local bool ThreadHoldsContext = false;

void shutDownAtExit()
{
	// A context still alive at exit belongs to an engine that was never released; shutting the
	// library down under it would free what it still uses.
	if (LiveContexts.load() == 0)
		JS_ShutDown();
}

void initialise()
{
	Initialised = JS_Init();
	if (Initialised)
		atexit(&shutDownAtExit);
}
} // namespace

bool acquireSpidermonkeyContext()
{
	std::call_once(InitialiseOnce, &initialise);
	if (!Initialised || ThreadHoldsContext)
		return false;
	ThreadHoldsContext = true;
	++LiveContexts;
	return true;
}

void releaseSpidermonkeyContext()
{
	if (!ThreadHoldsContext)
		return;
	ThreadHoldsContext = false;
	--LiveContexts;
}
