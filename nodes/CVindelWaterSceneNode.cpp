/*
 * Draws a mesh as water that mirrors the scene above it. OnRegisterSceneNode decides per frame
 * whether a new reflection is due and registers the node for the scene context's pre-render pass,
 * the transparent pass and, with the camera below the surface, the overlay pass; render then picks
 * the work by the pass that is running. The reflection is drawn by mirroring the active camera at
 * the water level, drawing the scene into a texture and putting the camera back.
 * RenderingReflection is set meanwhile, so the node neither draws itself nor schedules another
 * reflection. Driver resources are made at the first reflection and released in the destructor.
 */
#include "nodes/CVindelWaterSceneNode.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <IMeshBuffer.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <cstdio>

#include "engine/CVindelSceneContext.h"
#include "engine/CVindelVideoDriverExtras.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/WaterShaderCallBack.h"

using namespace irr;

namespace
{
// Milliseconds between two reflections, on the clock that OnAnimate receives.
const u32 STILL_INTERVAL = 100;
const u32 EDITOR_INTERVAL = 1000;
const u32 LONGEST_INTERVAL = 1000;
const u32 MOVING_INTERVAL = 10;
// The index is the Details value; the null entry ends the list for the attribute calls.
const c8* const DETAIL_NAMES[] = {"High", "Middle", "Low", nullptr};

// Rounds down to a power of two: 1000 gives 512, and 0 gives 1.
u32 largestPowerOfTwo(u32 value)
{
	u32 power = 1;
	// Comparing with half the value keeps the doubling from overflowing for values of 2^31 and
	// above.
	while (power <= value / 2)
		power *= 2;
	return power;
}

f32 alphaOf(video::SColor colour)
{
	return f32(colour.getAlpha()) / 255.f;
}

// Inverse of alphaOf. Adding 0.5 rounds to the nearest step, so an alpha of 128 survives the way
// through a float (0.50196) and back; input outside 0 to 1 is clamped.
u32 toAlpha(f32 alpha)
{
	return u32(core::clamp(alpha, 0.f, 1.f) * 255.f + 0.5f);
}
} // namespace

// Creates nothing on the driver; that waits for prepare. A ShaderMaterial of -1 means there is no
// water program.
CVindelWaterSceneNode::CVindelWaterSceneNode(scene::ISceneNode* parent, scene::ISceneManager* sceneManager,
                                             s32 id, const core::vector3df& position)
    : CVindelMeshSceneNode(parent, sceneManager, id, position), ShaderMaterial(-1),
      ReflectionTexture(nullptr), ReflectionDriver(nullptr), HighLevelShader(false), Prepared(false),
      RenderingReflection(false), ReflectionMade(false), LastReflectionTime(0), AnimateTime(0)
{
	OccludesLight = false;
	Collision = false;
	FourthFlag = false;
}

CVindelWaterSceneNode::~CVindelWaterSceneNode()
{
	// prepare sets texture and driver together, so this one test covers both.
	if (ReflectionTexture)
	{
		// The driver keeps every render target it made until told otherwise; reloaded scenes
		// would pile them up.
		ReflectionDriver->removeTexture(ReflectionTexture);
		// Gives back the reference taken in prepare. The driver goes last because the texture's
		// removal still needs it.
		ReflectionTexture->drop();
		ReflectionDriver->drop();
	}
}

scene::ESCENE_NODE_TYPE CVindelWaterSceneNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_WATER);
}

// Each Details step from 0 to 2 halves the screen size before rounding down: 1366 x 768 at 1
// becomes 683 x 384 and then 512 x 256. Other values of Details give 512 x 512.
core::dimension2du CVindelWaterSceneNode::getReflectionTextureSize(const core::dimension2du& screen,
                                                                   s32 details)
{
	core::dimension2du size(512, 512);
	if (details >= 0 && details <= 2)
		size = core::dimension2du(screen.Width >> details, screen.Height >> details);
	size.Width = core::max_(largestPowerOfTwo(size.Width), 64u);
	size.Height = largestPowerOfTwo(size.Height);
	return size;
}

