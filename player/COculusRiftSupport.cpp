/*
 * Drives a head-mounted display: finds the headset, draws the scene once per eye into one shared
 * texture, then warps that texture onto the window through a mesh and shader per eye. Detection
 * has to succeed before device parameters are adjusted or rendering is set up, and the first drawn
 * frame builds the eye meshes and texture scales. Within a frame, the poses used for drawing are
 * kept so that the later warp can start from them. The shader callback reads the current eye and
 * its matrices from members, so these are set just before each mesh is drawn.
 */
#include "player/COculusRiftSupport.h"

#include <irrlicht.h>
#include <cmath>

#include "behaviours/CVindelAnimatorCameraFPS.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "platform/OrvMessageBoxes.h"
#include "player/SPlayerWindow.h"

using namespace irr;

namespace
{
const c8* const MAKER_SITE = "developer.oculus.com";
const c8* const NOT_FOUND_TEXT =
    "Oculus Rift not detected.\n(Note: You need to install the Oculus Runtime 0.4.2 from ";
const c8* const NOT_FOUND_TAIL = " for this to work)";
const c8* const NOT_ENABLED_TEXT = "Oculus Rift detected, display not enabled.";
const c8* const CHOICES_TEXT =
    "\n\nPress 'Try Again' to run retry detection.\nPress 'Continue' to run anyway.";
// Lengths at a player scale of 1. setPlayerHeight multiplies them before passing them on, so a
// scale of 2 gives an eye height of 3.35.
const f32 NECK_EYE_DISTANCE = 0.0805f;
const f32 EYE_HEIGHT = 1.675f;
const f32 PLAYER_HEIGHT = 1.778f;

// Each vertex turns its three directions from the display-time head into the drawn one, moving
// from the start to the end rotation along the scan-out, and finds them in the eye's picture.
const c8* const DISTORTION_VERTEX_SHADER =
    "uniform vec2 EyeToSourceUVScale;\n"
    "uniform vec2 EyeToSourceUVOffset;\n"
    "uniform mat4 EyeRotationStart;\n"
    "uniform mat4 EyeRotationEnd;\n"
    "varying vec2 TexCoordR;\n"
    "varying vec2 TexCoordG;\n"
    "varying vec2 TexCoordB;\n"
    "varying float Vignette;\n"
    "vec2 toSource(vec2 tanEyeAngle, mat4 rotation)\n"
    "{\n"
    "	vec3 direction = (rotation * vec4(tanEyeAngle, 1.0, 1.0)).xyz;\n"
    "	return direction.xy / direction.z * EyeToSourceUVScale + EyeToSourceUVOffset;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "	float timewarp = gl_Color.g;\n"
    "	mat4 rotation = EyeRotationStart * (1.0 - timewarp) + EyeRotationEnd * timewarp;\n"
    "	TexCoordR = toSource(gl_MultiTexCoord0.xy, rotation);\n"
    "	TexCoordG = toSource(gl_MultiTexCoord1.xy, rotation);\n"
    "	TexCoordB = toSource(gl_MultiTexCoord2.xy, rotation);\n"
    "	Vignette = gl_Color.r;\n"
    "	gl_Position = vec4(gl_Vertex.xy, 0.5, 1.0);\n"
    "}\n";

// Reads the texture once per colour, each at its own coordinates, which is how the lens's colour
// fringes are countered. It is also the fallback when the gathering shader is not used or does not
// compile.
const c8* const DISTORTION_PIXEL_SHADER = "uniform sampler2D Texture0;\n"
                                          "varying vec2 TexCoordR;\n"
                                          "varying vec2 TexCoordG;\n"
                                          "varying vec2 TexCoordB;\n"
                                          "varying float Vignette;\n"
                                          "void main()\n"
                                          "{\n"
                                          "	float r = texture2D(Texture0, TexCoordR).r;\n"
                                          "	float g = texture2D(Texture0, TexCoordG).g;\n"
                                          "	float b = texture2D(Texture0, TexCoordB).b;\n"
                                          "	gl_FragColor = vec4(vec3(r, g, b) * Vignette, 1.0);\n"
                                          "}\n";

// The same picture where shaders can gather: a filtered read filters all four channels of the
// four texels around a point, of which each colour needs one; gathering that one channel and
// weighting the four by hand spares a software rasteriser the filtering of the other three. Each
// gather is made at the middle of the four texels the weights were worked out for, so that the
// texture unit's own rounding cannot pick four others.
const c8* const DISTORTION_GATHER_PIXEL_SHADER =
    "#version 400 compatibility\n"
    "uniform sampler2D Texture0;\n"
    "in vec2 TexCoordR;\n"
    "in vec2 TexCoordG;\n"
    "in vec2 TexCoordB;\n"
    "in float Vignette;\n"
    "float filtered(vec4 texels, vec2 weight)\n"
    "{\n"
    "	return mix(mix(texels.w, texels.z, weight.x), mix(texels.x, texels.y, weight.x), weight.y);\n"
    "}\n"
    "void main()\n"
    "{\n"
    "	vec2 size = vec2(textureSize(Texture0, 0));\n"
    "	vec2 texel = 1.0 / size;\n"
    "	vec2 r = TexCoordR * size - 0.5;\n"
    "	vec2 g = TexCoordG * size - 0.5;\n"
    "	vec2 b = TexCoordB * size - 0.5;\n"
    "	vec2 r0 = floor(r);\n"
    "	vec2 g0 = floor(g);\n"
    "	vec2 b0 = floor(b);\n"
    "	float red = filtered(textureGather(Texture0, (r0 + 1.0) * texel, 0), r - r0);\n"
    "	float green = filtered(textureGather(Texture0, (g0 + 1.0) * texel, 1), g - g0);\n"
    "	float blue = filtered(textureGather(Texture0, (b0 + 1.0) * texel, 2), b - b0);\n"
    "	gl_FragColor = vec4(vec3(red, green, blue) * Vignette, 1.0);\n"
    "}\n";
//! The shading language version that has gathers of one chosen channel.
const s32 GATHER_SHADER_VERSION = 400;

E_ORV_HEADSET_DETECTION_ANSWER askWithWarningBox(const c8* text)
{
	// The order must match E_ORV_HEADSET_DETECTION_ANSWER, because the index of the chosen button
	// is cast straight to it: 1 is both "Try Again" and EOHDA_TRY_AGAIN.
	static const c8* const buttons[] = {"Cancel", "Try Again", "Continue"};
	const s32 chosen = showOrvWarningChoice(COculusRiftSupport::DETECTION_TITLE, text, buttons, 3,
	                                        EOHDA_CANCEL, EOHDA_CONTINUE);
	// Without a box to ask with, the player runs anyway, as with Continue.
	return chosen < 0 ? EOHDA_CONTINUE : E_ORV_HEADSET_DETECTION_ANSWER(chosen);
}

// Expects a unit forward vector. Both drawEyes and buildEyeView go through here, so the look-at
// that is inverted and the eye's own frame agree on the roll.
core::vector3df cameraUp(const core::vector3df& forward, core::vector3df up)
{
	// With up and forward both (0, 1, 0) the dot product is 1 and up becomes (0.5, 1, 0), which
	// gives a usable cross product again. The tilted vector is no longer of unit length.
	up.normalize();
	// Looking along the up vector leaves the roll undefined; the camera tilts its up vector too.
	if (core::equals(fabsf(forward.dotProduct(up)), 1.f))
		up.X += 0.5f;
	return up;
}

//! Hands the shader's constants to the support while it lives. The engine's material renderer
//! keeps its callback until the driver goes; holding the support there would keep the device
//! that the support holds alive for ever.
class CDistortionShaderConstants : public video::IShaderConstantSetCallBack
{
public:
	explicit CDistortionShaderConstants(video::IShaderConstantSetCallBack* owner) : Owner(owner) {}
	// Must be called before the owner goes. The engine may go on calling this object afterwards,
	// and such calls then do nothing.
	void forget() { Owner = nullptr; }
	void OnSetConstants(video::IMaterialRendererServices* services, s32 userData) override
	{
		if (Owner)
			Owner->OnSetConstants(services, userData);
	}

private:
	// Borrowed, not grabbed; null once forgotten.
	video::IShaderConstantSetCallBack* Owner;
};

//! A headset whose display the runtime sees; one of no size cannot be drawn on and counts as one
//! whose display is not enabled.
bool hasUsableDisplay(IOrvHeadset* headset)
{
	if (!headset)
		return false;
	const SOrvHeadsetDescription& description = headset->getDescription();
	// An empty product name is taken to mean that the headset is there but its display is not
	// enabled.
	return !description.ProductName.empty() && description.Resolution.Width > 0 &&
	       description.Resolution.Height > 0;
}

// Does nothing without a device, as when the player height is set before rendering has been set
// up.
void log(IrrlichtDevice* device, const c8* text)
{
	if (device)
		device->getLogger()->log(text, ELL_ERROR);
}
} // namespace

