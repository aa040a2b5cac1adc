/*
 * Draws a rectangle on the screen with a background, a picture and text, each with an optional
 * look for when the mouse is over it. The rectangle is kept both in pixels and as viewport
 * fractions, and computeRect turns the active one into screen pixels for background, stretched
 * picture and hover test, or into viewport units for text and aspect fitting. Text passes from
 * UTF-8 through widen to the font, and in multiline mode through breakLines, with both results
 * cached. Loading fills the fields first and calls requestFont last, when text and description are
 * both known.
 */
#include "nodes/CVindel2DOverlayNode.h"

#include <IAttributes.h>
#include <ICursorControl.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <cmath>

#include "behaviours/VindelBehaviourLog.h"
#include "engine/CVindelSceneContext.h"
#include "engine/CVindelVideoDriverExtras.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/CVindelWin32FontManager.h"

using namespace irr;

const c8* const CVindel2DOverlayNode::DEFAULT_FONT = "#fnt_10;Default;Arial;Normal;Normal;False";

namespace
{
// Index 0 stands for PixelMode being true and index 1 for false, so the order must not change.
const c8* const POSITION_MODE_NAMES[] = {"absolute (pixels)", "relative (percent)", nullptr};
// The index is stored directly as the Alignment value, so the order must follow the EA_ constants.
const c8* const ALIGNMENT_NAMES[] = {"top left", "center", "multiline", nullptr};
// Entry i names PixelRect[i], and in the next table RelativeRect[i]: x, y, width, height.
const c8* const PIXEL_NAMES[] = {"Pos X (pixels)", "Pos Y (pixels)", "Width (pixels)", "Height (pixels)"};
const c8* const PERCENT_NAMES[] = {"Pos X (percent)", "Pos Y (percent)", "Width (percent)",
                                   "Height (percent)"};
const c8* const FONT_PREFIX = "#fnt_";
// Must equal the length of FONT_PREFIX without its terminator, since it is used both to compare
// and to skip the prefix.
const u32 FONT_PREFIX_LENGTH = 5;
//! Rectangles stay far inside the integer range, so sums and scaling never overflow.
const f64 COORDINATE_LIMIT = 16777216.0;
// Relative values are stored as fractions and shown as percentages: 0.5 appears as 50.
const f32 PERCENT = 100.f;

// Every rectangle value passes through here before it becomes an integer. NaN and infinity turn
// into 0, because converting them to an integer is undefined; other values are clamped and
// truncated toward zero, so 10.9 gives 10.
s32 toCoordinate(f64 value)
{
	if (!std::isfinite(value))
		return 0;
	return s32(core::clamp(value, -COORDINATE_LIMIT, COORDINATE_LIMIT));
}

s32 scaled(s32 value, s32 to, s32 from)
{
	// Multiplying in f64 avoids integer overflow: 100 in a viewport 960 wide becomes 100 * 1920 /
	// 960 = 200 on a screen 1920 wide.
	return toCoordinate(f64(value) * f64(to) / f64(from));
}

// All four edges count as inside, and a rectangle with negative width or height contains no point.
bool isInside(const core::recti& rect, const core::position2di& point)
{
	return rect.UpperLeftCorner.X <= point.X && point.X <= rect.LowerRightCorner.X &&
	       rect.UpperLeftCorner.Y <= point.Y && point.Y <= rect.LowerRightCorner.Y;
}

//! The number of bytes of the UTF-8 sequence at text, or 0 when none starts there.
u32 utf8Length(const u8* text, u32 left, u32& code)
{
	const u8 lead = text[0];
	// 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms, so
	// they get 0. Leads from 0xF5 up fall into the three-byte branch, which is why the next line
	// tests for them again. That line also refuses a sequence longer than the bytes left, so the
	// loop cannot read past the end.
	u32 length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
	if (lead >= 0xF5 || length == 0 || length > left)
		return 0;
	// Keeps the payload bits of the lead byte: five for length 2, four for 3, three for 4. For C3
	// A9 this gives 3, and the loop then makes 3 * 64 + 0x29 = 0xE9.
	code = lead & (0x3F >> (length - 1));
	for (u32 i = 1; i < length; ++i)
	{
		// code may hold a partial value at this point, so a caller must go by the returned length
		// and not by code.
		if ((text[i] & 0xC0) != 0x80)
			return 0;
		code = (code << 6) | (text[i] & 0x3F);
	}
	// Two-byte overlong forms were already excluded by the lead test. Surrogate halves and values
	// above 0x10FFFF are refused as well.
	const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
	return overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0 : length;
}

s32 lineWidth(gui::IGUIFont* font, const core::stringw& line)
{
	return s32(font->getDimension(line.c_str()).Width);
}

// Fills lines greedily, breaking at spaces. With room for five equally wide characters, "aa bb cc"
// gives "aa bb" and "cc"; the space at the break is dropped. A word wider than the limit is not
// split and gets a line of its own.
void wrapParagraph(const core::stringw& paragraph, gui::IGUIFont* font, s32 width,
                   core::array<core::stringw>& lines)
{
	core::stringw line;
	u32 start = 0;
	// The <= gives an empty paragraph one pass and also picks up the empty word after a trailing
	// space.
	while (start <= paragraph.size())
	{
		s32 space = paragraph.findNext(L' ', start);
		const u32 end = space < 0 ? paragraph.size() : u32(space);
		const core::stringw word = paragraph.subString(start, end - start);
		core::stringw candidate = line;
		// Tests the position rather than whether the line is empty, so leading and repeated spaces
		// survive.
		if (start > 0)
			candidate += L" ";
		candidate += word;
		// Without the check for an empty line, a word that is too wide would push a blank line
		// ahead of itself.
		if (start > 0 && !line.empty() && lineWidth(font, candidate) > width)
		{
			lines.push_back(line);
			line = word;
		}
		else
			line = candidate;
		start = end + 1;
	}
	// Runs for an empty paragraph too, so blank lines in the text keep their height.
	lines.push_back(line);
}
} // namespace

