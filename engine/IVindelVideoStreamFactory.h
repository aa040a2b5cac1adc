#ifndef I_VINDEL_VIDEO_STREAM_FACTORY_H_INCLUDED
#define I_VINDEL_VIDEO_STREAM_FACTORY_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>

namespace irr
{
namespace video
{
class IVideoDriver;
}
} // namespace irr
class IVideoStreamControl;

//! Makes the video streams a driver hands out; installed in the driver's extras by the player.
class IVindelVideoStreamFactory : public virtual irr::IReferenceCounted
{
public:
	//! A new stream for the file, stopped (the caller drops it); none when it cannot be made.
	virtual IVideoStreamControl* createVideoStreamControl(irr::video::IVideoDriver* driver,
	                                                      const irr::c8* fileName) = 0;
};

#endif