const f32 COculusRiftSupport::DEFAULT_IPD = 0.064f;
const f32 COculusRiftSupport::NECK_UP = 0.15f;
const f32 COculusRiftSupport::NECK_FORWARD = 0.09f;
const c8* const COculusRiftSupport::DETECTION_TITLE = "Oculus Rift Detection";

COculusRiftSupport::COculusRiftSupport(IOrvHeadsetLayer* layer, OrvHeadsetDetectionDialog dialog)
    : Layer(layer), Dialog(dialog ? dialog : &askWithWarningBox)
{
	// The layer may be null; detect then treats every attempt as finding no headset.
	if (Layer)
		Layer->grab();
}

COculusRiftSupport::~COculusRiftSupport()
{
	// Goes first because it needs the device, and the headset is dropped before the layer that
	// created it.
	releaseRendering();
	if (ShaderConstants)
	{
		// The drop below may not delete the callback, since the material renderer can hold a
		// reference too. Forgetting the owner first keeps a late call from reaching this destroyed
		// object. The cast holds because createDistortionMaterial is the one place that sets the
		// pointer.
		static_cast<CDistortionShaderConstants*>(ShaderConstants)->forget();
		ShaderConstants->drop();
	}
	if (Hmd)
		Hmd->drop();
	if (Layer)
		Layer->drop();
}

