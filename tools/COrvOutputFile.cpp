#include "tools/COrvOutputFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The temporary path lives in a fixed buffer so that the signal handler can remove it with
// async-signal-safe calls only.
char TempPath[4096];
volatile sig_atomic_t TempPathSet = 0;
const int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void removeTempOnSignal(int signalNumber)
{
	if (TempPathSet)
		unlink(TempPath);
	signal(signalNumber, SIG_DFL);
	raise(signalNumber);
}

void installCleanupHandlers()
{
	struct sigaction action;
	memset(&action, 0, sizeof(action));
	action.sa_handler = removeTempOnSignal;
	sigemptyset(&action.sa_mask);
	for (const int signalNumber : CLEANUP_SIGNALS)
		sigaction(signalNumber, &action, nullptr);
}

std::string directoryOf(const std::string& path)
{
	const size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

COrvOutputFile::~COrvOutputFile()
{
	abandon();
}

bool COrvOutputFile::create(const std::string& path)
{
	Path = path;
	if (path.empty() || path.back() == '/')
	{
		fprintf(stderr, "%s: output \"%s\" names a directory, not a file\n", ProgramName.c_str(), path.c_str());
		return false;
	}
	// A fixed short name: the target's own name plus a suffix could exceed the name length limit.
	const std::string pattern = directoryOf(path) + "/." + ProgramName + "-XXXXXX";
	if (pattern.size() >= sizeof(TempPath))
	{
		fprintf(stderr, "%s: output path \"%s\" is too long\n", ProgramName.c_str(), path.c_str());
		return false;
	}
	installCleanupHandlers();
	memcpy(TempPath, pattern.c_str(), pattern.size() + 1);
	Fd = mkostemp(TempPath, O_CLOEXEC);
	if (Fd < 0)
	{
		fprintf(stderr, "%s: cannot write output \"%s\": %s\n", ProgramName.c_str(), path.c_str(), strerror(errno));
		return false;
	}
	TempPathSet = 1;
	Pending = true;
	return true;
}

bool COrvOutputFile::write(const void* data, size_t size)
{
	const char* bytes = static_cast<const char*>(data);
	while (size > 0)
	{
		const ssize_t written = ::write(Fd, bytes, size);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return fail("cannot write output");
		bytes += written;
		size -= size_t(written);
	}
	return true;
}

bool COrvOutputFile::commit(mode_t mode)
{
	if (fchmod(Fd, mode) != 0)
		return fail("cannot set the mode of output");
	// Flushed before the rename, so that after a crash the name holds either the old file or the
	// whole new one.
	if (fsync(Fd) != 0)
		return fail("cannot write output");
	const int fd = Fd;
	Fd = -1;
	if (close(fd) != 0)
		return fail("cannot write output");
	if (rename(TempPath, Path.c_str()) != 0)
		return fail("cannot write output");
	TempPathSet = 0;
	Pending = false;
	return true;
}

bool COrvOutputFile::fail(const char* what)
{
	fprintf(stderr, "%s: %s \"%s\": %s\n", ProgramName.c_str(), what, Path.c_str(), strerror(errno));
	abandon();
	return false;
}

void COrvOutputFile::abandon()
{
	if (Fd >= 0)
		close(Fd);
	Fd = -1;
	if (!Pending)
		return;
	// Unlinked before the flag drops, so an interruption in between cannot leave the file.
	unlink(TempPath);
	TempPathSet = 0;
	Pending = false;
}
