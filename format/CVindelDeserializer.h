#ifndef C_VINDEL_DESERIALIZER_H_INCLUDED
#define C_VINDEL_DESERIALIZER_H_INCLUDED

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
class IrrlichtDevice;
namespace io
{
class IReadFile;
}
namespace video
{
class ITexture;
}
} // namespace irr
class IOrvSoundEngine;

//! The one reader of a document: header, chunk framing and every primitive, over one read file.
//!
//! Reads never leave the file or the chunk that holds the read position. A chunk header that
//! claims more bytes than its parent holds, or a record that reads past its chunk's end, marks
//! that chunk broken: one log line names its offset, the position moves to the chunk's end, and
//! further reads inside it give default values, so the reader around it goes on with the next
//! sibling. Counts and lengths larger than the bytes left are refused the same way.
class CVindelDeserializer : public virtual irr::IReferenceCounted
{
public:
	enum
	{
		HEADER_SIZE = 12,
		CHUNK_HEADER_SIZE = 6,
		MAX_STRING_LENGTH = 104857600,
		//! Deeper nesting is refused; real scenes stay far below it, and the node tree's
		//! recursion in the reader and in the engine must not run out of stack.
		MAX_CHUNK_DEPTH = 256,
		//! Bytes asked of the file at once: fields are served from this many bytes read ahead, and
		//! reads of at least half of it go to the file directly.
		READ_BUFFER_SIZE = 65536,
		//! Strings up to this length are read without a buffer on the heap.
		SHORT_STRING_LENGTH = 255
	};

	//! The newest format version this reader accepts.
	static const irr::c8* const SUPPORTED_VERSION;

	//! Grabs the three objects; the device and the sound engine may be none.
	CVindelDeserializer(irr::io::IReadFile* file, irr::IrrlichtDevice* device, IOrvSoundEngine* soundEngine);
	~CVindelDeserializer() override;

	//! Reads the 12-byte header; false when the magic is neither "vndl" nor "vndL" or the file is shorter.
	bool readHeader();
	//! The four version characters of the last header read, zero-terminated.
	const irr::c8* getVersion() const { return Version; }
	//! True when the last header's version is not newer than SUPPORTED_VERSION.
	bool isVersionSupported() const { return isVersionSupported(Version); }
	//! Signed byte-by-byte comparison with SUPPORTED_VERSION; the first difference decides.
	static bool isVersionSupported(const irr::c8* version);

	//! Reads tag and size and records the chunk's end; EVCT_NONE for a chunk skipped as broken.
	irr::u16 readChunkHeader();
	//! The end recorded by the last readChunkHeader.
	long getChunkEnd() const { return ChunkEnd; }
	//! Moves to the end recorded by the last readChunkHeader.
	void skipChunk();
	//! True at or beyond the end of the file.
	bool isAtEnd() const;
	long getPosition() const;
	long getSize() const { return FileSize; }
	//! Moves inside the file (and inside a limit set by pushLimit); false and no move otherwise.
	bool seek(long position);

	//! Bytes that can be read at the position without leaving the chunk that holds it; right after
	//! a chunk header, the bytes of that chunk, also when it is empty.
	long getBytesLeft();
	//! True when count elements of elementSize bytes fit in the bytes left. A negative count, or
	//! one that does not fit, marks the chunk broken and gives false.
	bool checkCount(irr::s32 count, irr::u32 elementSize);

	//! For record readers that find their data impossible: marks the chunk that holds the
	//! position broken, as a read past its end would.
	void markChunkBroken();

	//! Confines every read to the next length bytes until popLimit: for byte ranges that are no
	//! chunk, such as the content of an embedded file. False (and nothing pushed) when they do not fit.
	bool pushLimit(irr::u32 length);
	//! Removes the innermost limit and every chunk opened inside it.
	void popLimit();

	//! Confines a record's reads to the rest of the chunk of the last header read, for the length
	//! of one readRecord: a record that reads past its chunk then gets default values and marks
	//! the chunk broken, instead of reading on into the bytes of the chunk's next sibling. Reading
	//! goes on where the record stopped once endChunkRecord is called with what this returned.
	bool beginChunkRecord();
	void endChunkRecord(bool begun);

