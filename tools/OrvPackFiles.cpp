#include "tools/OrvPackFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

bool readOrvPackFile(const std::string& file, std::string& bytes, std::string& reason)
{
	struct stat info;
	if (stat(file.c_str(), &info) != 0)
	{
		reason = "cannot be opened: " + std::string(strerror(errno));
		return false;
	}
	if (!S_ISREG(info.st_mode))
	{
		reason = "is not a regular file";
		return false;
	}
	if (std::size_t(info.st_size) > ORV_PACK_FILE_LIMIT)
	{
		reason = "is larger than the 100 MiB a document entry may hold";
		return false;
	}
	FILE* in = fopen(file.c_str(), "rb");
	if (!in)
	{
		reason = "cannot be opened: " + std::string(strerror(errno));
		return false;
	}
	bytes.assign(std::size_t(info.st_size), '\0');
	const std::size_t got = bytes.empty() ? 0 : fread(&bytes[0], 1, bytes.size(), in);
	const bool complete = got == bytes.size() && !ferror(in);
	fclose(in);
	if (!complete)
		reason = "cannot be read completely";
	return complete;
}
