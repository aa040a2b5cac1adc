#ifndef C_ORV_SETTINGS_FIELDS_H_INCLUDED
#define C_ORV_SETTINGS_FIELDS_H_INCLUDED

#include "player/SPlayerSettings.h"

#include <string>

//! What kind of value a settable field takes, so that each input format can check its own types.
enum EOrvFieldInput
{
	EOFI_NONE,
	EOFI_NUMBER,
	EOFI_SWITCH,
	EOFI_TEXT
};

//! The fields of a settings record by their member names: setting one from text and listing all.
//! Besides the members, "DesktopResolution" and "OculusRift" name the two bits of SettingsFlags.
class COrvSettingsFields
{
public:
	//! The input kind of the field called name; EOFI_NONE with the reason in error when the
	//! name is unknown or the field is computed or reserved.
	static EOrvFieldInput getInput(const std::string& name, std::string& error);

	//! Sets the field called name from text; false with a one-line reason in error.
	//! Numbers are decimal or 0x hexadecimal; switches also take true, false, on and off;
	//! DriverType also takes the driver names.
	static bool set(SPlayerSettings& settings, const std::string& name, const std::string& text,
	                std::string& error);

	//! Every member as a "Name: value" line, in record order.
	static std::string describe(const SPlayerSettings& settings);
};

#endif
