#ifndef ORV_SCREEN_DPI_H_INCLUDED
#define ORV_SCREEN_DPI_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace video
{
class IVideoDriver;
}
} // namespace irr

//! The vertical dots per inch of the screen the driver's window is on, from its X display (or,
//! for a driver without one, the default display); 96 when no display reports a physical size.
//! The default display is asked once per process.
irr::u32 getOrvScreenVerticalDpi(irr::video::IVideoDriver* driver);

#endif