// Returns to the state before initRendering. Pointers are nulled as they are released, so calling
// it again does no harm. The detection result, the headset and the shader callback are kept for
// another setup.
void COculusRiftSupport::releaseRendering()
{
	for (u32 eye = 0; eye < 2; ++eye)
	{
		if (DistortionMeshes[eye])
			DistortionMeshes[eye]->drop();
		DistortionMeshes[eye] = nullptr;
	}
	// Makes the next rendered frame build the meshes again, for the new render target.
	MeshesBuilt = false;
	// The driver owns the texture, so it is removed through the driver rather than dropped, and
	// this has to happen while the device is still held.
	if (Device && RenderTarget)
		Device->getVideoDriver()->removeTexture(RenderTarget);
	RenderTarget = nullptr;
	if (Device)
		Device->drop();
	Device = nullptr;
}

// ---------------------------------------------------------------- detection

core::stringc COculusRiftSupport::getDetectionText(bool headsetFound)
{
	core::stringc text = headsetFound ? core::stringc(NOT_ENABLED_TEXT)
	                                  : core::stringc(NOT_FOUND_TEXT) + MAKER_SITE + NOT_FOUND_TAIL;
	return text + CHOICES_TEXT;
}

// Repeats until a usable headset turns up or the user cancels or continues. Each attempt replaces
// the headset of the one before. After Continue, Hmd may be set although Detected is false, so Hmd
// alone does not mean that rendering is possible.
bool COculusRiftSupport::detect()
{
	for (;;)
	{
		if (Hmd)
			Hmd->drop();
		Hmd = Layer ? Layer->createHeadset(0) : nullptr;
		if (hasUsableDisplay(Hmd))
			break;
		// The text depends on whether a headset without a usable display was found or none at all.
		// "Try Again" matches neither test below and so starts the next round.
		const E_ORV_HEADSET_DETECTION_ANSWER answer = Dialog(getDetectionText(Hmd != nullptr).c_str());
		if (answer == EOHDA_CANCEL)
		{
			QuitRequested = true;
			return false;
		}
		if (answer == EOHDA_CONTINUE)
			break;
	}
	// Asked again because the loop also ends through Continue, where the display is still unusable
	// and the result must be false.
	Detected = hasUsableDisplay(Hmd);
	if (Detected)
		Resolution = Hmd->getDescription().Resolution;
	return Detected;
}

void COculusRiftSupport::adjustDeviceParameters(SIrrlichtCreationParameters& params)
{
	// Without a headset the parameters stay as they came, and the player opens its ordinary
	// window.
	if (!Detected)
		return;
	// The distortion shaders are written in GLSL, and createDistortionMaterial refuses any other
	// driver.
	params.DriverType = video::EDT_OPENGL;
	params.WindowSize = Resolution;
	params.DisplayAdapter = Hmd->getDescription().DisplayId;
	params.Stencilbuffer = false;
	params.Vsync = false;
	// Multisampling the window would not smooth the eye pictures, as they are drawn into a
	// texture.
	params.AntiAlias = 0;
}

void COculusRiftSupport::setPlayerHeight(f32 scale)
{
	// Also catches NaN and infinity, which would otherwise spread into every eye position. Scales
	// of 0, -1 or NaN all become 1.
	if (!std::isfinite(scale) || scale <= 0.f)
	{
		log(Device, "The document's headset player height is not a positive number; using 1");
		scale = 1.f;
	}
	// Kept even without a headset, since buildEyeView takes the scale from here.
	PlayerScale = scale;
	if (!Hmd)
		return;
	// At a scale of 2 the distance between the eyes becomes 0.128. If the meshes are not built
	// yet, buildEyes fetches the eye offsets later and picks up this value.
	Hmd->setFloat("IPD", scale * IPD);
	Hmd->setFloat("NeckEyeDistance", scale * NECK_EYE_DISTANCE);
	Hmd->setFloat("EyeHeight", scale * EYE_HEIGHT);
	Hmd->setFloat("PlayerHeight", scale * PLAYER_HEIGHT);
	// The eye offsets come from the IPD just set.
	if (MeshesBuilt)
		for (u32 eye = 0; eye < 2; ++eye)
			EyeRenderDesc[eye] = Hmd->getRenderDescription(eye, EyeRenderDesc[eye].Fov);
}

// ---------------------------------------------------------------- setting up