CVindel2DOverlayNode::CVindel2DOverlayNode(scene::ISceneNode* parent, scene::ISceneManager* sceneManager,
                                           s32 id, gui::IGUIEnvironment* environment,
                                           gui::ICursorControl* cursorControl,
                                           const core::vector3df& position)
    : ISceneNode(parent, sceneManager, id, position), Environment(environment), CursorControl(cursorControl),
      Box(core::vector3df(0.f, 0.f, 0.f)), PixelMode(false), DrawBackground(true),
      BackgroundColor(0x80808080), Image(nullptr), OnHoverImage(nullptr), KeepAspectRatio(false),
      SmoothImage(false), DrawText(false), Alignment(EA_CENTER), FontDescription(DEFAULT_FONT),
      TextColor(0xFFFFFFFF), OnHoverAnimate(false), OnHoverSetTextColor(true), OnHoverTextColor(0xFF808080),
      OnHoverSetBackgroundColor(true), OnHoverBackgroundColor(0x80C8C8C8), OnHoverShowImage(false),
      Font(nullptr), LinesWidth(-1), LinesFont(nullptr)
{
	// Box is just a point at the origin and says nothing about the place on the screen, so culling
	// by it could hide the overlay.
	setAutomaticCulling(scene::EAC_OFF);
	setPixelRect(100, 100, 128, 64, false);
	// Both rectangles get values, so switching the mode later finds usable ones; the node starts
	// in relative mode.
	setRelativeRect(0.5f, 0.5f, 1.f / 6.f, 1.f / 6.f);
	if (Environment)
		Environment->grab();
	if (CursorControl)
		CursorControl->grab();
	// The built-in font is the fallback that stays in use until requestFont succeeds. setFont
	// compares with Font, which the initialiser list has already set to null.
	setFont(Environment ? Environment->getBuiltInFont() : nullptr);
}

CVindel2DOverlayNode::~CVindel2DOverlayNode()
{
	// Font and textures are released while the environment is still held.
	setFont(nullptr);
	swapTexture(Image, nullptr);
	swapTexture(OnHoverImage, nullptr);
	if (CursorControl)
		CursorControl->drop();
	if (Environment)
		Environment->drop();
}

scene::ESCENE_NODE_TYPE CVindel2DOverlayNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_2D_OVERLAY);
}

// Shared by the texture slots here and in derived nodes. A slot owns one reference or is null. The
// new texture is grabbed before the old one is dropped, so it survives even if the old one was
// what kept it alive. Passing null empties the slot.
void CVindel2DOverlayNode::swapTexture(video::ITexture*& slot, video::ITexture* texture)
{
	if (slot == texture)
		return;
	if (texture)
		texture->grab();
	if (slot)
		slot->drop();
	slot = texture;
}

void CVindel2DOverlayNode::setImage(video::ITexture* texture)
{
	swapTexture(Image, texture);
}

void CVindel2DOverlayNode::setOnHoverImage(video::ITexture* texture)
{
	swapTexture(OnHoverImage, texture);
}

// Same ownership rule as swapTexture: one reference held, null allowed, and no change of counts
// when the font stays the same.
void CVindel2DOverlayNode::setFont(gui::IGUIFont* font)
{
	if (font == Font)
		return;
	if (font)
		font->grab();
	if (Font)
		Font->drop();
	Font = font;
}

