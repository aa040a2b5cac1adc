/*
 * Projects a point of the scene to screen pixels and draws a picture of a given pixel size centred
 * there. Registration prefers the scene context's overlay pass; render then asks getScreenRect for
 * the target, which builds on getScreenPosition, and a point behind the camera yields no
 * rectangle, so nothing is drawn. Settings travel in two forms: named attributes, and a binary
 * record whose optional parts are nested chunks. The node holds a reference to its picture, and
 * changes to it go through setImage.
 */
#include "nodes/CVindelHotspotNode.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <cmath>

#include "engine/CVindelSceneContext.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;

namespace
{
// Well inside the range of s32, so the cast in toCoordinate cannot overflow.
const f64 COORDINATE_LIMIT = 16777216.0;

// Clamps to the limit, then drops the fraction towards zero: 12.7 becomes 12 and -12.7 becomes
// -12.
s32 toCoordinate(f64 value)
{
	// A NaN would pass through the clamp, and casting it to an integer is undefined, so non-finite
	// values become the off-screen mark first.
	if (!std::isfinite(value))
		return IVindelHotspotPickSupport::OFF_SCREEN;
	return s32(core::clamp(value, -COORDINATE_LIMIT, COORDINATE_LIMIT));
}

//! The viewport, or the whole screen while the viewport is empty.
core::dimension2di getViewSize(video::IVideoDriver* driver, const core::dimension2du& screen)
{
	const core::recti viewport = driver->getViewPort();
	if (viewport.getWidth() > 0 && viewport.getHeight() > 0)
		return core::dimension2di(viewport.getWidth(), viewport.getHeight());
	return core::dimension2di(s32(screen.Width), s32(screen.Height));
}
} // namespace

CVindelHotspotNode::CVindelHotspotNode(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                                       const core::vector3df& position)
    : ISceneNode(parent, sceneManager, id, position), Box(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f), Width(32),
      Height(32), Image(nullptr)
{
	// The box is a fixed volume around the point and says nothing about the picture's size in
	// pixels, so culling by it could remove a picture that is still partly in view.
	setAutomaticCulling(scene::EAC_OFF);
}

CVindelHotspotNode::~CVindelHotspotNode()
{
	// Gives back the reference taken on the picture.
	setImage(nullptr);
}

scene::ESCENE_NODE_TYPE CVindelHotspotNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_HOTSPOT);
}

void CVindelHotspotNode::setImage(video::ITexture* texture)
{
	// Setting the same picture again leaves the reference count alone. Null is accepted too and
	// just releases the current picture, which the destructor relies on.
	if (texture == Image)
		return;
	if (texture)
		texture->grab();
	if (Image)
		Image->drop();
	Image = texture;
}

void CVindelHotspotNode::setSize(s32 width, s32 height)
{
	Width = width;
	Height = height;
}

// Transforms the absolute position by view and then projection, and maps the result to pixels of
// the whole screen with y growing downwards. A null camera means the active one. Without a camera
// or driver, or when the point cannot be placed, both coordinates are OFF_SCREEN.
core::position2di CVindelHotspotNode::getScreenPosition(scene::ICameraSceneNode* camera)
{
	const core::position2di offScreen(OFF_SCREEN, OFF_SCREEN);
	if (!camera)
		camera = SceneManager->getActiveCamera();
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!camera || !driver)
		return offScreen;
	const core::matrix4 transform = camera->getProjectionMatrix() * camera->getViewMatrix();
	const core::vector3df position = getAbsolutePosition();
	f32 point[4] = {position.X, position.Y, position.Z, 1.f};
	transform.multiplyWith1x4Matrix(point);
	// A negative w means the point lies behind the camera; dividing by it would mirror the point
	// back onto the screen.
	if (point[3] < 0.f)
		return offScreen;
	const core::dimension2du screen = driver->getScreenSize();
	const core::dimension2di view = getViewSize(driver, screen);
	// Half the viewport, rounded down to a whole pixel, is scaled up to the screen. With a screen
	// 800 wide and a viewport 400 wide this is 2.0 * 200 = 400; with both 401 wide it is 1.0 * 200
	// = 200.
	const s32 halfWidth = s32(f64(screen.Width) / view.Width * (view.Width / 2));
	const s32 halfHeight = s32(f64(screen.Height) / view.Height * (view.Height / 2));
	// A w of exactly zero cannot be divided by, so the coordinates are then used undivided.
	const f64 f = point[3] == 0.f ? 1.0 : 1.0 / point[3];
	// Adding 0.5 before floor rounds to the nearest pixel. With halfWidth 400, point[0] 1 and w 2,
	// the offset is floor(200.5) = 200 and x is 600. The y offset is subtracted because clip space
	// points up while pixels count down.
	const s32 x = toCoordinate(halfWidth + std::floor(halfWidth * point[0] * f + 0.5));
	const s32 y = toCoordinate(halfHeight - std::floor(halfHeight * point[1] * f + 0.5));
	// One unusable coordinate marks the whole pair, which lets getScreenRect test for both at
	// once.
	return x == OFF_SCREEN || y == OFF_SCREEN ? offScreen : core::position2di(x, y);
}