bool COculusRiftSupport::initRendering(IrrlichtDevice* device)
{
	// Lets a second call start afresh without leaking the earlier device reference, texture or
	// meshes.
	releaseRendering();
	if (!device)
		return false;
	Device = device;
	// Held until releaseRendering, so the driver stays there for removing the texture.
	Device->grab();
	// The device stays grabbed for logging; render checks Detected and draws nothing.
	if (!Detected)
		return false;
	// A fullscreen device was given the headset's display through DisplayAdapter, while a window
	// has to be moved there.
	if (!Device->isFullscreen())
		placeWindowOnHeadset();
	const video::SExposedVideoData& data = Device->getVideoDriver()->getExposedVideoData();
	// The X11 window is an integer handle that travels as a pointer-sized value; it is not an
	// address to read from. On failure RenderTarget is still null, so render returns early.
	if (!Hmd->attachToWindow(reinterpret_cast<void*>(data.OpenGLLinux.X11Window)))
	{
		log(Device, "Could not attach the headset to the player window");
		return false;
	}
	if (!createRenderTarget())
		return false;
	Hmd->setEnabledCaps(true, true);
	Hmd->configureTracking(true, true, false);
	if (!createDistortionMaterial())
	{
		// The render target exists by now, and render would accept it. Releasing everything keeps
		// frames from being drawn without a distortion material.
		releaseRendering();
		return false;
	}
	return true;
}

void COculusRiftSupport::placeWindowOnHeadset()
{
	const core::position2di& position = Hmd->getDescription().WindowsPos;
	placeHeadsetWindow(Device, position.X, position.Y);
}

// Places both eye pictures side by side in one texture. With a left eye of 1000x1200 and a right
// eye of 1000x1100, it asks for 2000x1200.
bool COculusRiftSupport::createRenderTarget()
{
	const SOrvHeadsetDescription& description = Hmd->getDescription();
	const core::dimension2du left = Hmd->getFovTextureSize(0, description.DefaultEyeFov[0], 1.f);
	const core::dimension2du right = Hmd->getFovTextureSize(1, description.DefaultEyeFov[1], 1.f);
	const core::dimension2du size(left.Width + right.Width, core::max_(left.Height, right.Height));
	video::IVideoDriver* driver = Device->getVideoDriver();
	if (size.Width == 0 || size.Height == 0 || left.Width == 0 || right.Width == 0)
	{
		log(Device, "The headset asks for eye pictures of no size");
		return false;
	}
	if (!driver->queryFeature(video::EVDF_RENDER_TO_TARGET))
	{
		log(Device, "The video driver cannot render into textures, which the headset needs");
		return false;
	}
	RenderTarget = driver->addRenderTargetTexture(size, "OrvHeadsetEyes", video::ECF_A8R8G8B8);
	// A larger texture is accepted, because buildEyes computes with its real size. A smaller one
	// would cut off part of a viewport.
	if (!RenderTarget || RenderTarget->getSize().Width < size.Width ||
	    RenderTarget->getSize().Height < size.Height)
	{
		core::stringc line = "Could not create the headset's render target of ";
		line += size.Width;
		line += "x";
		line += size.Height;
		log(Device, line.c_str());
		if (RenderTarget)
			driver->removeTexture(RenderTarget);
		RenderTarget = nullptr;
		return false;
	}
	EyeViewports[0] = core::recti(0, 0, s32(left.Width), s32(left.Height));
	// In the example of 1000x1200 and 1000x1100, the right eye gets the rectangle from (1000, 0)
	// to (2000, 1100).
	EyeViewports[1] = core::recti(s32(left.Width), 0, s32(left.Width + right.Width), s32(right.Height));
	return true;
}

bool COculusRiftSupport::createDistortionMaterial()
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	video::IGPUProgrammingServices* gpu = driver->getGPUProgrammingServices();
	// Only the OpenGL driver exists on this platform; the Direct3D 9 shaders have no driver here.
	s32 material = -1;
	// Made once and used again by later setups; the reference from new belongs to this object
	// until its destructor.
	if (!ShaderConstants)
		ShaderConstants = new CDistortionShaderConstants(this);
	const bool gather = GathersAllowed && driver->getDriverAttributes().getAttributeAsInt(
	                                          "ShaderLanguageVersion") >= GATHER_SHADER_VERSION;
	// Tries the gathering shader first, if allowed, and then the plain one. A material number of 0
	// or more ends the attempts, so a gathering shader that fails to compile still leaves the
	// plain one to try.
	for (const c8* pixelShader : {gather ? DISTORTION_GATHER_PIXEL_SHADER : nullptr, DISTORTION_PIXEL_SHADER})
		if (gpu && pixelShader && material < 0 && driver->getDriverType() == video::EDT_OPENGL)
			material = gpu->addHighLevelShaderMaterial(DISTORTION_VERTEX_SHADER, "main", video::EVST_VS_1_1,
			                                           pixelShader, "main", video::EPST_PS_1_1,
			                                           ShaderConstants, video::EMT_SOLID, 0);
	if (material < 0)
	{
		log(Device, "Could not make the headset's distortion shader for this video driver");
		return false;
	}
	DistortionMaterial = video::SMaterial();
	DistortionMaterial.MaterialType = video::E_MATERIAL_TYPE(material);
	DistortionMaterial.setTexture(0, RenderTarget);
	DistortionMaterial.Lighting = false;
	DistortionMaterial.ZWriteEnable = false;
	// In this engine ECFN_NEVER switches the depth test off; it does not reject every pixel.
	DistortionMaterial.ZBuffer = video::ECFN_NEVER;
	// The winding of the headset's triangles then does not matter.
	DistortionMaterial.BackfaceCulling = false;
	// With repeating coordinates, a point just left of the left eye's picture would show the right
	// eye's outer edge.
	DistortionMaterial.TextureLayer[0].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
	DistortionMaterial.TextureLayer[0].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
	// Needed by the plain shader; the gathering one weights the texels itself.
	DistortionMaterial.TextureLayer[0].BilinearFilter = true;
	return true;
}

