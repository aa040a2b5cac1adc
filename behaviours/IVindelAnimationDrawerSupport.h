#ifndef I_VINDEL_ANIMATION_DRAWER_SUPPORT_H_INCLUDED
#define I_VINDEL_ANIMATION_DRAWER_SUPPORT_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace video
{
class IVideoDriver;
}
namespace scene
{
class ISceneNode;
}
} // namespace irr

//! Every behaviour implements this beside the engine's animator interface: the guide figure an
//! editing tool draws for it (a collision ellipsoid, a flight path). The player never calls it.
class IVindelAnimationDrawerSupport
{
public:
	virtual ~IVindelAnimationDrawerSupport() {}
	//! Draws the figure for node with the driver; flags are the tool's own choices.
	virtual void drawEditorVisualization(irr::video::IVideoDriver* driver, irr::scene::ISceneNode* node,
	                                     irr::u32 flags) = 0;
};

#endif