void CVindel2DOverlayNode::setCursorControl(gui::ICursorControl* cursorControl)
{
	if (cursorControl == CursorControl)
		return;
	if (cursorControl)
		cursorControl->grab();
	if (CursorControl)
		CursorControl->drop();
	CursorControl = cursorControl;
}

// Null is ignored, while an empty string clears the text. The cached wide text is not touched
// here; drawText notices the difference.
void CVindel2DOverlayNode::setText(const c8* text)
{
	if (!text)
		return;
	Text = text;
	requestFont();
}

void CVindel2DOverlayNode::setFontDescription(const c8* description)
{
	if (!description)
		return;
	FontDescription = description;
	requestFont();
}

void CVindel2DOverlayNode::setDrawText(bool drawText)
{
	DrawText = drawText;
	requestFont();
}

// Stores the pixel values in either case; pixelMode decides whether they or the relative ones are
// used.
void CVindel2DOverlayNode::setPixelRect(s32 x, s32 y, s32 width, s32 height, bool pixelMode)
{
	PixelRect[0] = x;
	PixelRect[1] = y;
	PixelRect[2] = width;
	PixelRect[3] = height;
	PixelMode = pixelMode;
}

// Takes fractions of the viewport, not percentages, and always switches to relative mode.
void CVindel2DOverlayNode::setRelativeRect(f32 x, f32 y, f32 width, f32 height)
{
	RelativeRect[0] = x;
	RelativeRect[1] = y;
	RelativeRect[2] = width;
	RelativeRect[3] = height;
	PixelMode = false;
}

void CVindel2DOverlayNode::requestFont()
{
	// Requested whenever a text is to be drawn with a description not asked for yet, so that a text
	// that arrives later than the record still gets its font.
	if (!DrawText || Text.empty() || !Environment || RequestedFont == FontDescription)
		return;
	// Recorded before the attempt, so a description that fails is not tried again, with another
	// warning, on each drawn frame.
	RequestedFont = FontDescription;
	CVindelWin32FontManager* manager =
	    new CVindelWin32FontManager(SceneManager->getVideoDriver(), Environment);
	gui::IGUIFont* font = manager->getFont(FontDescription.c_str());
	manager->drop();
	if (font)
	{
		setFont(font);
		return;
	}
	core::stringc line("Could not make the font \"");
	line += FontDescription;
	line += "\" for the overlay \"";
	line += Name;
	line += "\"; it keeps its previous font";
	logVindelBehaviourWarning(line.c_str());
}

// Decodes UTF-8 but also accepts bytes that are not valid in it: such a byte becomes the character
// with its own value, so a lone 0xE9 turns into U+00E9 instead of being lost.
core::stringw CVindel2DOverlayNode::widen(const core::stringc& text)
{
	core::stringw wide;
	wide.reserve(text.size() + 1);
	const u8* bytes = reinterpret_cast<const u8*>(text.c_str());
	for (u32 i = 0; i < text.size();)
	{
		u32 code = bytes[i];
		const u32 length = code < 0x80 ? 1 : utf8Length(bytes + i, text.size() - i, code);
		// On failure the original byte is taken, because utf8Length may have overwritten code.
		wide.append(wchar_t(length ? code : bytes[i]));
		// Advances by at least one byte, so malformed text cannot stall the loop.
		i += length ? length : 1;
	}
	return wide;
}

// Splits at line feeds, carriage returns or the pair of them, then wraps each paragraph. Text
// ending in a line break gets a final empty line; without a font the list stays empty.
void CVindel2DOverlayNode::breakLines(const core::stringw& text, gui::IGUIFont* font, s32 width,
                                      core::array<core::stringw>& lines)
{
	lines.clear();
	if (!font)
		return;
	u32 start = 0;
	while (start <= text.size())
	{
		u32 end = start;
		while (end < text.size() && text[end] != L'\n' && text[end] != L'\r')
			++end;
		wrapParagraph(text.subString(start, end - start), font, width, lines);
		// Skips the first half of a CR LF pair, so it ends one line and not two: in "a\r\nb" end
		// moves from 1 to 2 and the next paragraph starts at 3.
		if (end + 1 < text.size() && text[end] == L'\r' && text[end + 1] == L'\n')
			++end;
		start = end + 1;
	}
}

