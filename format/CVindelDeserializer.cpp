/*
 * Reads a binary document as nested chunks of tag, size and payload, and turns damaged data into
 * default values instead of stopping. A stack of byte ranges, with the whole file at the bottom,
 * bounds the reads: a chunk header pushes a range, and a range whose end is reached is removed on
 * a later access. Primitive readers go through readRaw, which asks require whether the range holds
 * the bytes and then takes them from readFile, out of a read-ahead buffer or the file.
 */
#include "format/CVindelDeserializer.h"

#include <IrrlichtDevice.h>
#include <IReadFile.h>
#include <ILogger.h>
#include <IVideoDriver.h>
#include <ITexture.h>
#include <irrMath.h>

#include <cstdio>
#include <cstring>

#include "format/EVindelChunkTag.h"
#include "platform/IOrvSoundEngine.h"

using namespace irr;

const c8* const CVindelDeserializer::SUPPORTED_VERSION = "0530";

namespace
{
u32 littleEndianU32(const u8* bytes)
{
	return u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24);
}
} // namespace

CVindelDeserializer::CVindelDeserializer(io::IReadFile* file, IrrlichtDevice* device,
                                         IOrvSoundEngine* soundEngine)
    : File(file), Device(device), SoundEngine(soundEngine), FileSize(0), ChunkEnd(0), LastChunkStart(0),
      JustOpened(false)
{
	std::memset(Version, 0, sizeof(Version));
	if (File)
	{
		File->grab();
		FileSize = File->getSize();
	}
	if (Device)
		Device->grab();
	if (SoundEngine)
		SoundEngine->grab();
	// The whole file is the outermost limit; it is never removed.
	SOpenChunk whole = {0, 0, FileSize, false, true};
	OpenChunks.push_back(whole);
}

CVindelDeserializer::~CVindelDeserializer()
{
	if (SoundEngine)
		SoundEngine->drop();
	if (Device)
		Device->drop();
	if (File)
		File->drop();
}

// "0529" is accepted at its third character and "0531" refused at its fourth. Bytes from 0x80 up
// are negative here and so count as older. A shorter string ends the loop at its terminator, which
// is lower than any digit, so nothing beyond it is read.
bool CVindelDeserializer::isVersionSupported(const c8* version)
{
	if (!version)
		return false;
	for (u32 i = 0; i < 4; ++i)
	{
		const signed char fileByte = static_cast<signed char>(version[i]);
		const signed char supportedByte = static_cast<signed char>(SUPPORTED_VERSION[i]);
		if (fileByte != supportedByte)
			return fileByte < supportedByte;
	}
	return true;
}

bool CVindelDeserializer::readHeader()
{
	u8 header[HEADER_SIZE];
	std::memset(Version, 0, sizeof(Version));
	if (getBytesLeft() < HEADER_SIZE || !readRaw(header, HEADER_SIZE))
		return false;
	// Stored before the magic is judged, so getVersion also answers for a file with a wrong magic.
	std::memcpy(Version, header + 4, 4);
	// Both spellings of the magic come from released editors.
	return header[0] == 'v' && header[1] == 'n' && header[2] == 'd' && (header[3] == 'l' || header[3] == 'L');
}

long CVindelDeserializer::getPosition() const
{
	if (!PositionKnown && File)
	{
		Position = File->getPos();
		PositionKnown = true;
	}
	return File ? Position : 0;
}

io::IReadFile* CVindelDeserializer::getFile()
{
	// Read-ahead and delayed moves leave the real file somewhere else, so it is first moved to the
	// logical position. Forgetting that position afterwards makes the next read start where the
	// borrower stopped.
	if (File && PositionKnown)
		File->seek(Position);
	PositionKnown = false;
	return File;
}

bool CVindelDeserializer::seekFile(long position)
{
	// Bounded as the file's own move would be; moving the file waits for a read that needs it.
	if (position < 0 || position > FileSize)
		return false;
	Position = position;
	PositionKnown = true;
	return true;
}

