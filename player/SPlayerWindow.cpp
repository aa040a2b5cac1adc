/*
 * Positions the device's X11 window through the display and window handles that the video driver
 * exposes. One function fixes the size and centres the window, or puts it at the corner for full
 * screen; the other moves it for a headset and asks for no decorations. Both set the size hints
 * before moving, then flush the connection.
 */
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
		// Half the space left over: a 640 wide window on a 1920 wide screen starts at 640. A
		// window larger than the screen would start at a negative position and is held at 0.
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
	// Xlib buffers requests; the flush sends them now rather than with some later call.
	XFlush(display);
}

void placeHeadsetWindow(IrrlichtDevice* device, int x, int y)
{
	const video::SExposedVideoData& data = device->getVideoDriver()->getExposedVideoData();
	Display* display = static_cast<Display*>(data.OpenGLLinux.X11Display);
	const Window window = Window(data.OpenGLLinux.X11Window);
	if (!display || !window)
		return;
	// The Motif hints are the one borderless request window managers commonly honour.
	struct
	{
		// Xlib expects property data of format 32 as longs, even where a long has 64 bits. The 5
		// passed below counts these fields, not bytes.
		unsigned long HintFlags, HintFunctions, HintDecorations;
		long HintInputMode;
		unsigned long HintStatus;
	} hints = {2, 0, 0, 0, 0};
	const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
	XChangeProperty(display, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hints), 5);
	XSizeHints* sizeHints = XAllocSizeHints();
	if (sizeHints)
	{
		long supplied = 0;
		// Reading the present hints first keeps what is already set, such as the fixed minimum and
		// maximum size; only the position is added.
		XGetWMNormalHints(display, window, sizeHints, &supplied);
		sizeHints->flags |= PPosition;
		sizeHints->x = x;
		sizeHints->y = y;
		XSetWMNormalHints(display, window, sizeHints);
		XFree(sizeHints);
	}
	XMoveWindow(display, window, x, y);
	XFlush(display);
}
