/*
 * Builds a bitmap font from a text description the first time it is asked for. getFont looks in
 * the GUI cache, then parses the description; renderFont lays the characters out in a coverage
 * buffer, turns that into an image with marker pixels and passes it to loadFontImage. That step
 * goes through a temporary file, because the engine loads fonts by name, and then moves the cache
 * entries to the description's key. A failure at any stage yields no font.
 */
#include "player/CVindelWin32FontManager.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IImage.h>
#include <IVideoDriver.h>
#include <cmath>
#include <fast_atof.h>
#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>

#include "engine/VindelGUIFontCache.h"
#include "platform/COrvFontRenderer.h"
#include "platform/OrvPrivateTempDirectory.h"
#include "platform/OrvScreenDpi.h"

using namespace irr;

namespace
{
const c8* const PREFIX = "#fnt_";
const u32 PREFIX_LENGTH = 5;
const u32 FIELD_COUNT = 6;
const f32 POINTS_PER_INCH = 72.f;
//! Beyond this no character of any face fits into the bitmap; it also keeps the size an integer.
const f32 MAX_POINTS = 100000.f;
// Glyph pixels are pure greys, so yellow and red can only be markers and never a shade of a
// letter.
const video::SColor TOP_LEFT_MARKER(255, 255, 255, 0);
const video::SColor LOWER_RIGHT_MARKER(255, 255, 0, 0);
const video::SColor BACKGROUND(255, 0, 0, 0);

core::stringc trimmed(const core::stringc& text)
{
	core::stringc copy(text);
	copy.trim(" \t\n\r");
	return copy;
}

bool equalsIgnoringCase(const core::stringc& field, const c8* word)
{
	return field.equals_ignore_case(core::stringc(word));
}

void splitFields(const core::stringc& text, core::array<core::stringc>& fields)
{
	// Empty fields are kept so that positions stay fixed: "10;;Arial" gives three fields, and an
	// empty text gives one empty field.
	s32 start = 0;
	for (;;)
	{
		const s32 separator = text.findNext(';', u32(start));
		if (separator < 0)
		{
			fields.push_back(trimmed(text.subString(u32(start), text.size() - u32(start))));
			return;
		}
		fields.push_back(trimmed(text.subString(u32(start), u32(separator - start))));
		start = separator + 1;
	}
}

u32 powerOfTwoAtLeast(u32 value)
{
	// A height of 17 gives 32, and an exact power such as 1024 is returned unchanged.
	u32 result = 1;
	while (result < value)
		result <<= 1;
	return result;
}

//! The stock GUI environment keeps a bitmap font's sprite bank under its file's name and cannot
//! rename it; a second font loaded from the same name would add its glyphs to the first font's
//! bank. Each load therefore gets a name of its own, the requested one first.
core::stringc makeUnusedFileName(const core::stringc& name)
{
	// Shared by all managers in the process and never emptied, so a name is not handed out twice.
	// A repeat of "orvane_Arial_10_f_f.bmp" becomes "orvane_Arial_10_f_f_2.bmp", then "_3". The
	// number goes before the last dot, so the name must contain one.
	static std::set<std::string> used;
	core::stringc candidate = name;
	for (u32 number = 2; !used.insert(candidate.c_str()).second; ++number)
	{
		const s32 dot = name.findLast('.');
		candidate =
		    name.subString(0, u32(dot)) + "_" + core::stringc(number) + name.subString(u32(dot), name.size());
	}
	return candidate;
}

//! File names must stay inside the private directory and be readable back by the engine.
c8 fileNameCharacter(c8 c)
{
	const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
	                   c == ' ' || c == '-' || c == '_' || c == '.';
	// Different typefaces can end up alike, "A/B" and "A_B" for instance; makeUnusedFileName keeps
	// their files apart.
	return plain ? c : '_';
}
} // namespace

CVindelWin32FontManager::CVindelWin32FontManager(video::IVideoDriver* driver,
                                                 gui::IGUIEnvironment* environment)
    : Driver(driver), Environment(environment)
{
	// Without a driver, fonts already cached are still found, but renderFont returns none.
	if (Driver)
		Driver->grab();
	if (Environment)
		Environment->grab();
}

CVindelWin32FontManager::~CVindelWin32FontManager()
{
	if (Environment)
		Environment->drop();
	if (Driver)
		Driver->drop();
}

