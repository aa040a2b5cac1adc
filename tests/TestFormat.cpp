/*
 * Checks the binary document format from both ends: bytes built with a CVindelSerializer are
 * wrapped in a file and read back through a CVindelDeserializer. Plain fields carry no type or
 * name in the stream, so reads have to follow the order of the writes. Chunks add structure on
 * top, each with a two-byte tag and a four-byte payload size, and they nest up to a depth limit.
 * Damaged input must yield default values and leave the reader able to go on with the next
 * sibling. The settings tests at the end send a whole record through the same pair.
 */
#include "DocumentTestSupport.h"

#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "format/SVindelPublishingSettings.h"

using namespace irr;
using namespace vindeltest;

namespace
{
// Supplies the helpers on top of DocumentTest, which provides the Device the readers and images
// need and the Log that the broken-chunk tests count lines in.
class Format : public DocumentTest
{
protected:
	//! A reader over the writer's bytes under a chosen file name; the caller drops it.
	CVindelDeserializer* createReader(const CVindelSerializer& writer, const io::path& name = "archive")
	{
		// The name matters only to tests that resolve file names, because the reader takes the
		// document's directory from the name of its file.
		io::IReadFile* file = createFile(writer, name);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		// The reader goes on using the file after this drop, so it has to hold its own reference;
		// dropping here leaves the reader as the one to release the file.
		file->drop();
		return reader;
	}

	//! Writes a 1x1 BMP image to path.
	void writeImage(const io::path& path)
	{
		// The pixel is never set, since the tests ask only whether the file is found and loaded,
		// not what it shows.
		video::IImage* image =
		    Device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(1, 1));
		ASSERT_TRUE(Device->getVideoDriver()->writeImageToFile(image, path));
		image->drop();
	}
};
} // namespace

TEST_F(Format, EveryPrimitiveReadsBackWhatWasWritten)
{
	// The sixteen values run from -3 to 19.5 in steps of 1.5. All of them are exact in a float and
	// all differ, so the comparison further down can use a tolerance of 0 and would notice swapped
	// elements.
	core::matrix4 matrix;
	for (u32 i = 0; i < 16; ++i)
		matrix[i] = f32(i) * 1.5f - 3.f;
	CVindelSerializer writer;
	writer.writeU8(0xAB);
	writer.writeBool(true);
	writer.writeU8(2); // any non-zero byte is true
	writer.writeU16(0xBEEF);
	writer.writeS16(-2);
	writer.writeS32(-123456789);
	writer.writeU32(0xDEADBEEF);
	writer.writeF32(-0.375f);
	writer.writeColor(video::SColor(0x80102030));
	writer.writeColorf(video::SColorf(0.1f, 0.2f, 0.3f, 0.4f));
	writer.writeVector3(core::vector3df(1.f, -2.f, 3.5f));
	writer.writeVector2(core::vector2df(-7.f, 8.25f));
	writer.writeBox(core::aabbox3df(-1.f, -2.f, -3.f, 4.f, 5.f, 6.f));
	writer.writeMatrix(matrix);
	writer.writeString("hello world");
	writer.writeString("");

	// Byte order is part of the format: little-endian, no padding.
	const u8* bytes = writer.getData();
	// Three one-byte fields come first, so the 16-bit value 0xBEEF starts at offset 3 with its low
	// byte 0xEF, followed by 0xBE at offset 4.
	EXPECT_EQ(bytes[3], 0xEF);
	EXPECT_EQ(bytes[4], 0xBE);
	// One term per write, in order, 166 bytes in total. The 15 is a four-byte length plus the 11
	// characters of "hello world" without a terminating zero; the last 4 is the length field of
	// the empty string, which has no text bytes.
	EXPECT_EQ(writer.getSize(), 1u + 1 + 1 + 2 + 2 + 4 + 4 + 4 + 4 + 16 + 12 + 8 + 24 + 64 + 15 + 4);

	CVindelDeserializer* reader = createReader(writer);
	EXPECT_EQ(reader->readU8(), 0xAB);
	EXPECT_TRUE(reader->readBool());
	EXPECT_TRUE(reader->readBool());
	EXPECT_EQ(reader->readU16(), 0xBEEF);
	EXPECT_EQ(reader->readS16(), -2);
	EXPECT_EQ(reader->readS32(), -123456789);
	EXPECT_EQ(reader->readU32(), 0xDEADBEEFu);
	// -0.375 is a sum of powers of two and therefore exact in a float, so plain equality is enough
	// here.
	EXPECT_EQ(reader->readF32(), -0.375f);
	EXPECT_EQ(reader->readColor().color, 0x80102030u);
	const video::SColorf colorf = reader->readColorf();
	EXPECT_FLOAT_EQ(colorf.r, 0.1f);
	EXPECT_FLOAT_EQ(colorf.a, 0.4f);
	EXPECT_EQ(reader->readVector3(), core::vector3df(1.f, -2.f, 3.5f));
	EXPECT_EQ(reader->readVector2(), core::vector2df(-7.f, 8.25f));
	const core::aabbox3df box = reader->readBox();
	EXPECT_EQ(box.MinEdge, core::vector3df(-1.f, -2.f, -3.f));
	EXPECT_EQ(box.MaxEdge, core::vector3df(4.f, 5.f, 6.f));
	EXPECT_TRUE(reader->readMatrix().equals(matrix, 0.f));
	EXPECT_STREQ(reader->readString().c_str(), "hello world");
	// The target starts non-empty to show that a stored length of zero really clears it. That
	// differs from a refused string, which leaves the target as it was.
	core::stringc empty = "previous";
	reader->readString(empty);
	EXPECT_STREQ(empty.c_str(), "");
	// Together with the count below, this proves that the reads used up exactly the bytes written,
	// with none left over and none missing.
	EXPECT_TRUE(reader->isAtEnd());
	EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
	reader->drop();
}