// Returns false and leaves rect untouched when the point has no place on the screen.
bool CVindelHotspotNode::getScreenRect(scene::ICameraSceneNode* camera, core::recti& rect)
{
	const core::position2di centre = getScreenPosition(camera);
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!driver || (centre.X == OFF_SCREEN && centre.Y == OFF_SCREEN))
		return false;
	const core::dimension2du screen = driver->getScreenSize();
	const core::dimension2di view = getViewSize(driver, screen);
	// The size is scaled by the same screen-to-viewport ratio as the centre. A width of 32 on a
	// screen of 800 with a viewport of 400 gives 64, so a centre at x 600 spans 568 to 632.
	const f64 width = f64(Width) * screen.Width / view.Width;
	const f64 height = f64(Height) * screen.Height / view.Height;
	rect = core::recti(toCoordinate(centre.X - width / 2), toCoordinate(centre.Y - height / 2),
	                   toCoordinate(centre.X + width / 2), toCoordinate(centre.Y + height / 2));
	return true;
}

void CVindelHotspotNode::OnRegisterSceneNode()
{
	if (IsVisible)
	{
		// Without a scene context there is no overlay pass, so the picture falls back to the
		// engine's transparent effect pass.
		if (CVindelSceneContext* context = CVindelSceneContext::get(SceneManager))
			context->registerNodeForOverlayPass(this);
		else
			SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT_EFFECT);
	}
	ISceneNode::OnRegisterSceneNode();
}

void CVindelHotspotNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	core::recti target;
	// The null camera makes the projection use the active camera. Without a picture there is
	// nothing to draw.
	if (!driver || !Image || !getScreenRect(nullptr, target))
		return;
	// The source rectangle covers the entire picture, which is stretched to the target whatever
	// its own size; the last argument turns on its alpha channel.
	const core::dimension2du size = Image->getOriginalSize();
	driver->draw2DImage(Image, target, core::recti(0, 0, s32(size.Width), s32(size.Height)), nullptr, nullptr,
	                    true);
}

scene::ISceneNode* CVindelHotspotNode::clone(scene::ISceneNode* newParent, scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CVindelHotspotNode* copy = new CVindelHotspotNode(newParent, newManager, ID, RelativeTranslation);
	copy->cloneMembers(this, newManager);
	copy->Box = Box;
	copy->Width = Width;
	copy->Height = Height;
	// Goes through setImage so that the copy takes a reference of its own, which its destructor
	// later drops.
	copy->setImage(Image);
	copy->Description = Description;
	// Once a parent holds the copy, the reference from new is given up; without a parent it passes
	// to the caller.
	if (newParent)
		copy->drop();
	return copy;
}

// Values, Value, ValueText and Flag of the description are left out here; they travel only in the
// binary record.
void CVindelHotspotNode::serializeAttributes(io::IAttributes* out,
                                             io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	ISceneNode::serializeAttributes(out, options);
	out->addInt("Width (pixels)", Width);
	out->addInt("Height (pixels)", Height);
	out->addString("Caption", Description.Caption.c_str());
	out->addTexture("Image", Image);
	out->addBool("OnClick open website", Description.OpenWebsite);
	out->addString("Website", Description.Website.c_str());
	out->addString("Target", Description.Target.c_str());
	out->addBool("OnClick execute JScript", Description.ExecuteJScript);
	out->addString("JScript", Description.JScript.c_str());
	out->addBool("OnClick goto scene", Description.GotoScene);
	out->addString("Scene", Description.Scene.c_str());
}

