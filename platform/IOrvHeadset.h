#ifndef I_ORV_HEADSET_H_INCLUDED
#define I_ORV_HEADSET_H_INCLUDED

#include <IReferenceCounted.h>
#include <dimension2d.h>
#include <irrString.h>
#include <matrix4.h>
#include <position2d.h>
#include <rect.h>
#include <vector3d.h>

#include <vector>

//! A field of view as the tangents of its four half angles from the eye's forward direction.
struct SOrvFovPort
{
	irr::f32 UpTan = 1.f;
	irr::f32 DownTan = 1.f;
	irr::f32 LeftTan = 1.f;
	irr::f32 RightTan = 1.f;
};

//! What a headset tells about itself once it is found. Eye 0 is the left eye.
struct SOrvHeadsetDescription
{
	//! Empty when the runtime sees the headset but not its display.
	irr::core::stringc ProductName;
	irr::core::dimension2du Resolution;
	//! Where the headset's display sits on the desktop.
	irr::core::position2di WindowsPos;
	irr::u32 DisplayId = 0;
	SOrvFovPort DefaultEyeFov[2];
	//! The order in which the eyes are best drawn, for the display's scan-out.
	irr::u32 EyeRenderOrder[2] = {0, 1};
};

//! How one eye is to be drawn for a field of view.
struct SOrvEyeRenderDescription
{
	irr::u32 Eye = 0;
	SOrvFovPort Fov;
	//! The eye's part of the headset display, in display pixels.
	irr::core::recti DistortedViewport;
	irr::core::vector2df PixelsPerTanAngleAtCenter;
	//! From the point between the eyes to this eye, in metres, head space (x right, y up, z forward).
	irr::core::vector3df HmdToEyeViewOffset;
};

//! A head pose in tracking space: Orientation is a rotation that takes head-space directions
//! (x right, y up, z forward, left-handed as the engine) to tracking space.
struct SOrvPose
{
	irr::core::matrix4 Orientation;
	irr::core::vector3df Position;
};

//! One vertex of a distortion mesh.
struct SOrvDistortionVertex
{
	//! Position on the headset display, -1 to 1 across the whole display, y up.
	irr::core::vector2df ScreenPosNDC;
	//! 0 where the display starts scanning out the frame, 1 where it ends.
	irr::f32 TimeWarpFactor = 0.f;
	//! 1 where the picture shows fully, fading to 0 at its edge.
	irr::f32 VignetteFactor = 1.f;
	//! The tangents of the direction the lens shows at this vertex, per colour channel.
	irr::core::vector2df TanEyeAnglesR;
	irr::core::vector2df TanEyeAnglesG;
	irr::core::vector2df TanEyeAnglesB;
};

struct SOrvDistortionMesh
{
	std::vector<SOrvDistortionVertex> Vertices;
	//! Triangles, three indices each.
	std::vector<irr::u16> Indices;
};

//! When the frame being drawn reaches the display, in seconds on the player's clock.
struct SOrvFrameTiming
{
	irr::f64 ThisFrameSeconds = 0.0;
	irr::f64 TimewarpPointSeconds = 0.0;
	irr::f64 ScanoutStartSeconds = 0.0;
	irr::f64 ScanoutEndSeconds = 0.0;
};

//! One headset of the headset layer: the operations the headset display mode calls. Times are
//! seconds on the player's clock; a runtime with a clock of its own maps them onto it.
class IOrvHeadset : public virtual irr::IReferenceCounted
{
public:
	virtual const SOrvHeadsetDescription& getDescription() const = 0;
	//! Ties the headset to the window it is shown in (an X11 window id here).
	virtual bool attachToWindow(void* window) = 0;
	//! The size of an eye's picture for a field of view, before the distortion.
	virtual irr::core::dimension2du getFovTextureSize(irr::u32 eye, const SOrvFovPort& fov,
	                                                  irr::f32 pixelsPerDisplayPixel) = 0;
	virtual void setEnabledCaps(bool lowPersistence, bool dynamicPrediction) = 0;
	//! Starts tracking; false when a required capability is missing.
	virtual bool configureTracking(bool orientation, bool magnetometerYawCorrection, bool required) = 0;
	//! The distortion mesh of an eye, with chromatic, time-warp and vignette values filled in.
	virtual bool createDistortionMesh(irr::u32 eye, const SOrvFovPort& fov, SOrvDistortionMesh& mesh) = 0;
	virtual SOrvEyeRenderDescription getRenderDescription(irr::u32 eye, const SOrvFovPort& fov) = 0;
	virtual SOrvFrameTiming beginFrameTiming(irr::u32 frameIndex, irr::f64 nowSeconds) = 0;
	virtual void endFrameTiming() = 0;
	//! The head pose predicted for a time.
	virtual SOrvPose getTrackingState(irr::f64 absTimeSeconds) = 0;
	//! The head pose predicted for when the eye's part of the frame being timed is shown.
	virtual SOrvPose getEyePose(irr::u32 eye) = 0;
	virtual void waitTillTime(irr::f64 absTimeSeconds) = 0;
	//! Rotations from the display-time eye directions to those the eye was drawn with, at the start
	//! and the end of the eye's scan-out.
	virtual void getEyeTimewarpMatrices(irr::u32 eye, const SOrvPose& renderPose,
	                                    irr::core::matrix4 matrices[2]) = 0;
	virtual void setFloat(const irr::c8* name, irr::f32 value) = 0;
	//! 0 for a name never set.
	virtual irr::f32 getFloat(const irr::c8* name) const = 0;
};

//! The headset runtime: hands out headsets by index.
class IOrvHeadsetLayer : public virtual irr::IReferenceCounted
{
public:
	//! A new reference to the headset of that index, or none when there is no such headset.
	virtual IOrvHeadset* createHeadset(irr::s32 index) = 0;
};

//! The headset layer of this platform, a new reference: no headsets, except that ORVANE_HMD=debug
//! gives a simulated one (see CSimulatedHeadset for its settings).
IOrvHeadsetLayer* createOrvHeadsetLayer();

#endif
