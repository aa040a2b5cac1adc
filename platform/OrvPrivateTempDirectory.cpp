/*
 * Creates a directory on the first request, keeps its path in a static string shared with the exit
 * handler, and tries again on the next call while that string is empty.
 */
#include "platform/OrvPrivateTempDirectory.h"

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>

using namespace irr;

namespace
{
std::string& directory()
{
	static std::string path;
	return path;
}

//! Only plain files are ever put there, so one level is all there is to remove.
void removeDirectory()
{
	const std::string& path = directory();
	if (path.empty())
		return;
	if (DIR* listing = opendir(path.c_str()))
	{
		while (dirent* entry = readdir(listing))
		{
			const std::string name = entry->d_name;
			if (name != "." && name != "..")
				unlink((path + name).c_str());
		}
		closedir(listing);
	}
	rmdir(path.c_str());
}

std::string makeDirectory()
{
	const c8* base = getenv("XDG_RUNTIME_DIR");
	std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvane-XXXXXX";
	// mkdtemp fills in the X characters in place, so it needs the string's own buffer.
	if (!mkdtemp(&pattern[0]))
	{
		pattern = "/tmp/orvane-XXXXXX";
		if (!mkdtemp(&pattern[0]))
			return std::string();
	}
	return pattern + "/";
}
} // namespace

core::stringc getOrvPrivateTempDirectory()
{
	std::string& path = directory();
	if (path.empty())
	{
		path = makeDirectory();
		// Registered after the static string is constructed, so the handler runs before that
		// string is destroyed.
		if (!path.empty())
			atexit(&removeDirectory);
	}
	return core::stringc(path.c_str());
}