core::stringc CVindelWin32FontManager::makeKey(const c8* description)
{
	core::stringc key = trimmed(core::stringc(description ? description : ""));
	key.make_lower();
	return key;
}

bool CVindelWin32FontManager::parseDescription(const c8* description, SVindelFontDescription& out)
{
	core::stringc text = trimmed(core::stringc(description ? description : ""));
	if (text.size() >= PREFIX_LENGTH && text.subString(0, PREFIX_LENGTH) == PREFIX)
		text = text.subString(PREFIX_LENGTH, text.size() - PREFIX_LENGTH);
	core::array<core::stringc> fields;
	splitFields(text, fields);
	// Five fields are enough; without the sixth, LastFlag is false. Field 1 is not read.
	if (fields.size() < FIELD_COUNT - 1)
		return false;
	const f32 size = core::fast_atof(fields[0].c_str());
	// Converting a non-finite or out-of-range float to an integer is undefined, hence the check
	// and the clamp. The fraction is cut off, so 10.9 becomes 10.
	out.Size = std::isfinite(size) ? s32(core::clamp(size, -MAX_POINTS, MAX_POINTS)) : 0;
	out.Typeface = fields[2];
	out.Italic = equalsIgnoringCase(fields[3], "italic");
	out.Bold = equalsIgnoringCase(fields[4], "bold");
	out.LastFlag = fields.size() >= FIELD_COUNT && equalsIgnoringCase(fields[5], "true");
	return true;
}

u32 CVindelWin32FontManager::getPixelHeight(s32 points, u32 dpi)
{
	if (points <= 0)
		return 0;
	// At 96 dots per inch, 10 points are 13.33 pixels and give 13; 12 points give exactly 16.
	return u32(std::floor(f64(points) * dpi / POINTS_PER_INCH + 0.5));
}

core::stringc CVindelWin32FontManager::makeFileName(const SVindelFontDescription& font)
{
	core::stringc name("orvane_");
	for (u32 i = 0; i < font.Typeface.size(); ++i)
		name.append(fileNameCharacter(font.Typeface[i]));
	name += "_";
	name += core::stringc(font.Size);
	name += font.Bold ? "_t" : "_f";
	name += font.Italic ? "_t" : "_f";
	name += ".bmp";
	return name;
}

void CVindelWin32FontManager::layoutGlyphs(COrvFontRenderer* renderer, core::array<SVindelFontGlyph>& glyphs,
                                           core::array<u8>& coverage)
{
	glyphs.clear();
	coverage.set_used(BITMAP_SIZE * BITMAP_SIZE);
	memset(coverage.pointer(), 0, coverage.size());
	const s32 limit = s32(BITMAP_SIZE);
	const s32 height = renderer->getLineHeight();
	// Each row needs one extra pixel line for the lower-right markers. Leaving with no glyphs
	// makes createFontImage return none.
	if (height + 1 > limit)
		return;
	s32 x = 0;
	s32 y = 0;
	for (u32 i = 0; i < CHARACTER_COUNT; ++i)
	{
		const wchar_t character = wchar_t(FIRST_CHARACTER + i);
		// drawCharacter is not told which character to draw, so this load has to come right before
		// it. A negative advance counts as 0, which still leaves a cell one pixel wide for its
		// markers.
		const s32 advance = core::max_(renderer->loadCharacter(character), 0);
		const s32 cellWidth = advance + 1;
		// A cell wider than the bitmap would put its marker outside it.
		if (cellWidth > limit)
			return;
		// With x at 1020, a cell of 9 would end at 1029, so it starts the next row; for a line
		// height of 16 that row is 17 lower. When no row is left, layout stops instead of
		// skipping, so glyph i stays character 32 + i.
		if (x + cellWidth > limit)
		{
			y += height + 1;
			x = 0;
			if (y + height + 1 > limit)
				return;
		}
		renderer->drawCharacter(coverage.pointer(), BITMAP_SIZE, BITMAP_SIZE, x, y, cellWidth);
		SVindelFontGlyph glyph = {character, cellWidth, height, x, y};
		glyphs.push_back(glyph);
		x += cellWidth;
	}
}

