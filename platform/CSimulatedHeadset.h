#ifndef C_SIMULATED_HEADSET_H_INCLUDED
#define C_SIMULATED_HEADSET_H_INCLUDED

#include <map>
#include <string>
#include <vector>

#include "platform/IOrvHeadset.h"

//! A head orientation at a time: degrees, yaw turning the view to the left, pitch looking up,
//! roll tilting the head to the left.
struct SOrvOrientationKey
{
	irr::f64 Seconds = 0.0;
	irr::f32 Yaw = 0.f;
	irr::f32 Pitch = 0.f;
	irr::f32 Roll = 0.f;
};

//! A headset that exists only in software, like the second development kit: a 1920 by 1080
//! display, the kit's fields of view, a lens with a radial distortion model, and a head that
//! follows a script of orientations over time. It lets the whole stereo path run without a
//! headset runtime.
class CSimulatedHeadset : public IOrvHeadset
{
public:
	//! The lens: a display point r tangent units from the lens centre (pixels divided by
	//! PIXELS_PER_TAN_ANGLE) shows the direction r * (K0 + K1 r^2 + K2 r^4 + K3 r^6); red and blue
	//! scale that by C0 + C1 r^2 of their own.
	static const irr::f32 DISTORTION_K[4];
	static const irr::f32 CHROMA_RED[2];
	static const irr::f32 CHROMA_BLUE[2];
	//! Display pixels per tangent unit at the lens centre, at the full 1920-pixel width.
	static const irr::f32 PIXELS_PER_TAN_ANGLE;
	static const irr::core::dimension2du DEFAULT_RESOLUTION;
	static const irr::f64 FRAME_SECONDS;
	//! Display pixels between the grid lines of an eye's distortion mesh at the full 1920-pixel
	//! width; the lines run through the lens centre.
	static constexpr irr::u32 MESH_CELL_PIXELS = 32;

	//! resolution as the display reports it (zero is kept: such a display is not usable).
	CSimulatedHeadset(const irr::core::dimension2du& resolution,
	                  const std::vector<SOrvOrientationKey>& orientation);

	//! Reads "seconds yaw pitch roll" lines ('#' comments and empty lines skipped, times
	//! ascending). False with the 1-based number of the first bad line.
	static bool parseOrientationScript(const std::string& text, std::vector<SOrvOrientationKey>& keys,
	                                   irr::u32& badLine);
	//! The scripted orientation at a time: linear between keys, held before the first and after the last.
	static SOrvOrientationKey evaluate(const std::vector<SOrvOrientationKey>& keys, irr::f64 seconds);
	//! The rotation of a head turned by yaw, pitch and roll (degrees), applied roll first.
	static irr::core::matrix4 buildOrientation(irr::f32 yaw, irr::f32 pitch, irr::f32 roll);
	//! The tangent radius a display point at undistorted tangent radius r shows.
	static irr::f32 distortRadius(irr::f32 r);

	const SOrvHeadsetDescription& getDescription() const override { return Description; }
	bool attachToWindow(void* window) override;
	irr::core::dimension2du getFovTextureSize(irr::u32 eye, const SOrvFovPort& fov,
	                                          irr::f32 pixelsPerDisplayPixel) override;
	void setEnabledCaps(bool lowPersistence, bool dynamicPrediction) override {}
	bool configureTracking(bool orientation, bool magnetometerYawCorrection, bool required) override
	{
		return true;
	}
	bool createDistortionMesh(irr::u32 eye, const SOrvFovPort& fov, SOrvDistortionMesh& mesh) override;
	SOrvEyeRenderDescription getRenderDescription(irr::u32 eye, const SOrvFovPort& fov) override;
	SOrvFrameTiming beginFrameTiming(irr::u32 frameIndex, irr::f64 nowSeconds) override;
	void endFrameTiming() override {}
	SOrvPose getTrackingState(irr::f64 absTimeSeconds) override;
	SOrvPose getEyePose(irr::u32 eye) override;
	//! The simulated display has no scan-out to wait for.
	void waitTillTime(irr::f64 absTimeSeconds) override {}
	void getEyeTimewarpMatrices(irr::u32 eye, const SOrvPose& renderPose,
	                            irr::core::matrix4 matrices[2]) override;
	void setFloat(const irr::c8* name, irr::f32 value) override;
	irr::f32 getFloat(const irr::c8* name) const override;

	//! Display pixels per tangent unit at the lens centre for this display's width.
	irr::f32 getPixelsPerTanAngle() const;
	//! The lens centre of an eye in display coordinates (-1 to 1, y up).
	irr::core::vector2df getLensCentre(irr::u32 eye) const;
	//! The display pixels between the grid lines of the distortion mesh for this display.
	irr::u32 getMeshCellPixels() const;
	//! Where the grid lines of an eye's distortion mesh cross one axis of the eye's half of the
	//! display, in pixels from its left or bottom edge: both edges, band pixels inside both where
	//! the border's fade ends, and every cell's width from the lens centre between those.
	static std::vector<irr::u32> getMeshLines(irr::u32 size, irr::u32 centre, irr::u32 cell, irr::u32 band);

private:
	SOrvDistortionVertex makeDistortionVertex(irr::u32 eye, const SOrvFovPort& fov, irr::f32 u,
	                                          irr::f32 v) const;
	//! When the eye's part of the timed frame is shown: its share of the scan-out.
	irr::f64 getEyeScanoutSeconds(irr::u32 eye, irr::f32 share) const;

	SOrvHeadsetDescription Description;
	std::vector<SOrvOrientationKey> Orientation;
	SOrvFrameTiming Timing;
	std::map<std::string, irr::f32> Floats;
};

#endif
