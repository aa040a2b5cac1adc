#include "player/SPlayerWindow.h"

#include <irrlicht.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace irr;

void placePlayerWindow(IrrlichtDevice* device, bool fullscreen)
{
	const video::SExposedVideoData& data = device->getVideoDriver()->getExposedVideoData();
	Display* display = static_cast<Display*>(data.OpenGLLinux.X11Display);
	const Window window = Window(data.OpenGLLinux.X11Window);
	if (!display || !window)
		return;
	const core::dimension2du size = device->getVideoDriver()->getScreenSize();
	const int screen = DefaultScreen(display);
	int x = 0;
	int y = 0;
	if (!fullscreen)
	{
		x = (DisplayWidth(display, screen) - int(size.Width)) / 2;
		y = (DisplayHeight(display, screen) - int(size.Height)) / 2;
		if (x < 0)
			x = 0;
		if (y < 0)
			y = 0;
	}
	// Equal minimum and maximum sizes keep window managers from offering a resizing frame.
	XSizeHints* hints = XAllocSizeHints();
	if (hints)
	{
		hints->flags = PPosition | PMinSize | PMaxSize;
		hints->x = x;
		hints->y = y;
		hints->min_width = hints->max_width = int(size.Width);
		hints->min_height = hints->max_height = int(size.Height);
		XSetWMNormalHints(display, window, hints);
		XFree(hints);
	}
	XMoveWindow(display, window, x, y);
	XFlush(display);
}