video::IImage* CVindelWin32FontManager::createFontImage(video::IVideoDriver* driver,
                                                        const core::array<SVindelFontGlyph>& glyphs,
                                                        const core::array<u8>& coverage)
{
	if (!driver || glyphs.empty() || coverage.size() < BITMAP_SIZE * BITMAP_SIZE)
		return nullptr;
	const SVindelFontGlyph& last = glyphs.getLast();
	// The extra 1 covers the marker line under the last row. layoutGlyphs keeps this sum within
	// 1024, so the rounded height never exceeds the coverage buffer.
	const u32 height = powerOfTwoAtLeast(u32(last.Y + last.Height + 1));
	video::IImage* image =
	    driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(BITMAP_SIZE, height));
	if (!image)
		return nullptr;
	u32* pixels = static_cast<u32*>(image->lock());
	// The pitch is in bytes and may include padding, so rows are stepped by it and not by
	// BITMAP_SIZE.
	const u32 pitch = image->getPitch() / 4;
	for (u32 y = 0; y < height; ++y)
		for (u32 x = 0; x < BITMAP_SIZE; ++x)
		{
			const u32 grey = coverage[y * BITMAP_SIZE + x];
			pixels[y * pitch + x] = video::SColor(255, grey, grey, grey).color;
		}
	// Markers go in after the coverage, which would otherwise overwrite them. A cell at 0,0 that
	// is 9 wide and 16 high gets them at 0,0 and 8,16.
	for (u32 i = 0; i < glyphs.size(); ++i)
	{
		const SVindelFontGlyph& glyph = glyphs[i];
		pixels[u32(glyph.Y) * pitch + u32(glyph.X)] = TOP_LEFT_MARKER.color;
		pixels[u32(glyph.Y + glyph.Height) * pitch + u32(glyph.X + glyph.Width - 1)] =
		    LOWER_RIGHT_MARKER.color;
	}
	// The engine learns the marker and background colours from the first three pixels, so these
	// are written last, over the first cell.
	pixels[0] = TOP_LEFT_MARKER.color;
	pixels[1] = LOWER_RIGHT_MARKER.color;
	pixels[2] = BACKGROUND.color;
	image->unlock();
	return image;
}

gui::IGUIFont* CVindelWin32FontManager::getFont(const c8* description)
{
	if (!Environment)
		return nullptr;
	const core::stringc key = makeKey(description);
	if (gui::IGUIFont* cached = getVindelGUIFont(Environment, key, false))
		return cached;
	SVindelFontDescription font;
	if (!parseDescription(description, font))
		return nullptr;
	return renderFont(font, key);
}

gui::IGUIFont* CVindelWin32FontManager::renderFont(const SVindelFontDescription& font,
                                                   const core::stringc& key)
{
	if (!Driver)
		return nullptr;
	const u32 pixelHeight = getPixelHeight(font.Size, getOrvScreenVerticalDpi(Driver));
	COrvFontRenderer* renderer =
	    COrvFontRenderer::create(font.Typeface.c_str(), pixelHeight, font.Bold, font.Italic);
	if (!renderer)
		return nullptr;
	core::array<SVindelFontGlyph> glyphs;
	core::array<u8> coverage;
	layoutGlyphs(renderer, glyphs, coverage);
	// The coverage buffer now holds all the pixels, so the renderer is no longer needed.
	renderer->drop();
	video::IImage* image = createFontImage(Driver, glyphs, coverage);
	if (!image)
		return nullptr;
	gui::IGUIFont* loaded = loadFontImage(image, font, key);
	image->drop();
	return loaded;
}

gui::IGUIFont* CVindelWin32FontManager::loadFontImage(video::IImage* image,
                                                      const SVindelFontDescription& font,
                                                      const core::stringc& key)
{
	const core::stringc directory = getOrvPrivateTempDirectory();
	if (directory.empty())
		return nullptr;
	// The parts are joined without a separator, so the directory has to end in one.
	const io::path fileName = directory + makeUnusedFileName(makeFileName(font));
	if (!Driver->writeImageToFile(image, fileName))
		return nullptr;
	gui::IGUIFont* loaded = getVindelGUIFont(Environment, fileName, true);
	// The engine has read the file; only the cache entries are needed from here on.
	unlink(fileName.c_str());
	if (!loaded)
		return nullptr;
	renameVindelGUIFont(Environment, fileName, key);
	// The texture was cached under the temporary path as well; it takes the key so that it is not
	// named after a deleted file.
	if (video::ITexture* texture = Driver->findTexture(fileName))
		Driver->renameTexture(texture, key);
	return getVindelGUIFont(Environment, key, false);
}
