// Font descriptions made into the engine's bitmap fonts with FreeType and fontconfig.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <string>

#include "player/CVindelWin32FontManager.h"
#include "platform/COrvFontRenderer.h"

using namespace irr;

namespace
{
// The fields are size, an unused one, typeface, italic and bold, with one more at the end. The
// "#fnt_" in front of the size is optional.
const c8* const DEFAULT_FONT = "#fnt_10;Default;Arial;Normal;Normal;False";

// One text and what parsing should make of it. For a text that is not valid, the remaining fields
// are placeholders and are not compared.
struct SDescriptionCase
{
	const c8* Description;
	bool Valid;
	s32 Size;
	const c8* Typeface;
	bool Italic;
	bool Bold;
};

// Uses the null driver, so no window is needed, while textures and images can still be created and
// counted.
class FontManager : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Driver = Device->getVideoDriver();
		Manager = new CVindelWin32FontManager(Driver, Device->getGUIEnvironment());
	}
	void TearDown() override
	{
		// The manager works with the device's driver and GUI environment, so it goes before the
		// device.
		Manager->drop();
		Device->drop();
	}

	IrrlichtDevice* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	CVindelWin32FontManager* Manager = nullptr;
};

video::SColor pixel(video::IImage* image, s32 x, s32 y)
{
	return image->getPixel(u32(x), u32(y));
}
} // namespace

TEST(FontDescription, FieldsAreTrimmedAndReadWithTheirCaseRules)
{
	// Whitespace around a field is dropped and the style words match in any case. The size is cut
	// to a whole number, 12.9 to 12, and a prefix that is not recognised leaves 0. Five fields are
	// enough, four are refused.
	const SDescriptionCase cases[] = {
	    {"#fnt_10;Default;Arial;Normal;Normal;False", true, 10, "Arial", false, false},
	    {" \t#fnt_10 ; Default ;\r\n Arial \t; Normal;Normal;False\n", true, 10, "Arial", false, false},
	    {"10;x;Arial;Italic;BOLD;true", true, 10, "Arial", true, true},
	    {"#fnt_12.9;Default;Liberation Serif;iTaLiC;normal;false", true, 12, "Liberation Serif", true, false},
	    // The prefix counts only in lower case and at the very start.
	    {"#FNT_10;Default;Arial;Normal;Normal;False", true, 0, "Arial", false, false},
	    {"x#fnt_10;Default;Arial;Normal;Normal;False", true, 0, "Arial", false, false},
	    {"#fnt_10;Default;Arial;Normal;Normal", true, 10, "Arial", false, false},
	    {"#fnt_10;Default;Arial;Normal", false, 0, "", false, false},
	    {"", false, 0, "", false, false},
	};
	for (const SDescriptionCase& c : cases)
	{
		SVindelFontDescription font;
		EXPECT_EQ(CVindelWin32FontManager::parseDescription(c.Description, font), c.Valid) << c.Description;
		if (!c.Valid)
			continue;
		EXPECT_EQ(font.Size, c.Size) << c.Description;
		EXPECT_STREQ(font.Typeface.c_str(), c.Typeface) << c.Description;
		EXPECT_EQ(font.Italic, c.Italic) << c.Description;
		EXPECT_EQ(font.Bold, c.Bold) << c.Description;
	}
	// The key trims the ends and lowers the case of the whole text but keeps the prefix, so
	// spellings that differ only in these ways meet in one cache entry.
	EXPECT_STREQ(CVindelWin32FontManager::makeKey("  #FNT_10;Default;ARIAL;x;y;z \n").c_str(),
	             "#fnt_10;default;arial;x;y;z");
}

TEST(FontDescription, FileNamesCarryTheRequestAndStayInTheirDirectory)
{
	SVindelFontDescription font;
	ASSERT_TRUE(CVindelWin32FontManager::parseDescription(DEFAULT_FONT, font));
	EXPECT_STREQ(CVindelWin32FontManager::makeFileName(font).c_str(), "orvane_Arial_10_f_f.bmp");
	// Slashes become underscores while dots stay, so the typeface cannot lead into another
	// directory. The two flags at the end are italic and bold.
	ASSERT_TRUE(CVindelWin32FontManager::parseDescription("8;d;../../etc/x;italic;bold;", font));
	EXPECT_STREQ(CVindelWin32FontManager::makeFileName(font).c_str(), "orvane_.._.._etc_x_8_t_t.bmp");
	// Points to pixels is size * dpi / 72, without the fraction: 10 * 96 / 72 is 13.3 and gives
	// 13, 9 gives exactly 12.
	EXPECT_EQ(CVindelWin32FontManager::getPixelHeight(10, 96), 13u);
	EXPECT_EQ(CVindelWin32FontManager::getPixelHeight(9, 96), 12u);
	EXPECT_EQ(CVindelWin32FontManager::getPixelHeight(0, 96), 0u);
}

