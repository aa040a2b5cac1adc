#ifndef C_ORV_PACK_SETTINGS_H_INCLUDED
#define C_ORV_PACK_SETTINGS_H_INCLUDED

#include <irrTypes.h>

#include <string>

#include "tools/OrvPackJson.h"

struct SVindelPublishingSettings;
class COrvPackJsonReader;

//! The document's publishing settings from the description's "settings" object, applied key by
//! key in the order written over the record's defaults: "title", "applicationFlags" (the whole
//! flags word), "physics" (its physics bit), "showFrameRate", "loadingText", "loadingTextColor"
//! and "headsetPlayerHeight".
class COrvPackSettings
{
public:
	//! False, reported at path, for an unknown key or a value of the wrong kind.
	static bool apply(COrvPackJsonReader& reader, const OrvPackJson& description, const std::string& path,
	                  SVindelPublishingSettings& settings);

private:
	static bool applyKey(COrvPackJsonReader& reader, const std::string& key, const OrvPackJson& value,
	                     const std::string& path, SVindelPublishingSettings& settings);
	static bool applySwitch(COrvPackJsonReader& reader, const OrvPackJson& value, const std::string& path,
	                        irr::s32& word, irr::s32 bit);
};

#endif