// Expects three indices per triangle and hands the caller the only reference, which buildEyes
// stores and releaseRendering drops.
scene::IMeshBuffer* COculusRiftSupport::createDistortionMeshBuffer(const SOrvDistortionMesh& mesh)
{
	scene::SMeshBufferTangents* buffer = new scene::SMeshBufferTangents();
	buffer->Vertices.reallocate(u32(mesh.Vertices.size()));
	for (const SOrvDistortionVertex& source : mesh.Vertices)
	{
		video::S3DVertexTangents vertex;
		vertex.Pos = core::vector3df(source.ScreenPosNDC.X, source.ScreenPosNDC.Y, 0.5f);
		// Colour channels hold 8 bits, so the factors are clamped and rounded: 0.5 becomes 128,
		// which the shader reads back as about 0.502.
		vertex.Color = video::SColor(255, u32(core::clamp(source.VignetteFactor, 0.f, 1.f) * 255.f + 0.5f),
		                             u32(core::clamp(source.TimeWarpFactor, 0.f, 1.f) * 255.f + 0.5f), 0);
		vertex.TCoords = source.TanEyeAnglesR;
		// The engine passes tangent and binormal as the second and third texture coordinates,
		// where the vertex shader looks for green and blue.
		vertex.Tangent = core::vector3df(source.TanEyeAnglesG.X, source.TanEyeAnglesG.Y, 0.f);
		vertex.Binormal = core::vector3df(source.TanEyeAnglesB.X, source.TanEyeAnglesB.Y, 0.f);
		buffer->Vertices.push_back(vertex);
	}
	buffer->Indices.reallocate(u32(mesh.Indices.size()));
	// Written as i + 2 < size so that an empty list does not underflow and leftover indices are
	// dropped: 7 indices give two triangles.
	for (size_t i = 0; i + 2 < mesh.Indices.size(); i += 3)
	{
		const u16* triangle = &mesh.Indices[i];
		// A triangle that names a vertex beyond the list is left out, which also protects the
		// colour lookup below.
		if (triangle[0] >= buffer->Vertices.size() || triangle[1] >= buffer->Vertices.size() ||
		    triangle[2] >= buffer->Vertices.size())
			continue;
		// A triangle the vignette blacks out entirely would only shade the cleared black again.
		bool shown = false;
		// One corner with some red is enough to keep the triangle, since the vignette is
		// interpolated across it.
		for (u32 corner = 0; corner < 3; ++corner)
			shown = shown || buffer->Vertices[triangle[corner]].Color.getRed() > 0;
		if (!shown)
			continue;
		for (u32 corner = 0; corner < 3; ++corner)
			buffer->Indices.push_back(triangle[corner]);
	}
	buffer->recalculateBoundingBox();
	buffer->setHardwareMappingHint(scene::EHM_STATIC);
	return buffer;
}

void COculusRiftSupport::buildEyes()
{
	// Set even if a mesh turns out to be missing, so that the headset is not asked and the error
	// not logged on every frame. presentEyes skips an eye without a mesh.
	MeshesBuilt = true;
	const SOrvHeadsetDescription& description = Hmd->getDescription();
	for (u32 eye = 0; eye < 2; ++eye)
	{
		const SOrvFovPort& fov = description.DefaultEyeFov[eye];
		SOrvDistortionMesh mesh;
		if (DistortionMeshes[eye])
			DistortionMeshes[eye]->drop();
		DistortionMeshes[eye] = nullptr;
		if (Hmd->createDistortionMesh(eye, fov, mesh))
			DistortionMeshes[eye] = createDistortionMeshBuffer(mesh);
		else
			log(Device, eye == 0 ? "The headset gave no distortion mesh for the left eye"
			                     : "The headset gave no distortion mesh for the right eye");
		EyeRenderDesc[eye] = Hmd->getRenderDescription(eye, fov);
		// Takes the texture's real size, which may be larger than the one requested.
		getRenderScaleAndOffset(fov, RenderTarget->getSize(), EyeViewports[eye], UVScaleOffset[eye]);
	}
}