TEST_F(FontManager, SmallFontLaysOutEveryCharacterWithTheEngineMarkers)
{
	COrvFontRenderer* renderer = COrvFontRenderer::create("Liberation Sans", 10, false, false);
	ASSERT_NE(renderer, nullptr);
	core::array<SVindelFontGlyph> glyphs;
	core::array<u8> coverage;
	CVindelWin32FontManager::layoutGlyphs(renderer, glyphs, coverage);
	const s32 height = renderer->getLineHeight();
	renderer->drop();
	ASSERT_EQ(glyphs.size(), CVindelWin32FontManager::CHARACTER_COUNT);

	// Replays the layout independently. A glyph that would pass column 1024 starts a new row, one
	// that ends exactly there stays. Rows are height + 1 apart, as the line below the glyphs holds
	// their lower right markers.
	s32 x = 0;
	s32 y = 0;
	for (u32 i = 0; i < glyphs.size(); ++i)
	{
		const SVindelFontGlyph& glyph = glyphs[i];
		ASSERT_EQ(glyph.Character, wchar_t(32 + i));
		ASSERT_EQ(glyph.Height, height);
		if (x + glyph.Width > 1024)
		{
			x = 0;
			y += height + 1;
		}
		ASSERT_EQ(glyph.X, x) << i;
		ASSERT_EQ(glyph.Y, y) << i;
		x += glyph.Width;
	}

	video::IImage* image = CVindelWin32FontManager::createFontImage(Driver, glyphs, coverage);
	ASSERT_NE(image, nullptr);
	const SVindelFontGlyph& last = glyphs.getLast();
	const u32 imageHeight = image->getDimension().Height;
	EXPECT_EQ(image->getDimension().Width, 1024u);
	// Together the three checks say that the height is the smallest power of two that fits. If 70
	// lines were needed, 128 passes, since 64 is too small.
	EXPECT_GE(imageHeight, u32(last.Y + last.Height + 1));
	EXPECT_LT(imageHeight / 2, u32(last.Y + last.Height + 1));
	EXPECT_EQ((imageHeight & (imageHeight - 1)), 0u);

	// Irrlicht takes its marker colours from the first three pixels: upper left corner, lower
	// right corner and background.
	EXPECT_EQ(pixel(image, 0, 0), video::SColor(255, 255, 255, 0));
	EXPECT_EQ(pixel(image, 1, 0), video::SColor(255, 255, 0, 0));
	EXPECT_EQ(pixel(image, 2, 0), video::SColor(255, 0, 0, 0));
	u32 yellow = 0;
	u32 red = 0;
	u32 lit = 0;
	for (u32 py = 0; py < imageHeight; ++py)
		for (u32 px = 0; px < 1024; ++px)
		{
			const video::SColor c = image->getPixel(px, py);
			yellow += c == video::SColor(255, 255, 255, 0);
			red += c == video::SColor(255, 255, 0, 0);
			// Counts grey and white pixels, the glyphs' coverage; black background is left out by
			// the test for more than 0.
			lit += c.getRed() == c.getGreen() && c.getGreen() == c.getBlue() && c.getRed() > 0;
		}
	// One pair per glyph; the space's own top-left corner is the first marker.
	EXPECT_EQ(yellow, glyphs.size());
	// The extra red pixel is the colour sample at (1, 0). The yellow sample needs no extra, as it
	// coincides with the corner of the first glyph.
	EXPECT_EQ(red, glyphs.size() + 1);
	EXPECT_GT(lit, 1000u);
	const SVindelFontGlyph& letter = glyphs['A' - 32];
	EXPECT_EQ(pixel(image, letter.X, letter.Y), video::SColor(255, 255, 255, 0));
	EXPECT_EQ(pixel(image, letter.X + letter.Width - 1, letter.Y + letter.Height),
	          video::SColor(255, 255, 0, 0));
	image->drop();
}