	irr::u8 readU8();
	bool readBool();
	irr::u16 readU16();
	irr::s16 readS16();
	irr::s32 readS32();
	irr::u32 readU32();
	irr::f32 readF32();
	//! One u32 as 0xAARRGGBB.
	irr::video::SColor readColor();
	//! r, g, b, a; 0, 0, 0, 1 when it cannot be read.
	irr::video::SColorf readColorf();
	irr::core::vector3df readVector3();
	irr::core::vector2df readVector2();
	//! MinEdge then MaxEdge; (-1,-1,-1)..(1,1,1) when it cannot be read.
	irr::core::aabbox3df readBox();
	//! M[0] to M[15]; identity when it cannot be read.
	irr::core::matrix4 readMatrix();
	//! u32 length and that many bytes. A length above MAX_STRING_LENGTH consumes only the length
	//! field; then, and when the bytes are not there, the target keeps its previous value.
	void readString(irr::core::stringc& target);
	irr::core::stringc readString();
	//! A string resolved against the document's directory (internal "#" names and drive-letter
	//! paths stay as they are).
	irr::io::path readFileName();
	//! A file name looked up as a texture: already loaded, then from that path, then from the part
	//! after "//". Borrowed; whoever keeps it grabs it. None for an empty name or when nothing loads.
	irr::video::ITexture* readTexture();
	//! Exactly count raw bytes; false (target untouched) when they are not there.
	bool readBytes(void* target, irr::u32 count);

	//! Resolves a stored name the way readFileName does, against this reader's file.
	irr::io::path resolveFileName(const irr::core::stringc& name) const;
	//! Looks a resolved name up the way readTexture does.
	irr::video::ITexture* findOrLoadTexture(const irr::io::path& name) const;

	//! Borrowed; the source file, for readers that hand a byte range to another loader. It is
	//! handed out at the read position; whoever reads or moves it directly may leave it anywhere:
	//! the next position is asked of the file.
	irr::io::IReadFile* getFile();
	//! Borrowed; may be none.
	irr::IrrlichtDevice* getDevice() const { return Device; }
	//! Borrowed; may be none.
	IOrvSoundEngine* getSoundEngine() const { return SoundEngine; }

	//! How many chunks were skipped as broken so far.
	irr::u32 getBrokenChunkCount() const { return BrokenChunkOffsets.size(); }
	//! The file offset of each chunk skipped as broken, in the order they were found.
	const irr::core::array<long>& getBrokenChunkOffsets() const { return BrokenChunkOffsets; }
	//! One warning line through the device's logger, or standard error without a device.
	void logWarning(const irr::c8* text) const;

private:
	struct SOpenChunk
	{
		long Start;
		long PayloadStart;
		long End;
		bool Broken;
		//! Set by pushLimit (and for the whole file): removed only explicitly.
		bool IsLimit;
	};

	void closeFinishedChunks(bool forRead);
	SOpenChunk& innermost() { return OpenChunks.getLast(); }
	void markBroken(long offset);
	//! True when count bytes can be read here; otherwise marks the chunk broken.
	bool require(irr::u32 count);
	bool readRaw(void* target, irr::u32 count);
	irr::u16 refuseChunk(long offset, bool toParentEnd, long ownEnd);
	//! Every read and move goes through these two, which keep Position. A move only notes the
	//! position; the file itself is moved by the next read that the buffer cannot serve.
	bool seekFile(long position);
	irr::s32 readFile(void* target, irr::u32 count);
	//! Reads from the file at position, moving it there first: others may have moved it.
	irr::s32 readFileAt(long position, void* target, irr::u32 count);
	bool fillBuffer(long position);

	irr::io::IReadFile* File;
	irr::IrrlichtDevice* Device;
	IOrvSoundEngine* SoundEngine;
	long FileSize;
	//! The read position as the reads and moves left it, so that no field asks the file.
	mutable long Position = 0;
	mutable bool PositionKnown = false;
	//! Bytes of the file from BufferStart on, read ahead; the file's content never changes.
	irr::core::array<irr::u8> Buffer;
	long BufferStart = 0;
	irr::u32 BufferFill = 0;
	long ChunkEnd;
	//! Where the chunk of the last header read starts; the offset named when its record breaks.
	long LastChunkStart;
	//! Set by a chunk header until the next read or move.
	bool JustOpened;
	irr::core::array<long> BrokenChunkOffsets;
	irr::c8 Version[5];
	irr::core::array<SOpenChunk> OpenChunks;
};

#endif
