#ifndef I_SCENE_DRAW_CALLBACKS_H_INCLUDED
#define I_SCENE_DRAW_CALLBACKS_H_INCLUDED

namespace irr
{
namespace video
{
class IVideoDriver;
}
namespace scene
{
//! Told about the stages of one drawing of a scene made through
//! CVindelSceneContext::drawSceneWithCallbacks, so that a node drawing the scene into a texture can
//! change the camera's transformations for that drawing only.
class ISceneDrawCallbacks
{
public:
	virtual ~ISceneDrawCallbacks() {}
	//! Before anything of the drawing happens.
	virtual void OnPreDraw(video::IVideoDriver* driver) = 0;
	//! Once the active camera has set the view and projection transformations, before any
	//! geometry is drawn.
	virtual void OnCameraTransformationsSet(video::IVideoDriver* driver) = 0;
};
} // namespace scene
} // namespace irr

#endif
