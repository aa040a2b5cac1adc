#ifndef C_ORV_VIDEO_STREAM_FACTORY_H_INCLUDED
#define C_ORV_VIDEO_STREAM_FACTORY_H_INCLUDED

#include "engine/IVindelVideoStreamFactory.h"

namespace irr
{
class IrrlichtDevice;
}

//! Makes FFmpeg video streams on the device's timer, file system and logger.
class COrvVideoStreamFactory : public IVindelVideoStreamFactory
{
public:
	//! Not grabbed: the device outlives its driver, which holds this factory.
	explicit COrvVideoStreamFactory(irr::IrrlichtDevice* device) : Device(device) {}
	IVideoStreamControl* createVideoStreamControl(irr::video::IVideoDriver* driver,
	                                              const irr::c8* fileName) override;

private:
	irr::IrrlichtDevice* Device;
};

#endif