s32 CVindelDeserializer::readFileAt(long position, void* target, u32 count)
{
	if (!File->seek(position))
	{
		PositionKnown = false;
		return -1;
	}
	const s32 read = File->read(target, count);
	// A failed read may leave the file anywhere: the position is asked again.
	if (read < 0)
		PositionKnown = false;
	return read;
}

bool CVindelDeserializer::fillBuffer(long position)
{
	if (Buffer.size() == 0)
		Buffer.set_used(u32(core::clamp(FileSize, 1L, long(READ_BUFFER_SIZE))));
	// Cleared before the read, because a failed read may have overwritten the old bytes, which
	// must not be served afterwards.
	BufferFill = 0;
	const s32 read = readFileAt(position, Buffer.pointer(), Buffer.size());
	if (read <= 0)
		return false;
	BufferStart = position;
	BufferFill = u32(read);
	return true;
}

s32 CVindelDeserializer::readFile(void* target, u32 count)
{
	if (count == 0)
		return 0;
	const long position = getPosition();
	// The whole request must lie in the buffer. With 65536 bytes buffered from 0, 10 bytes at
	// 65530 would end at 65540, so the buffer is refilled from 65530. The first test also keeps
	// the unsigned difference from wrapping.
	const bool buffered = position >= BufferStart && u64(position - BufferStart) + count <= BufferFill;
	if (!buffered && count >= READ_BUFFER_SIZE / 2)
	{
		const s32 read = readFileAt(position, target, count);
		if (read > 0)
			Position += read;
		return read;
	}
	// 0 stands for the end of the file and -1 for a failed read; only a failure makes the position
	// unknown.
	if (!buffered && !fillBuffer(position))
		return PositionKnown ? 0 : -1;
	const u32 available = core::min_(count, u32(BufferStart + BufferFill - position));
	std::memcpy(target, Buffer.const_pointer() + (position - BufferStart), available);
	Position += available;
	return s32(available);
}

bool CVindelDeserializer::isAtEnd() const
{
	return getPosition() >= FileSize;
}

// Removes finished ranges from the top down, several at once when nested chunks end at the same
// byte. Limits stop it even when they are used up. A header read passes false, which closes broken
// chunks too and so finds the next sibling.
void CVindelDeserializer::closeFinishedChunks(bool forRead)
{
	const long position = getPosition();
	while (OpenChunks.size() > 1)
	{
		const SOpenChunk& top = innermost();
		if (top.IsLimit || top.End > position)
			return;
		// A record that broke its chunk keeps reading defaults until its reader moves on.
		if (forRead && top.Broken)
			return;
		OpenChunks.erase(OpenChunks.size() - 1);
	}
}

void CVindelDeserializer::markBroken(long offset)
{
	// The flag keeps a record with many unreadable fields to one log line and one entry in
	// BrokenChunkOffsets.
	SOpenChunk& chunk = innermost();
	if (!chunk.Broken)
	{
		chunk.Broken = true;
		BrokenChunkOffsets.push_back(offset);
		core::stringc line = "Skipped a broken document chunk at offset ";
		line += core::stringc(s32(offset));
		if (File)
		{
			line += " of ";
			line += File->getFileName();
		}
		logWarning(line.c_str());
	}
	if (File)
		seekFile(chunk.End);
}

// With toParentEnd the parent is given up and ownEnd is not used. Otherwise the size is usable,
// and only this chunk is pushed and marked broken, which leaves its siblings readable. Both ways
// set ChunkEnd, so skipChunk also works after EVCT_NONE.
u16 CVindelDeserializer::refuseChunk(long offset, bool toParentEnd, long ownEnd)
{
	if (toParentEnd)
	{
		// The framing is lost from here on: nothing more of the parent can be found.
		markBroken(offset);
		ChunkEnd = innermost().End;
		return EVCT_NONE;
	}
	SOpenChunk skipped = {offset, offset + CHUNK_HEADER_SIZE, ownEnd, false, false};
	OpenChunks.push_back(skipped);
	markBroken(offset);
	ChunkEnd = ownEnd;
	return EVCT_NONE;
}

