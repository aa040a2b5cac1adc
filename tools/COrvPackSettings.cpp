#include "tools/COrvPackSettings.h"

#include "format/SVindelPublishingSettings.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackReporter.h"

using namespace irr;

bool COrvPackSettings::apply(COrvPackJsonReader& reader, const OrvPackJson& description,
                             const std::string& path, SVindelPublishingSettings& settings)
{
	if (!reader.expectObject(description, path) ||
	    !reader.checkKeys(description, path,
	                      {"title", "applicationFlags", "physics", "showFrameRate", "loadingText",
	                       "loadingTextColor", "headsetPlayerHeight"}))
		return false;
	for (const auto& item : description.items())
		if (!applyKey(reader, item.key(), item.value(), COrvPackReporter::member(path, item.key()), settings))
			return false;
	return true;
}

bool COrvPackSettings::applySwitch(COrvPackJsonReader& reader, const OrvPackJson& value,
                                   const std::string& path, s32& word, s32 bit)
{
	bool on = false;
	if (!reader.readBool(value, path, on))
		return false;
	word = on ? (word | bit) : (word & ~bit);
	return true;
}

bool COrvPackSettings::applyKey(COrvPackJsonReader& reader, const std::string& key, const OrvPackJson& value,
                                const std::string& path, SVindelPublishingSettings& settings)
{
	if (key == "title")
	{
		std::string title;
		if (!reader.readString(value, path, title))
			return false;
		settings.ProjectTitle = title.c_str();
		return true;
	}
	if (key == "applicationFlags")
	{
		u32 flags = 0;
		if (!reader.readU32(value, path, flags))
			return false;
		settings.Application[6] = s32(flags);
		return true;
	}
	if (key == "physics")
		return applySwitch(reader, value, path, settings.Application[6],
		                   SVindelPublishingSettings::APPLICATION_FLAG_PHYSICS);
	if (key == "showFrameRate")
		return applySwitch(reader, value, path, settings.DisplayFlags,
		                   SVindelPublishingSettings::DISPLAY_FLAG_SHOW_FRAME_RATE);
	if (key == "loadingText")
	{
		std::string text;
		if (!reader.readString(value, path, text))
			return false;
		settings.LoadingText = text.c_str();
		settings.DisplayFlags |= SVindelPublishingSettings::DISPLAY_FLAG_CUSTOM_LOADING_TEXT;
		return true;
	}
	if (key == "loadingTextColor")
	{
		video::SColor color;
		if (!reader.readColor(value, path, color))
			return false;
		settings.LoadingTextColor = color.color;
		settings.DisplayFlags |= SVindelPublishingSettings::DISPLAY_FLAG_CUSTOM_LOADING_TEXT;
		return true;
	}
	return reader.readF32(value, path, settings.HeadsetPlayerHeight);
}