// Gives the wait in milliseconds before the next reflection. A view change overrides the distance;
// otherwise the wait grows with the whole number of box diagonals between camera and water. At
// distance 350 with diagonal 100 the ratio 3.5 is cut to 3, so 100 becomes 300.
u32 CVindelWaterSceneNode::getReflectionInterval(f32 distance, f32 diagonal, bool viewChanged,
                                                 bool slowEditor)
{
	if (viewChanged)
		return MOVING_INTERVAL;
	u32 interval = slowEditor ? EDITOR_INTERVAL : STILL_INTERVAL;
	if (diagonal > 0.f && distance > diagonal)
	{
		const f32 ratio = distance / diagonal;
		// Testing the ratio first keeps huge distances out of the integer conversion and the
		// product below overflow.
		interval = ratio >= f32(LONGEST_INTERVAL) ? LONGEST_INTERVAL : interval * u32(ratio);
	}
	return core::min_(interval, LONGEST_INTERVAL);
}

// Returns the projection with its near plane replaced by the given view space plane, so that
// whatever lies behind the plane is clipped without an extra clip plane. A projection without an
// inverse, or a plane for which the scale would divide by zero, returns the input unchanged.
core::matrix4 CVindelWaterSceneNode::clipNearPlane(const core::matrix4& projection,
                                                   const core::plane3df& plane)
{
	core::matrix4 inverse;
	if (!projection.getInverse(inverse))
		return projection;
	const f32 c[4] = {plane.Normal.X, plane.Normal.Y, plane.Normal.Z, plane.D};
	// The far corner of the view volume on the plane's kept side.
	f32 q[4];
	inverse.transformVect(q, core::vector3df(c[0] > 0.f ? 1.f : (c[0] < 0.f ? -1.f : 0.f),
	                                         c[1] > 0.f ? 1.f : (c[1] < 0.f ? -1.f : 0.f), 1.f));
	const f32 planeDotQ = c[0] * q[0] + c[1] * q[1] + c[2] * q[2] + c[3] * q[3];
	// Elements 3, 7, 11 and 15 form the row that yields w; elements 2, 6, 10 and 14, replaced
	// below, yield depth.
	const f32 wDotQ =
	    projection[3] * q[0] + projection[7] * q[1] + projection[11] * q[2] + projection[15] * q[3];
	if (core::iszero(planeDotQ))
		return projection;
	// The depth row becomes the plane, so that it clips where the near plane did: z = -w on it.
	const f32 scale = 2.f * wDotQ / planeDotQ;
	// With this scale the depth at q is 2w - w = w, so the far plane passes through that corner
	// and the depth range still covers the view volume.
	core::matrix4 clipped = projection;
	for (u32 i = 0; i < 4; ++i)
		clipped[2 + 4 * i] = c[i] * scale - projection[3 + 4 * i];
	return clipped;
}

// The stored time drives both the reflection schedule and the waves in drawSurface.
void CVindelWaterSceneNode::OnAnimate(u32 timeMs)
{
	AnimateTime = timeMs;
	CVindelMeshSceneNode::OnAnimate(timeMs);
}

// An invisible node returns before its children are registered, so they stay hidden too.
void CVindelWaterSceneNode::OnRegisterSceneNode()
{
	if (!IsVisible)
		return;
	RenderCount = 0;
	if (Mesh)
		SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT);
	scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
	// While the reflection is drawn the camera is the mirrored one. Scheduling then would store
	// its view as the last one and ask for a reflection within a reflection.
	if (!RenderingReflection && camera && !SceneManager->isCulled(this))
	{
		scheduleReflection(camera);
		CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
		if (context && Settings.ColorWhenUnderwater && isCameraUnderWater(camera))
			context->registerNodeForOverlayPass(this);
	}
	// Calls ISceneNode directly, which registers the children; the mesh node's own registration is
	// bypassed, as the mesh was registered above.
	ISceneNode::OnRegisterSceneNode();
}

