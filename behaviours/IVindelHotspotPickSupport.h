#ifndef I_VINDEL_HOTSPOT_PICK_SUPPORT_H_INCLUDED
#define I_VINDEL_HOTSPOT_PICK_SUPPORT_H_INCLUDED

#include <dimension2d.h>
#include <position2d.h>

namespace irr
{
namespace scene
{
class ICameraSceneNode;
}
} // namespace irr

//! Hotspot nodes ("hspt") implement this so that click and mouse-over triggers can pick them.
class IVindelHotspotPickSupport
{
public:
	//! Both coordinates of the screen position of a hotspot that cannot be seen.
	static const irr::s32 OFF_SCREEN = -10000;

	virtual ~IVindelHotspotPickSupport() {}
	//! Where the node appears on the screen, seen from the camera (the scene's active camera for
	//! none); (OFF_SCREEN, OFF_SCREEN) without a camera or behind it.
	virtual irr::core::position2di getScreenPosition(irr::scene::ICameraSceneNode* camera) = 0;
	//! The node's Width and Height in pixels, as stored, not scaled to the screen.
	virtual irr::core::dimension2di getHotspotSize() const = 0;
};

#endif
