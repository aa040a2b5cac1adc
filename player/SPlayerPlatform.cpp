#include "player/SPlayerPlatform.h"

#include <cstdio>
#include <irrlicht.h>
#include <SDL.h>

#include "platform/IOrvHeadset.h"
#include "platform/IOrvSoundEngine.h"
#include "player/COculusRiftSupport.h"
#include "scripting/ScriptEngineFactories.h"

using namespace irr;

namespace
{
IrrlichtDevice* createEngineDevice(const SIrrlichtCreationParameters& params)
{
	return createDeviceEx(params);
}

void showMessageBox(const c8* text, const c8* title)
{
	if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title ? title : "", text ? text : "", nullptr) == 0)
		return;
	fprintf(stderr, "%s\n", text ? text : "");
}

IOrvHeadsetSupport* createHeadsetOnLayer()
{
	IOrvHeadsetLayer* layer = createOrvHeadsetLayer();
	COculusRiftSupport* support = new COculusRiftSupport(layer);
	layer->drop();
	return support;
}

core::dimension2du queryDesktopThroughNullDevice()
{
	IrrlichtDevice* nullDevice = createDevice(video::EDT_NULL, core::dimension2du(640, 480), 16);
	if (!nullDevice)
		return core::dimension2du(0, 0);
	const core::dimension2du desktop = nullDevice->getVideoModeList()->getDesktopResolution();
	nullDevice->drop();
	return desktop;
}
} // namespace

SPlayerPlatform SPlayerPlatform::getDefault()
{
	SPlayerPlatform platform;
	platform.createDevice = &createEngineDevice;
	platform.showMessage = &showMessageBox;
	platform.createSoundEngine = &createOrvSoundEngine;
	platform.createHeadsetSupport = &createHeadsetOnLayer;
	platform.createScriptEngine = &createPlayerScriptEngine;
	platform.queryDesktopResolution = &queryDesktopThroughNullDevice;
	return platform;
}
