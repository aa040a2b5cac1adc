#ifndef C_ORV_FONT_RENDERER_H_INCLUDED
#define C_ORV_FONT_RENDERER_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrString.h>

struct FT_LibraryRec_;
struct FT_FaceRec_;

//! One typeface at one pixel size, found by fontconfig (its nearest substitute when the system
//! lacks the face) and rasterised by FreeType. Loads one character at a time, measures it and
//! draws it as coverage into a grey buffer.
class COrvFontRenderer : public virtual irr::IReferenceCounted
{
public:
	//! A renderer for the typeface at an em height of pixelHeight, bold and italic drawn from the
	//! matching face or made from the regular one. The caller drops it; none when no
	//! font file matches or FreeType cannot open it (the font's user decides what to say).
	static COrvFontRenderer* create(const irr::c8* typeface, irr::u32 pixelHeight, bool bold, bool italic);

	~COrvFontRenderer() override;

	//! Ascent plus descent: the height of every character's cell.
	irr::s32 getLineHeight() const { return Ascent + Descent; }
	//! The file fontconfig chose.
	const irr::core::stringc& getFileName() const { return FileName; }

	//! Makes ch the current character and answers its advance in pixels; a character the face lacks
	//! takes its missing-glyph shape. -1 when FreeType cannot render it.
	irr::s32 loadCharacter(wchar_t ch);
	//! Draws the current character with its pen at the cell's top-left (x, y), keeping the
	//! brighter of old and new coverage, clipped to the cell of cellWidth by the line height and to
	//! the buffer (width by height bytes, one per pixel).
	void drawCharacter(irr::u8* buffer, irr::u32 width, irr::u32 height, irr::s32 x, irr::s32 y,
	                   irr::s32 cellWidth) const;

private:
	COrvFontRenderer(FT_LibraryRec_* library, FT_FaceRec_* face, const irr::c8* fileName, bool embolden,
	                 bool slant);

	FT_LibraryRec_* Library;
	FT_FaceRec_* Face;
	irr::core::stringc FileName;
	bool Embolden;
	bool Slant;
	irr::s32 Ascent;
	irr::s32 Descent;
};

#endif
