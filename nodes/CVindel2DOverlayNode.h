#ifndef C_VINDEL_2D_OVERLAY_NODE_H_INCLUDED
#define C_VINDEL_2D_OVERLAY_NODE_H_INCLUDED

#include <ISceneNode.h>
#include <irrArray.h>
#include <irrString.h>
#include <rect.h>

#include "behaviours/IVindelOverlayPickSupport.h"
#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindel2DOverlaySupport.h"

namespace irr
{
namespace gui
{
class IGUIEnvironment;
class IGUIFont;
class ICursorControl;
} // namespace gui
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace irr

//! The document's 2D overlay ("v2do"): a rectangle in pixels or in fractions of the view, drawn
//! over the 3D scene with a background colour, a picture and a text in a system font, and
//! optionally other colours or another picture while the pointer is over it. Its 3D placement
//! has no effect on drawing.
class CVindel2DOverlayNode : public irr::scene::ISceneNode,
                             public IVindelSerializationSupport,
                             public IVindelOverlayPickSupport,
                             public IVindel2DOverlaySupport
{
public:
	enum EALIGNMENT
	{
		EA_TOP_LEFT = 0,
		EA_CENTER = 1,
		EA_MULTILINE = 2
	};
	static const irr::c8* const DEFAULT_FONT;
	//! Lines wrap this much inside the rectangle's width.
	static constexpr irr::s32 MULTILINE_MARGIN = 6;

	//! The GUI environment and the cursor control (both grabbed, either may be none) give the fonts
	//! and the pointer position for hovering.
	CVindel2DOverlayNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager, irr::s32 id,
	                     irr::gui::IGUIEnvironment* environment, irr::gui::ICursorControl* cursorControl,
	                     const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f));
	~CVindel2DOverlayNode() override;

	// IVindelOverlayPickSupport: the rectangle in viewport pixels, or scaled to the screen.
	irr::core::recti computeRect(bool toScreen) override;
	// IVindel2DOverlaySupport
	void setText(const irr::c8* text) override;
	void setImage(irr::video::ITexture* texture) override;

	void setOnHoverImage(irr::video::ITexture* texture);
	irr::video::ITexture* getImage() const { return Image; }
	const irr::core::stringc& getText() const { return Text; }
	//! Borrowed; the font the text is drawn with (the built-in one until a description made one).
	irr::gui::IGUIFont* getFont() const { return Font; }
	const irr::core::stringc& getFontDescription() const { return FontDescription; }
	void setFontDescription(const irr::c8* description);
	//! The lines of the multiline mode as last broken for drawing.
	const irr::core::array<irr::core::stringw>& getLines() const { return Lines; }
	//! Places the rectangle in viewport pixels (used when pixelMode is set).
	void setPixelRect(irr::s32 x, irr::s32 y, irr::s32 width, irr::s32 height, bool pixelMode);
	//! Places the rectangle in fractions of the viewport and switches to that mode.
	void setRelativeRect(irr::f32 x, irr::f32 y, irr::f32 width, irr::f32 height);
	void setDrawText(bool drawText);
	void setCursorControl(irr::gui::ICursorControl* cursorControl);

	//! The lines a text breaks into at line breaks and, between words, where the next word would
	//! make the line wider than width by the font's measure.
	static void breakLines(const irr::core::stringw& text, irr::gui::IGUIFont* font, irr::s32 width,
	                       irr::core::array<irr::core::stringw>& lines);
	//! UTF-8 decoded; bytes that are no UTF-8 are read as Latin-1.
	static irr::core::stringw widen(const irr::core::stringc& text);

	// ISceneNode
	void OnRegisterSceneNode() override;
	void render() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

protected:
	//! True while the pointer is over the screen rectangle and hovering reacts.
	bool isHovered(const irr::core::recti& screenRect) const;
	//! Fills the screen rectangle with the background of the hover state.
	void drawBackground(irr::video::IVideoDriver* driver, const irr::core::recti& screenRect, bool hovered);
	//! Draws the picture of the hover state; the screen rectangle it took, or an empty one.
	irr::core::recti drawImage(irr::video::IVideoDriver* driver, const irr::core::recti& screenRect,
	                           const irr::core::recti& viewRect, bool hovered, bool filtered);
	void drawTexture(irr::video::IVideoDriver* driver, irr::video::ITexture* texture,
	                 const irr::core::recti& target, bool filtered);
	//! The screen rectangle a picture takes with its aspect kept.
	irr::core::recti keepAspectRect(irr::video::IVideoDriver* driver, irr::video::ITexture* texture,
	                                const irr::core::recti& viewRect) const;
	void copyOverlayFields(const CVindel2DOverlayNode* other);
	void serializePlacement(irr::io::IAttributes* out) const;
	void deserializePlacement(irr::io::IAttributes* in);
	void serializeBackground(irr::io::IAttributes* out) const;
	void deserializeBackground(irr::io::IAttributes* in);
	void writePlacement(CVindelSerializer* writer);
	void readPlacement(CVindelDeserializer* reader);
	static void swapTexture(irr::video::ITexture*& slot, irr::video::ITexture* texture);

	irr::gui::IGUIEnvironment* Environment;
	irr::gui::ICursorControl* CursorControl;
	irr::core::aabbox3df Box;

	bool PixelMode;
	//! X, Y, Width, Height.
	irr::s32 PixelRect[4];
	irr::f32 RelativeRect[4];
	bool DrawBackground;
	irr::video::SColor BackgroundColor;
	irr::video::ITexture* Image;
	irr::video::ITexture* OnHoverImage;
	bool KeepAspectRatio;
	bool SmoothImage;

private:
	void drawText(irr::video::IVideoDriver* driver, const irr::core::recti& viewRect, bool hovered);
	void drawLines(const irr::core::recti& viewRect, irr::video::SColor color);
	//! Asks the font manager for the description's font once per description, keeping the
	//! current font when none comes back.
	void requestFont();
	void setFont(irr::gui::IGUIFont* font);
	void serializeText(irr::io::IAttributes* out) const;
	void deserializeText(irr::io::IAttributes* in);
	void serializeHover(irr::io::IAttributes* out) const;
	void deserializeHover(irr::io::IAttributes* in);

	bool DrawText;
	irr::u8 Alignment;
	irr::core::stringc Text;
	irr::core::stringc FontDescription;
	irr::video::SColor TextColor;
	bool OnHoverAnimate;
	bool OnHoverSetTextColor;
	irr::video::SColor OnHoverTextColor;
	bool OnHoverSetBackgroundColor;
	irr::video::SColor OnHoverBackgroundColor;
	bool OnHoverShowImage;

	irr::gui::IGUIFont* Font;
	//! The description a font was last asked for, whether or not one came back.
	irr::core::stringc RequestedFont;
	irr::core::stringw WideText;
	irr::core::stringc WideTextSource;
	irr::core::array<irr::core::stringw> Lines;
	irr::core::stringw LinesText;
	irr::s32 LinesWidth;
	irr::gui::IGUIFont* LinesFont;
};

#endif
