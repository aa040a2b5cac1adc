/*
 * Draws an overlay picture with a smaller cursor picture on top, placed by a stick point, and
 * loads and saves the settings behind it. Outside editor mode the constructor attaches the input
 * animator. setStick stores a point, and the next render passes it through getCursorCentre to find
 * where the cursor picture goes. Rectangles, background and main picture come from the base class.
 * The attribute pair and the record pair are two separate saved forms, and the two sides of each
 * must stay in step.
 */
#include "nodes/CVindel2DMobileInputNode.h"

#include <IAttributes.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <cmath>

#include "behaviours/CVindel2DMobileInputAnimator.h"
#include "behaviours/VindelKeyNames.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
// The index is the saved mode: 0 for cursor keys, 1 for the single key. The closing null ends the
// list for the attribute functions.
const c8* const INPUT_MODE_NAMES[] = {"Cursor Key Emulation", "Emulate specific single Key", nullptr};
const s32 DEFAULT_KEY = KEY_KEY_A;

// NaN and infinities become 0, the centre, because a clamp alone would let NaN through to the
// drawing arithmetic.
f32 clampStick(f32 value)
{
	return std::isfinite(value) ? core::clamp(value, -1.f, 1.f) : 0.f;
}
} // namespace

CVindel2DMobileInputNode::CVindel2DMobileInputNode(scene::ISceneNode* parent,
                                                   scene::ISceneManager* sceneManager, s32 id,
                                                   gui::IGUIEnvironment* environment,
                                                   gui::ICursorControl* cursorControl,
                                                   const core::vector3df& position, bool withInput)
    : CVindel2DOverlayNode(parent, sceneManager, id, environment, cursorControl, position),
      CursorImage(nullptr), InputMode(EIM_CURSOR_KEYS), Key(DEFAULT_KEY), StickX(0.f), StickY(0.f)
{
	// These replace defaults set by the base constructor, so they have to be assigned here in the
	// body. Just width and height change; the position stays as the base set it.
	DrawBackground = false;
	KeepAspectRatio = true;
	PixelRect[2] = 128;
	PixelRect[3] = 128;
	RelativeRect[2] = 0.2f;
	RelativeRect[3] = 0.3f;
	// clone passes withInput as false because cloneMembers copies the animators; creating one here
	// too would leave the copy with two.
	if (!withInput || CVindelSceneContext::isEditorMode(sceneManager))
		return;
	CVindel2DMobileInputAnimator* input = new CVindel2DMobileInputAnimator(sceneManager);
	addAnimator(input);
	// addAnimator took its own reference, so the creation reference is given up and the animator
	// lives as long as the node keeps it.
	input->drop();
}

CVindel2DMobileInputNode::~CVindel2DMobileInputNode()
{
	swapTexture(CursorImage, nullptr);
}

scene::ESCENE_NODE_TYPE CVindel2DMobileInputNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_2D_MOBILE_INPUT);
}

void CVindel2DMobileInputNode::setCursorImage(video::ITexture* texture)
{
	swapTexture(CursorImage, texture);
}

void CVindel2DMobileInputNode::setStick(f32 x, f32 y)
{
	StickX = clampStick(x);
	StickY = clampStick(y);
}

core::vector2df CVindel2DMobileInputNode::getCursorCentre(const core::recti& drawn, f32 stickX, f32 stickY)
{
	// Maps the square onto a disc, so a full diagonal does not leave the circle: stick (1, 1)
	// gives 1 * sqrt(1 - 0.5), about 0.707, on both axes, while (1, 0) stays (1, 0). The max_
	// keeps the root real for callers passing values outside -1 to 1.
	const f32 x = stickX * sqrtf(core::max_(0.f, 1.f - stickY * stickY / 2.f));
	const f32 y = stickY * sqrtf(core::max_(0.f, 1.f - stickX * stickX / 2.f));
	// Shifts -1..1 to 0..1 and scales it by the picture: in a picture 100 wide, x = 0 lands at 50
	// and x = 1 on the right edge.
	return core::vector2df(drawn.UpperLeftCorner.X + (x + 1.f) / 2.f * drawn.getWidth(),
	                       drawn.UpperLeftCorner.Y + (y + 1.f) / 2.f * drawn.getHeight());
}

void CVindel2DMobileInputNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!driver)
		return;
	const core::recti screenRect = computeRect(true);
	const core::recti viewRect = computeRect(false);
	const bool hovered = isHovered(screenRect);
	drawBackground(driver, screenRect, hovered);
	// The returned rectangle is where the picture really landed, which differs from screenRect
	// when the aspect ratio is kept. It is empty when nothing was drawn, and then the cursor is
	// skipped too.
	const core::recti drawn = drawImage(driver, screenRect, viewRect, hovered, false);
	if (InputMode == EIM_CURSOR_KEYS && CursorImage && drawn.getWidth() > 0 && drawn.getHeight() > 0)
		drawCursor(driver, drawn, hovered && OnHoverImage ? OnHoverImage : Image);
}