TEST_F(Format, DefaultsOfValuesThatCannotBeRead)
{
	CVindelSerializer writer;
	// A single byte is written and read first, so every read after it starts at the end of the
	// file and has to fall back to its default.
	writer.writeU8(1);
	CVindelDeserializer* reader = createReader(writer);
	EXPECT_EQ(reader->readU8(), 1);
	// The fallback colour is opaque black: alpha is 1 while red is 0, so a missing colour does not
	// turn into a transparent one.
	const video::SColorf colorf = reader->readColorf();
	EXPECT_EQ(colorf.a, 1.f);
	EXPECT_EQ(colorf.r, 0.f);
	// A missing box becomes the cube from -1 to 1 on each axis, not an empty box at the origin.
	const core::aabbox3df box = reader->readBox();
	EXPECT_EQ(box.MinEdge, core::vector3df(-1.f, -1.f, -1.f));
	EXPECT_EQ(box.MaxEdge, core::vector3df(1.f, 1.f, 1.f));
	EXPECT_TRUE(reader->readMatrix().isIdentity());
	EXPECT_EQ(reader->readS32(), 0);
	reader->drop();
}

TEST_F(Format, HeaderMagicAndVersions)
{
	// Magic and version are judged separately, so each case carries one expected answer for each
	// of them.
	struct SCase
	{
		const c8* Magic;
		const c8* Version;
		bool MagicAccepted;
		bool VersionAccepted;
	};
	// Versions compare as text against "0530": "0529" sorts below it and passes, "0531" sorts
	// above it and fails. In the magic the last letter may be upper case, as "vndL" shows, but
	// "VNDL" and "vndx" are refused.
	const SCase cases[] = {
	    {"vndl", "0530", true, true},
	    {"vndL", "0530", true, true},
	    {"vndl", "0529", true, true},
	    {"vndl", "0531", true, false},
	    {"vndl", "0600", true, false},
	    // The letter sorts above the digit.
	    {"vndl", "0A00", true, false},
	    {"vndl", "0430", true, true},
	    {"VNDL", "0530", false, true},
	    {"vndx", "0530", false, true},
	};
	for (const SCase& c : cases)
	{
		CVindelSerializer writer;
		writer.writeHeader(c.Version, c.Magic);
		CVindelDeserializer* reader = createReader(writer);
		EXPECT_EQ(reader->readHeader(), c.MagicAccepted) << c.Magic;
		// The version is stored even when the magic is refused, so it can still be queried after
		// readHeader returned false.
		EXPECT_STREQ(reader->getVersion(), c.Version);
		EXPECT_EQ(reader->isVersionSupported(), c.VersionAccepted) << c.Version;
		reader->drop();
	}
	// Signed bytes: a byte above 127 counts as negative and sorts below every digit.
	EXPECT_TRUE(CVindelDeserializer::isVersionSupported("\xB0"
	                                                    "999"));

	CVindelSerializer shortFile;
	// A header is four bytes of magic plus four of version. Seven bytes stop one short of that, so
	// the header must be refused although its magic is right.
	shortFile.writeBytes("vndl053", 7);
	CVindelDeserializer* reader = createReader(shortFile);
	EXPECT_FALSE(reader->readHeader());
	reader->drop();
}

