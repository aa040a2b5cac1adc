#ifndef BACK_BUFFER_CAPTURE_H_INCLUDED
#define BACK_BUFFER_CAPTURE_H_INCLUDED

namespace irr { namespace video { class IVideoDriver; class IImage; } }

//! A copy of the picture drawn so far in this frame, read before it is presented (the front
//! buffer of an off-screen X server reads black). The caller drops it; none on failure.
irr::video::IImage* createBackBufferImage(irr::video::IVideoDriver* driver);

#endif
