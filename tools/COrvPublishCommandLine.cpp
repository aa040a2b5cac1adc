#include "tools/COrvPublishCommandLine.h"

#include "tools/COrvSettingsFields.h"

namespace
{
struct SPathOption
{
	const char* Name;
	std::string SOrvPublishRequest::*Target;
};

const SPathOption PATH_OPTIONS[] = {
    {"player", &SOrvPublishRequest::PlayerPath}, {"document", &SOrvPublishRequest::DocumentPath},
    {"output", &SOrvPublishRequest::OutputPath}, {"settings", &SOrvPublishRequest::SettingsPath},
    {"print", &SOrvPublishRequest::PrintPath},
};

struct SSettingOption
{
	const char* Name;
	const char* Field;
};

const SSettingOption SETTING_OPTIONS[] = {
    {"width", "WindowWidth"},
    {"height", "WindowHeight"},
    {"fullscreen", "Fullscreen"},
    {"driver", "DriverType"},
    {"stencil", "Stencilbuffer"},
    {"vsync", "Vsync"},
    {"zbits", "ZBufferBits"},
    {"bits", "Bits"},
    {"antialias", "AntiAlias"},
    {"clear-color", "LoadingClearColor"},
    {"loading-text", "LoadingText"},
    {"flags", "SettingsFlags"},
    {"desktop-resolution", "DesktopResolution"},
    {"oculus", "OculusRift"},
};

const char HELP[] =
    R"(Usage: orvane-publish --player <player> [--document <document>] --output <program> [settings]
       orvane-publish --print <program>
       orvane-publish --help

Writes <program> as the player's bytes, then the document's, then the 307-byte settings record
(ArchiveOffset = size of the player part, ArchiveSize = size of the document). When <player> is
itself a published program, only its player part is used, so its document and settings are
replaced rather than stacked. Without --document the archive is empty (ArchiveSize 0).
The program is written to a temporary file in the output's directory and renamed into place, so
the output is never half-written. It gets the player's permission bits without set-id bits
(0755 when the player has no execute bit).

Settings start from the record's defaults; --settings <file.json> is applied next, then the
options below in the order given, a later one winning over an earlier one.
  --width N              WindowWidth in pixels, 1 or more (default 640)
  --height N             WindowHeight in pixels, 1 or more (default 480)
  --fullscreen           Fullscreen on; --no-fullscreen: off (default off)
  --driver D             DriverType: null, software, burningsvideo, direct3d8, direct3d9, opengl,
                         or the number 0 to 5 (default 4, direct3d9, which falls back to opengl)
  --stencil              Stencilbuffer on; --no-stencil: off (default off)
  --vsync                Vsync on; --no-vsync: off (default off)
  --zbits N              ZBufferBits, 0 to 255 (default 16)
  --bits N               Bits, colour bits per pixel, 0 to 255 (default 16)
  --antialias            AntiAlias on; --no-antialias: off (default off)
  --clear-color C        LoadingClearColor as 0xAARRGGBB (default 0x00000000)
  --loading-text T       LoadingText, at most 254 bytes; a longer text is refused, never cut.
                         "$PROGRESS$" in it is the loading progress placeholder
  --flags N              SettingsFlags, the whole byte, 0 to 255 (default 0)
  --desktop-resolution   SettingsFlags bit 0, window size from the desktop; --no-desktop-resolution
  --oculus               SettingsFlags bit 1, Oculus Rift mode; --no-oculus
Every option also takes the form --name=value. A switch given a value accepts true, false, on,
off or a number from 0 to 255. Numbers are decimal, or hexadecimal after 0x.

The JSON settings file holds one object whose keys are the record's field names:
  {"WindowWidth": 800, "WindowHeight": 600, "Fullscreen": true, "DriverType": "opengl",
   "Stencilbuffer": false, "Vsync": true, "ZBufferBits": 24, "Bits": 32, "AntiAlias": 4,
   "LoadingClearColor": "0xFF000000", "LoadingText": "Loading $PROGRESS$", "SettingsFlags": 0}
"DesktopResolution" and "OculusRift" (true or false) set the two bits of SettingsFlags; keys are
applied in the order written. Magic, ArchiveOffset, ArchiveSize and the reserved fields are
computed when publishing and cannot be set.

--print lists every field of the program's settings record as "Field: value", one per line.
LoadingText is shown with \\, \n, \t and \xHH standing for a backslash and control bytes.

Exit status: 0 done; 1 an input cannot be read, the output cannot be written, the settings file
is wrong, or --print finds no valid record; 2 the command line is wrong.
)";