TEST_F(Format, StringLengthsAboveTheLimitOrTheBytesLeft)
{
	CVindelSerializer writer;
	// This length has no text behind it. The value that follows is a marker: if the reader skipped
	// or consumed anything beyond the length field, the marker would not come back intact.
	writer.writeU32(CVindelDeserializer::MAX_STRING_LENGTH + 1);
	writer.writeU32(0x12345678);
	// Here the length itself is allowed, but only three bytes follow, so the refusal has to come
	// from comparing it with the bytes left.
	writer.writeU32(CVindelDeserializer::MAX_STRING_LENGTH);
	writer.writeBytes("abc", 3);
	CVindelDeserializer* reader = createReader(writer);

	// Above the limit only the length field is consumed.
	core::stringc text = "kept";
	reader->readString(text);
	EXPECT_STREQ(text.c_str(), "kept");
	EXPECT_EQ(reader->readU32(), 0x12345678u);

	// Within the limit but longer than the file: refused, the text stays.
	reader->readString(text);
	EXPECT_STREQ(text.c_str(), "kept");
	// Outside any chunk the damage concerns the file as a whole, so the reader gives up the
	// remaining three bytes and stands at the end.
	EXPECT_TRUE(reader->isAtEnd());
	// The count is 1, not 2: the length above the limit was turned down without marking anything
	// as broken.
	EXPECT_EQ(reader->getBrokenChunkCount(), 1u);
	reader->drop();
}

TEST_F(Format, StringsOnBothSidesOfTheShortLengthReadBack)
{
	const u32 SHORT = CVindelDeserializer::SHORT_STRING_LENGTH;
	// The lengths sit on the threshold, one above it and well beyond it, so a mistake of one
	// character in choosing between the two ways of reading would show. Each text uses its own
	// letter to tell them apart.
	const std::string texts[] = {std::string(SHORT, 's'), std::string(SHORT + 1, 'l'),
	                             std::string(5 * SHORT, 'x')};
	CVindelSerializer writer;
	for (const std::string& text : texts)
	{
		writer.writeString(text.c_str());
		// Each text is followed by its own length as a marker, so a string that consumes one byte
		// too many or too few spoils the very next read.
		writer.writeU32(u32(text.size()));
	}
	// A zero byte ends the text, but the whole length is consumed.
	writer.writeU32(SHORT + 10);
	writer.writeBytes("ab", 2);
	writer.writeU8(0);
	// The announced length of SHORT + 10 is made up of 2 bytes of "ab", the zero byte and these
	// SHORT + 7 filler bytes. The 77 after them is read correctly only if the filler has been
	// skipped as well.
	writer.writeBytes(std::string(SHORT + 7, 'z').c_str(), SHORT + 7);
	writer.writeU32(77);
	CVindelDeserializer* reader = createReader(writer);
	for (const std::string& text : texts)
	{
		EXPECT_EQ(reader->readString().c_str(), text) << text.size();
		EXPECT_EQ(reader->readU32(), u32(text.size()));
	}
	EXPECT_STREQ(reader->readString().c_str(), "ab");
	EXPECT_EQ(reader->readU32(), 77u);
	reader->drop();
}

TEST_F(Format, FileNamesResolveAgainstTheDocumentsDirectory)
{
	// DocumentName is the name of the file being read, Stored is the string inside it, and
	// Resolved is what readFileName must return.
	struct SCase
	{
		const c8* DocumentName;
		const c8* Stored;
		const c8* Resolved;
	};
	// Backslashes in the document's directory come back as forward slashes. Names with a drive and
	// a slash, and names of "#" plus more text, stay as they are, and an empty name stays empty.
	// "a:" is too short to count as a drive path, so it is joined to the directory like a relative
	// name.
	const SCase cases[] = {
	    {"C:\\games\\demo\\project.bin", "textures/wall.jpg", "C:/games/demo/textures/wall.jpg"},
	    {"C:\\games\\demo\\project.bin", "#embedded.png", "#embedded.png"},
	    {"C:\\games\\demo\\project.bin", "D:/x.png", "D:/x.png"},
	    // "#" alone is not an internal name.
	    {"C:\\games\\demo\\project.bin", "#", "C:/games/demo/#"},
	    {"C:\\games\\demo\\project.bin", "", ""},
	    {"C:\\games\\demo\\project.bin", "a:", "C:/games/demo/a:"},
	    {"/home/user/demo.vndl", "sounds/x.ogg", "/home/user/sounds/x.ogg"},
	    // The player's archive view has no directory part.
	    {"archive", "textures/wall.jpg", "textures/wall.jpg"},
	};
	for (const SCase& c : cases)
	{
		CVindelSerializer writer;
		writer.writeString(c.Stored);
		CVindelDeserializer* reader = createReader(writer, c.DocumentName);
		EXPECT_STREQ(reader->readFileName().c_str(), c.Resolved) << c.Stored;
		reader->drop();
	}
}

