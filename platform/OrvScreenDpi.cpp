/*
 * Derives vertical DPI from a screen's height in pixels and millimetres, on the driver's own X
 * display if it has one, else on a briefly opened default display.
 */
#include "platform/OrvScreenDpi.h"

#include <IVideoDriver.h>
#include <X11/Xlib.h>

using namespace irr;

namespace
{
const u32 DEFAULT_DPI = 96;
const f64 MILLIMETRES_PER_INCH = 25.4;

u32 displayDpi(Display* display)
{
	const int screen = DefaultScreen(display);
	const int pixels = DisplayHeight(display, screen);
	const int millimetres = DisplayHeightMM(display, screen);
	if (pixels <= 0 || millimetres <= 0)
		return DEFAULT_DPI;
	// Adding 0.5 rounds to nearest: 1080 pixels over 286 mm give 95.9, so 96.
	return u32(f64(pixels) * MILLIMETRES_PER_INCH / f64(millimetres) + 0.5);
}

u32 defaultDisplayDpi()
{
	// 0 means not asked yet; a display that cannot be opened is remembered as 96.
	static u32 dpi = 0;
	if (dpi)
		return dpi;
	dpi = DEFAULT_DPI;
	if (Display* display = XOpenDisplay(nullptr))
	{
		dpi = displayDpi(display);
		XCloseDisplay(display);
	}
	return dpi;
}
} // namespace

u32 getOrvScreenVerticalDpi(video::IVideoDriver* driver)
{
	if (driver && driver->getDriverType() == video::EDT_OPENGL)
		if (void* display = driver->getExposedVideoData().OpenGLLinux.X11Display)
			return displayDpi(static_cast<Display*>(display));
	return defaultDisplayDpi();
}
