#ifndef I_VINDEL_HOTSPOT_PICK_SUPPORT_H_INCLUDED
#define I_VINDEL_HOTSPOT_PICK_SUPPORT_H_INCLUDED

#include <position2d.h>
#include <rect.h>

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
	static constexpr irr::s32 OFF_SCREEN = -10000;

	virtual ~IVindelHotspotPickSupport() {}
	//! Where the node appears on the screen, seen from the camera (the scene's active camera for
	//! none); (OFF_SCREEN, OFF_SCREEN) without a camera or behind it.
	virtual irr::core::position2di getScreenPosition(irr::scene::ICameraSceneNode* camera) = 0;
	//! Where the node's picture is drawn, seen from the camera (the scene's active camera for
	//! none): centred on the screen position and scaled from the viewport to the screen. False when
	//! it cannot be seen.
	virtual bool getScreenRect(irr::scene::ICameraSceneNode* camera, irr::core::recti& rect) = 0;
};

#endif
