/*
 * Builds script engines and the HTTP request manager, and hands two of the creators to the
 * services object as function pointers.
 */
#include "scripting/ScriptEngineFactories.h"

#include "player/CNetworkSupport.h"
#include "scripting/CKavrinServices.h"
#include "scripting/CSpidermonkeyScriptEngine.h"
#include "scripting/ScriptFunctions.h"
#include "scripting/ScriptPreludes.h"

IScriptEngine* createPlayerScriptEngine(irr::IrrlichtDevice* device, IOrvSoundEngine* soundEngine)
{
	CSpidermonkeyScriptEngine* engine = new CSpidermonkeyScriptEngine(device, soundEngine, true, false);
	// An engine that failed to set up is still returned, not null, so the caller has an object to
	// drop.
	if (!engine->isReady())
		return engine;
	registerApplicationScriptFunctions(engine);
	registerPlayerSceneNodeScriptFunctions(engine);
	registerShaderScriptFunctions(engine);
	registerExtensionScriptFunctions(engine);
	// Runs after the registrations, so the natives above already exist when prelude code executes.
	runPlayerScriptPreludes(engine);
	return engine;
}

IScriptEngine* createServicesScriptEngine(irr::IrrlichtDevice* device, bool registerNatives,
                                          bool printResults)
{
	return new CSpidermonkeyScriptEngine(device, nullptr, registerNatives, printResults);
}

INetworkSupport* createCurlNetworkSupport()
{
	return new irr::net::CNetworkSupport();
}

void installScriptingServiceFactories()
{
	// Taken by reference, so the assignments change the shared table and not a copy.
	irr::kavrin::SKavrinFactories& factories = irr::kavrin::CKavrinServices::factories();
	factories.createScriptEngine = &createServicesScriptEngine;
	factories.createNetworkSupport = &createCurlNetworkSupport;
}
