#ifndef I_VINDEL_OVERLAY_PICK_SUPPORT_H_INCLUDED
#define I_VINDEL_OVERLAY_PICK_SUPPORT_H_INCLUDED

#include <rect.h>

//! 2D overlay ("v2do") and mobile-input ("v2dm") nodes implement this so that click and
//! mouse-over triggers can pick them.
class IVindelOverlayPickSupport
{
public:
	virtual ~IVindelOverlayPickSupport() {}
	//! The node's rectangle in viewport pixels; with toScreen, scaled from the viewport to the
	//! screen.
	virtual irr::core::recti computeRect(bool toScreen) = 0;
};

#endif