// Gives the rectangle in viewport units, or in screen pixels when toScreen is set. The hover test
// and plain 2D rectangles need the second form, text and keepAspectRect the first.
core::recti CVindel2DOverlayNode::computeRect(bool toScreen)
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	// Without a driver the viewport counts as empty: relative values all become 0 and pixel values
	// stay unscaled.
	const core::recti viewport = driver ? driver->getViewPort() : core::recti(0, 0, 0, 0);
	const s32 vw = viewport.getWidth();
	const s32 vh = viewport.getHeight();
	s32 x = toCoordinate(PixelRect[0]);
	s32 y = toCoordinate(PixelRect[1]);
	s32 w = toCoordinate(PixelRect[2]);
	s32 h = toCoordinate(PixelRect[3]);
	if (!PixelMode)
	{
		// Half of a viewport 800 wide gives 400.
		x = toCoordinate(f64(RelativeRect[0]) * vw);
		y = toCoordinate(f64(RelativeRect[1]) * vh);
		w = toCoordinate(f64(RelativeRect[2]) * vw);
		h = toCoordinate(f64(RelativeRect[3]) * vh);
	}
	// Besides preventing a division by zero, this guards the driver pointer: a width above 0 can
	// only have come from an existing driver.
	if (toScreen && vw > 0 && vh > 0)
	{
		const core::dimension2du screen = driver->getScreenSize();
		x = scaled(x, s32(screen.Width), vw);
		w = scaled(w, s32(screen.Width), vw);
		y = scaled(y, s32(screen.Height), vh);
		h = scaled(h, s32(screen.Height), vh);
	}
	// Each term is at most 16777216 in size, and the sum is clamped again before it becomes a
	// corner.
	return core::recti(x, y, toCoordinate(f64(x) + w), toCoordinate(f64(y) + h));
}

void CVindel2DOverlayNode::OnRegisterSceneNode()
{
	if (IsVisible)
	{
		// With a scene context the node joins its overlay pass; otherwise the engine's transparent
		// effect pass stands in.
		if (CVindelSceneContext* context = CVindelSceneContext::get(SceneManager))
			context->registerNodeForOverlayPass(this);
		else
			SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT_EFFECT);
	}
	// Lets the engine register the children, which it does for visible nodes only.
	ISceneNode::OnRegisterSceneNode();
}

// Needs an existing video driver, which both render methods check before they call this. Without a
// cursor control, or with hover effects off, the answer is false.
bool CVindel2DOverlayNode::isHovered(const core::recti& screenRect) const
{
	if (!CursorControl || !OnHoverAnimate)
		return false;
	const core::dimension2du screen = SceneManager->getVideoDriver()->getScreenSize();
	// The relative position runs from 0 to 1 across the screen, so 0.5 on a width of 1280 is pixel
	// 640, the same units as screenRect.
	const core::position2df relative = CursorControl->getRelativePosition();
	const core::position2di point(toCoordinate(f64(relative.X) * screen.Width),
	                              toCoordinate(f64(relative.Y) * screen.Height));
	return isInside(screenRect, point);
}

void CVindel2DOverlayNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!driver)
		return;
	const core::recti screenRect = computeRect(true);
	const core::recti viewRect = computeRect(false);
	const bool hovered = isHovered(screenRect);
	// Painted back to front: background, picture, text. The text gets the viewport rectangle
	// because drawText switches on screen scaling itself.
	drawBackground(driver, screenRect, hovered);
	drawImage(driver, screenRect, viewRect, hovered, SmoothImage);
	drawText(driver, viewRect, hovered);
}

void CVindel2DOverlayNode::drawBackground(video::IVideoDriver* driver, const core::recti& screenRect,
                                          bool hovered)
{
	// The hover colour is painted even when DrawBackground is off, so a background can appear on
	// hover alone.
	if (hovered && OnHoverSetBackgroundColor)
		driver->draw2DRectangle(OnHoverBackgroundColor, screenRect);
	else if (DrawBackground)
		driver->draw2DRectangle(BackgroundColor, screenRect);
}

// Returns the area covered in screen pixels, or an empty rectangle when nothing was drawn; a
// derived node can place further pictures by it.
core::recti CVindel2DOverlayNode::drawImage(video::IVideoDriver* driver, const core::recti& screenRect,
                                            const core::recti& viewRect, bool hovered, bool filtered)
{
	video::ITexture* texture = Image;
	// The hover picture replaces the normal one only if it is enabled and present, and it can show
	// even where there is no normal picture.
	if (hovered && OnHoverShowImage && OnHoverImage)
		texture = OnHoverImage;
	if (!texture)
		return core::recti(0, 0, 0, 0);
	// Both choices are in screen pixels, since keepAspectRect scales its result itself.
	const core::recti target = KeepAspectRatio ? keepAspectRect(driver, texture, viewRect) : screenRect;
	if (target.getWidth() <= 0 || target.getHeight() <= 0)
		return core::recti(0, 0, 0, 0);
	drawTexture(driver, texture, target, filtered);
	return target;
}

