/*
 * Opens a regular file, records its size and mode, and serves exact reads at given offsets without
 * relying on a file position. open must succeed before readAt is called.
 */
#include "tools/COrvInputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace irr;

COrvInputFile::~COrvInputFile()
{
	if (Fd >= 0)
		close(Fd);
}

bool COrvInputFile::open(const std::string& path, const char* role)
{
	Path = path;
	Role = role;
	Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (Fd < 0)
	{
		fprintf(stderr, "orvane-publish: cannot open %s \"%s\": %s\n", role, path.c_str(), strerror(errno));
		return false;
	}
	// Asks the open descriptor, not the path, so size and mode belong to the very file that is
	// read.
	struct stat info;
	if (fstat(Fd, &info) != 0 || !S_ISREG(info.st_mode))
	{
		fprintf(stderr, "orvane-publish: %s \"%s\" is not a regular file\n", role, path.c_str());
		return false;
	}
	Size = u64(info.st_size);
	Mode = info.st_mode & 07777;
	return true;
}

bool COrvInputFile::readAt(u64 offset, void* buffer, size_t size)
{
	u8* out = static_cast<u8*>(buffer);
	size_t done = 0;
	// pread may return fewer bytes than asked, so each pass resumes at offset + done. A return of
	// 0 is the end of the file and sets no errno.
	while (done < size)
	{
		const ssize_t got = pread(Fd, out + done, size - done, off_t(offset + done));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
		{
			fprintf(stderr, "orvane-publish: cannot read %s \"%s\": %s\n", Role, Path.c_str(),
			        got < 0 ? strerror(errno) : "it ended early");
			return false;
		}
		done += size_t(got);
	}
	return true;
}
