#ifndef C_VINDEL_ANIMATOR_CAMERA_MODEL_VIEWER_H_INCLUDED
#define C_VINDEL_ANIMATOR_CAMERA_MODEL_VIEWER_H_INCLUDED

#include <vector2d.h>
#include <vector3d.h>

#include "behaviours/CVindelBehaviour.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
namespace scene
{
class ICameraSceneNode;
}
} // namespace irr

//! Orbits a camera around its target at a fixed radius: dragged with the left mouse button (or
//! steered by the cursor's distance from the window's middle), sliding on after the drag ends,
//! never over the poles, and zooming its field of view with the mouse wheel.
class CVindelAnimatorCameraModelViewer : public CVindelBehaviour
{
public:
	//! A document's model viewer with its defaults; the caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	//! Grabs the cursor control, which may be none (no mouse steering then).
	CVindelAnimatorCameraModelViewer(irr::scene::ISceneManager* sceneManager,
	                                 irr::gui::ICursorControl* cursorControl);
	~CVindelAnimatorCameraModelViewer() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Takes drags and wheel turns; a click without dragging is passed on to click triggers.
	bool OnEvent(const irr::SEvent& event) override;
	bool isEventReceiverEnabled() const override { return true; }
	//! Every setting, fresh run-time state.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;
	void writeRecord(CVindelSerializer* writer) override;
	//! Numbers that are not finite keep the values they replace.
	void readRecord(CVindelDeserializer* reader) override;

	irr::f32 getRotateSpeed() const { return RotateSpeed; }
	void setRotateSpeed(irr::f32 speed) { RotateSpeed = speed; }
	irr::f32 getRadius() const { return Radius; }
	void setRadius(irr::f32 radius) { Radius = radius; }
	bool getSlideAfterMovementEnd() const { return SlideAfterMovementEnd; }
	void setSlideAfterMovementEnd(bool on) { SlideAfterMovementEnd = on; }
	irr::f32 getSlidingSpeed() const { return SlidingSpeed; }
	void setSlidingSpeed(irr::f32 speed) { SlidingSpeed = speed; }
	bool getAllowZooming() const { return AllowZooming; }
	void setAllowZooming(bool on) { AllowZooming = on; }
	irr::f32 getMinZoom() const { return MinZoom; }
	irr::f32 getMaxZoom() const { return MaxZoom; }
	irr::f32 getZoomSpeed() const { return ZoomSpeed; }
	//! Field of view limits in degrees and the degrees one wheel step moves the zoom target.
	void setZoom(irr::f32 minZoom, irr::f32 maxZoom, irr::f32 zoomSpeed);
	bool getNoVerticalMovement() const { return NoVerticalMovement; }
	void setNoVerticalMovement(bool on) { NoVerticalMovement = on; }
	bool getLookOnlyWhenMouseDown() const { return LookOnlyWhenMouseDown; }
	void setLookOnlyWhenMouseDown(bool on) { LookOnlyWhenMouseDown = on; }
	//! The field of view in degrees that zooming moves towards.
	irr::f32 getZoomTarget() const { return ZoomTarget; }

private:
	//! The cursor's offset this frame as horizontal and vertical steering values.
	void readSteering(irr::f32& dx, irr::f32& dy);
	//! After the mouse stops, the last steering value fades over SlidingSpeed.
	void slide(irr::f32& input, irr::f32& slideValue, irr::f32 dt) const;
	//! pos moved up or down by step, unless that would bring it within a tenth of the radius of
	//! the vertical axis through target.
	void moveVertically(irr::core::vector3df& pos, const irr::core::vector3df& target,
	                    const irr::core::vector3df& up, irr::f32 step) const;
	void zoom(irr::scene::ICameraSceneNode* camera);
	void recentreCursor();
	irr::core::vector2df getCursorPosition() const;

	irr::gui::ICursorControl* CursorControl;
	irr::f32 RotateSpeed;
	irr::f32 Radius;
	bool SlideAfterMovementEnd;
	irr::f32 SlidingSpeed;
	bool AllowZooming;
	irr::f32 MinZoom;
	irr::f32 MaxZoom;
	irr::f32 ZoomSpeed;
	bool NoVerticalMovement;
	bool LookOnlyWhenMouseDown;

	irr::u32 LastTime;
	irr::core::vector2df CentreCursor;
	irr::core::vector2df CursorPos;
	irr::core::vector2df DragStart;
	irr::f32 ZoomTarget;
	bool FirstUpdate;
	bool WasInactive;
	bool MouseDown;
	irr::f32 SlideH;
	irr::f32 SlideV;
	irr::f32 LockedHeight;
};

#endif