core::recti CVindel2DOverlayNode::keepAspectRect(video::IVideoDriver* driver, video::ITexture* texture,
                                                 const core::recti& viewRect) const
{
	const core::dimension2du size = texture->getOriginalSize();
	const f64 viewWidth = viewRect.getWidth();
	const f64 viewHeight = viewRect.getHeight();
	if (size.Width == 0 || size.Height == 0 || viewWidth <= 0 || viewHeight <= 0)
		return core::recti(0, 0, 0, 0);
	// Fits the width first and shrinks if the height is too large. A 200x100 picture in a 300x100
	// area starts as 300x150 and is reduced by 100 / 150 to 200x100. The result stays at the top
	// left corner and is not centred.
	f64 width = viewWidth;
	f64 height = viewWidth * size.Height / size.Width;
	if (height > viewHeight)
	{
		width *= viewHeight / height;
		height = viewHeight;
	}
	const core::recti viewport = driver->getViewPort();
	const core::dimension2du screen = driver->getScreenSize();
	// The ratio is kept in viewport units; each axis is then stretched to the screen by its own
	// factor.
	const f64 sx = viewport.getWidth() > 0 ? f64(screen.Width) / viewport.getWidth() : 1.0;
	const f64 sy = viewport.getHeight() > 0 ? f64(screen.Height) / viewport.getHeight() : 1.0;
	const f64 left = viewRect.UpperLeftCorner.X;
	const f64 top = viewRect.UpperLeftCorner.Y;
	return core::recti(toCoordinate(left * sx), toCoordinate(top * sy), toCoordinate((left + width) * sx),
	                   toCoordinate((top + height) * sy));
}

void CVindel2DOverlayNode::drawTexture(video::IVideoDriver* driver, video::ITexture* texture,
                                       const core::recti& target, bool filtered)
{
	const core::dimension2du size = texture->getOriginalSize();
	// This material belongs to the driver and is shared by other 2D drawing, so the filter setting
	// is saved here and put back at the end.
	video::SMaterial& material = driver->getMaterial2D();
	const bool filterBefore = material.TextureLayer[0].BilinearFilter;
	material.TextureLayer[0].BilinearFilter = filtered;
	driver->enableMaterial2D(true);
	// The whole texture is stretched over the target, with no clipping or tint, using its alpha
	// channel.
	driver->draw2DImage(texture, target, core::recti(0, 0, s32(size.Width), s32(size.Height)), nullptr,
	                    nullptr, true);
	driver->enableMaterial2D(false);
	material.TextureLayer[0].BilinearFilter = filterBefore;
}

void CVindel2DOverlayNode::drawText(video::IVideoDriver* driver, const core::recti& viewRect, bool hovered)
{
	// Comes before the Font test because it may set the font. Calling it per frame is cheap: it
	// returns at once when the description was already asked for.
	requestFont();
	if (!DrawText || !Font || Text.empty())
		return;
	// Converts only when the text has changed since the last conversion.
	if (WideTextSource != Text)
	{
		WideText = widen(Text);
		WideTextSource = Text;
	}
	const video::SColor color = hovered && OnHoverSetTextColor ? OnHoverTextColor : TextColor;
	CVindelVideoDriverExtras* extras = CVindelVideoDriverExtras::get(driver);
	// Switched on for the text alone, since viewRect is in viewport units; it has to be switched
	// off again below so that later 2D drawing is unaffected.
	if (extras)
		extras->setScale2DToScreen(true);
	if (Alignment == EA_MULTILINE)
		drawLines(viewRect, color);
	else
		Font->draw(WideText, viewRect, color, Alignment == EA_CENTER, Alignment == EA_CENTER, &viewRect);
	if (extras)
		extras->setScale2DToScreen(false);
}

void CVindel2DOverlayNode::drawLines(const core::recti& viewRect, video::SColor color)
{
	const s32 width = viewRect.getWidth();
	// Measuring words is costly, so the broken lines are kept until text, width or font changes.
	// LinesFont starts as null while Font is set here, so the first call always breaks the text.
	if (LinesText != WideText || LinesWidth != width || LinesFont != Font)
	{
		breakLines(WideText, Font, width - MULTILINE_MARGIN, Lines);
		LinesText = WideText;
		LinesWidth = width;
		LinesFont = Font;
	}
	// All lines share the height of "A" plus the font's extra line spacing.
	const s32 lineHeight = s32(Font->getDimension(L"A").Height) + Font->getKerningHeight();
	core::recti line = viewRect;
	for (u32 i = 0; i < Lines.size() && line.UpperLeftCorner.Y <= viewRect.LowerRightCorner.Y; ++i)
	{
		line.LowerRightCorner.Y = line.UpperLeftCorner.Y + lineHeight;
		Font->draw(Lines[i], line, color, false, false, &viewRect);
		line.UpperLeftCorner.Y += lineHeight;
	}
}