// Attributes that are absent leave their members unchanged, so a partial set can be applied. The
// names must match those in serializeAttributes exactly.
void CVindelHotspotNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	ISceneNode::deserializeAttributes(in, options);
	if (in->existsAttribute("Width (pixels)"))
		Width = in->getAttributeAsInt("Width (pixels)");
	if (in->existsAttribute("Height (pixels)"))
		Height = in->getAttributeAsInt("Height (pixels)");
	if (in->existsAttribute("Image"))
		setImage(in->getAttributeAsTexture("Image"));
	struct SText
	{
		const c8* Name;
		core::stringc* Value;
	};
	// Pairs each attribute name with the string it fills, so one loop handles the texts.
	const SText texts[] = {{"Caption", &Description.Caption},
	                       {"Website", &Description.Website},
	                       {"Target", &Description.Target},
	                       {"JScript", &Description.JScript},
	                       {"Scene", &Description.Scene}};
	for (const SText& text : texts)
		if (in->existsAttribute(text.Name))
			*text.Value = in->getAttributeAsString(text.Name);
	if (in->existsAttribute("OnClick open website"))
		Description.OpenWebsite = in->getAttributeAsBool("OnClick open website");
	if (in->existsAttribute("OnClick execute JScript"))
		Description.ExecuteJScript = in->getAttributeAsBool("OnClick execute JScript");
	if (in->existsAttribute("OnClick goto scene"))
		Description.GotoScene = in->getAttributeAsBool("OnClick goto scene");
}

void CVindelHotspotNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeBox(Box);
	writer->writeS32(Width);
	writer->writeS32(Height);
	// The description sits in a chunk of its own, which lets a reader skip it by its length.
	writer->beginChunk(EVCT_HOTSPOT_DESCRIPTION);
	writeDescription(writer);
	writer->endChunk();
}

// The click switches are not written as values: the presence of a chunk stands for a switch that
// is on. Text belonging to a switch that is off is therefore not stored. The fields before the
// chunks must keep the order readDescription expects.
void CVindelHotspotNode::writeDescription(CVindelSerializer* writer)
{
	writer->writeString(Description.Caption);
	writer->writeTexture(Image);
	writer->writeS32(Description.Values[0]);
	writer->writeS32(Description.Values[1]);
	writer->writeS32(Description.Value);
	writer->writeString(Description.ValueText);
	writer->writeBool(Description.Flag);
	if (Description.ExecuteJScript)
	{
		writer->beginChunk(EVCT_HOTSPOT_SCRIPT);
		writer->writeString(Description.JScript);
		writer->endChunk();
	}
	if (Description.GotoScene)
	{
		writer->beginChunk(EVCT_HOTSPOT_SCENE);
		writer->writeString(Description.Scene);
		writer->endChunk();
	}
	if (Description.OpenWebsite)
	{
		writer->beginChunk(EVCT_HOTSPOT_WEBSITE);
		writer->writeString(Description.Website);
		writer->writeString(Description.Target);
		writer->endChunk();
	}
}

void CVindelHotspotNode::readRecord(CVindelDeserializer* reader)
{
	// Taken before any child header is read, because after readChunkHeader the same call gives the
	// end of the child.
	const long end = reader->getChunkEnd();
	Box = reader->readBox();
	Width = reader->readS32();
	Height = reader->readS32();
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		const u16 tag = reader->readChunkHeader();
		const long childEnd = reader->getChunkEnd();
		if (tag == EVCT_HOTSPOT_DESCRIPTION)
			readDescription(reader);
		// Jumping to the child's end skips unknown tags and any bytes left unread, so the next
		// header is read from the right place.
		reader->seek(childEnd);
	}
}

void CVindelHotspotNode::readDescription(CVindelDeserializer* reader)
{
	const long end = reader->getChunkEnd();
	reader->readString(Description.Caption);
	setImage(reader->readTexture());
	Description.Values[0] = reader->readS32();
	Description.Values[1] = reader->readS32();
	Description.Value = reader->readS32();
	reader->readString(Description.ValueText);
	Description.Flag = reader->readBool();
	// The optional chunks may come in any order, as each is recognised by its tag. Finding one
	// fills its text and turns on the matching switch.
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		const u16 tag = reader->readChunkHeader();
		const long childEnd = reader->getChunkEnd();
		if (tag == EVCT_HOTSPOT_SCENE)
		{
			reader->readString(Description.Scene);
			Description.GotoScene = true;
		}
		else if (tag == EVCT_HOTSPOT_WEBSITE)
		{
			reader->readString(Description.Website);
			reader->readString(Description.Target);
			Description.OpenWebsite = true;
		}
		else if (tag == EVCT_HOTSPOT_SCRIPT)
		{
			reader->readString(Description.JScript);
			Description.ExecuteJScript = true;
		}
		reader->seek(childEnd);
	}
}
