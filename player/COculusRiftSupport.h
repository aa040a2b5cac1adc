#ifndef C_OCULUS_RIFT_SUPPORT_H_INCLUDED
#define C_OCULUS_RIFT_SUPPORT_H_INCLUDED

#include <IShaderConstantSetCallBack.h>
#include <SMaterial.h>
#include <matrix4.h>
#include <rect.h>
#include <vector2d.h>

#include "platform/IOrvHeadset.h"
#include "player/IOrvHeadsetSupport.h"

namespace irr
{
class IrrlichtDevice;
namespace scene
{
class ICameraSceneNode;
class IMeshBuffer;
} // namespace scene
namespace video
{
class ITexture;
}
} // namespace irr

//! What the user chose in the headset detection box.
enum E_ORV_HEADSET_DETECTION_ANSWER
{
	EOHDA_CANCEL = 0,
	EOHDA_TRY_AGAIN,
	EOHDA_CONTINUE
};

//! Asks the user what to do when no usable headset was found; the text says what was seen.
typedef E_ORV_HEADSET_DETECTION_ANSWER (*OrvHeadsetDetectionDialog)(const irr::c8* text);

//! The headset display mode: finds the headset, draws the current scene once per eye into one
//! render target with the head's pose applied to the active camera, and shows that picture
//! through the headset's distortion meshes with the player's own distortion shaders (time warp,
//! chromatic correction, vignette), whose constants it sets. F11 switches the distortion off to
//! show the plain eye views.
class COculusRiftSupport : public IOrvHeadsetSupport, public irr::video::IShaderConstantSetCallBack
{
public:
	static const irr::f32 DEFAULT_IPD;
	//! The neck model: eyes this far above and in front of the neck's pivot, in metres.
	static const irr::f32 NECK_UP;
	static const irr::f32 NECK_FORWARD;
	static const irr::c8* const DETECTION_TITLE;

	//! Grabs the layer. dialog none means the platform's warning box.
	COculusRiftSupport(IOrvHeadsetLayer* layer, OrvHeadsetDetectionDialog dialog = nullptr);
	~COculusRiftSupport() override;

	// IOrvHeadsetSupport
	bool detect() override;
	bool isQuitRequested() const override { return QuitRequested; }
	void adjustDeviceParameters(irr::SIrrlichtCreationParameters& params) override;
	bool initRendering(irr::IrrlichtDevice* device) override;
	void render(irr::scene::ISceneManager* sceneManager) override;
	void toggleDistortion() override { Distortion = !Distortion; }
	void setPlayerHeight(irr::f32 scale) override;

	// IShaderConstantSetCallBack
	void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

	//! Whether the distortion shader may gather each colour's texels itself where the shading
	//! language can (the default); off, it reads them through the texture unit's filter. Both draw
	//! the same picture. Takes effect when rendering is set up.
	void setGathersAllowed(bool allowed) { GathersAllowed = allowed; }

	bool isDetected() const { return Detected; }
	bool isDistortionOn() const { return Distortion; }
	irr::f32 getPlayerScale() const { return PlayerScale; }
	//! Borrowed; none before detection found a headset.
	IOrvHeadset* getHeadset() const { return Hmd; }
	//! Borrowed; none before rendering was set up.
	irr::video::ITexture* getRenderTarget() const { return RenderTarget; }
	const irr::core::recti& getEyeViewport(irr::u32 eye) const { return EyeViewports[eye]; }

	//! The text of the detection box: with a headset whose display is not enabled, or without one.
	static irr::core::stringc getDetectionText(bool headsetFound);
	//! A left-handed projection for a field of view, depth 0 at zNear to 1 at zFar as the engine's.
	static irr::core::matrix4 buildEyeProjection(const SOrvFovPort& fov, irr::f32 zNear, irr::f32 zFar);
	//! Where the neck model puts the point between the eyes, from the neck's pivot, in head space
	//! turned by the head orientation, in world units.
	static irr::core::vector3df getNeckModelOffset(const irr::core::matrix4& head, irr::f32 playerScale);
	//! The view of one eye: the camera's frame turned by the eye's pose, moved by the neck model,
	//! the tracked position and the eye's offset (metres; the offset already carries the scale).
	static irr::core::matrix4 buildEyeView(const irr::core::vector3df& position,
	                                       const irr::core::vector3df& target, const irr::core::vector3df& up,
	                                       const SOrvPose& eyePose, const irr::core::vector3df& eyeOffset,
	                                       irr::f32 playerScale);
	//! The scale and offset from a direction's tangents to texture coordinates of the eye's part of
	//! the render target (an OpenGL render target, whose rows run bottom up).
	static void getRenderScaleAndOffset(const SOrvFovPort& fov, const irr::core::dimension2du& textureSize,
	                                    const irr::core::recti& viewport,
	                                    irr::core::vector2df scaleAndOffset[2]);
	//! An engine mesh buffer of a distortion mesh: the display position as position, the vignette
	//! and time-warp factors in the colour's red and green, and the red, green and blue tangents as
	//! the texture coordinates, tangent and binormal. A new reference.
	static irr::scene::IMeshBuffer* createDistortionMeshBuffer(const SOrvDistortionMesh& mesh);

private:
	void releaseRendering();
	bool createRenderTarget();
	bool createDistortionMaterial();
	void placeWindowOnHeadset();
	void buildEyes();
	void applyMouseLook(irr::scene::ICameraSceneNode* camera);
	void drawEyes(irr::scene::ISceneManager* sceneManager, irr::scene::ICameraSceneNode* camera);
	void presentEyes();

	IOrvHeadsetLayer* Layer;
	OrvHeadsetDetectionDialog Dialog;
	IOrvHeadset* Hmd = nullptr;
	bool Detected = false;
	bool QuitRequested = false;
	irr::core::dimension2du Resolution;
	irr::IrrlichtDevice* Device = nullptr;
	irr::video::ITexture* RenderTarget = nullptr;
	irr::core::recti EyeViewports[2];
	SOrvEyeRenderDescription EyeRenderDesc[2];
	irr::core::vector2df UVScaleOffset[2][2];
	irr::scene::IMeshBuffer* DistortionMeshes[2] = {nullptr, nullptr};
	irr::video::SMaterial DistortionMaterial;
	irr::core::matrix4 TimewarpMatrices[2];
	SOrvPose EyeRenderPoses[2];
	bool Distortion = true;
	bool GathersAllowed = true;
	irr::f32 PlayerScale = 1.f;
	irr::f32 IPD = DEFAULT_IPD;
	bool MeshesBuilt = false;
	irr::scene::ICameraSceneNode* LastCamera = nullptr;
	irr::u32 FrameIndex = 0;
	irr::u32 CurrentEye = 0;
	//! What the engine's shader holds on to in place of this object, which holds the device.
	irr::video::IShaderConstantSetCallBack* ShaderConstants = nullptr;
	bool CursorCentred = false;
	irr::core::position2df CenterCursor;
};

#endif
