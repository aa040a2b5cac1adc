/*
 * Turns the command line into start options by comparing each argument with the known switches,
 * starting from the defaults.
 */
#include "player/SPlayerStartOptions.h"

#include <cstring>

SPlayerStartOptions SPlayerStartOptions::parse(int argc, const char* const* argv)
{
	static const char SCRIPT_PREFIX[] = "-script:";
	// Without the NUL this is 8, so "-script:a.js" leaves "a.js".
	const size_t prefixLength = sizeof(SCRIPT_PREFIX) - 1;

	SPlayerStartOptions options;
	for (int i = 1; i < argc; ++i)
	{
		const char* argument = argv[i];
		if (!argument)
			continue;
		if (strcmp(argument, "-debug") == 0)
			options.DebugMode = true;
		else if (strcmp(argument, "-windowed") == 0)
			options.Windowed = true;
		else if (strcmp(argument, "-oculusrift") == 0)
			options.OculusRift = true;
		else if (strncmp(argument, SCRIPT_PREFIX, prefixLength) == 0)
			options.ScriptFile = argument + prefixLength;
	}
	return options;
}
