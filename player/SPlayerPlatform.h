#ifndef S_PLAYER_PLATFORM_H_INCLUDED
#define S_PLAYER_PLATFORM_H_INCLUDED

#include <irrTypes.h>
#include <dimension2d.h>

namespace irr
{
class IrrlichtDevice;
class ILogger;
struct SIrrlichtCreationParameters;
}
class IOrvSoundEngine;
class IOrvHeadsetSupport;
class IScriptEngine;

//! The platform calls start-up makes, gathered so that tests and the automation runner can
//! replace them. Every creator hands back a new reference or none.
struct SPlayerPlatform
{
	irr::IrrlichtDevice* (*createDevice)(const irr::SIrrlichtCreationParameters& params);
	//! Shows a message with an OK button; standard error when no dialog can be shown.
	void (*showMessage)(const irr::c8* text, const irr::c8* title);
	IOrvSoundEngine* (*createSoundEngine)(irr::ILogger* logger);
	//! None when this build has no headset layer.
	IOrvHeadsetSupport* (*createHeadsetSupport)();
	IScriptEngine* (*createScriptEngine)(irr::IrrlichtDevice* device, IOrvSoundEngine* soundEngine);
	//! The desktop size through a temporary null device, or else the X screen's; zero where it is unknown.
	irr::core::dimension2du (*queryDesktopResolution)();

	//! The real platform: the engine's device, SDL message boxes, the OpenAL sound engine, the
	//! headset layer.
	static SPlayerPlatform getDefault();
};

#endif