TEST_F(Format, TextureLookupOrder)
{
	CTemporaryDirectory directory;
	const std::string onDisk = directory.file("disk.bmp");
	writeImage(onDisk.c_str());
	video::IVideoDriver* driver = Device->getVideoDriver();
	video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(1, 1));
	// Registered under a name beginning with "#", this texture has no file behind it, so only a
	// lookup among the driver's textures can find it.
	video::ITexture* registered = driver->addTexture("#registered", image);
	image->drop();

	CVindelSerializer writer;
	writer.writeString("#registered");
	writer.writeString(onDisk.c_str());
	writer.writeString("");
	writer.writeString("missing.bmp");
	// The document's directory does not exist, so "missing.bmp" resolves to a path where nothing
	// can be loaded.
	CVindelDeserializer* reader = createReader(writer, "/nowhere/document.bin");

	EXPECT_EQ(reader->readTexture(), registered);
	// An absolute name comes back behind the document's directory; the part after "//" loads.
	video::ITexture* loaded = reader->readTexture();
	ASSERT_NE(loaded, nullptr);
	// The texture carries the plain disk path as its name, not the joined one, so a later lookup
	// by the real path can find it.
	EXPECT_STREQ(loaded->getName().getPath().c_str(), onDisk.c_str());
	// The empty name and the missing file both give null. Each still consumes its string, so the
	// reads stay in step with the writes.
	EXPECT_EQ(reader->readTexture(), nullptr);
	EXPECT_EQ(reader->readTexture(), nullptr);
	reader->drop();
}

TEST_F(Format, ChunksNestAndSkipToTheirEnds)
{
	CVindelSerializer writer;
	// Each beginChunk needs its endChunk, because the size field can be filled in only once the
	// payload is complete; an inner chunk has to be closed before its parent.
	writer.beginChunk(EVCT_DOCUMENT);
	writer.beginChunk(EVCT_SCENE);
	writer.writeU32(7);
	writer.beginChunk(EVCT_SCENE_BASE);
	writer.writeString("inner");
	writer.endChunk();
	writer.endChunk();
	writer.beginChunk(EVCT_START_SCENE);
	writer.writeS32(2);
	writer.endChunk();
	writer.endChunk();
	// Sizes count the payload only: scene = 4 + (6 + 9).
	EXPECT_EQ(writer.getData()[8], 19);

	CVindelDeserializer* reader = createReader(writer);
	EXPECT_EQ(reader->readChunkHeader(), EVCT_DOCUMENT);
	const long documentEnd = reader->getChunkEnd();
	EXPECT_EQ(documentEnd, long(writer.getSize()));
	EXPECT_EQ(reader->readChunkHeader(), EVCT_SCENE);
	// The document header and the scene header take 6 bytes each and the scene payload takes 19,
	// so the scene ends at offset 31.
	EXPECT_EQ(reader->getChunkEnd(), 6 + 6 + 19);
	// Skipping works from the chunk's end, not from what has been read: nothing of the scene was
	// consumed, and the nested chunk is jumped over along with the rest.
	reader->skipChunk();
	EXPECT_EQ(reader->readChunkHeader(), EVCT_START_SCENE);
	EXPECT_EQ(reader->readS32(), 2);
	// The start-scene chunk takes 6 + 4 bytes from offset 31, so its last field ends at 41, which
	// is also the end of the document chunk.
	EXPECT_EQ(reader->getPosition(), documentEnd);
	EXPECT_TRUE(reader->isAtEnd());
	reader->drop();
}

