/*
 * Converts the settings record between its fields and a fixed layout of 307 bytes. Reading and
 * writing go field by field through explicit offsets, so neither struct padding nor the machine's
 * byte order reaches the stored form. Both methods must keep the same offsets, or records already
 * written are misread.
 */
#include "player/SPlayerSettings.h"

#include <cstring>

using namespace irr;

namespace
{
// Lowest byte first: 76 98 34 12 (hex) gives 0x12349876, the magic.
u32 readU32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

void writeU32(u8* p, u32 v)
{
	p[0] = u8(v);
	p[1] = u8(v >> 8);
	p[2] = u8(v >> 16);
	p[3] = u8(v >> 24);
}
} // namespace

void SPlayerSettings::setDefaults()
{
	// Zero is not the magic, so a defaulted record does not count as valid.
	Magic = 0;
	ArchiveOffset = 0;
	ArchiveSize = 0;
	WindowWidth = 640;
	WindowHeight = 480;
	Reserved20 = 0;
	Fullscreen = 0;
	DriverType = 4;
	Stencilbuffer = 0;
	Vsync = 0;
	ZBufferBits = 16;
	Bits = 16;
	AntiAlias = 0;
	Reserved31 = 0xFF;
	LoadingClearColor = 0;
	memset(LoadingText, 0, sizeof(LoadingText));
	SettingsFlags = 0;
	memset(Reserved292, 0, sizeof(Reserved292));
}

bool SPlayerSettings::parse(const u8* b)
{
	Magic = readU32(b + 0);
	// A mismatch also resets fields left from an earlier parse.
	if (Magic != MAGIC)
	{
		setDefaults();
		return false;
	}
	ArchiveOffset = readU32(b + 4);
	ArchiveSize = readU32(b + 8);
	WindowWidth = s32(readU32(b + 12));
	WindowHeight = s32(readU32(b + 16));
	Reserved20 = readU32(b + 20);
	Fullscreen = b[24];
	DriverType = s8(b[25]);
	Stencilbuffer = b[26];
	Vsync = b[27];
	ZBufferBits = b[28];
	Bits = b[29];
	AntiAlias = b[30];
	Reserved31 = b[31];
	LoadingClearColor = readU32(b + 32);
	memcpy(LoadingText, b + 36, LOADING_TEXT_SIZE);
	// The text fills bytes 36 to 290 (36 + 255 = 291), so the flags follow directly.
	SettingsFlags = b[291];
	memcpy(Reserved292, b + 292, sizeof(Reserved292));
	return true;
}

void SPlayerSettings::write(u8* b) const
{
	writeU32(b + 0, Magic);
	writeU32(b + 4, ArchiveOffset);
	writeU32(b + 8, ArchiveSize);
	writeU32(b + 12, u32(WindowWidth));
	writeU32(b + 16, u32(WindowHeight));
	writeU32(b + 20, Reserved20);
	b[24] = Fullscreen;
	b[25] = u8(DriverType);
	b[26] = Stencilbuffer;
	b[27] = Vsync;
	b[28] = ZBufferBits;
	b[29] = Bits;
	b[30] = AntiAlias;
	b[31] = Reserved31;
	writeU32(b + 32, LoadingClearColor);
	memcpy(b + 36, LoadingText, LOADING_TEXT_SIZE);
	b[291] = SettingsFlags;
	memcpy(b + 292, Reserved292, sizeof(Reserved292));
}

core::stringc SPlayerSettings::getLoadingText() const
{
	// The length is bounded because stored text may fill the field without a NUL.
	return core::stringc(LoadingText, u32(strnlen(LoadingText, LOADING_TEXT_SIZE)));
}

void SPlayerSettings::setLoadingText(const c8* text)
{
	// Clearing first supplies the final NUL, as at most 254 characters are copied.
	memset(LoadingText, 0, sizeof(LoadingText));
	if (text)
		strncpy(LoadingText, text, LOADING_TEXT_SIZE - 1);
}