u16 CVindelDeserializer::readChunkHeader()
{
	closeFinishedChunks(false);
	const long start = getPosition();
	const SOpenChunk& parent = innermost();
	if (parent.Broken)
	{
		ChunkEnd = parent.End;
		return EVCT_NONE;
	}
	if (parent.End - start < CHUNK_HEADER_SIZE)
		return refuseChunk(start, true, parent.End);
	u8 bytes[CHUNK_HEADER_SIZE];
	if (!File || readFile(bytes, CHUNK_HEADER_SIZE) != CHUNK_HEADER_SIZE)
		return refuseChunk(start, true, parent.End);
	const u16 tag = u16(bytes[0] | (bytes[1] << 8));
	// The size counts the payload alone. A header at 100 with size 20 ends at 126; in a parent
	// that ends at 120 it is refused, and the position moves to 120.
	const long end = start + CHUNK_HEADER_SIZE + long(littleEndianU32(bytes + 2));
	if (end > parent.End)
		return refuseChunk(start, true, parent.End);
	// The entry for the whole file is counted, so 256 further chunks and limits can be open before
	// the next chunk is refused.
	if (OpenChunks.size() > MAX_CHUNK_DEPTH)
		return refuseChunk(start, false, end);
	SOpenChunk chunk = {start, start + CHUNK_HEADER_SIZE, end, false, false};
	OpenChunks.push_back(chunk);
	ChunkEnd = end;
	LastChunkStart = start;
	JustOpened = true;
	return tag;
}

void CVindelDeserializer::skipChunk()
{
	seek(ChunkEnd);
}

// Closes the chunks inside the innermost limit that do not hold the new position. A chunk that
// stays open keeps its broken mark, while a limit left with no chunk inside it becomes readable
// again. Moving back into a chunk already closed does not reopen it: reads there are bounded by
// what is still open.
bool CVindelDeserializer::seek(long position)
{
	JustOpened = false;
	if (!File)
		return false;
	// Chunks opened inside a limit close with it; the limit itself bounds every move.
	u32 limitIndex = OpenChunks.size() - 1;
	while (!OpenChunks[limitIndex].IsLimit)
		--limitIndex;
	const SOpenChunk& limit = OpenChunks[limitIndex];
	if (position < limit.PayloadStart || position > limit.End)
		return false;
	while (OpenChunks.size() > limitIndex + 1)
	{
		const SOpenChunk& top = innermost();
		if (position >= top.PayloadStart && position < top.End)
			break;
		OpenChunks.erase(OpenChunks.size() - 1);
	}
	if (OpenChunks.size() == limitIndex + 1)
		OpenChunks[limitIndex].Broken = false;
	return seekFile(position);
}

long CVindelDeserializer::getBytesLeft()
{
	// Right after its header an empty chunk is still the one asked about, not its parent.
	if (!JustOpened)
		closeFinishedChunks(true);
	if (innermost().Broken)
		return 0;
	const long left = innermost().End - getPosition();
	return left > 0 ? left : 0;
}

bool CVindelDeserializer::checkCount(s32 count, u32 elementSize)
{
	// The product is formed in 64 bits: 1073741824 elements of 4 bytes make 4294967296, which
	// would wrap to 0 in 32 bits and pass.
	if (count >= 0 && u64(count) * u64(elementSize) <= u64(getBytesLeft()))
		return true;
	markChunkBroken();
	return false;
}

void CVindelDeserializer::markChunkBroken()
{
	if (!JustOpened)
		closeFinishedChunks(true);
	// With only the whole file open, its start would say nothing, so the read position is logged
	// instead.
	if (!innermost().Broken)
		markBroken(OpenChunks.size() == 1 ? getPosition() : innermost().Start);
}

bool CVindelDeserializer::pushLimit(u32 length)
{
	const long position = getPosition();
	if (u64(length) > u64(getBytesLeft()))
		return false;
	SOpenChunk limit = {position, position, position + long(length), false, true};
	OpenChunks.push_back(limit);
	return true;
}