TEST_F(FontManager, OneRenderServesEverySpellingOfADescription)
{
	const u32 texturesBefore = Driver->getTextureCount();
	gui::IGUIFont* first = Manager->getFont(DEFAULT_FONT);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(Driver->getTextureCount(), texturesBefore + 1);
	// The texture is registered under the normalised key, which is how another spelling finds it
	// again without rendering.
	ASSERT_NE(Driver->findTexture("#fnt_10;default;arial;normal;normal;false"), nullptr);

	gui::IGUIFont* second = Manager->getFont(" #fnt_10;default;ARIAL;normal;normal;false ");
	EXPECT_EQ(second, first);
	EXPECT_EQ(Driver->getTextureCount(), texturesBefore + 1);

	// The letters have the sizes they were laid out with, so the engine read the markers.
	const core::dimension2d<u32> size = first->getDimension(L"AAAA");
	EXPECT_GT(size.Width, 20u);
	// Four equal letters must add up to a multiple of four; a misread marker would be likely to
	// break the size limits here.
	EXPECT_EQ(size.Width % 4, 0u);
	EXPECT_GT(size.Height, 8u);
	EXPECT_LT(size.Height, 24u);
}

TEST_F(FontManager, UnknownTypefacesUseTheirSubstituteAndBadRequestsGiveNone)
{
	gui::IGUIFont* substitute = Manager->getFont("10;Default;No Such Face Anywhere;Normal;Normal;False");
	ASSERT_NE(substitute, nullptr);
	EXPECT_GT(substitute->getDimension(L"Hello").Width, 10u);

	// In turn: a field too few, a size of zero, one far too large, and one that is not a number.
	// None may leave a texture behind.
	const c8* const refused[] = {"#fnt_10;Default;Arial;Normal", "#fnt_0;Default;Arial;Normal;Normal;False",
	                             "#fnt_5000;Default;Arial;Normal;Normal;False",
	                             "#fnt_nan;Default;Arial;Normal;Normal;False"};
	const u32 texturesBefore = Driver->getTextureCount();
	for (const c8* description : refused)
		EXPECT_EQ(Manager->getFont(description), nullptr) << description;
	EXPECT_EQ(Driver->getTextureCount(), texturesBefore);

	CVindelWin32FontManager withoutGui(Driver, nullptr);
	EXPECT_EQ(withoutGui.getFont(DEFAULT_FONT), nullptr);
}

TEST_F(FontManager, ALargeSizeKeepsOnlyTheCharactersThatFit)
{
	COrvFontRenderer* renderer = COrvFontRenderer::create("Liberation Sans", 200, false, false);
	ASSERT_NE(renderer, nullptr);
	core::array<SVindelFontGlyph> glyphs;
	core::array<u8> coverage;
	CVindelWin32FontManager::layoutGlyphs(renderer, glyphs, coverage);
	renderer->drop();
	ASSERT_FALSE(glyphs.empty());
	// At this size the image is full before the character set ends. The characters kept are an
	// unbroken run from the space on, which the check of the last one confirms.
	EXPECT_LT(glyphs.size(), 200u);
	const SVindelFontGlyph& last = glyphs.getLast();
	EXPECT_LE(last.Y + last.Height + 1, 1024);
	EXPECT_EQ(last.Character, wchar_t(32 + glyphs.size() - 1));
}

TEST_F(FontManager, DescriptionsThatShareAFileNameKeepTheirOwnGlyphBanks)
{
	// Only the unused second field differs: the same bitmap file name, two cached fonts.
	gui::IGUIFont* first = Manager->getFont("#fnt_10;One;Liberation Sans;Normal;Normal;False");
	gui::IGUIFont* second = Manager->getFont("#fnt_10;Two;Liberation Sans;Normal;Normal;False");
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_NE(first, second);
	// Guards the static casts below: only a bitmap font may be treated as IGUIFontBitmap.
	ASSERT_EQ(first->getType(), gui::EGFT_BITMAP);
	gui::IGUISpriteBank* firstBank = static_cast<gui::IGUIFontBitmap*>(first)->getSpriteBank();
	gui::IGUISpriteBank* secondBank = static_cast<gui::IGUIFontBitmap*>(second)->getSpriteBank();
	// With a bank shared through the file name, the second font's glyphs would be added to the
	// first one's, and the count of positions below would no longer match.
	EXPECT_NE(firstBank, secondBank);
	EXPECT_EQ(firstBank->getPositions().size(), CVindelWin32FontManager::CHARACTER_COUNT);
	EXPECT_EQ(secondBank->getTextureCount(), 1u);
}
