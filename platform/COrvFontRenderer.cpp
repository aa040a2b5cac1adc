/*
 * Finds a font file through fontconfig and turns its characters into grey coverage with FreeType.
 * The create method matches the file, opens the face and passes both FreeType handles to the new
 * renderer, which releases them in its destructor. The face has a single glyph slot: loadCharacter
 * fills it and drawCharacter copies from it, so each character must be loaded successfully before
 * it is drawn, and the next load replaces it.
 */
#include "platform/COrvFontRenderer.h"

#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

using namespace irr;

namespace
{
struct SFontMatch
{
	core::stringc FileName;
	s32 Index = 0;
	bool IsBold = false;
	bool IsItalic = false;
};

//! fontconfig keeps its configuration for the process; it is released when the process ends, so
//! that nothing of it is left behind as lost memory.
void releaseFontconfigAtExit()
{
	static bool registered = false;
	if (registered)
		return;
	registered = true;
	atexit(&FcFini);
}

//! The file fontconfig offers for the request, with what the chosen face really is.
bool matchFont(const c8* typeface, u32 pixelHeight, bool bold, bool italic, SFontMatch& match)
{
	releaseFontconfigAtExit();
	FcPattern* pattern = FcPatternCreate();
	if (!pattern)
		return false;
	// Without a family, fontconfig picks its default font for the requested style.
	if (typeface && *typeface)
		FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(typeface));
	FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
	FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
	FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(pixelHeight));
	FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
	// Both substitutions must come before FcFontMatch, which expects a pattern with the configured
	// rules and defaults filled in.
	FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* found = FcFontMatch(nullptr, pattern, &result);
	FcPatternDestroy(pattern);
	if (!found)
		return false;
	FcChar8* file = nullptr;
	const bool hasFile = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
	if (hasFile)
	{
		// The file string belongs to the found pattern, so it is copied before that is destroyed.
		match.FileName = reinterpret_cast<const c8*>(file);
		FcPatternGetInteger(found, FC_INDEX, 0, &match.Index);
		// These defaults stand when the font states no weight or slant, so it counts as regular
		// and upright.
		int weight = FC_WEIGHT_REGULAR;
		int slant = FC_SLANT_ROMAN;
		FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
		FcPatternGetInteger(found, FC_SLANT, 0, &slant);
		// Demibold already counts as bold, and oblique as italic, so such faces are not thickened
		// or slanted a second time.
		match.IsBold = weight >= FC_WEIGHT_DEMIBOLD;
		match.IsItalic = slant != FC_SLANT_ROMAN;
	}
	FcPatternDestroy(found);
	return hasFile;
}

// FreeType measures in 1/64 pixel: 64 gives 1 pixel and 65 gives 2.
s32 roundUp26Dot6(FT_Pos value)
{
	return s32((value + 63) >> 6);
}
} // namespace

COrvFontRenderer* COrvFontRenderer::create(const c8* typeface, u32 pixelHeight, bool bold, bool italic)
{
	SFontMatch match;
	if (pixelHeight == 0 || !matchFont(typeface, pixelHeight, bold, italic, match))
		return nullptr;
	FT_Library library = nullptr;
	if (FT_Init_FreeType(&library) != 0)
		return nullptr;
	FT_Face face = nullptr;
	if (FT_New_Face(library, match.FileName.c_str(), match.Index, &face) != 0 ||
	    FT_Set_Pixel_Sizes(face, 0, pixelHeight) != 0)
	{
		// The face is still null if opening it failed; it exists if just the size was refused.
		if (face)
			FT_Done_Face(face);
		FT_Done_FreeType(library);
		return nullptr;
	}
	// A style is synthesised when it was requested but the matched face lacks it.
	return new COrvFontRenderer(library, face, match.FileName.c_str(), bold && !match.IsBold,
	                            italic && !match.IsItalic);
}

COrvFontRenderer::COrvFontRenderer(FT_LibraryRec_* library, FT_FaceRec_* face, const c8* fileName,
                                   bool embolden, bool slant)
    : Library(library), Face(face), FileName(fileName), Embolden(embolden), Slant(slant)
{
	Ascent = roundUp26Dot6(Face->size->metrics.ascender);
	// FreeType's descender is negative below the baseline: -250 becomes 313 >> 6, or 4 pixels.
	Descent = roundUp26Dot6(-Face->size->metrics.descender);
	if (Ascent + Descent <= 0)
		Ascent = s32(Face->size->metrics.y_ppem);
}

COrvFontRenderer::~COrvFontRenderer()
{
	FT_Done_Face(Face);
	FT_Done_FreeType(Library);
}

s32 COrvFontRenderer::loadCharacter(wchar_t ch)
{
	if (FT_Load_Char(Face, FT_ULong(ch), FT_LOAD_DEFAULT) != 0)
		return -1;
	FT_GlyphSlot slot = Face->glyph;
	// Both effects reshape the loaded glyph, so they come before rendering.
	if (Slant)
		FT_GlyphSlot_Oblique(slot);
	if (Embolden)
		FT_GlyphSlot_Embolden(slot);
	if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
		return -1;
	// Read after emboldening, which widens the advance. Rounds to the nearest pixel: 671 gives 10,
	// 672 gives 11.
	return s32((slot->advance.x + 32) >> 6);
}

void COrvFontRenderer::drawCharacter(u8* buffer, u32 width, u32 height, s32 x, s32 y, s32 cellWidth) const
{
	const FT_Bitmap& bitmap = Face->glyph->bitmap;
	// Bitmaps embedded in a font may have another format, and those draw nothing.
	if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
		return;
	const s32 left = x + Face->glyph->bitmap_left;
	// With y 0, Ascent 15 and a glyph reaching 12 above the baseline, the first row is 3.
	const s32 top = y + Ascent - Face->glyph->bitmap_top;
	const s32 clipRight = core::min_(x + cellWidth, s32(width));
	const s32 clipBottom = core::min_(y + getLineHeight(), s32(height));
	for (u32 row = 0; row < bitmap.rows; ++row)
	{
		const s32 py = top + s32(row);
		if (py < y || py < 0 || py >= clipBottom)
			continue;
		// The pitch can be negative for bitmaps stored bottom up, so the product is computed
		// signed.
		const u8* source = bitmap.buffer + s64(row) * bitmap.pitch;
		u8* target = buffer + size_t(py) * width;
		for (u32 column = 0; column < bitmap.width; ++column)
		{
			const s32 px = left + s32(column);
			if (px < x || px < 0 || px >= clipRight)
				continue;
			target[px] = core::max_(target[px], source[column]);
		}
	}
}