// ---------------------------------------------------------------- eye geometry

core::matrix4 COculusRiftSupport::buildEyeProjection(const SOrvFovPort& fov, f32 zNear, f32 zFar)
{
	// The tangents are positive distances from the view axis to each side. With LeftTan 1 and
	// RightTan 0.5, m[0] is 1.333 and m[8] is 0.333, so at depth 1 the left edge x = -1 lands on
	// -1 and the right edge x = 0.5 on 1.
	const f32 width = fov.LeftTan + fov.RightTan;
	const f32 height = fov.UpTan + fov.DownTan;
	core::matrix4 m(core::matrix4::EM4CONST_NOTHING);
	// EM4CONST_NOTHING leaves the elements unset, so they are cleared by hand.
	for (u32 i = 0; i < 16; ++i)
		m[i] = 0.f;
	m[0] = 2.f / width;
	m[8] = (fov.LeftTan - fov.RightTan) / width;
	m[5] = 2.f / height;
	m[9] = (fov.DownTan - fov.UpTan) / height;
	// At z = zNear this and m[14] cancel to 0; at z = zFar they give zFar, which the division by w
	// turns into 1. The two distances must differ.
	m[10] = zFar / (zFar - zNear);
	// Copies z into w for the perspective division.
	m[11] = 1.f;
	m[14] = -zNear * zFar / (zFar - zNear);
	return m;
}

core::vector3df COculusRiftSupport::getNeckModelOffset(const core::matrix4& head, f32 playerScale)
{
	// A level head at scale 1 gives (0, 0.15, 0.09). The offset turns with the head, so looking
	// down also moves the eyes forward and down.
	core::vector3df offset(0.f, NECK_UP * playerScale, NECK_FORWARD * playerScale);
	head.rotateVect(offset);
	return offset;
}

core::matrix4 COculusRiftSupport::buildEyeView(const core::vector3df& position, const core::vector3df& target,
                                               const core::vector3df& up, const SOrvPose& eyePose,
                                               const core::vector3df& eyeOffset, f32 playerScale)
{
	core::vector3df forward = target - position;
	forward.normalize();
	const core::vector3df cameraUpVector = cameraUp(forward, up);
	// Up cross forward gives right in this left-handed frame: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
	// The up vector is then worked out again, because the one passed in need not be perpendicular
	// to forward.
	core::vector3df right = cameraUpVector.crossProduct(forward);
	right.normalize();
	const core::vector3df trueUp = forward.crossProduct(right);
	// Head space to world: the camera's right, up and forward.
	const auto toWorld = [&](const core::vector3df& v) { return right * v.X + trueUp * v.Y + forward * v.Z; };

	core::vector3df offset = eyeOffset;
	eyePose.Orientation.rotateVect(offset);
	// The tracked position is multiplied by the scale here, but the eye offset is not, because it
	// comes from an IPD that was already scaled.
	const core::vector3df headSpace =
	    getNeckModelOffset(eyePose.Orientation, playerScale) + offset + eyePose.Position * playerScale;
	core::vector3df eyeForward(0.f, 0.f, 1.f), eyeUp(0.f, 1.f, 0.f);
	eyePose.Orientation.rotateVect(eyeForward);
	eyePose.Orientation.rotateVect(eyeUp);
	const core::vector3df eyePosition = position + toWorld(headSpace);
	core::matrix4 view;
	// The target lies one unit ahead of the eye; its direction matters, not its distance.
	view.buildCameraLookAtMatrixLH(eyePosition, eyePosition + toWorld(eyeForward), toWorld(eyeUp));
	return view;
}

void COculusRiftSupport::getRenderScaleAndOffset(const SOrvFovPort& fov,
                                                 const core::dimension2du& textureSize,
                                                 const core::recti& viewport,
                                                 core::vector2df scaleAndOffset[2])
{
	// Tangents to the eye's normalised device coordinates, as the projection does.
	const f32 ndcScaleX = 2.f / (fov.LeftTan + fov.RightTan);
	const f32 ndcOffsetX = (fov.LeftTan - fov.RightTan) / (fov.LeftTan + fov.RightTan);
	const f32 ndcScaleY = 2.f / (fov.UpTan + fov.DownTan);
	const f32 ndcOffsetY = (fov.DownTan - fov.UpTan) / (fov.UpTan + fov.DownTan);
	// Device coordinates to the viewport's part of the texture; its rows run bottom up.
	const f32 width = f32(viewport.getWidth()) / f32(textureSize.Width);
	const f32 height = f32(viewport.getHeight()) / f32(textureSize.Height);
	const f32 centreU =
	    (f32(viewport.UpperLeftCorner.X) + 0.5f * f32(viewport.getWidth())) / f32(textureSize.Width);
	// Rectangles count rows from the top and the texture from the bottom, hence the 1 minus. A
	// viewport 1100 high at the top of a 1200 high texture has its centre at 1 - 550/1200, about
	// 0.542.
	const f32 centreV =
	    1.f - (f32(viewport.UpperLeftCorner.Y) + 0.5f * f32(viewport.getHeight())) / f32(textureSize.Height);
	scaleAndOffset[0] = core::vector2df(0.5f * width * ndcScaleX, 0.5f * height * ndcScaleY);
	// For a left eye filling the left half of the texture with both side tangents 1, the
	// horizontal scale and offset are both 0.25: tangent -1 maps to 0 and tangent 1 to 0.5.
	scaleAndOffset[1] =
	    core::vector2df(centreU + 0.5f * width * ndcOffsetX, centreV + 0.5f * height * ndcOffsetY);
}

