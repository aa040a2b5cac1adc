#ifndef C_VINDEL_SERIALIZER_H_INCLUDED
#define C_VINDEL_SERIALIZER_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <irrString.h>
#include <path.h>
#include <SColor.h>
#include <vector2d.h>
#include <vector3d.h>
#include <aabbox3d.h>
#include <matrix4.h>

namespace irr
{
namespace io
{
class IReadFile;
class IWriteFile;
class IFileSystem;
} // namespace io
namespace video
{
class ITexture;
}
} // namespace irr

//! Writes a document in memory: the header, chunks whose sizes are patched when they close, and
//! every primitive the reader reads, in the same encoding.
class CVindelSerializer : public virtual irr::IReferenceCounted
{
public:
	CVindelSerializer();

	//! The 12-byte header: magic, four version characters, a reserved zero.
	void writeHeader(const irr::c8* version = "0530", const irr::c8* magic = "vndl");

	//! Opens a chunk: writes the tag and a size that endChunk fills in.
	void beginChunk(irr::u16 tag);
	//! Closes the innermost open chunk; does nothing when none is open.
	void endChunk();
	irr::u32 getOpenChunkCount() const { return OpenChunks.size(); }

	void writeU8(irr::u8 value);
	void writeBool(bool value);
	void writeU16(irr::u16 value);
	void writeS16(irr::s16 value);
	void writeS32(irr::s32 value);
	void writeU32(irr::u32 value);
	void writeF32(irr::f32 value);
	void writeColor(irr::video::SColor color);
	void writeColorf(const irr::video::SColorf& color);
	void writeVector3(const irr::core::vector3df& v);
	void writeVector2(const irr::core::vector2df& v);
	void writeBox(const irr::core::aabbox3df& box);
	void writeMatrix(const irr::core::matrix4& m);
	//! u32 length and the bytes, no terminator; none writes an empty string.
	void writeString(const irr::c8* text);
	void writeString(const irr::core::stringc& text);
	//! Names are stored as given; the reader resolves relative ones against the document.
	void writeFileName(const irr::io::path& name) { writeString(name); }
	//! The texture's name, or an empty string for none.
	void writeTexture(irr::video::ITexture* texture);
	void writeBytes(const void* data, irr::u32 count);

	//! Overwrites four bytes already written; for callers that fill in a field later.
	void patchU32(irr::u32 offset, irr::u32 value);

	irr::u32 getSize() const { return Data.size(); }
	//! Borrowed; valid until the next write.
	const irr::u8* getData() const { return Data.const_pointer(); }

	//! A read file over a copy of the bytes written so far; the caller drops it.
	irr::io::IReadFile* createReadFile(irr::io::IFileSystem* fileSystem, const irr::io::path& name) const;
	//! Writes every byte to the file; false when the file takes fewer.
	bool writeToFile(irr::io::IWriteFile* file) const;

private:
	irr::core::array<irr::u8> Data;
	irr::core::array<irr::u32> OpenChunks;
};

#endif