// Copies what the constructor does not receive. Textures and font go through their setters so that
// the copy holds its own references. A new field of this class has to be added here, or clones
// lose it.
void CVindel2DOverlayNode::copyOverlayFields(const CVindel2DOverlayNode* other)
{
	Box = other->Box;
	PixelMode = other->PixelMode;
	for (u32 i = 0; i < 4; ++i)
	{
		PixelRect[i] = other->PixelRect[i];
		RelativeRect[i] = other->RelativeRect[i];
	}
	DrawBackground = other->DrawBackground;
	BackgroundColor = other->BackgroundColor;
	setImage(other->Image);
	setOnHoverImage(other->OnHoverImage);
	KeepAspectRatio = other->KeepAspectRatio;
	SmoothImage = other->SmoothImage;
	DrawText = other->DrawText;
	Alignment = other->Alignment;
	Text = other->Text;
	FontDescription = other->FontDescription;
	TextColor = other->TextColor;
	OnHoverAnimate = other->OnHoverAnimate;
	OnHoverSetTextColor = other->OnHoverSetTextColor;
	OnHoverTextColor = other->OnHoverTextColor;
	OnHoverSetBackgroundColor = other->OnHoverSetBackgroundColor;
	OnHoverBackgroundColor = other->OnHoverBackgroundColor;
	OnHoverShowImage = other->OnHoverShowImage;
	setFont(other->Font);
	// Copied along with the font, so the clone does not request the same description again.
	RequestedFont = other->RequestedFont;
}

scene::ISceneNode* CVindel2DOverlayNode::clone(scene::ISceneNode* newParent, scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CVindel2DOverlayNode* copy =
	    new CVindel2DOverlayNode(newParent, newManager, ID, Environment, CursorControl, RelativeTranslation);
	// Copies the engine's own node state, children and animators; the overlay fields follow
	// separately.
	copy->cloneMembers(this, newManager);
	copy->copyOverlayFields(this);
	// Like the engine's clones: the new parent holds the copy; without one the caller does.
	if (newParent)
		copy->drop();
	return copy;
}

// Writes the rectangle of the active mode only, so an attribute list shows either pixels or
// percentages.
void CVindel2DOverlayNode::serializePlacement(io::IAttributes* out) const
{
	out->addEnum("Position Mode", PixelMode ? 0 : 1, POSITION_MODE_NAMES);
	if (PixelMode)
	{
		for (u32 i = 0; i < 4; ++i)
			out->addInt(PIXEL_NAMES[i], PixelRect[i]);
		return;
	}
	for (u32 i = 0; i < 4; ++i)
		out->addFloat(PERCENT_NAMES[i], RelativeRect[i] * PERCENT);
}

void CVindel2DOverlayNode::deserializePlacement(io::IAttributes* in)
{
	// Index 0 means pixels; a name not in the list gives -1 and so selects relative mode.
	if (in->existsAttribute("Position Mode"))
		PixelMode = in->getAttributeAsEnumeration("Position Mode", POSITION_MODE_NAMES) == 0;
	// Both sets are accepted whatever the mode is, and values that are missing stay as they were.
	for (u32 i = 0; i < 4; ++i)
	{
		if (in->existsAttribute(PIXEL_NAMES[i]))
			PixelRect[i] = in->getAttributeAsInt(PIXEL_NAMES[i]);
		if (in->existsAttribute(PERCENT_NAMES[i]))
			RelativeRect[i] = in->getAttributeAsFloat(PERCENT_NAMES[i]) / PERCENT;
	}
}

void CVindel2DOverlayNode::serializeBackground(io::IAttributes* out) const
{
	out->addBool("Draw Background", DrawBackground);
	if (!DrawBackground)
		return;
	out->addColor("Background Color", BackgroundColor);
	out->addInt("Alpha", s32(BackgroundColor.getAlpha()));
}

