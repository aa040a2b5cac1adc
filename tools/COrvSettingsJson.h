#ifndef C_ORV_SETTINGS_JSON_H_INCLUDED
#define C_ORV_SETTINGS_JSON_H_INCLUDED

#include "player/SPlayerSettings.h"

#include <string>

//! Settings given as a JSON object whose keys are the record's field names.
class COrvSettingsJson
{
public:
	//! Applies the object in jsonText to settings, key by key in the order written, so a later
	//! key wins over an earlier one touching the same bits. False with a one-line reason in error.
	static bool apply(SPlayerSettings& settings, const std::string& jsonText, std::string& error);
};

#endif
