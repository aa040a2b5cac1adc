#ifndef S_PLAYER_SETTINGS_H_INCLUDED
#define S_PLAYER_SETTINGS_H_INCLUDED

#include <irrTypes.h>
#include <irrString.h>

//! The fixed-size settings record appended as the last bytes of a published program.
struct SPlayerSettings
{
	enum { RECORD_SIZE = 307, LOADING_TEXT_SIZE = 255 };
	static constexpr irr::u32 MAGIC = 0x12349876;

	irr::u32 Magic;
	irr::u32 ArchiveOffset;
	irr::u32 ArchiveSize;
	irr::s32 WindowWidth;
	irr::s32 WindowHeight;
	irr::u32 Reserved20;
	irr::u8 Fullscreen;
	irr::s8 DriverType;
	irr::u8 Stencilbuffer;
	irr::u8 Vsync;
	irr::u8 ZBufferBits;
	irr::u8 Bits;
	irr::u8 AntiAlias;
	irr::u8 Reserved31;
	irr::u32 LoadingClearColor;
	irr::c8 LoadingText[LOADING_TEXT_SIZE];
	irr::u8 SettingsFlags;
	irr::u8 Reserved292[15];

	enum EFlags { FLAG_DESKTOP_RESOLUTION = 1, FLAG_OCULUS_RIFT = 2 };

	SPlayerSettings() { setDefaults(); }

	//! Defaults used when the record is missing or its magic does not match.
	void setDefaults();

	//! Reads a record from exactly RECORD_SIZE little-endian bytes; false (and defaults) on a wrong magic.
	bool parse(const irr::u8* bytes);

	//! Writes the record as RECORD_SIZE little-endian bytes.
	void write(irr::u8* bytes) const;

	//! LoadingText up to its NUL (never past the field).
	irr::core::stringc getLoadingText() const;
	//! Sets LoadingText, cut to fit with its NUL.
	void setLoadingText(const irr::c8* text);

	bool hasValidMagic() const { return Magic == MAGIC; }
};

#endif