void CVindelWaterSceneNode::scheduleReflection(scene::ICameraSceneNode* camera)
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	const bool slowEditor = CVindelSceneContext::isEditorMode(SceneManager) && driver &&
	                        driver->getDriverType() == video::EDT_OPENGL;
	const f32 distance = camera->getAbsolutePosition().getDistanceFrom(getAbsolutePosition());
	const f32 diagonal = Box.getExtent().getLength();
	const core::matrix4& view = camera->getViewMatrix();
	const bool viewChanged = view != LastViewMatrix;
	// Stored even when no reflection is due, so the view is compared with the previous check and
	// not with the last reflection. Once the camera rests, the longer interval applies again.
	LastViewMatrix = view;
	const u32 interval = getReflectionInterval(distance, diagonal, viewChanged, slowEditor);
	// The first reflection never waits. After that the interval must be exceeded: with a last time
	// of 1000 and an interval of 10, time 1010 still returns and 1011 goes on.
	if (ReflectionMade && LastReflectionTime + interval >= AnimateTime)
		return;
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	if (!context)
		return;
	// The time is noted only once the node is registered, so without a context the reflection
	// stays due.
	context->registerNodeForPreRenderPass(this);
	LastReflectionTime = AnimateTime;
	ReflectionMade = true;
}

// Compares the eye with the node's own height and with the X and Z range of its world box. An eye
// exactly at the water level counts as above, and there is no lower limit to the depth.
bool CVindelWaterSceneNode::isCameraUnderWater(const scene::ICameraSceneNode* camera) const
{
	const core::vector3df eye = camera->getAbsolutePosition();
	if (eye.Y >= getAbsolutePosition().Y)
		return false;
	const core::aabbox3df box = getTransformedBoundingBox();
	return eye.X >= box.MinEdge.X && eye.X <= box.MaxEdge.X && eye.Z >= box.MinEdge.Z &&
	       eye.Z <= box.MaxEdge.Z;
}

// The scene context calls this same method in several passes, and its flags tell which one is
// running. During the reflection the node must stay out, as its texture is then the render target.
void CVindelWaterSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!driver || RenderingReflection)
		return;
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	if (context && context->isPreRenderPassRunning())
	{
		renderReflection();
		return;
	}
	if (context && context->isOverlayPassRunning())
	{
		drawTint(driver);
		return;
	}
	drawSurface(driver);
}

// Runs once, from the first reflection. The texture size therefore follows the screen and Details
// as they are at that moment.
void CVindelWaterSceneNode::prepare()
{
	// Set before the checks, so that a failed attempt is not repeated for each reflection.
	Prepared = true;
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	// Only OpenGL offers both render targets and the water's program here.
	if (!driver || driver->getDriverType() != video::EDT_OPENGL ||
	    !driver->queryFeature(video::EVDF_RENDER_TO_TARGET))
		return;
	char name[64];
	// The node's address keeps the texture names of several waters apart.
	snprintf(name, sizeof(name), "vindel_water_reflection_%p", static_cast<void*>(this));
	ReflectionTexture = driver->addRenderTargetTexture(
	    getReflectionTextureSize(driver->getScreenSize(), Settings.Details), name);
	if (!ReflectionTexture)
		return;
	// The driver owns the texture it returns; this extra reference, and the one on the driver,
	// keep both valid until the destructor.
	ReflectionTexture->grab();
	ReflectionDriver = driver;
	ReflectionDriver->grab();
	ShaderMaterial = WaterShaderCallBack::getShaderMaterial(driver);
	HighLevelShader = ShaderMaterial >= 0;
}

video::SColor CVindelWaterSceneNode::getBackgroundColor() const
{
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	return context ? context->getBackgroundColor() : video::SColor(255, 0, 0, 0);
}