// The position stays where it is. A broken mark on the limit goes with it, so the range around it
// can be read on.
void CVindelDeserializer::popLimit()
{
	JustOpened = false;
	while (OpenChunks.size() > 1)
	{
		const bool wasLimit = innermost().IsLimit;
		OpenChunks.erase(OpenChunks.size() - 1);
		if (wasLimit)
			return;
	}
}

bool CVindelDeserializer::beginChunkRecord()
{
	// The record belongs to the chunk of the last header read. Read up to its end, that chunk has
	// already closed, and its parent must not lend the record its next bytes.
	if (!JustOpened)
		closeFinishedChunks(true);
	const long position = getPosition();
	const SOpenChunk& holder = innermost();
	// Nothing is pushed in these cases, and endChunkRecord must get the false result, or it would
	// remove a limit that belongs to someone else.
	if (holder.Broken || position > ChunkEnd || ChunkEnd > holder.End)
		return false;
	// A limit rather than a chunk, because closeFinishedChunks would remove a chunk once it is
	// read up and let the next field come from the parent. It starts at the chunk's header, so the
	// log line names that chunk.
	SOpenChunk limit = {LastChunkStart, position, ChunkEnd, false, true};
	OpenChunks.push_back(limit);
	JustOpened = false;
	return true;
}

void CVindelDeserializer::endChunkRecord(bool begun)
{
	if (begun)
		popLimit();
}

bool CVindelDeserializer::require(u32 count)
{
	// Most fields: inside a whole chunk that holds them, where no chunk can have ended yet.
	const SOpenChunk& open = innermost();
	if (PositionKnown && File && !open.Broken && Position < open.End &&
	    u64(count) <= u64(open.End - Position))
	{
		JustOpened = false;
		return true;
	}
	// Right after its header an empty chunk is the one being read: its fields must not come
	// from whatever follows it.
	const bool justOpened = JustOpened;
	JustOpened = false;
	if (!justOpened)
		closeFinishedChunks(true);
	SOpenChunk& chunk = innermost();
	if (chunk.Broken || !File)
		return false;
	const long position = getPosition();
	if (u64(count) <= u64(chunk.End > position ? chunk.End - position : 0))
		return true;
	markBroken(OpenChunks.size() == 1 ? position : chunk.Start);
	return false;
}

bool CVindelDeserializer::readRaw(void* target, u32 count)
{
	if (!require(count))
		return false;
	// The range promised these bytes, so a short read means the file did not deliver them; the
	// chunk is then treated as one that is too short.
	if (readFile(target, count) != s32(count))
	{
		markBroken(innermost().Start);
		return false;
	}
	return true;
}

bool CVindelDeserializer::readBytes(void* target, u32 count)
{
	return readRaw(target, count);
}

u8 CVindelDeserializer::readU8()
{
	u8 value = 0;
	return readRaw(&value, 1) ? value : 0;
}

bool CVindelDeserializer::readBool()
{
	return readU8() != 0;
}

u16 CVindelDeserializer::readU16()
{
	u8 bytes[2];
	if (!readRaw(bytes, 2))
		return 0;
	return u16(bytes[0] | (bytes[1] << 8));
}

s16 CVindelDeserializer::readS16()
{
	return s16(readU16());
}

u32 CVindelDeserializer::readU32()
{
	u8 bytes[4];
	if (!readRaw(bytes, 4))
		return 0;
	return littleEndianU32(bytes);
}

s32 CVindelDeserializer::readS32()
{
	return s32(readU32());
}

// Copies the bit pattern without converting the number: 0x3F800000 becomes 1.0. An unreadable
// field has all bits zero and gives 0.0.
f32 CVindelDeserializer::readF32()
{
	const u32 bits = readU32();
	f32 value;
	std::memcpy(&value, &bits, sizeof(value));
	return value;
}

video::SColor CVindelDeserializer::readColor()
{
	return video::SColor(readU32());
}

video::SColorf CVindelDeserializer::readColorf()
{
	// All 16 bytes are checked at once, so a colour is read whole or is the default, not real
	// values mixed with zeros.
	if (!require(16))
		return video::SColorf(0.f, 0.f, 0.f, 1.f);
	video::SColorf color;
	color.r = readF32();
	color.g = readF32();
	color.b = readF32();
	color.a = readF32();
	return color;
}

