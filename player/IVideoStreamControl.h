#ifndef I_VIDEO_STREAM_CONTROL_H_INCLUDED
#define I_VIDEO_STREAM_CONTROL_H_INCLUDED

#include <IReferenceCounted.h>

namespace irr { namespace video { class ITexture; } }

//! A video decoding into a texture.
class IVideoStreamControl : public virtual irr::IReferenceCounted
{
public:
	//! Copies the newest decoded frame into the texture.
	virtual void updateTexture() = 0;
	virtual bool hasFinished() = 0;
	virtual void stop() = 0;
	//! Borrowed.
	virtual irr::video::ITexture* getTexture() = 0;
};

#endif