// Draws the mirrored scene into the texture. The early returns come before the camera is touched,
// so only a complete run has anything to restore.
void CVindelWaterSceneNode::renderReflection()
{
	if (!Prepared)
		prepare();
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	if (!ReflectionTexture || !camera || !context)
		return;
	// Copied before the target changes, because switching render targets also changes the
	// viewport.
	const core::rect<s32> viewport = driver->getViewPort();
	if (!driver->setRenderTarget(ReflectionTexture, true, true, getBackgroundColor()))
		return;
	RenderingReflection = true;
	// Keeps the camera alive until its state is restored, whatever happens to it during the
	// drawing.
	camera->grab();
	SCameraState saved;
	saved.Projection = camera->getProjectionMatrix();
	saved.Orthogonal = camera->isOrthogonal();
	saved.View = camera->getViewMatrix();
	saved.Up = camera->getUpVector();
	saved.Target = camera->getTarget();
	saved.Position = camera->getPosition();
	saved.Bound = camera->getTargetAndRotationBinding();
	CVindelCameraSceneNode* own = dynamic_cast<CVindelCameraSceneNode*>(camera);
	saved.ViewFixed = own && own->isViewMatrixFixed();
	// With the binding on, setting the target would also turn the camera's rotation. It is
	// released before the mirroring and returned only after the old target is back.
	camera->bindTargetAndRotation(false);
	mirrorCamera(camera);
	// Passing this node lets OnCameraTransformationsSet swap in the clipped projection.
	context->drawSceneWithCallbacks(this);

	camera->setProjectionMatrix(saved.Projection, saved.Orthogonal);
	camera->setPosition(saved.Position);
	camera->setTarget(saved.Target);
	camera->setUpVector(saved.Up);
	camera->updateAbsolutePosition();
	if (own)
	{
		own->setViewMatrixFixed(saved.ViewFixed);
		own->setViewMatrix(saved.View);
	}
	camera->bindTargetAndRotation(saved.Bound);
	camera->drop();
	driver->setRenderTarget(nullptr, false, false);
	driver->setViewPort(viewport);
	RenderingReflection = false;
}

// Mirrors eye and target at the water height h, so an eye at Y 5 over water at 2 moves to -1. Call
// it only after the camera's state is saved, since it overwrites position, target and up vector.
// The clipped projection goes to ReflectionProjection and the camera's own stays as it is.
void CVindelWaterSceneNode::mirrorCamera(scene::ICameraSceneNode* camera)
{
	const f32 h = getAbsolutePosition().Y;
	const core::vector3df eye = camera->getAbsolutePosition();
	const core::vector3df target = camera->getTarget();
	const core::vector3df mirroredEye(eye.X, 2.f * h - eye.Y, eye.Z);
	const core::vector3df mirroredTarget(target.X, 2.f * h - target.Y, target.Z);
	core::matrix4 view;
	view.buildCameraLookAtMatrixLH(mirroredEye, mirroredTarget, core::vector3df(0.f, 1.f, 0.f));
	// The water's plane in view space: what lies above it is kept.
	core::plane3df plane(core::vector3df(0.f, h, 0.f), core::vector3df(0.f, 1.f, 0.f));
	// clipNearPlane works in view space, so the plane has to pass through the mirrored view first.
	view.transformPlane(plane);
	ReflectionProjection = clipNearPlane(camera->getProjectionMatrix(), plane);

	// A camera parented elsewhere places itself from its relative position: move it by the
	// difference so that its absolute position is the mirrored one.
	camera->setPosition(camera->getPosition() + (mirroredEye - eye));
	camera->updateAbsolutePosition();
	camera->setTarget(mirroredTarget);
	camera->setUpVector(core::vector3df(0.f, 1.f, 0.f));
	// The system's cameras keep this view whatever their behaviours do during the drawing.
	if (CVindelCameraSceneNode* own = dynamic_cast<CVindelCameraSceneNode*>(camera))
	{
		own->setViewMatrix(view);
		own->setViewMatrixFixed(true);
	}
}

// Replaces the camera's projection on the driver by the clipped one. Without it, things below the
// water would show up in the reflection.
void CVindelWaterSceneNode::OnCameraTransformationsSet(video::IVideoDriver* driver)
{
	driver->setTransform(video::ETS_PROJECTION, ReflectionProjection);
}