void CVindel2DOverlayNode::deserializeBackground(io::IAttributes* in)
{
	if (in->existsAttribute("Draw Background"))
		DrawBackground = in->getAttributeAsBool("Draw Background");
	// Has to be taken before the colour is read, or a change of "Alpha" could not be told from a
	// change of the colour. With 128 before, a colour of alpha 255 and "Alpha" still 128 gives
	// 255, while "Alpha" 200 gives 200.
	const u32 alphaBefore = BackgroundColor.getAlpha();
	if (in->existsAttribute("Background Color"))
		BackgroundColor = in->getAttributeAsColor("Background Color");
	// Two fields show one alpha: a changed "Alpha" wins over the colour's own.
	if (in->existsAttribute("Alpha"))
	{
		const s32 alpha = in->getAttributeAsInt("Alpha");
		// A negative number becomes a huge unsigned one, so it counts as changed and is then
		// clamped to 0; 300 becomes 255.
		if (u32(alpha) != alphaBefore)
			BackgroundColor.setAlpha(u32(core::clamp(alpha, 0, 255)));
	}
}

void CVindel2DOverlayNode::serializeText(io::IAttributes* out) const
{
	out->addBool("Draw Text", DrawText);
	if (!DrawText)
		return;
	out->addString("Text", Text.c_str());
	// Values beyond the three draw from the top left, and show as that.
	out->addEnum("Alignment", Alignment <= EA_MULTILINE ? s32(Alignment) : s32(EA_TOP_LEFT), ALIGNMENT_NAMES);
	out->addColor("TextColor", TextColor);
	// The prefix is an internal marker and is left out of the shown value; deserializeText puts it
	// back.
	const bool prefixed = FontDescription.size() >= FONT_PREFIX_LENGTH &&
	                      FontDescription.subString(0, FONT_PREFIX_LENGTH) == FONT_PREFIX;
	out->addString("Font", prefixed ? FontDescription.c_str() + FONT_PREFIX_LENGTH : FontDescription.c_str());
}

void CVindel2DOverlayNode::deserializeText(io::IAttributes* in)
{
	if (in->existsAttribute("Draw Text"))
		DrawText = in->getAttributeAsBool("Draw Text");
	// Assigned directly and not through setText, which would request a font while FontDescription
	// still holds the old value. deserializeAttributes makes the request at the end.
	if (in->existsAttribute("Text"))
		Text = in->getAttributeAsString("Text");
	if (in->existsAttribute("Alignment"))
	{
		const s32 alignment = in->getAttributeAsEnumeration("Alignment", ALIGNMENT_NAMES);
		// An unknown name gives -1 and leaves the alignment as it was.
		if (alignment >= EA_TOP_LEFT && alignment <= EA_MULTILINE)
			Alignment = u8(alignment);
	}
	if (in->existsAttribute("TextColor"))
		TextColor = in->getAttributeAsColor("TextColor");
	if (in->existsAttribute("Font"))
	{
		const core::stringc font = in->getAttributeAsString("Font");
		// Accepts the description with or without the prefix and stores it with the prefix either
		// way.
		FontDescription =
		    font.size() >= FONT_PREFIX_LENGTH && font.subString(0, FONT_PREFIX_LENGTH) == FONT_PREFIX
		        ? font
		        : core::stringc(FONT_PREFIX) + font;
	}
}

// Each switch hides the values that depend on it: with hover effects off, nothing after the first
// attribute is written.
void CVindel2DOverlayNode::serializeHover(io::IAttributes* out) const
{
	out->addBool("OnHover Animate", OnHoverAnimate);
	if (!OnHoverAnimate)
		return;
	out->addBool("OnHover Set TextColor", OnHoverSetTextColor);
	if (OnHoverSetTextColor)
		out->addColor("OnHover TextColor", OnHoverTextColor);
	out->addBool("OnHover Set BackgroundColor", OnHoverSetBackgroundColor);
	if (OnHoverSetBackgroundColor)
		out->addColor("OnHover BackgroundColor", OnHoverBackgroundColor);
	out->addBool("OnHover Show Image", OnHoverShowImage);
	if (OnHoverShowImage)
		out->addTexture("OnHover Image", OnHoverImage);
}

// Reads each attribute independently of the switches, so a value is taken over even while its
// effect is off.
void CVindel2DOverlayNode::deserializeHover(io::IAttributes* in)
{
	if (in->existsAttribute("OnHover Animate"))
		OnHoverAnimate = in->getAttributeAsBool("OnHover Animate");
	if (in->existsAttribute("OnHover Set TextColor"))
		OnHoverSetTextColor = in->getAttributeAsBool("OnHover Set TextColor");
	if (in->existsAttribute("OnHover TextColor"))
		OnHoverTextColor = in->getAttributeAsColor("OnHover TextColor");
	if (in->existsAttribute("OnHover Set BackgroundColor"))
		OnHoverSetBackgroundColor = in->getAttributeAsBool("OnHover Set BackgroundColor");
	if (in->existsAttribute("OnHover BackgroundColor"))
		OnHoverBackgroundColor = in->getAttributeAsColor("OnHover BackgroundColor");
	if (in->existsAttribute("OnHover Show Image"))
		OnHoverShowImage = in->getAttributeAsBool("OnHover Show Image");
	if (in->existsAttribute("OnHover Image"))
		setOnHoverImage(in->getAttributeAsTexture("OnHover Image"));
}