TEST_F(Format, BrokenChunksAreSkippedWithOneLogLine)
{
	CVindelSerializer writer;
	writer.beginChunk(EVCT_DOCUMENT);
	writer.beginChunk(EVCT_SCENE);
	writer.writeU32(1);
	writer.writeU16(7); // a record that reads more than its chunk holds
	writer.endChunk();
	writer.beginChunk(EVCT_START_SCENE);
	writer.writeS32(5);
	writer.endChunk();
	// The size field lies two bytes into the header, after the tag. The offset has to be taken
	// before beginChunk; the patch has to come after the last endChunk, which would otherwise
	// write the true size over it.
	const u32 childSizeOffset = writer.getSize() + 2;
	writer.beginChunk(EVCT_SCENE);
	writer.writeU32(0);
	writer.endChunk();
	writer.endChunk();
	// The last child claims to end beyond its parent.
	writer.patchU32(childSizeOffset, 1000);

	CVindelDeserializer* reader = createReader(writer);
	ASSERT_EQ(reader->readChunkHeader(), EVCT_DOCUMENT);
	ASSERT_EQ(reader->readChunkHeader(), EVCT_SCENE);
	EXPECT_EQ(reader->readU32(), 1u);
	EXPECT_EQ(reader->readU32(), 0u); // across the chunk's end: default, and the chunk is broken
	// Two bytes of the chunk were never read, yet once the chunk is broken all further reads in it
	// return defaults, so no field is put together from misaligned bytes.
	EXPECT_EQ(reader->readString().size(), 0u);
	EXPECT_EQ(reader->readU8(), 0u);
	// Three reads failed in this chunk but only one line is logged. The offset is that of the
	// chunk's header, right after the six-byte header of the document.
	EXPECT_EQ(Log.count("broken document chunk at offset 6"), 1u);
	// The next sibling is still found.
	EXPECT_EQ(reader->readChunkHeader(), EVCT_START_SCENE);
	EXPECT_EQ(reader->readS32(), 5);
	// A child larger than its parent is refused and the parent ends.
	EXPECT_EQ(reader->readChunkHeader(), EVCT_NONE);
	// With a size that cannot be trusted there is no telling where a next sibling would start, so
	// the reader moves to the parent's end, which is also the end of the file.
	EXPECT_EQ(reader->getPosition(), long(writer.getSize()));
	EXPECT_EQ(Log.count("broken document chunk at offset"), 2u);
	ASSERT_EQ(reader->getBrokenChunkCount(), 2u);
	EXPECT_EQ(reader->getBrokenChunkOffsets()[0], 6);
	// Subtracting the two tag bytes leads from the size field back to the start of the header,
	// which is the offset recorded for a broken chunk.
	EXPECT_EQ(reader->getBrokenChunkOffsets()[1], long(childSizeOffset - 2));
	reader->drop();
}

TEST_F(Format, CountsBeyondTheBytesLeftAreRefused)
{
	CVindelSerializer writer;
	writer.beginChunk(EVCT_MESH_INDICES);
	writer.writeS32(3);
	writer.writeBytes("abcdef", 6);
	writer.endChunk();
	CVindelDeserializer* reader = createReader(writer);
	ASSERT_EQ(reader->readChunkHeader(), EVCT_MESH_INDICES);
	EXPECT_EQ(reader->readS32(), 3);
	// The arguments are a count and a size per element: 3 elements of 2 bytes need exactly the 6
	// bytes left. A count of 0 fits whatever the element size.
	EXPECT_TRUE(reader->checkCount(3, 2));
	EXPECT_TRUE(reader->checkCount(0, 1000));
	EXPECT_FALSE(reader->checkCount(-1, 1));
	// No payload was read after the count, yet nothing is left: the refused count of -1 broke the
	// chunk and gave up its rest.
	EXPECT_EQ(reader->getBytesLeft(), 0);
	EXPECT_FALSE(reader->checkCount(4, 2));
	// The second refusal, 4 elements of 2 bytes, falls into the chunk that is already broken and
	// is not counted again.
	EXPECT_EQ(reader->getBrokenChunkCount(), 1u);
	reader->drop();
}

TEST_F(Format, AnEmptyChunkHasNoBytesLeftRightAfterItsHeader)
{
	CVindelSerializer writer;
	writer.beginChunk(EVCT_NODE_DATA);
	// The empty chunk's end coincides with the first remaining byte of its parent. The reader
	// therefore must remember which chunk it is in and cannot judge that by position alone.
	writer.beginChunk(EVCT_MESH_VERTICES_STANDARD);
	writer.endChunk();
	writer.writeU32(77);
	writer.endChunk();
	CVindelDeserializer* reader = createReader(writer);
	ASSERT_EQ(reader->readChunkHeader(), EVCT_NODE_DATA);
	ASSERT_EQ(reader->readChunkHeader(), EVCT_MESH_VERTICES_STANDARD);
	EXPECT_EQ(reader->getBytesLeft(), 0);
	EXPECT_TRUE(reader->checkCount(0, 36));
	// A field read right after the header belongs to the empty chunk: it breaks that chunk and
	// never takes the parent's bytes.
	EXPECT_EQ(reader->readU32(), 0u);
	EXPECT_EQ(reader->getBrokenChunkCount(), 1u);
	// Once the empty chunk is left, reading goes on in the parent.
	reader->skipChunk();
	EXPECT_EQ(reader->readU32(), 77u);
	reader->drop();
}

