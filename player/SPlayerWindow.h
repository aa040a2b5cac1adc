#ifndef S_PLAYER_WINDOW_H_INCLUDED
#define S_PLAYER_WINDOW_H_INCLUDED

namespace irr { class IrrlichtDevice; }

//! Places the device window: a fixed-size window centred on the desktop, or a full-screen one at
//! the top-left corner. Does nothing when the driver exposes no window.
void placePlayerWindow(irr::IrrlichtDevice* device, bool fullscreen);
//! Moves the device window, without resizing it, to a desktop position and asks for it without
//! caption or border, as a headset's display wants it.
void placeHeadsetWindow(irr::IrrlichtDevice* device, int x, int y);

#endif