void CVindel2DOverlayNode::serializeAttributes(io::IAttributes* out,
                                               io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	ISceneNode::serializeAttributes(out, options);
	serializePlacement(out);
	serializeBackground(out);
	out->addTexture("Image", Image);
	if (Image)
	{
		out->addBool("Keep Aspect Ratio", KeepAspectRatio);
		// Shown as the opposite of the stored flag; deserializeAttributes negates it again.
		out->addBool("Sharp Image", !SmoothImage);
	}
	serializeText(out);
	serializeHover(out);
}

void CVindel2DOverlayNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	ISceneNode::deserializeAttributes(in, options);
	deserializePlacement(in);
	deserializeBackground(in);
	if (in->existsAttribute("Image"))
		setImage(in->getAttributeAsTexture("Image"));
	if (in->existsAttribute("Keep Aspect Ratio"))
		KeepAspectRatio = in->getAttributeAsBool("Keep Aspect Ratio");
	if (in->existsAttribute("Sharp Image"))
		SmoothImage = !in->getAttributeAsBool("Sharp Image");
	deserializeText(in);
	deserializeHover(in);
	// Text, description and DrawText are all final by now, so at most one font is requested.
	requestFont();
}

// The part of the record shared with derived nodes. The mode goes first because it tells the
// reader whether four integers or four floats follow. readPlacement must take the values in
// exactly this order.
void CVindel2DOverlayNode::writePlacement(CVindelSerializer* writer)
{
	writer->writeBool(PixelMode);
	for (u32 i = 0; i < 4; ++i)
	{
		if (PixelMode)
			writer->writeS32(PixelRect[i]);
		else
			writer->writeF32(RelativeRect[i]);
	}
	writer->writeBool(DrawBackground);
	writer->writeColor(BackgroundColor);
	writer->writeTexture(Image);
	writer->writeTexture(OnHoverImage);
	writer->writeBool(KeepAspectRatio);
}

void CVindel2DOverlayNode::readPlacement(CVindelDeserializer* reader)
{
	PixelMode = reader->readBool();
	for (u32 i = 0; i < 4; ++i)
	{
		if (PixelMode)
			PixelRect[i] = reader->readS32();
		else
			RelativeRect[i] = reader->readF32();
	}
	DrawBackground = reader->readBool();
	BackgroundColor = reader->readColor();
	// The setter grabs the new picture and releases the one held before, so a record can also be
	// read into a node already in use.
	setImage(reader->readTexture());
	setOnHoverImage(reader->readTexture());
	KeepAspectRatio = reader->readBool();
}

void CVindel2DOverlayNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeU32(SmoothImage ? 1 : 0);
	writePlacement(writer);
	writer->writeBool(DrawText);
	// Written as it is, so a value beyond the known alignments survives loading and saving.
	writer->writeU8(Alignment);
	writer->writeString(Text);
	writer->writeString(FontDescription);
	writer->writeColor(TextColor);
	writer->writeBool(OnHoverAnimate);
	writer->writeBool(OnHoverSetTextColor);
	writer->writeColor(OnHoverTextColor);
	writer->writeBool(OnHoverSetBackgroundColor);
	writer->writeColor(OnHoverBackgroundColor);
	writer->writeBool(OnHoverShowImage);
}

void CVindel2DOverlayNode::readRecord(CVindelDeserializer* reader)
{
	// Only the lowest bit is used; the others are ignored and are written back as 0.
	SmoothImage = (reader->readU32() & 1) != 0;
	readPlacement(reader);
	DrawText = reader->readBool();
	Alignment = reader->readU8();
	reader->readString(Text);
	reader->readString(FontDescription);
	TextColor = reader->readColor();
	OnHoverAnimate = reader->readBool();
	OnHoverSetTextColor = reader->readBool();
	OnHoverTextColor = reader->readColor();
	OnHoverSetBackgroundColor = reader->readBool();
	OnHoverBackgroundColor = reader->readColor();
	OnHoverShowImage = reader->readBool();
	// Must stay last, since it depends on the DrawText, Text and FontDescription values read
	// above.
	requestFont();
}
