#ifndef C_ORV_OUTPUT_FILE_H_INCLUDED
#define C_ORV_OUTPUT_FILE_H_INCLUDED

#include <string>
#include <sys/types.h>

//! A file that appears under its name only when complete: it is written as a temporary file in
//! the same directory and renamed over the target by commit. Until then the temporary file is
//! removed again on every failure, on destruction, and when the process is interrupted
//! (SIGINT, SIGTERM, SIGHUP). One output file may be open at a time.
class COrvOutputFile
{
public:
	COrvOutputFile() = default;
	//! The program named in messages and in the temporary file's name.
	explicit COrvOutputFile(const std::string& programName) : ProgramName(programName) {}
	//! Removes the temporary file unless it was committed.
	~COrvOutputFile();
	COrvOutputFile(const COrvOutputFile&) = delete;
	COrvOutputFile& operator=(const COrvOutputFile&) = delete;

	//! Creates the temporary file beside path.
	bool create(const std::string& path);
	bool write(const void* data, size_t size);
	//! Gives the file its permission bits, flushes it to disk and renames it to the target.
	bool commit(mode_t mode);

private:
	bool fail(const char* what);
	void abandon();

	int Fd = -1;
	std::string Path;
	std::string ProgramName = "orvane-publish";
	bool Pending = false;
};

#endif
