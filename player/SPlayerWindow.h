#ifndef S_PLAYER_WINDOW_H_INCLUDED
#define S_PLAYER_WINDOW_H_INCLUDED

namespace irr { class IrrlichtDevice; }

//! Places the device window: a fixed-size window centred on the desktop, or a full-screen one at
//! the top-left corner. Does nothing when the driver exposes no window.
void placePlayerWindow(irr::IrrlichtDevice* device, bool fullscreen);

#endif