const SPathOption* findPathOption(const std::string& name)
{
	for (const SPathOption& option : PATH_OPTIONS)
		if (name == option.Name)
			return &option;
	return nullptr;
}

const SSettingOption* findSettingOption(const std::string& name)
{
	for (const SSettingOption& option : SETTING_OPTIONS)
		if (name == option.Name)
			return &option;
	return nullptr;
}

bool isSwitch(const char* field)
{
	std::string unused;
	return COrvSettingsFields::getInput(field, unused) == EOFI_SWITCH;
}

bool checkMode(SOrvPublishRequest& request, std::string& error)
{
	if (!request.PrintPath.empty())
	{
		request.Mode = SOrvPublishRequest::EM_PRINT;
		const bool alone = request.PlayerPath.empty() && request.DocumentPath.empty() &&
		                   request.OutputPath.empty() && request.SettingsPath.empty() &&
		                   request.Overrides.empty();
		if (!alone)
			error = "--print takes no other options";
		return alone;
	}
	if (request.PlayerPath.empty() || request.OutputPath.empty())
	{
		error = request.PlayerPath.empty() ? "--player is required" : "--output is required";
		return false;
	}
	return true;
}
} // namespace

COrvPublishCommandLine::COrvPublishCommandLine(int argc, const char* const* argv)
    : Count(argc), Arguments(argv)
{
}

bool COrvPublishCommandLine::parse(SOrvPublishRequest& request, std::string& error)
{
	std::string argument;
	while (nextArgument(argument))
	{
		if (argument == "--help" || argument == "-h")
		{
			request.Mode = SOrvPublishRequest::EM_HELP;
			return true;
		}
		if (!readOption(argument, request, error))
			return false;
	}
	return checkMode(request, error);
}

const char* COrvPublishCommandLine::getHelp()
{
	return HELP;
}

bool COrvPublishCommandLine::nextArgument(std::string& name)
{
	if (Index >= Count)
		return false;
	const char* text = Arguments[Index++];
	const std::string argument = text ? text : "";
	const size_t equals = argument.find('=');
	HasInline = argument.compare(0, 2, "--") == 0 && equals != std::string::npos;
	name = HasInline ? argument.substr(0, equals) : argument;
	Inline = HasInline ? argument.substr(equals + 1) : "";
	return true;
}

bool COrvPublishCommandLine::takeValue(const std::string& name, std::string& value, std::string& error)
{
	if (HasInline)
		value = Inline;
	else if (Index < Count && Arguments[Index])
		value = Arguments[Index++];
	else
	{
		error = name + " needs a value";
		return false;
	}
	return true;
}

bool COrvPublishCommandLine::readOption(const std::string& argument, SOrvPublishRequest& request,
                                        std::string& error)
{
	const std::string name = argument.compare(0, 2, "--") == 0 ? argument.substr(2) : "";
	if (const SPathOption* pathOption = findPathOption(name))
		return readPath(argument, request.*pathOption->Target, error);
	if (const SSettingOption* settingOption = findSettingOption(name))
		return readSetting(argument, settingOption->Field, false, request, error);
	const SSettingOption* negated =
	    name.compare(0, 3, "no-") == 0 ? findSettingOption(name.substr(3)) : nullptr;
	if (negated && isSwitch(negated->Field))
		return readSetting(argument, negated->Field, true, request, error);
	error = "unknown argument \"" + argument + "\"";
	return false;
}

bool COrvPublishCommandLine::readPath(const std::string& argument, std::string& target, std::string& error)
{
	if (!target.empty())
	{
		error = argument + " is given twice";
		return false;
	}
	if (!takeValue(argument, target, error))
		return false;
	if (target.empty())
	{
		error = argument + " needs a path";
		return false;
	}
	return true;
}

bool COrvPublishCommandLine::readSetting(const std::string& argument, const char* field, bool negated,
                                         SOrvPublishRequest& request, std::string& error)
{
	SOrvSettingOverride setting{argument, field, ""};
	if (negated && HasInline)
	{
		error = argument + " takes no value";
		return false;
	}
	if (negated)
		setting.Value = "0";
	else if (isSwitch(field) && !HasInline)
		setting.Value = "1";
	else if (!takeValue(argument, setting.Value, error))
		return false;
	request.Overrides.push_back(setting);
	return true;
}