// ---------------------------------------------------------------- one frame

void COculusRiftSupport::render(scene::ISceneManager* sceneManager)
{
	if (!sceneManager || !Detected || !Device || !RenderTarget)
		return;
	scene::ICameraSceneNode* camera = sceneManager->getActiveCamera();
	if (!camera)
		return;
	// What the eyes' drawing runs may release the scene and its camera.
	sceneManager->grab();
	camera->grab();
	if (!MeshesBuilt)
		buildEyes();
	// The engine's timer counts milliseconds, while the headset is given seconds. The frame number
	// advances with drawn frames, not with calls that returned early.
	const SOrvFrameTiming timing =
	    Hmd->beginFrameTiming(FrameIndex++, f64(Device->getTimer()->getTime()) / 1000.0);
	// Has to come before drawEyes, which reads the camera's target.
	applyMouseLook(camera);
	drawEyes(sceneManager, camera);
	// Kept just for comparison and never dereferenced, so no reference is held.
	LastCamera = camera;
	// Waiting between drawing and presenting lets the time-warp matrices be fetched close to the
	// moment of display.
	Hmd->waitTillTime(timing.TimewarpPointSeconds);
	presentEyes();
	Hmd->endFrameTiming();
	camera->drop();
	sceneManager->drop();
}

// Turns the camera by how far the mouse moved from the centre since the last frame, then centres
// the cursor again.
void COculusRiftSupport::applyMouseLook(scene::ICameraSceneNode* camera)
{
	gui::ICursorControl* cursor = Device->getCursorControl();
	CVindelAnimatorCameraFPS* look = nullptr;
	for (scene::ISceneNodeAnimator* animator : camera->getAnimators())
		if (s32(animator->getType()) == EVBT_CAMERA_FPS)
			look = dynamic_cast<CVindelAnimatorCameraFPS*>(animator);
	if (!cursor || !look || look->getLookOnlyWhenMouseDown())
	{
		// The cursor is left to the user here. When mouse look resumes, its position must not
		// count as a movement from the old centre.
		CursorCentred = false;
		return;
	}
	// On the first frame, or after a change of camera, the cursor is merely centred; otherwise the
	// view would jump.
	if (CursorCentred && camera == LastCamera)
	{
		// The head gives the pitch: only the mouse's sideways movement turns the view.
		const f32 turn = (cursor->getRelativePosition().X - CenterCursor.X) * look->getRotateSpeed();
		// Positions are fractions of the window: a cursor at 0.6 with the centre at 0.5 and a
		// rotate speed of 100 turns the view by 10 degrees.
		if (turn != 0.f)
		{
			core::vector3df direction = camera->getTarget() - camera->getAbsolutePosition();
			core::matrix4 rotation;
			rotation.setRotationDegrees(core::vector3df(0.f, turn, 0.f));
			rotation.rotateVect(direction);
			camera->setTarget(camera->getAbsolutePosition() + direction);
		}
	}
	cursor->setPosition(0.5f, 0.5f);
	// Read back instead of assuming 0.5, because rounding to whole pixels can leave the cursor
	// slightly off, and the view would then drift with the mouse at rest.
	CenterCursor = cursor->getRelativePosition();
	CursorCentred = true;
}