TEST_F(Format, NestingDeeperThanTheLimitIsSkipped)
{
	// Ten levels more than allowed, with a value in the innermost one, so that the limit is
	// reached while well-formed chunks still follow.
	const u32 depth = CVindelDeserializer::MAX_CHUNK_DEPTH + 10;
	CVindelSerializer writer;
	for (u32 i = 0; i < depth; ++i)
		writer.beginChunk(EVCT_NODE);
	writer.writeU32(42);
	for (u32 i = 0; i < depth; ++i)
		writer.endChunk();
	CVindelDeserializer* reader = createReader(writer);
	u32 opened = 0;
	// Each header opens the child of the chunk opened before it, so the loop goes down one level
	// per turn. It ends when the first header beyond the limit is refused.
	while (reader->readChunkHeader() == EVCT_NODE)
		++opened;
	EXPECT_EQ(opened, u32(CVindelDeserializer::MAX_CHUNK_DEPTH));
	// The ten surplus levels count as one broken chunk, since the outermost of them is skipped
	// with everything inside it.
	EXPECT_EQ(reader->getBrokenChunkCount(), 1u);
	reader->drop();
}

TEST_F(Format, LimitsConfineReadsAndSeeks)
{
	CVindelSerializer writer;
	writer.writeU32(1);
	writer.writeU32(2);
	writer.writeU32(3);
	CVindelDeserializer* reader = createReader(writer);
	// The file holds three four-byte values, 12 bytes, so a limit of 13 is refused and must not be
	// popped later.
	EXPECT_FALSE(reader->pushLimit(13));
	ASSERT_TRUE(reader->pushLimit(4));
	EXPECT_EQ(reader->readU32(), 1u);
	// The file does hold a 2 here, but it lies beyond the limit of 4 and reads as the default.
	EXPECT_EQ(reader->readU32(), 0u);
	EXPECT_FALSE(reader->seek(8));
	// Removing the limit makes the rest of the file reachable again; the failed read and the
	// failed seek inside it have no lasting effect.
	reader->popLimit();
	EXPECT_TRUE(reader->seek(8));
	EXPECT_EQ(reader->readU32(), 3u);
	reader->drop();
}

TEST_F(Format, ReadsAheadOfAFileOnDiskAndHandsItOutAtTheReadPosition)
{
	// Fields at odd offsets across several read-ahead blocks, a read too large for the block, and
	// the file handed out and moved by others in between.
	const u32 COUNT = 3 * CVindelDeserializer::READ_BUFFER_SIZE / 4 + 5;
	const std::string text(CVindelDeserializer::READ_BUFFER_SIZE / 2 + 3, 't');
	CVindelSerializer writer;
	// This single byte moves field i to offset 1 + 4 * i, so the fields are not aligned to the
	// start of a block.
	writer.writeU8(9);
	for (u32 i = 0; i < COUNT; ++i)
		writer.writeU32(i * 7u);
	writer.writeString(text.c_str());
	writer.writeU32(0xFEEDF00D);
	writer.writeU32(11);
	writer.writeU32(12);
	CTemporaryDirectory directory;
	const std::string path = directory.file("fields.bin");
	ASSERT_TRUE(writeFileBytes(path, std::vector<u8>(writer.getData(), writer.getData() + writer.getSize())));
	io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(path.c_str());
	ASSERT_NE(file, nullptr);
	CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);

	EXPECT_EQ(reader->readU8(), 9);
	// Mismatches are added up and checked once, so an error in refilling does not print thousands
	// of failures.
	u32 wrong = 0;
	for (u32 i = 0; i < COUNT; ++i)
		wrong += reader->readU32() != i * 7u;
	EXPECT_EQ(wrong, 0u);
	EXPECT_EQ(reader->readString(), text.c_str());
	// Marks the position of 0xFEEDF00D, which is read twice: directly through the file below, and
	// again by the reader after a seek.
	const long marker = reader->getPosition();

	// Handed out where the reader is, although the reader has read ahead of it.
	io::IReadFile* handed = reader->getFile();
	EXPECT_EQ(handed->getPos(), marker);
	u32 direct = 0;
	ASSERT_EQ(handed->read(&direct, 4), 4);
	EXPECT_EQ(direct, 0xFEEDF00Du);
	EXPECT_EQ(reader->readU32(), 11u) << "the reader goes on where the file was left";

	// Another reader of the same file moves it; the reader's next reads must not follow.
	io::IReadFile* view = Device->getFileSystem()->createLimitReadFile("view", handed, 1, 4);
	u32 first = 1;
	ASSERT_EQ(view->read(&first, 4), 4);
	EXPECT_EQ(first, 0u);
	view->drop();
	EXPECT_EQ(reader->readU32(), 12u);
	// Offset 13 is the start of field 3, which holds 3 * 7 = 21.
	ASSERT_TRUE(reader->seek(1 + 4 * 3));
	EXPECT_EQ(reader->readU32(), 21u);
	EXPECT_TRUE(reader->seek(marker));
	EXPECT_EQ(reader->readU32(), 0xFEEDF00Du);
	EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
	reader->drop();
	file->drop();
}