// Each field is checked alone here: with 10 bytes left in the chunk, X and Y are real and Z is 0.
core::vector3df CVindelDeserializer::readVector3()
{
	core::vector3df v;
	v.X = readF32();
	v.Y = readF32();
	v.Z = readF32();
	return v;
}

core::vector2df CVindelDeserializer::readVector2()
{
	core::vector2df v;
	v.X = readF32();
	v.Y = readF32();
	return v;
}

core::aabbox3df CVindelDeserializer::readBox()
{
	if (!require(24))
		return core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f);
	core::aabbox3df box;
	box.MinEdge = readVector3();
	box.MaxEdge = readVector3();
	return box;
}

core::matrix4 CVindelDeserializer::readMatrix()
{
	core::matrix4 m;
	if (!require(64))
		return m;
	for (u32 i = 0; i < 16; ++i)
		m[i] = readF32();
	return m;
}

void CVindelDeserializer::readString(core::stringc& target)
{
	u8 lengthBytes[4];
	if (!readRaw(lengthBytes, 4))
		return;
	const u32 length = littleEndianU32(lengthBytes);
	if (length > MAX_STRING_LENGTH)
	{
		logWarning("Skipped a document string longer than 104857600 bytes");
		return;
	}
	// Asked before a buffer is made, so a wrong length cannot cause a large allocation for bytes
	// that are not there.
	if (!require(length))
		return;
	// Names and paths fit on the stack; only longer texts need a buffer of their own.
	c8 shortText[SHORT_STRING_LENGTH + 1];
	core::array<c8> longText;
	c8* text = shortText;
	if (length > SHORT_STRING_LENGTH)
	{
		longText.set_used(length + 1);
		text = longText.pointer();
	}
	if (length && !readRaw(text, length))
		return;
	// The assignment copies up to the first zero byte, so a text with a zero inside is shortened
	// although all its bytes are consumed. Length 0 makes the target empty.
	text[length] = 0;
	target = text;
}

core::stringc CVindelDeserializer::readString()
{
	core::stringc text;
	readString(text);
	return text;
}

io::path CVindelDeserializer::resolveFileName(const core::stringc& name) const
{
	if (name.size() > 1 && name[0] == '#')
		return name;
	if (name.size() == 0 || (name.size() >= 3 && name[1] == ':'))
		return name;
	if (!File)
		return name;
	// For a document "scenes\one.dat", the name "tex/b.png" becomes "scenes/tex/b.png";
	// backslashes are turned first so that one search finds the last separator.
	io::path directory = File->getFileName();
	directory.replace('\\', '/');
	const s32 slash = directory.findLast('/');
	if (slash < 0)
		return name;
	return directory.subString(0, u32(slash + 1)) + name;
}

video::ITexture* CVindelDeserializer::findOrLoadTexture(const io::path& name) const
{
	if (name.size() == 0 || !Device || !Device->getVideoDriver())
		return nullptr;
	video::IVideoDriver* driver = Device->getVideoDriver();
	if (video::ITexture* texture = driver->findTexture(name))
		return texture;
	if (video::ITexture* texture = driver->getTexture(name))
		return texture;
	// Absolute paths stored by the editor come back behind the document's directory.
	const s32 doubleSlash = name.find("//");
	if (doubleSlash < 0)
		return nullptr;
	// From "scenes//home/b.png" this takes "/home/b.png", keeping one of the two slashes as the
	// root. The length given is more than what remains, and subString stops at the end of the
	// name.
	return driver->getTexture(name.subString(u32(doubleSlash + 1), name.size()));
}

io::path CVindelDeserializer::readFileName()
{
	return resolveFileName(readString());
}

video::ITexture* CVindelDeserializer::readTexture()
{
	return findOrLoadTexture(readFileName());
}

void CVindelDeserializer::logWarning(const c8* text) const
{
	if (Device && Device->getLogger())
		Device->getLogger()->log(text, ELL_WARNING);
	else
		std::fprintf(stderr, "%s\n", text);
}
