// orvane-publish: appends a document and a settings record to a copy of the player, and prints
// the record of a published program.

#include "tools/COrvInputFile.h"
#include "tools/COrvPublishCommandLine.h"
#include "tools/COrvPublisher.h"
#include "tools/COrvSettingsFields.h"
#include "tools/COrvSettingsJson.h"

#include <cstdio>
#include <string>

namespace
{
enum EExitCode
{
	EEC_DONE = 0,
	EEC_FAILED = 1,
	EEC_USAGE = 2
};

// A settings file is a few hundred bytes; a huge one is a wrong path, not settings.
const irr::u64 SETTINGS_FILE_LIMIT = 1 << 20;

bool applySettingsFile(const std::string& path, SPlayerSettings& settings)
{
	COrvInputFile file;
	if (!file.open(path, "settings file"))
		return false;
	if (file.getSize() > SETTINGS_FILE_LIMIT)
	{
		fprintf(stderr, "orvane-publish: settings file \"%s\" is larger than 1 MiB\n", path.c_str());
		return false;
	}
	std::string text(size_t(file.getSize()), '\0');
	if (!file.readAt(0, &text[0], text.size()))
		return false;
	std::string error;
	if (!COrvSettingsJson::apply(settings, text, error))
	{
		fprintf(stderr, "orvane-publish: settings file \"%s\": %s\n", path.c_str(), error.c_str());
		return false;
	}
	return true;
}

bool applyOverrides(const SOrvPublishRequest& request, SPlayerSettings& settings)
{
	for (const SOrvSettingOverride& setting : request.Overrides)
	{
		std::string error;
		if (!COrvSettingsFields::set(settings, setting.Field, setting.Value, error))
		{
			fprintf(stderr, "orvane-publish: %s: %s\n", setting.Option.c_str(), error.c_str());
			return false;
		}
	}
	return true;
}

int publish(const SOrvPublishRequest& request)
{
	SPlayerSettings settings;
	if (!request.SettingsPath.empty() && !applySettingsFile(request.SettingsPath, settings))
		return EEC_FAILED;
	if (!applyOverrides(request, settings))
		return EEC_USAGE;
	COrvPublisher publisher;
	if (!publisher.publish(request.PlayerPath, request.DocumentPath, request.OutputPath, settings))
		return EEC_FAILED;
	return EEC_DONE;
}

int print(const SOrvPublishRequest& request)
{
	SPlayerSettings settings;
	COrvPublisher publisher;
	if (!publisher.readRecord(request.PrintPath, settings))
		return EEC_FAILED;
	fputs(COrvSettingsFields::describe(settings).c_str(), stdout);
	return fflush(stdout) == 0 ? EEC_DONE : EEC_FAILED;
}
} // namespace

int main(int argc, char** argv)
{
	if (argc < 2)
	{
		fputs("orvane-publish: nothing to do (see orvane-publish --help)\n", stderr);
		return EEC_USAGE;
	}
	SOrvPublishRequest request;
	std::string error;
	COrvPublishCommandLine commandLine(argc, argv);
	if (!commandLine.parse(request, error))
	{
		fprintf(stderr, "orvane-publish: %s (see orvane-publish --help)\n", error.c_str());
		return EEC_USAGE;
	}
	switch (request.Mode)
	{
	case SOrvPublishRequest::EM_HELP:
		fputs(COrvPublishCommandLine::getHelp(), stdout);
		return EEC_DONE;
	case SOrvPublishRequest::EM_PRINT:
		return print(request);
	default:
		return publish(request);
	}
}