TEST_F(Format, PublishingSettingsDefaults)
{
	// The defaults matter beyond construction: readRecord leaves a field at its default when the
	// chunk does not contain it.
	const SVindelPublishingSettings settings;
	EXPECT_EQ(settings.SettingsVersion, 1u);
	EXPECT_EQ(settings.DisplayFlags, 2);
	EXPECT_EQ(settings.LoadingTextColor, 0xFF000000u);
	EXPECT_STREQ(settings.LoadingText.c_str(), "Loading $PROGRESS$...");
	EXPECT_EQ(settings.HeadsetPlayerHeight, 1.f);
	EXPECT_EQ(settings.Application[0], 640);
	EXPECT_EQ(settings.Application[1], 480);
	EXPECT_EQ(settings.Group22Values[1], 480);
	EXPECT_EQ(settings.Group35Values[0], 640);
	EXPECT_EQ(settings.Group36Values[1], 480);
	EXPECT_STREQ(settings.Group38Texts[2].c_str(), "1.0");
	EXPECT_FALSE(settings.isPhysicsEnabled());
	EXPECT_FALSE(settings.isShowFrameRate());
}

TEST_F(Format, PublishingSettingsRoundTripEveryGroup)
{
	SVindelPublishingSettings written;
	written.SettingsVersion = 3;
	written.ProjectTitle = "Demo";
	// Each group counts from its own tens, 10 for the application, 20, 30, 40 and 50 for the
	// others, so a value that ends up in the wrong group or slot is recognised by its number.
	for (u32 i = 0; i < 7; ++i)
	{
		written.Application[i] = s32(10 + i);
		written.Group36Values[i] = s32(40 + i);
	}
	// Replaces the 16 from the loop, because the last application value holds flags. Without the
	// text flag ApplicationText would not be part of the chunk.
	written.Application[6] = SVindelPublishingSettings::APPLICATION_FLAG_PHYSICS |
	                         SVindelPublishingSettings::APPLICATION_FLAG_TEXT;
	written.ApplicationBools[2] = true;
	written.ApplicationText = "app text";
	for (u32 i = 0; i < 5; ++i)
	{
		written.Group22Values[i] = s32(20 + i);
		written.Group35Values[i] = s32(30 + i);
		written.Group38Values[i] = s32(50 + i);
	}
	// The loop left 24 here, which lacks the bit of value 4. The last value of this group decides
	// whether the texture name is stored.
	written.Group22Values[4] = 4;
	written.Group22TextureName = "splash.png";
	written.Group35Text = "thirty-five";
	written.Group35Value = -35;
	written.Group36Bools[3] = true;
	written.DisplayFlags = SVindelPublishingSettings::DISPLAY_FLAG_SHOW_FRAME_RATE |
	                       SVindelPublishingSettings::DISPLAY_FLAG_CUSTOM_LOADING_TEXT;
	written.DisplayReserved = 9;
	written.LoadingTextColor = 0xFF00FF00;
	written.LoadingText = "Wait $PROGRESS$";
	written.Group38Texts[0] = "com.example.demo";
	written.Group38Texts[1] = "x";
	written.Group38Texts[2] = "2.5";
	written.HeadsetMode = 1;
	written.HeadsetPlayerHeight = 1.75f;
	written.HeadsetValues[3] = 8;

	CVindelSerializer writer;
	written.writeRecord(&writer);
	CVindelDeserializer* reader = createReader(writer);
	// writeRecord writes the chunk header itself, while readRecord expects that its caller has
	// already read it.
	ASSERT_EQ(reader->readChunkHeader(), EVCT_PUBLISHING_SETTINGS);
	SVindelPublishingSettings read;
	read.readRecord(reader);
	EXPECT_TRUE(reader->isAtEnd());
	EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
	reader->drop();

	EXPECT_EQ(read.SettingsVersion, 3u);
	EXPECT_STREQ(read.ProjectTitle.c_str(), "Demo");
	EXPECT_EQ(read.Application[0], 10);
	EXPECT_TRUE(read.isPhysicsEnabled());
	EXPECT_TRUE(read.ApplicationBools[2]);
	EXPECT_STREQ(read.ApplicationText.c_str(), "app text");
	EXPECT_EQ(read.Group22Values[0], 20);
	EXPECT_STREQ(read.Group22TextureName.c_str(), "splash.png");
	EXPECT_EQ(read.Group35Values[4], 34);
	EXPECT_STREQ(read.Group35Text.c_str(), "thirty-five");
	EXPECT_EQ(read.Group35Value, -35);
	EXPECT_EQ(read.Group36Values[6], 46);
	EXPECT_TRUE(read.Group36Bools[3]);
	EXPECT_TRUE(read.isShowFrameRate());
	EXPECT_EQ(read.DisplayReserved, 9);
	EXPECT_EQ(read.LoadingTextColor, 0xFF00FF00u);
	EXPECT_STREQ(read.LoadingText.c_str(), "Wait $PROGRESS$");
	EXPECT_EQ(read.Group38Values[2], 52);
	EXPECT_STREQ(read.Group38Texts[0].c_str(), "com.example.demo");
	EXPECT_STREQ(read.Group38Texts[2].c_str(), "2.5");
	EXPECT_EQ(read.HeadsetMode, 1);
	EXPECT_EQ(read.HeadsetPlayerHeight, 1.75f);
	EXPECT_EQ(read.HeadsetValues[3], 8);
}