void COculusRiftSupport::drawEyes(scene::ISceneManager* sceneManager, scene::ICameraSceneNode* camera)
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	// Copied, not referenced, since the loop overwrites the camera's matrices and they are put
	// back afterwards.
	const core::matrix4 projection = camera->getProjectionMatrix();
	const bool orthogonal = camera->isOrthogonal();
	const core::matrix4 affector = camera->getViewMatrixAffector();
	const core::vector3df position = camera->getAbsolutePosition();
	const core::vector3df target = camera->getTarget();
	const core::vector3df up = camera->getUpVector();
	CVindelSceneContext* context = CVindelSceneContext::get(sceneManager);
	const video::SColor background = context ? context->getBackgroundColor() : video::SColor(255, 0, 0, 0);

	// The camera builds its view as look-at times the affector: an affector of the look-at's
	// inverse times the eye's view gives the eye's view.
	core::matrix4 lookAt;
	core::vector3df forward = target - position;
	forward.normalize();
	// Must use the same up vector as the camera's own look-at, or the inverse would not cancel it.
	lookAt.buildCameraLookAtMatrixLH(position, target, cameraUp(forward, up));
	core::matrix4 inverseLookAt;
	lookAt.getInverse(inverseLookAt);

	const SOrvHeadsetDescription& description = Hmd->getDescription();
	for (u32 i = 0; i < 2; ++i)
	{
		// An entry outside 0 and 1 falls back to the loop index. An order of 1, 0 draws the right
		// eye first.
		const u32 eye = description.EyeRenderOrder[i] > 1 ? i : description.EyeRenderOrder[i];
		// Kept for presentEyes, which needs the pose the picture was really drawn with.
		EyeRenderPoses[eye] = Hmd->getEyePose(eye);
		// The colour is cleared for the first eye alone, because both share the texture and a
		// second clear would wipe the finished picture. Depth is cleared for each eye.
		driver->setRenderTarget(RenderTarget, i == 0, true, background);
		driver->setViewPort(EyeViewports[eye]);
		camera->setProjectionMatrix(
		    buildEyeProjection(EyeRenderDesc[eye].Fov, camera->getNearValue(), camera->getFarValue()));
		camera->setViewMatrixAffector(inverseLookAt * buildEyeView(position, target, up, EyeRenderPoses[eye],
		                                                           EyeRenderDesc[eye].HmdToEyeViewOffset,
		                                                           PlayerScale));
		CVindelSceneContext::drawScene(sceneManager);
	}
	// Code that uses the camera between frames must not see one eye's view or projection.
	camera->setViewMatrixAffector(affector);
	camera->setProjectionMatrix(projection, orthogonal);
	driver->setRenderTarget(nullptr, false, false);
	const core::dimension2du screen = driver->getScreenSize();
	driver->setViewPort(core::recti(0, 0, s32(screen.Width), s32(screen.Height)));
}

void COculusRiftSupport::presentEyes()
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	// Nothing in the distortion pass tests depth, and the frame began by clearing it.
	driver->setRenderTarget(nullptr, true, false, video::SColor(255, 0, 0, 0));
	// Without distortion, both eye pictures are stretched over the whole window and no shader
	// runs.
	if (!Distortion)
	{
		const core::dimension2du screen = driver->getScreenSize();
		const core::dimension2du size = RenderTarget->getSize();
		driver->draw2DImage(RenderTarget, core::recti(0, 0, s32(screen.Width), s32(screen.Height)),
		                    core::recti(0, 0, s32(size.Width), s32(size.Height)));
		return;
	}
	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	driver->setTransform(video::ETS_VIEW, core::IdentityMatrix);
	driver->setTransform(video::ETS_PROJECTION, core::IdentityMatrix);
	driver->setMaterial(DistortionMaterial);
	for (u32 eye = 0; eye < 2; ++eye)
	{
		// The half of an eye without a mesh stays black from the clear above.
		if (!DistortionMeshes[eye])
			continue;
		// Both eyes share these matrices. They and CurrentEye must be set before drawMeshBuffer,
		// since the engine calls OnSetConstants from within that draw.
		Hmd->getEyeTimewarpMatrices(eye, EyeRenderPoses[eye], TimewarpMatrices);
		CurrentEye = eye;
		driver->drawMeshBuffer(DistortionMeshes[eye]);
	}
}

void COculusRiftSupport::OnSetConstants(video::IMaterialRendererServices* services, s32 userData)
{
	const core::vector2df* scaleAndOffset = UVScaleOffset[CurrentEye];
	if (services->getVideoDriver()->getDriverType() == video::EDT_OPENGL)
	{
		// Counts are in floats, and passing the address of X relies on Y following it directly in
		// memory.
		services->setVertexShaderConstant("EyeToSourceUVScale", &scaleAndOffset[0].X, 2);
		services->setVertexShaderConstant("EyeToSourceUVOffset", &scaleAndOffset[1].X, 2);
		services->setVertexShaderConstant("EyeRotationStart", TimewarpMatrices[0].pointer(), 16);
		services->setVertexShaderConstant("EyeRotationEnd", TimewarpMatrices[1].pointer(), 16);
		return;
	}
	// Registers hold four floats each, so the pairs are padded with zeros. The matrices take
	// registers 0 to 3 and 4 to 7, the scale 8 and the offset 9.
	const f32 scale[4] = {scaleAndOffset[0].X, scaleAndOffset[0].Y, 0.f, 0.f};
	const f32 offset[4] = {scaleAndOffset[1].X, scaleAndOffset[1].Y, 0.f, 0.f};
	services->setVertexShaderConstant(TimewarpMatrices[0].pointer(), 0, 4);
	services->setVertexShaderConstant(TimewarpMatrices[1].pointer(), 4, 4);
	services->setVertexShaderConstant(scale, 8, 1);
	services->setVertexShaderConstant(offset, 9, 1);
}
