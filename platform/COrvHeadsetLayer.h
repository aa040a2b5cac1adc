#ifndef C_ORV_HEADSET_LAYER_H_INCLUDED
#define C_ORV_HEADSET_LAYER_H_INCLUDED

#include <string>

#include "platform/IOrvHeadset.h"

//! The headset layer of this platform. No headset runtime exists here, so it finds no headset,
//! except that ORVANE_HMD=debug gives a simulated one (CSimulatedHeadset). With it,
//! ORVANE_HMD_RESOLUTION=WIDTHxHEIGHT changes its display size and ORVANE_HMD_ORIENTATION names
//! a file of "seconds yaw pitch roll" lines that the head follows.
class COrvHeadsetLayer : public IOrvHeadsetLayer
{
public:
	//! Reads the settings from the environment at every call, so that a retried detection sees
	//! changes.
	IOrvHeadset* createHeadset(irr::s32 index) override;

	//! "WIDTHxHEIGHT" with decimal numbers; false for anything else.
	static bool parseResolution(const std::string& text, irr::core::dimension2du& resolution);
};

#endif