TEST_F(Format, PublishingSettingsOptionalFieldsFollowTheirFlags)
{
	// Without their flags the optional strings and colour are not in the chunk at all.
	CVindelSerializer writer;
	// Built by hand instead of with writeRecord, so the byte layout is spelled out and an error
	// made alike in writing and reading cannot hide.
	writer.beginChunk(EVCT_PUBLISHING_SETTINGS);
	writer.writeU32(1);
	writer.writeString("T");
	writer.beginChunk(EVCT_SETTINGS_APPLICATION);
	// The seventh value is the flag word. 4 turns physics on without announcing a text, so the
	// four bools follow directly.
	for (u32 i = 0; i < 7; ++i)
		writer.writeS32(i == 6 ? 4 : 0);
	for (u32 i = 0; i < 4; ++i)
		writer.writeBool(false);
	writer.endChunk();
	writer.beginChunk(EVCT_SETTINGS_GROUP_22);
	for (u32 i = 0; i < 5; ++i)
		writer.writeS32(i == 4 ? 8 : 1);
	writer.endChunk();
	writer.beginChunk(EVCT_SETTINGS_DISPLAY);
	// Flag value 1 asks for the frame rate only, so after the reserved value the chunk ends
	// without a colour or loading text.
	writer.writeS32(1);
	writer.writeS32(0);
	writer.endChunk();
	// A tag the record does not know has to be passed over without being counted as broken.
	writer.beginChunk(999);
	writer.writeU32(0);
	writer.endChunk();
	writer.endChunk();

	CVindelDeserializer* reader = createReader(writer);
	ASSERT_EQ(reader->readChunkHeader(), EVCT_PUBLISHING_SETTINGS);
	SVindelPublishingSettings read;
	read.readRecord(reader);
	EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
	EXPECT_TRUE(reader->isAtEnd());
	reader->drop();
	EXPECT_TRUE(read.isPhysicsEnabled());
	EXPECT_EQ(read.ApplicationText.size(), 0u);
	EXPECT_EQ(read.Group22TextureName.size(), 0u);
	EXPECT_TRUE(read.isShowFrameRate());
	// Neither the colour nor the text was in the display chunk, and the headset group is absent
	// altogether, so the values set at construction survive.
	EXPECT_EQ(read.LoadingTextColor, 0xFF000000u);
	EXPECT_STREQ(read.LoadingText.c_str(), "Loading $PROGRESS$...");
	EXPECT_EQ(read.HeadsetPlayerHeight, 1.f);
}
