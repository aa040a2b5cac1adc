/*
 * Supplies the real implementations behind the table of platform calls that start-up makes. The
 * static getter fills a table with pointers to the local wrappers here and to the sound and script
 * engine factories. The desktop size comes from a temporary null device first and from the X
 * server when that yields zero. The functions share no state, so their order does not matter here.
 */
#include "player/SPlayerPlatform.h"

#include <cstdio>
#include <irrlicht.h>
#include <SDL.h>
#include <X11/Xlib.h>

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
	// SDL returns 0 once the box was shown; on failure the text goes to standard error.
	if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title ? title : "", text ? text : "", nullptr) == 0)
		return;
	fprintf(stderr, "%s\n", text ? text : "");
}

//! The default screen of the display the window opens on; zero without a display.
core::dimension2du queryXScreenSize()
{
	Display* display = XOpenDisplay(nullptr);
	if (!display)
		return core::dimension2du(0, 0);
	const int screen = DefaultScreen(display);
	const int width = DisplayWidth(display, screen);
	const int height = DisplayHeight(display, screen);
	// The size was read first because the screen data belongs to the connection closed here.
	XCloseDisplay(display);
	if (width <= 0 || height <= 0)
		return core::dimension2du(0, 0);
	return core::dimension2du(u32(width), u32(height));
}

IOrvHeadsetSupport* createHeadsetOnLayer()
{
	IOrvHeadsetLayer* layer = createOrvHeadsetLayer();
	COculusRiftSupport* support = new COculusRiftSupport(layer);
	// Gives up this function's reference, leaving the layer to whoever else holds one.
	layer->drop();
	return support;
}

core::dimension2du queryDesktopThroughNullDevice()
{
	// The null driver opens no window, so the desktop can be measured before the real device
	// exists.
	IrrlichtDevice* nullDevice = createDevice(video::EDT_NULL, core::dimension2du(640, 480), 16);
	core::dimension2du desktop(0, 0);
	if (nullDevice)
	{
		desktop = nullDevice->getVideoModeList()->getDesktopResolution();
		nullDevice->drop();
	}
	// The engine lists video modes only through X extensions this build may lack; the screen
	// itself always knows its size.
	if (desktop.Width == 0 || desktop.Height == 0)
		desktop = queryXScreenSize();
	return desktop;
}
} // namespace

// Returned by value: a caller can replace single entries in its own copy.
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
