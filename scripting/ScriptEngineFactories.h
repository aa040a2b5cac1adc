#ifndef SCRIPT_ENGINE_FACTORIES_H_INCLUDED
#define SCRIPT_ENGINE_FACTORIES_H_INCLUDED

namespace irr
{
class IrrlichtDevice;
}
class IOrvSoundEngine;
class IScriptEngine;
class INetworkSupport;

//! A new script engine for the player, which the caller drops: the engine's own functions, then
//! the player's functions and its three preludes.
IScriptEngine* createPlayerScriptEngine(irr::IrrlichtDevice* device, IOrvSoundEngine* soundEngine);
//! A new engine for the services object, without sound. The caller drops it.
IScriptEngine* createServicesScriptEngine(irr::IrrlichtDevice* device, bool registerNatives,
                                          bool printResults);
//! A new HTTP request manager. The caller drops it.
INetworkSupport* createCurlNetworkSupport();

//! Gives the services object its creators of script engines and HTTP request managers.
void installScriptingServiceFactories();

#endif
