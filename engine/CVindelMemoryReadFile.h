#ifndef C_VINDEL_MEMORY_READ_FILE_H_INCLUDED
#define C_VINDEL_MEMORY_READ_FILE_H_INCLUDED

#include <IReadFile.h>
#include <irrArray.h>

//! A read-only file over bytes it holds itself, for code that has no file system at hand.
class CVindelMemoryReadFile : public irr::io::IReadFile
{
public:
	//! Takes the bytes over; the array is left empty.
	CVindelMemoryReadFile(irr::core::array<irr::u8>& bytes, const irr::io::path& name);

	irr::s32 read(void* buffer, irr::u32 sizeToRead) override;
	//! False, and the position kept, for a position outside the file.
	bool seek(long finalPos, bool relativeMovement = false) override;
	long getSize() const override { return long(Bytes.size()); }
	long getPos() const override { return Position; }
	const irr::io::path& getFileName() const override { return Name; }

private:
	irr::core::array<irr::u8> Bytes;
	irr::io::path Name;
	long Position;
};

#endif
