#ifndef C_VINDEL_WIN32_FONT_MANAGER_H_INCLUDED
#define C_VINDEL_WIN32_FONT_MANAGER_H_INCLUDED

#include <IReferenceCounted.h>
#include <dimension2d.h>
#include <irrArray.h>
#include <irrString.h>
#include <rect.h>

namespace irr
{
namespace video
{
class IVideoDriver;
class IImage;
} // namespace video
namespace gui
{
class IGUIEnvironment;
class IGUIFont;
} // namespace gui
} // namespace irr
class COrvFontRenderer;

//! What a font description asks for.
struct SVindelFontDescription
{
	irr::s32 Size = 0;
	irr::core::stringc Typeface;
	bool Italic = false;
	bool Bold = false;
	bool LastFlag = false;
};

//! One character's cell in a font bitmap.
struct SVindelFontGlyph
{
	wchar_t Character;
	irr::s32 Width;
	irr::s32 Height;
	irr::s32 X;
	irr::s32 Y;
};

//! Turns font descriptions ("#fnt_10;Default;Arial;Normal;Normal;False") into the engine's bitmap
//! fonts: the system's typeface (or its substitute) rendered into the bitmap-font layout the
//! engine reads, loaded by the GUI environment and kept in its cache under the lower-cased
//! description, so every later request is a lookup. Short-lived: holds nothing between requests.
class CVindelWin32FontManager : public virtual irr::IReferenceCounted
{
public:
	//! Bitmaps are this wide; no taller than this either.
	static constexpr irr::u32 BITMAP_SIZE = 1024;
	static constexpr wchar_t FIRST_CHARACTER = 32;
	static constexpr irr::u32 CHARACTER_COUNT = 1480;

	//! Both are grabbed; either may be none.
	CVindelWin32FontManager(irr::video::IVideoDriver* driver, irr::gui::IGUIEnvironment* environment);
	~CVindelWin32FontManager() override;

	//! Borrowed (the GUI environment keeps it): the font of the description, from the cache or
	//! rendered now. None without a GUI environment, for an invalid description, or when nothing
	//! could be rendered or loaded.
	irr::gui::IGUIFont* getFont(const irr::c8* description);

	//! The cache key: trimmed, A to Z lower-cased.
	static irr::core::stringc makeKey(const irr::c8* description);
	//! Reads the six ";"-separated fields (after a leading "#fnt_"); false with fewer than five
	//! separators.
	static bool parseDescription(const irr::c8* description, SVindelFontDescription& out);
	//! The em height in pixels of a size in points at the given dots per inch, rounded.
	static irr::u32 getPixelHeight(irr::s32 points, irr::u32 dpi);
	//! Lays the characters out into 1024-wide rows until the height limit; the cells in order.
	static void layoutGlyphs(COrvFontRenderer* renderer, irr::core::array<SVindelFontGlyph>& glyphs,
	                         irr::core::array<irr::u8>& coverage);
	//! The bitmap of laid-out glyphs with the engine's marker pixels; the caller drops it. None for
	//! no glyphs.
	static irr::video::IImage* createFontImage(irr::video::IVideoDriver* driver,
	                                           const irr::core::array<SVindelFontGlyph>& glyphs,
	                                           const irr::core::array<irr::u8>& coverage);
	//! "orvane_<typeface>_<size>_<t|f>_<t|f>.bmp", the typeface's path characters replaced.
	static irr::core::stringc makeFileName(const SVindelFontDescription& font);

private:
	irr::gui::IGUIFont* renderFont(const SVindelFontDescription& font, const irr::core::stringc& key);
	irr::gui::IGUIFont* loadFontImage(irr::video::IImage* image, const SVindelFontDescription& font,
	                                  const irr::core::stringc& key);

	irr::video::IVideoDriver* Driver;
	irr::gui::IGUIEnvironment* Environment;
};

#endif