void CVindelWaterSceneNode::drawSurface(video::IVideoDriver* driver)
{
	if (!Mesh)
		return;
	++RenderCount;
	driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
	// Refreshed from the mesh at each draw; scheduleReflection takes its diagonal from this box.
	Box = Mesh->getBoundingBox();
	CVindelVideoDriverExtras* extras = CVindelVideoDriverExtras::get(driver);
	// Scene fog is off only while the buffers are drawn; the earlier state is remembered and put
	// back afterwards.
	const bool fog = extras && extras->isSceneFogEnabled();
	if (extras)
		extras->setSceneFogEnabled(false);
	const bool shaded = HighLevelShader && ReflectionTexture;
	video::SMaterial material;
	if (shaded)
	{
		material.MaterialType = video::E_MATERIAL_TYPE(ShaderMaterial);
		material.setTexture(0, ReflectionTexture);
		scene::IMeshBuffer* first = Mesh->getMeshBufferCount() ? Mesh->getMeshBuffer(0) : nullptr;
		// One material serves all buffers in the shaded case, so the first buffer's texture is
		// used for the whole surface.
		material.setTexture(1, first ? first->getMaterial().getTexture(0) : nullptr);
		// The values are passed through a static call, so each water sets its own right before its
		// buffers are drawn.
		WaterShaderCallBack::setValues(Settings.WaterFlowDirection, Settings.WaveLength, Settings.WaveHeight,
		                               Settings.WaterColor, AnimateTime);
	}
	for (u32 i = 0; i < Mesh->getMeshBufferCount(); ++i)
	{
		scene::IMeshBuffer* buffer = Mesh->getMeshBuffer(i);
		if (!buffer)
			continue;
		// Without the program the surface keeps its own material.
		driver->setMaterial(shaded ? material : getDrawMaterial(i, buffer));
		driver->drawMeshBuffer(buffer);
	}
	if (extras)
		extras->setSceneFogEnabled(fog);
	drawDebugData(driver);
}

// Covers the whole screen; the alpha of UnderWaterColor decides how much of the scene stays
// visible.
void CVindelWaterSceneNode::drawTint(video::IVideoDriver* driver)
{
	if (!Settings.ColorWhenUnderwater)
		return;
	const core::dimension2du screen = driver->getScreenSize();
	driver->draw2DRectangle(Settings.UnderWaterColor,
	                        core::rect<s32>(0, 0, s32(screen.Width), s32(screen.Height)));
}

// The order must match readRecord exactly, with the mesh node's part last. Details is written as
// it is, so values outside 0 to 2 are kept.
void CVindelWaterSceneNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(0);
	writer->writeS32(Settings.Details);
	writer->writeF32(Settings.WaterFlowDirection.X);
	writer->writeF32(Settings.WaterFlowDirection.Y);
	writer->writeF32(Settings.WaveLength);
	writer->writeF32(Settings.WaveHeight);
	writer->writeColor(Settings.WaterColor);
	writer->writeBool(Settings.ColorWhenUnderwater);
	writer->writeColor(Settings.UnderWaterColor);
	CVindelMeshSceneNode::writeRecord(writer);
}

void CVindelWaterSceneNode::readRecord(CVindelDeserializer* reader)
{
	// Skips the leading number that writeRecord puts out as 0; without this read every later field
	// would shift.
	reader->readS32();
	Settings.Details = reader->readS32();
	Settings.WaterFlowDirection.X = reader->readF32();
	Settings.WaterFlowDirection.Y = reader->readF32();
	Settings.WaveLength = reader->readF32();
	Settings.WaveHeight = reader->readF32();
	Settings.WaterColor = reader->readColor();
	Settings.ColorWhenUnderwater = reader->readBool();
	Settings.UnderWaterColor = reader->readColor();
	CVindelMeshSceneNode::readRecord(reader);
}

void CVindelWaterSceneNode::serializeAttributes(io::IAttributes* out,
                                                io::SAttributeReadWriteOptions* options) const
{
	CVindelMeshSceneNode::serializeAttributes(out, options);
	// A Details value without a name is shown as the first one, "High"; deserializeAttributes
	// relies on the same mapping.
	const s32 details = core::clamp(Settings.Details, 0, 2) == Settings.Details ? Settings.Details : 0;
	out->addEnum("Details", DETAIL_NAMES[details], DETAIL_NAMES);
	out->addFloat("WaterFlowDirection.X", Settings.WaterFlowDirection.X);
	out->addFloat("WaterFlowDirection.Y", Settings.WaterFlowDirection.Y);
	out->addFloat("WaveLength", Settings.WaveLength);
	out->addFloat("WaveHeight", Settings.WaveHeight);
	out->addColor("WaterColor", Settings.WaterColor);
	out->addFloat("Alpha", alphaOf(Settings.WaterColor));
	out->addBool("ColorWhenUnderwater", Settings.ColorWhenUnderwater);
	// The underwater colour is listed only while the tint is on; reading copes, as it tests
	// whether each attribute exists.
	if (!Settings.ColorWhenUnderwater)
		return;
	out->addColor("UnderWaterColor", Settings.UnderWaterColor);
	out->addFloat("UnderWaterAlpha", alphaOf(Settings.UnderWaterColor));
}