void CVindel2DMobileInputNode::drawCursor(video::IVideoDriver* driver, const core::recti& drawn,
                                          video::ITexture* image)
{
	const core::dimension2du imageSize = image ? image->getOriginalSize() : core::dimension2du(0, 0);
	const core::dimension2du cursorSize = CursorImage->getOriginalSize();
	// Both sizes are divisors below.
	if (imageSize.Width == 0 || imageSize.Height == 0)
		return;
	// The cursor keeps the scale the picture was drawn at.
	const f32 width = f32(cursorSize.Width) * drawn.getWidth() / imageSize.Width;
	// A cursor 64 high on a picture 256 high that is drawn 128 high comes out at 64 * 128 / 256 =
	// 32.
	const f32 height = f32(cursorSize.Height) * drawn.getHeight() / imageSize.Height;
	const core::vector2df centre = getCursorCentre(drawn, StickX, StickY);
	// Centred on the point and not clipped to the picture, so at full deflection half of the
	// cursor hangs over the edge.
	const core::recti target(s32(centre.X - width / 2.f), s32(centre.Y - height / 2.f),
	                         s32(centre.X + width / 2.f), s32(centre.Y + height / 2.f));
	drawTexture(driver, CursorImage, target, false);
}

scene::ISceneNode* CVindel2DMobileInputNode::clone(scene::ISceneNode* newParent,
                                                   scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	// The input behaviour comes with the copied animators.
	CVindel2DMobileInputNode* copy = new CVindel2DMobileInputNode(newParent, newManager, ID, Environment,
	                                                              CursorControl, RelativeTranslation, false);
	// Brings over the scene node state, children and animators. The stick point is not copied, so
	// the copy starts centred.
	copy->cloneMembers(this, newManager);
	copy->copyOverlayFields(this);
	copy->setCursorImage(CursorImage);
	copy->InputMode = InputMode;
	copy->Key = Key;
	// The constructor has already attached the copy to newParent, whose reference keeps the
	// returned pointer valid after this drop.
	if (newParent)
		copy->drop();
	return copy;
}

void CVindel2DMobileInputNode::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	ISceneNode::serializeAttributes(out, options);
	out->addEnum("Input Mode", InputMode == EIM_SINGLE_KEY ? 1 : 0, INPUT_MODE_NAMES);
	// The key is shown for the single key mode alone; in the other mode Key keeps its value but is
	// not written.
	if (InputMode == EIM_SINGLE_KEY)
		out->addString("Key", getVindelKeyName(Key));
	serializePlacement(out);
	serializeBackground(out);
	out->addTexture("Image", Image);
	out->addTexture("CursorImage", CursorImage);
	if (Image)
		out->addBool("Keep Aspect Ratio", KeepAspectRatio);
}

void CVindel2DMobileInputNode::deserializeAttributes(io::IAttributes* in,
                                                     io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	ISceneNode::deserializeAttributes(in, options);
	// A name not in the list yields -1 and so selects the cursor keys. A missing attribute leaves
	// the current mode alone, as with the other attributes here.
	if (in->existsAttribute("Input Mode"))
		InputMode = in->getAttributeAsEnumeration("Input Mode", INPUT_MODE_NAMES) == 1 ? EIM_SINGLE_KEY
		                                                                               : EIM_CURSOR_KEYS;
	if (in->existsAttribute("Key"))
		Key = getVindelKeyCode(in->getAttributeAsString("Key").c_str());
	deserializePlacement(in);
	deserializeBackground(in);
	if (in->existsAttribute("Image"))
		setImage(in->getAttributeAsTexture("Image"));
	if (in->existsAttribute("CursorImage"))
		setCursorImage(in->getAttributeAsTexture("CursorImage"));
	if (in->existsAttribute("Keep Aspect Ratio"))
		KeepAspectRatio = in->getAttributeAsBool("Keep Aspect Ratio");
}

void CVindel2DMobileInputNode::writeRecord(CVindelSerializer* writer)
{
	// Fills the slot where the base record keeps its flags; readRecord consumes it and ignores the
	// value.
	writer->writeU32(0);
	writePlacement(writer);
	writer->writeTexture(CursorImage);
	writer->writeS32(InputMode);
	if (InputMode == EIM_SINGLE_KEY)
		writer->writeS32(Key);
}

void CVindel2DMobileInputNode::readRecord(CVindelDeserializer* reader)
{
	reader->readU32();
	readPlacement(reader);
	setCursorImage(reader->readTexture());
	// The mode has to be read before the key, since it decides whether a key follows in the
	// record.
	InputMode = reader->readS32();
	if (InputMode == EIM_SINGLE_KEY)
		Key = reader->readS32();
}
