#ifndef C_ORV_INPUT_FILE_H_INCLUDED
#define C_ORV_INPUT_FILE_H_INCLUDED

#include <irrTypes.h>

#include <string>
#include <sys/types.h>

//! A regular file opened for reading at given offsets. Failures print one line naming the file.
class COrvInputFile
{
public:
	COrvInputFile() = default;
	//! Closes the file.
	~COrvInputFile();
	COrvInputFile(const COrvInputFile&) = delete;
	COrvInputFile& operator=(const COrvInputFile&) = delete;

	//! Opens path; role ("player", "document", ...) names it in messages. Refuses directories
	//! and other non-regular files, whose size means nothing.
	bool open(const std::string& path, const char* role);

	//! Reads exactly size bytes at offset; a file that ends early is an error.
	bool readAt(irr::u64 offset, void* buffer, size_t size);

	irr::u64 getSize() const { return Size; }
	//! The file's permission bits.
	mode_t getMode() const { return Mode; }
	const std::string& getPath() const { return Path; }
	const char* getRole() const { return Role; }

private:
	int Fd = -1;
	irr::u64 Size = 0;
	mode_t Mode = 0;
	std::string Path;
	const char* Role = "file";
};

#endif