// Attributes that are absent leave their settings unchanged.
void CVindelWaterSceneNode::deserializeAttributes(io::IAttributes* in,
                                                  io::SAttributeReadWriteOptions* options)
{
	CVindelMeshSceneNode::deserializeAttributes(in, options);
	SSettings& s = Settings;
	if (in->existsAttribute("Details"))
	{
		const s32 details = in->getAttributeAsEnumeration("Details", DETAIL_NAMES);
		// A value outside the names (a fixed size) stays unless a name is given.
		const s32 shown = core::clamp(s.Details, 0, 2) == s.Details ? s.Details : 0;
		// With Details at 5 the list shows "High". Reading "High" back therefore keeps 5, while
		// "Low" sets 2; a name not in the list gives a negative index and is ignored.
		if (details >= 0 && details != shown)
			s.Details = details;
	}
	if (in->existsAttribute("WaterFlowDirection.X"))
		s.WaterFlowDirection.X = in->getAttributeAsFloat("WaterFlowDirection.X");
	if (in->existsAttribute("WaterFlowDirection.Y"))
		s.WaterFlowDirection.Y = in->getAttributeAsFloat("WaterFlowDirection.Y");
	if (in->existsAttribute("WaveLength"))
		s.WaveLength = in->getAttributeAsFloat("WaveLength");
	if (in->existsAttribute("WaveHeight"))
		s.WaveHeight = in->getAttributeAsFloat("WaveHeight");
	// Taken before the colour is replaced, to tell whether "Alpha" was edited. If it was 128 and
	// "Alpha" still says 0.502, the alpha inside "WaterColor" stands; an "Alpha" of 1 differs and
	// sets 255.
	const u32 alphaBefore = s.WaterColor.getAlpha();
	if (in->existsAttribute("WaterColor"))
		s.WaterColor = in->getAttributeAsColor("WaterColor");
	// The alpha attribute wins only when it says something other than the colour it came with.
	if (in->existsAttribute("Alpha") && toAlpha(in->getAttributeAsFloat("Alpha")) != alphaBefore)
		s.WaterColor.setAlpha(toAlpha(in->getAttributeAsFloat("Alpha")));
	if (in->existsAttribute("ColorWhenUnderwater"))
		s.ColorWhenUnderwater = in->getAttributeAsBool("ColorWhenUnderwater");
	// Same rule as for the water colour above.
	const u32 underAlphaBefore = s.UnderWaterColor.getAlpha();
	if (in->existsAttribute("UnderWaterColor"))
		s.UnderWaterColor = in->getAttributeAsColor("UnderWaterColor");
	if (in->existsAttribute("UnderWaterAlpha") &&
	    toAlpha(in->getAttributeAsFloat("UnderWaterAlpha")) != underAlphaBefore)
		s.UnderWaterColor.setAlpha(toAlpha(in->getAttributeAsFloat("UnderWaterAlpha")));
}

// Copies the settings but no reflection state, so the copy prepares its own texture at its first
// reflection.
scene::ISceneNode* CVindelWaterSceneNode::clone(scene::ISceneNode* newParent,
                                                scene::ISceneManager* newManager)
{
	ISceneNode* parent = newParent ? newParent : Parent;
	CVindelWaterSceneNode* copy =
	    new CVindelWaterSceneNode(parent, newManager ? newManager : SceneManager, ID, RelativeTranslation);
	copy->setRotation(RelativeRotation);
	copy->setScale(RelativeScale);
	copy->cloneMembers(this, newManager);
	copyMeshNodeFields(copy);
	copy->Settings = Settings;
	// A parent holds its own reference, so the one from new is released and the result is
	// borrowed. Without a parent the caller owns the copy and must drop it.
	if (parent)
		copy->drop();
	return copy;
}
