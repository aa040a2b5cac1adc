/*
 * Walks the chunk tree of a document and prints an indented account of it, following the player's
 * reading steps so that broken and corrected values show up as the player would meet them.
 * inspectFile finds the archive, inspectArchive sets up Reader, and walkChildren reads one header
 * at a time for handleChunk, whose level handlers call walkChildren again for nested chunks. The
 * handlers share Reader's position, so code that looks ahead puts it back. NodeStack, Buffer and
 * Skinned carry facts between related chunks, and Counts decides the result. The totals are not
 * reset, so one object serves one document.
 */
#include "tools/CVindelDocumentReport.h"

#include <irrlicht.h>

#include <cstdarg>

#include "actions/IOrvAction.h"
#include "behaviours/CVindelAnimatorAnimateTextures.h"
#include "behaviours/CVindelAnimatorFollowPath.h"
#include "behaviours/CVindelAnimatorRigidPhysicsBody.h"
#include "behaviours/VindelKeyNames.h"
#include "document/CVindelActionFactory.h"
#include "document/CVindelBehaviourFactory.h"
#include "document/CVindelMetaDataEntryRoomMesh.h"
#include "document/CVindelNodeFactory.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelEmbeddedFiles.h"
#include "format/EVindelChunkTag.h"
#include "format/IVindelSerializationSupport.h"
#include "nodes/CVindel3DSoundSceneNode.h"
#include "nodes/CVindelTerrainSceneNode.h"
#include "nodes/CVindelWaterSceneNode.h"
#include "player/SPlayerSettings.h"
#include "tools/VindelBehaviourRecordText.h"

using namespace irr;

namespace
{
// Two bytes of tag and four of size, as peekChunkHeader decodes them. It is a long so that sums
// and differences with file positions stay signed.
const long CHUNK_HEADER_SIZE = CVindelDeserializer::CHUNK_HEADER_SIZE;
//! Behaviour records above this size are not read into memory to look for action lists.
const long MAX_SCANNED_BEHAVIOUR = 16 * 1024 * 1024;
// Counted in characters of the source text, before escaping; 80 escaped bytes print as 320
// characters.
const u32 MAX_QUOTED_LENGTH = 80;
//! Deeper levels are printed at this indentation, so that deep trees stay readable.
const u32 MAX_INDENT = 24;
//! The player makes skinned mesh joints nested deeper than this root joints.
const u32 MAX_JOINT_DEPTH = 512;
//! Option bits of the animated mesh node record.
const s32 ANIMATED_OPTION_BLEND_TIME = 1;
const s32 ANIMATED_OPTION_JOINT_DUMMIES = 2;

const c8* yesNo(bool value)
{
	return value ? "yes" : "no";
}

core::stringc vectorText(const core::vector3df& v)
{
	c8 text[96];
	snprintf(text, sizeof(text), "(%g, %g, %g)", v.X, v.Y, v.Z);
	return text;
}

core::stringc boxText(const core::aabbox3df& box)
{
	return vectorText(box.MinEdge) + " to " + vectorText(box.MaxEdge);
}

// The default stands for the tangents tag: handleMeshLevel lets just the three vertex tags through
// to here. The same holds for vertexKindIndex and vertexSize.
const c8* vertexKind(u16 tag)
{
	switch (tag)
	{
	case EVCT_MESH_VERTICES_STANDARD:
		return "standard";
	case EVCT_MESH_VERTICES_2TCOORDS:
		return "two texture coordinates";
	default:
		return "tangents";
	}
}

// The slot in Buffer.Vertices, and so also the order in which checkMeshBuffer looks for the
// vertices of a plain mesh buffer.
u32 vertexKindIndex(u16 tag)
{
	switch (tag)
	{
	case EVCT_MESH_VERTICES_STANDARD:
		return 0;
	case EVCT_MESH_VERTICES_2TCOORDS:
		return 1;
	default:
		return 2;
	}
}

//! A little-endian u32 of a record copy; false past its end.
bool readRecordU32(const std::vector<u8>& record, size_t& at, u32& value)
{
	// The size is tested first because size() - 4 is unsigned and would wrap for a shorter record.
	// Callers may therefore pass an offset that already lies past the end. at moves on success
	// alone.
	if (record.size() < 4 || at > record.size() - 4)
		return false;
	value = u32(record[at]) | (u32(record[at + 1]) << 8) | (u32(record[at + 2]) << 16) |
	        (u32(record[at + 3]) << 24);
	at += 4;
	return true;
}

// Bytes one vertex takes in the chunk. readVertices divides by it, so 360 bytes of standard
// vertices are 10 vertices.
long vertexSize(u16 tag)
{
	switch (tag)
	{
	case EVCT_MESH_VERTICES_STANDARD:
		return 36;
	case EVCT_MESH_VERTICES_2TCOORDS:
		return 44;
	default:
		return 60;
	}
}

//! "Name value" for each attribute of a plain kind, joined by ", ": action lists and other
//! references are printed by the record scan, not as values.
core::stringc describeSettings(io::IAttributes* attributes)
{
	core::stringc text;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
	{
		const io::E_ATTRIBUTE_TYPE kind = attributes->getAttributeType(s32(i));
		if (kind >= io::EAT_COUNT || kind == io::EAT_USER_POINTER || kind == io::EAT_UNKNOWN)
			continue;
		if (text.size())
			text += ", ";
		text += attributes->getAttributeName(s32(i));
		text += " ";
		text += attributes->getAttributeAsString(s32(i));
	}
	return text;
}
} // namespace

CVindelDocumentReport::CVindelDocumentReport(std::FILE* out)
    : Out(out), Device(nullptr), Reader(nullptr), Indent(0), ChunkDepth(0), ReportedBroken(0),
      HasDocumentChunk(false), StartSceneIndex(-1), StartSceneOffset(0), Skipped(false), Quiet(false),
      Scratch(nullptr), LoggedBroken(0)
{
}

// Reader and Scratch are owned and released here; Device is not dropped and Out is not closed, so
// both stay the caller's.
CVindelDocumentReport::~CVindelDocumentReport()
{
	if (Reader)
		Reader->drop();
	if (Scratch)
		Scratch->drop();
}

bool CVindelDocumentReport::OnEvent(const SEvent& event)
{
	if (event.EventType != EET_LOG_TEXT_EVENT)
		return false;
	// The engine's own start-up lines are no finding; the reader's warnings are.
	if (Quiet || event.LogEvent.Level < ELL_WARNING || event.LogEvent.Level == ELL_NONE)
		return true;
	// The text is queued, not printed, because a warning can arrive in the middle of a record,
	// before the line that describes the record is out. flushLog prints it below that line.
	PendingLog.push_back(event.LogEvent.Text);
	// A warning that arrives while the reader's broken count stands still is about a value that
	// was corrected. If the count has risen since the last warning, say from 2 to 3, the warning
	// belongs to a broken chunk, which is counted elsewhere.
	if (Reader && Reader->getBrokenChunkCount() == LoggedBroken)
		++Counts.Corrected;
	if (Reader)
		LoggedBroken = Reader->getBrokenChunkCount();
	// Tells the engine that the message is dealt with, so that it does not print it as well.
	return true;
}

// vfprintf uses up the arguments, so each caller starts and ends its own va_list around a single
// call.
void CVindelDocumentReport::vline(const c8* prefix, const c8* format, va_list arguments)
{
	for (u32 i = 0; i < Indent && i < MAX_INDENT; ++i)
		std::fputs("  ", Out);
	std::fputs(prefix, Out);
	std::vfprintf(Out, format, arguments);
	std::fputc('\n', Out);
}

void CVindelDocumentReport::line(const c8* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	vline("", format, arguments);
	va_end(arguments);
}

void CVindelDocumentReport::corrected(const c8* format, ...)
{
	++Counts.Corrected;
	va_list arguments;
	va_start(arguments, format);
	vline("CORRECTED: ", format, arguments);
	va_end(arguments);
}

// For a break that can be explained better than by the general message. Taking over the reader's
// count marks it as reported, so walkChildren adds no second line; call it after the reader has
// counted the break.
void CVindelDocumentReport::brokenField(const c8* format, ...)
{
	++Counts.Broken;
	ReportedBroken = Reader->getBrokenChunkCount();
	va_list arguments;
	va_start(arguments, format);
	vline("BROKEN: ", format, arguments);
	va_end(arguments);
}

// Reads a count that the caller can loop over without further checks: negative counts and counts
// the remaining bytes cannot hold come back as 0. Ten keys of 16 bytes need 160 bytes, so with 100
// left the result is 0 and a BROKEN line is printed.
u32 CVindelDocumentReport::readCount(const c8* what, u32 elementSize)
{
	const long at = Reader->getPosition();
	const s32 count = Reader->readS32();
	if (count < 0)
	{
		corrected("@%ld the %s count is %d: the player reads none", at, what, count);
		return 0;
	}
	if (count == 0)
		return 0;
	const long left = Reader->getBytesLeft();
	if (!Reader->checkCount(count, elementSize))
	{
		brokenField(
		    "@%ld the %s count %d needs %llu bytes, but %ld are left; the player skips the rest of the "
		    "chunk",
		    at, what, count, (unsigned long long)(u64(count) * elementSize), left);
		return 0;
	}
	return u32(count);
}

void CVindelDocumentReport::flushLog()
{
	// The message passes through "%s" because it may itself contain percent signs.
	for (u32 i = 0; i < PendingLog.size(); ++i)
		line("! reader: %s", PendingLog[i].c_str());
	PendingLog.clear();
}

// Quotes and backslashes are written as hex too, so the closing quote cannot be mistaken: a"b
// becomes "a\x22b". Bytes above 126 are escaped one by one, which splits UTF-8 characters into
// their bytes.
core::stringc CVindelDocumentReport::quote(const core::stringc& text)
{
	core::stringc quoted = "\"";
	for (u32 i = 0; i < text.size() && i < MAX_QUOTED_LENGTH; ++i)
	{
		const u8 c = u8(text[i]);
		if (c >= 32 && c < 127 && c != '"' && c != '\\')
		{
			quoted.append(c8(c));
			continue;
		}
		c8 escaped[8];
		snprintf(escaped, sizeof(escaped), "\\x%02X", c);
		quoted += escaped;
	}
	if (text.size() > MAX_QUOTED_LENGTH)
		quoted += "...";
	quoted += "\"";
	return quoted;
}

// Takes the lowest byte first, the order in which a little-endian file stores them: 0x64636261
// prints as "abcd".
core::stringc CVindelDocumentReport::typeCode(u32 type)
{
	core::stringc code;
	for (u32 i = 0; i < 4; ++i)
		code.append(c8(type >> (8 * i)));
	return quote(code);
}

s32 CVindelDocumentReport::inspectFile(IrrlichtDevice* device, const io::path& fileName)
{
	Device = device;
	io::IReadFile* file = device ? device->getFileSystem()->createAndOpenFile(fileName) : nullptr;
	if (!file)
	{
		std::fprintf(stderr, "orvane-inspect: cannot open %s\n", fileName.c_str());
		return RESULT_NOT_A_DOCUMENT;
	}
	line("file %s, %ld bytes", fileName.c_str(), file->getSize());
	io::IReadFile* archive = openArchive(file);
	// openArchive returns a reference of its own, even when it hands back this same file, so the
	// one from opening can go now.
	file->drop();
	if (!archive)
		return RESULT_NOT_A_DOCUMENT;
	const s32 result = inspectArchive(archive);
	archive->drop();
	if (result == RESULT_NOT_A_DOCUMENT)
		std::fprintf(stderr, "orvane-inspect: %s is not a document\n", fileName.c_str());
	return result;
}

// Returns the file to read as a document: the file itself, or a window on the archive inside a
// published program. The caller drops the result. Null means that a settings record was found but
// its archive does not fit.
io::IReadFile* CVindelDocumentReport::openArchive(io::IReadFile* file)
{
	c8 magic[4] = {0, 0, 0, 0};
	file->seek(0);
	const bool startsLikeDocument = file->read(magic, 4) == 4 && magic[0] == 'v' && magic[1] == 'n' &&
	                                magic[2] == 'd' && (magic[3] == 'l' || magic[3] == 'L');
	const long size = file->getSize();
	// The document magic is tested before the record, so a document whose last bytes happen to
	// look like a settings record is still read as a document.
	if (startsLikeDocument || size < long(SPlayerSettings::RECORD_SIZE))
	{
		file->seek(0);
		file->grab();
		return file;
	}
	u8 record[SPlayerSettings::RECORD_SIZE];
	SPlayerSettings settings;
	const long recordStart = size - long(SPlayerSettings::RECORD_SIZE);
	if (!file->seek(recordStart) || file->read(record, sizeof(record)) != s32(sizeof(record)) ||
	    !settings.parse(record))
	{
		// Not a published program either: the header check below tells the whole story.
		file->seek(0);
		file->grab();
		return file;
	}
	line("published program: settings record at @%ld (magic 0x%08X)", recordStart, settings.Magic);
	++Indent;
	line("archive at @%u, %u bytes", settings.ArchiveOffset, settings.ArchiveSize);
	line("window %d x %d, fullscreen %s, driver %d, desktop resolution %s, headset %s", settings.WindowWidth,
	     settings.WindowHeight, yesNo(settings.Fullscreen != 0), settings.DriverType,
	     yesNo((settings.SettingsFlags & SPlayerSettings::FLAG_DESKTOP_RESOLUTION) != 0),
	     yesNo((settings.SettingsFlags & SPlayerSettings::FLAG_OCULUS_RIFT) != 0));
	line("loading screen colour 0x%08X, text %s", settings.LoadingClearColor,
	     quote(settings.getLoadingText()).c_str());
	--Indent;
	// Added in 64 bits: an offset of 0xFFFFFFF0 and a size of 0x20 would wrap to 0x10 in 32 bits
	// and seem to fit.
	if (u64(settings.ArchiveOffset) + settings.ArchiveSize > u64(recordStart))
	{
		line("BROKEN settings record: the archive would end at @%llu, past the record at @%ld",
		     (unsigned long long)(u64(settings.ArchiveOffset) + settings.ArchiveSize), recordStart);
		return nullptr;
	}
	line("offsets below are within the archive");
	// The window starts at 0, so with the archive at 5000 a chunk reported at @100 is byte 5100 of
	// the program.
	return Device->getFileSystem()->createLimitReadFile("archive", file, settings.ArchiveOffset,
	                                                    settings.ArchiveSize);
}

// An earlier pass with a reader of its own. The embedded files stand behind the document chunk,
// but the materials inside the document already look up textures, so they are read before the main
// walk begins.
void CVindelDocumentReport::loadEmbeddedFiles(io::IReadFile* archive)
{
	// The main walk meets the same bytes again and reports them then; without this the warnings
	// would appear twice.
	Quiet = true;
	CVindelDeserializer* reader = new CVindelDeserializer(archive, Device, nullptr);
	if (reader->readHeader() && reader->isVersionSupported() && reader->readChunkHeader() == EVCT_DOCUMENT)
	{
		reader->skipChunk();
		if (!reader->isAtEnd() && reader->readChunkHeader() == EVCT_EMBEDDED_FILES)
			CVindelEmbeddedFiles(reader, nullptr, nullptr).readChunk();
	}
	reader->drop();
	// The main reader expects the document header at the current position.
	archive->seek(0);
	Quiet = false;
}

s32 CVindelDocumentReport::inspectArchive(io::IReadFile* archive)
{
	// Holds the nodes and behaviours that are created just to run their record readers, apart from
	// the device's own scene.
	Scratch = Device->getSceneManager()->createNewSceneManager(false);
	loadEmbeddedFiles(archive);
	Reader = new CVindelDeserializer(archive, Device, nullptr);
	if (!Reader->readHeader())
	{
		line("no document header: the file does not begin with \"vndl\" or \"vndL\"");
		return RESULT_NOT_A_DOCUMENT;
	}
	const bool supported = Reader->isVersionSupported();
	line("header: version %s (%s)", quote(Reader->getVersion()).c_str(),
	     supported ? "read by this player" : "newer than 0530: this player refuses it");
	// An unsupported version is still walked, so that the report shows the contents; it only
	// affects the result below.
	walkChildren(CTX_FILE, Reader->getSize());
	flushLog();
	if (!HasDocumentChunk)
	{
		line("no document chunk (tag 1) behind the header");
		return RESULT_NOT_A_DOCUMENT;
	}
	// Has to run before the result is worked out, because it can add a corrected value itself.
	printSummary();
	// Unknown chunks do not count against the document: three unknown chunks with nothing broken
	// or corrected still give RESULT_OK.
	return (Counts.Broken > 0 || Counts.Corrected > 0 || !supported) ? RESULT_MALFORMED : RESULT_OK;
}

void CVindelDocumentReport::printSummary()
{
	// The index can be judged only now that all scenes are counted. With two scenes 0 and 1 are
	// valid and 2 is corrected; a negative index means that no scene starts.
	if (StartSceneIndex >= s32(Counts.Scenes))
		corrected("@%ld the start scene index %d names no scene: the player starts with scene 0",
		          StartSceneOffset, StartSceneIndex);
	else if (StartSceneIndex < 0)
		line("no start scene: the player shows nothing");
	line("summary: %u scenes, %u nodes, %u behaviours, %u actions, %u unknown chunks, %u broken chunks, %u "
	     "corrected values",
	     Counts.Scenes, Counts.Nodes, Counts.Behaviours, Counts.Actions, Counts.Unknown, Counts.Broken,
	     Counts.Corrected);
}

// Reads a header without the reader taking part, so nothing is opened or marked broken. On false,
// tag and size keep the caller's values.
bool CVindelDocumentReport::peekChunkHeader(long start, long end, u16& tag, u32& size)
{
	// The reader's position is left where it was: the peek reads the file directly.
	io::IReadFile* file = Reader->getFile();
	const long position = file->getPos();
	u8 bytes[CHUNK_HEADER_SIZE];
	const bool read = end - start >= CHUNK_HEADER_SIZE && file->seek(start) &&
	                  file->read(bytes, CHUNK_HEADER_SIZE) == CHUNK_HEADER_SIZE;
	// Runs after a failed read as well, since the seek may already have moved the file.
	file->seek(position);
	if (!read)
		return false;
	tag = u16(bytes[0] | (bytes[1] << 8));
	size = u32(bytes[2]) | (u32(bytes[3]) << 8) | (u32(bytes[4]) << 16) | (u32(bytes[5]) << 24);
	return true;
}

// Expects the reader at the first child's header, with end as the parent's end. index counts
// accepted chunks alone; refused headers do not advance it, and handlers use it to tell a first
// child from later ones.
void CVindelDocumentReport::walkChildren(EContext context, long end)
{
	u32 index = 0;
	while (!Reader->isAtEnd() && Reader->getPosition() < end)
	{
		const long start = Reader->getPosition();
		const u32 brokenBefore = Reader->getBrokenChunkCount();
		const u16 tag = Reader->readChunkHeader();
		// Tag 0 is also what the reader answers for a chunk it refuses: a refused one is marked or
		// lies inside a broken chunk, where the reader reads no header at all.
		const bool refused = tag == EVCT_NONE && (Reader->getBrokenChunkCount() != brokenBefore ||
		                                          Reader->getPosition() != start + CHUNK_HEADER_SIZE);
		// A genuine chunk with tag 0 is not caught here: at 100 it leaves the broken count alone
		// and the position at 106, behind its six header bytes.
		if (refused)
		{
			reportBrokenHeader(start, end);
			// Adds just the breaks of this header, so that an earlier one not yet reported stays
			// due.
			ReportedBroken += Reader->getBrokenChunkCount() - brokenBefore;
			// Without progress the loop would read the same header for ever.
			if (Reader->getPosition() <= start)
				return;
			continue;
		}
		const long chunkEnd = Reader->getChunkEnd();
		// The printed size leaves out the header: a chunk from 100 to 130 has 24 bytes.
		line("@%ld tag %u, %ld bytes", start, tag, chunkEnd - start - CHUNK_HEADER_SIZE);
		++Indent;
		++ChunkDepth;
		// The handlers' message back to this loop that a chunk was passed over. Nested walks use
		// the same flag, so it is cleared before the handler, saved after it and cleared again;
		// otherwise a skipped last child would make its parent look skipped.
		Skipped = false;
		handleChunk(context, tag, index, chunkEnd);
		const bool skipped = Skipped;
		Skipped = false;
		// Whatever the reader counted as broken and no handler has explained gets one general
		// line. Nested walks finish first, so the innermost chunk is the one named.
		if (Reader->getBrokenChunkCount() > ReportedBroken)
			reportBrokenFields(start);
		flushLog();
		--ChunkDepth;
		--Indent;
		// The player moves to a child's end after each child only in some records; elsewhere it
		// goes on where the child's reader stopped, and moves on to the end of a child it skips.
		if (movesToEachChildEnd(context))
			Reader->seek(chunkEnd);
		else if (skipped && Reader->getPosition() < chunkEnd)
			Reader->seek(chunkEnd);
		++index;
	}
}

// The reader gave no tag, so the header is read again from the file and the causes are tried in
// turn. In a parent that ends at 200, a chunk at 150 that claims 100 bytes would end at 256 and is
// reported as too large.
void CVindelDocumentReport::reportBrokenHeader(long start, long end)
{
	++Counts.Broken;
	u16 tag = 0;
	u32 size = 0;
	if (!peekChunkHeader(start, end, tag, size))
	{
		line("@%ld BROKEN: %ld stray bytes, too few for a chunk header; the rest of the parent is skipped",
		     start, end - start);
	}
	else if (u64(start) + CHUNK_HEADER_SIZE + size > u64(end))
	{
		line("@%ld BROKEN: tag %u claims %u bytes, but its parent ends at @%ld (%ld bytes left); the rest of "
		     "the "
		     "parent is skipped",
		     start, tag, size, end, end - start - CHUNK_HEADER_SIZE);
	}
	else if (ChunkDepth >= u32(CVindelDeserializer::MAX_CHUNK_DEPTH))
	{
		line("@%ld BROKEN: tag %u, %u bytes, is nested deeper than %d chunks and skipped", start, tag, size,
		     int(CVindelDeserializer::MAX_CHUNK_DEPTH));
	}
	else
	{
		// Takes back the count from the top of the method: this header lies in a chunk whose break
		// is counted already.
		--Counts.Broken;
		line("@%ld tag %u, %u bytes: inside a chunk already found broken, skipped", start, tag, size);
	}
	flushLog();
}

void CVindelDocumentReport::reportBrokenFields(long start)
{
	// Takes over the reader's whole count, so a rise from 3 to 5 within one chunk gives one line
	// and one broken chunk.
	ReportedBroken = Reader->getBrokenChunkCount();
	++Counts.Broken;
	line("BROKEN: the record of the chunk at @%ld reads past its end or holds a count its bytes cannot fill; "
	     "the player skips the rest of it",
	     start);
}

// The contexts listed here forgive a child that was not read to its end. In the others the next
// header is read from wherever the child's reader stopped, so changing the list changes what the
// report finds in malformed documents.
bool CVindelDocumentReport::movesToEachChildEnd(EContext context)
{
	switch (context)
	{
	case CTX_FILE:
	case CTX_EMBEDDED_FILES:
	case CTX_MESH_NODE_DATA:
	case CTX_MESH:
	case CTX_MESH_BUFFER:
	case CTX_SKINNED_MESH:
		return true;
	default:
		return false;
	}
}

void CVindelDocumentReport::reportUnknown(u16 tag, const c8* where)
{
	// Makes walkChildren move on to the chunk's end. The tag number is already on the line printed
	// there.
	Skipped = true;
	++Counts.Unknown;
	line("unknown %s: skipped", where);
}

void CVindelDocumentReport::handleChunk(EContext context, u16 tag, u32 index, long chunkEnd)
{
	// A handler that returns false has read nothing, so the next one starts at the same position.
	// A new handler must keep to this, or those behind it read shifted data.
	if (handleDocumentLevel(context, tag, index, chunkEnd) ||
	    handleSceneLevel(context, tag, index, chunkEnd) || handleNodeLevel(context, tag, chunkEnd) ||
	    handleMeshLevel(context, tag, chunkEnd) || handleOtherLevel(context, tag, chunkEnd))
		return;
	reportUnknown(tag, "tag in this place");
}

bool CVindelDocumentReport::handleDocumentLevel(EContext context, u16 tag, u32 index, long chunkEnd)
{
	if (context == CTX_FILE)
	{
		// At file level the place decides as well as the tag: the document must come first and the
		// embedded files second. As a third chunk, embedded files are reported as unknown.
		if (tag == EVCT_DOCUMENT && index == 0)
		{
			HasDocumentChunk = true;
			line("document");
			walkChildren(CTX_DOCUMENT, chunkEnd);
		}
		else if (tag == EVCT_EMBEDDED_FILES && index == 1)
		{
			line("embedded files");
			walkChildren(CTX_EMBEDDED_FILES, chunkEnd);
		}
		else
		{
			reportUnknown(tag,
			              "chunk behind the document (only the embedded files directly behind it are read)");
		}
		return true;
	}
	if (context != CTX_DOCUMENT)
		return false;
	switch (tag)
	{
	case EVCT_SCENE:
		readScene(chunkEnd);
		return true;
	case EVCT_PUBLISHING_SETTINGS:
	{
		const u32 version = Reader->readU32();
		const core::stringc title = Reader->readString();
		line("publishing settings: version %u, project title %s", version, quote(title).c_str());
		walkChildren(CTX_SETTINGS, chunkEnd);
		return true;
	}
	case EVCT_PROJECT_SCRIPT:
		// Read just to get past it to the script text.
		Reader->readU32();
		line("project script, %u characters", Reader->readString().size());
		return true;
	case EVCT_START_SCENE:
		// Kept for printSummary, which may have to point back to this value after the walk.
		StartSceneOffset = Reader->getPosition();
		StartSceneIndex = Reader->readS32();
		line("start scene index %d", StartSceneIndex);
		return true;
	default:
		return false;
	}
}

void CVindelDocumentReport::readScene(long chunkEnd)
{
	// A scene of unknown kind does not raise Counts.Scenes, so the printed scene numbers and the
	// check of the start scene index cover the scenes the player makes.
	const u32 kind = Reader->readU32();
	if (kind > 1)
	{
		line("scene of unknown kind %u: the player skips it and makes no scene", kind);
		++Counts.Unknown;
		Skipped = true;
		return;
	}
	line("scene #%u, %s", Counts.Scenes, kind == 0 ? "3D" : "panorama");
	++Counts.Scenes;
	u16 firstTag = 0;
	u32 firstSize = 0;
	// Peeked, so that the walk below still meets the base record as the first child. A scene
	// without children gets no message here.
	if (peekChunkHeader(Reader->getPosition(), chunkEnd, firstTag, firstSize) && firstTag != EVCT_SCENE_BASE)
		line("the scene does not begin with its base record (tag 26): it keeps an empty name");
	walkChildren(kind == 0 ? CTX_SCENE_3D : CTX_SCENE_PANORAMA, chunkEnd);
}

void CVindelDocumentReport::readSceneBase()
{
	const core::stringc name = Reader->readString();
	const video::SColor background = Reader->readColor();
	line("scene base: name %s, background 0x%08X", quote(name).c_str(), background.color);
}

bool CVindelDocumentReport::handleSceneLevel(EContext context, u16 tag, u32 index, long chunkEnd)
{
	if (context != CTX_SCENE_3D && context != CTX_SCENE_PANORAMA && context != CTX_NODE_TREE)
		return false;
	if (tag == EVCT_SCENE_BASE && context != CTX_NODE_TREE)
	{
		if (index == 0)
			readSceneBase();
		else
			reportUnknown(tag, "base record that is not the scene's first child");
		return true;
	}
	if (tag == EVCT_NODE_TREE && context != CTX_NODE_TREE)
	{
		line("node tree");
		walkChildren(CTX_NODE_TREE, chunkEnd);
		return true;
	}
	if (context == CTX_NODE_TREE)
	{
		if (tag != EVCT_NODE)
			return false;
		// An empty stack makes readNode treat the record as the scene root, at depth 0.
		NodeStack.clear();
		readNode(chunkEnd);
		return true;
	}
	if (context == CTX_SCENE_3D)
	{
		switch (tag)
		{
		case EVCT_SCENE_OPTIONS:
		{
			// Values are read into variables before printing, because C++ leaves the order of
			// evaluating function arguments open; several reads inside one call to line could come
			// out swapped.
			const s32 a = Reader->readS32(), b = Reader->readS32(), c = Reader->readS32();
			const f32 factor = Reader->readF32();
			const s32 mode = Reader->readS32();
			const bool first = Reader->readBool(), second = Reader->readBool();
			line("scene options: %d, %d, %d, %g, %d, %s, %s", a, b, c, factor, mode, yesNo(first),
			     yesNo(second));
			return true;
		}
		case EVCT_SCENE_DEFAULT_CAMERA:
		{
			const core::vector3df position = Reader->readVector3();
			const core::vector3df target = Reader->readVector3();
			line("default camera at %s looking at %s", vectorText(position).c_str(),
			     vectorText(target).c_str());
			return true;
		}
		case EVCT_SCENE_GRAVITY:
			line("gravity %g", Reader->readF32());
			return true;
		case EVCT_SCENE_FOG:
		{
			const bool enabled = Reader->readBool();
			const f32 density = Reader->readF32();
			const video::SColor colour = Reader->readColor();
			line("fog %s, density %g, colour 0x%08X", enabled ? "on" : "off", density, colour.color);
			return true;
		}
		default:
			return false;
		}
	}
	// Only panorama scenes get this far; the other contexts have returned above.
	switch (tag)
	{
	case EVCT_PANORAMA_SETTINGS:
	{
		const u32 a = Reader->readU32(), b = Reader->readU32();
		line("panorama values %u, %u", a, b);
		return true;
	}
	case EVCT_PANORAMA_DISPLAY:
	{
		const u32 a = Reader->readU32(), b = Reader->readU32();
		line("panorama display %u, %u, %s", a, b, yesNo(Reader->readBool()));
		return true;
	}
	case EVCT_PANORAMA_TEXTURE:
	{
		const core::stringc texture = Reader->readString();
		line("panorama texture %s", quote(texture).c_str());
		if (texture.size())
			Reader->findOrLoadTexture(Reader->resolveFileName(texture));
		return true;
	}
	default:
		return false;
	}
}

void CVindelDocumentReport::readNode(long chunkEnd)
{
	// The node on top of the stack is the parent, because readNode runs inside the parent's walk.
	// A scene root has no parent and gets depth 0.
	const u32 depth = NodeStack.empty() ? 0 : NodeStack.back().Depth + 1;
	SNodeInfo info;
	info.Type = Reader->readU32();
	info.Depth = depth;
	const s32 id = Reader->readS32();
	const core::stringc name = Reader->readString();
	const core::vector3df position = Reader->readVector3();
	const core::vector3df rotation = Reader->readVector3();
	const core::vector3df scale = Reader->readVector3();
	const u8 visible = Reader->readU8();
	const u32 culling = Reader->readU32();
	// The player makes a node only of a type with a registered class.
	info.HasNode = CVindelNodeFactory::isRegistered(info.Type);
	info.Name = name;
	const c8* typeName = getVindelNodeTypeName(info.Type);
	// Null marks an unknown type. A registered type without a known name still gets a text, so it
	// is not mistaken for unknown below.
	const c8* className = info.HasNode ? (typeName ? typeName : "(a registered class)") : nullptr;
	if (depth == 0)
		line("scene root record (type %s): name %s, visible %s, culling %u; its id and transform are not "
		     "applied",
		     typeCode(info.Type).c_str(), quote(name).c_str(), yesNo(visible != 0), culling);
	else if (className)
		line("node %s %s, id %d, name %s", typeCode(info.Type).c_str(), className, id, quote(name).c_str());
	else
	{
		++Counts.Unknown;
		line("node of unknown type %s, id %d, name %s: no node is made; its behaviours are skipped and its "
		     "children attach to its parent",
		     typeCode(info.Type).c_str(), id, quote(name).c_str());
	}
	if (depth > 0)
		line("position %s, rotation %s, scale %s, visible %s, culling %u", vectorText(position).c_str(),
		     vectorText(rotation).c_str(), vectorText(scale).c_str(), yesNo(visible != 0), culling);
	if (info.HasNode)
		++Counts.Nodes;
	// During the walk the top of the stack is the owner of the data, materials and behaviours that
	// follow. Push and pop must stay paired around it, or siblings would be read as children.
	NodeStack.push_back(info);
	walkChildren(CTX_NODE, chunkEnd);
	NodeStack.pop_back();
}

bool CVindelDocumentReport::handleNodeLevel(EContext context, u16 tag, long chunkEnd)
{
	if (context == CTX_NODE)
	{
		switch (tag)
		{
		case EVCT_NODE:
			readNode(chunkEnd);
			return true;
		case EVCT_NODE_DATA:
			readNodeData(chunkEnd);
			return true;
		case EVCT_MATERIAL:
			readMaterial();
			return true;
		case EVCT_BEHAVIOUR:
			readBehaviour(chunkEnd);
			return true;
		case EVCT_METADATA_LIST:
			if (NodeStack.back().Type != EVNT_MESH)
			{
				line("metadata list: only mesh nodes read it, skipped");
				Skipped = true;
				return true;
			}
			line("metadata list");
			walkChildren(CTX_METADATA, chunkEnd);
			return true;
		default:
			return false;
		}
	}
	if (context == CTX_MESH_NODE_DATA)
	{
		if (tag == EVCT_MESH)
		{
			// The box stands ahead of the child chunks and has to be read before the walk, which
			// expects a header next.
			line("mesh, bounding box %s", boxText(Reader->readBox()).c_str());
			walkChildren(CTX_MESH, chunkEnd);
			return true;
		}
		if (tag == EVCT_MESH_NAME)
		{
			line("mesh name %s", quote(Reader->readString()).c_str());
			return true;
		}
		return false;
	}
	if (context == CTX_METADATA)
	{
		if (tag != EVCT_METADATA_ENTRY)
			return false;
		readMetaDataEntry();
		return true;
	}
	return false;
}

void CVindelDocumentReport::readNodeData(long chunkEnd)
{
	// The reference stays good during the walks below, because no chunk inside node data pushes to
	// NodeStack.
	const SNodeInfo& node = NodeStack.back();
	const long bytes = chunkEnd - Reader->getPosition();
	// A scene root of unregistered type holds the ambient light in its data. Skipped then lets the
	// walk pass over whatever follows the colour.
	if (node.Depth == 0 && !node.HasNode)
	{
		const video::SColorf ambient = Reader->readColorf();
		line("ambient light (%g, %g, %g, %g)", ambient.r, ambient.g, ambient.b, ambient.a);
		Skipped = true;
		return;
	}
	if (!node.HasNode)
	{
		line("node data, %ld bytes: skipped, there is no node of this type", bytes);
		Skipped = true;
		return;
	}
	if (node.Type == EVNT_MESH)
	{
		// The box and the second flag are not printed, but they must be read to reach the fields
		// after them.
		Reader->readBox();
		const bool readOnly = Reader->readBool();
		Reader->readBool();
		const bool collision = Reader->readBool();
		const bool occludes = Reader->readBool();
		line("mesh node data: ReadOnlyMaterials %s, Collision %s, OccludesLight %s", yesNo(readOnly),
		     yesNo(collision), yesNo(occludes));
		walkChildren(CTX_MESH_NODE_DATA, chunkEnd);
		return;
	}
	if (node.Type == EVNT_HOTSPOT)
	{
		Reader->readBox();
		const s32 width = Reader->readS32();
		const s32 height = Reader->readS32();
		line("hotspot node data: %d x %d", width, height);
		walkChildren(CTX_HOTSPOT_NODE_DATA, chunkEnd);
		return;
	}
	if (node.Type == EVNT_PATH)
	{
		// The points are printed from the record, which the path's own reader then reads again.
		const long start = Reader->getPosition();
		readPathNodeData();
		Reader->seek(start);
	}
	// Has no effect on other types: it returns false without reading, and the position is still at
	// the start of the node data.
	if (readEffectNodeData(node.Type, chunkEnd))
		return;
	if (node.Type == EVNT_3D_SOUND)
	{
		const long start = Reader->getPosition();
		readSoundNodeData();
		Reader->seek(start);
	}
	if (node.Type == EVNT_2D_OVERLAY || node.Type == EVNT_2D_MOBILE_INPUT)
	{
		// Printed from the record, which the node's own reader then reads again.
		const long start = Reader->getPosition();
		if (node.Type == EVNT_2D_OVERLAY)
			readOverlayNodeData();
		else
			readMobileInputNodeData();
		Reader->seek(start);
	}
	// The node's own reader runs even after the fields were printed, so that its warnings and
	// breaks are those the player would get.
	readNodeDataAsPlayer(node, bytes);
}

void CVindelDocumentReport::readNodeDataAsPlayer(const SNodeInfo& node, long bytes)
{
	const c8* typeName = getVindelNodeTypeName(node.Type);
	line("node data, %ld bytes, read by %s", bytes, typeName ? typeName : "its registered class");
	// Must come before the node's reader moves on, since the check starts at the reader's current
	// position.
	if (node.Type == EVNT_ANIMATED_MESH)
		checkAnimatedMeshData();
	scene::ISceneNode* created = CVindelNodeFactory::createNode(node.Type, Scratch->getRootSceneNode(),
	                                                            Scratch, -1, core::vector3df());
	if (!created)
		return;
	created->setName(node.Name);
	if (IVindelSerializationSupport* record = getSerializationSupport(created))
	{
		const bool confined = Reader->beginChunkRecord();
		record->readRecord(Reader);
		Reader->endChunkRecord(confined);
	}
	// remove takes the node out of the scratch scene, drop gives up the reference from createNode;
	// both are needed to free it.
	created->remove();
	created->drop();
}

void CVindelDocumentReport::checkAnimatedMeshData()
{
	// Read from the file itself, so that the player's reader afterwards meets the chunk untouched.
	io::IReadFile* file = Reader->getFile();
	const long start = Reader->getPosition();
	std::vector<u8> record(size_t(core::min_(Reader->getBytesLeft(), long(MAX_SCANNED_BEHAVIOUR))));
	const bool read = record.empty() || file->read(record.data(), u32(record.size())) == s32(record.size());
	file->seek(start);
	// The box, a flag, three s32, the speed, a byte and a flag come before the options.
	size_t at = 24 + 1 + 12 + 4 + 1 + 1;
	// Offsets for a record with a blend time and a five-letter name: options at 43, blend time at
	// 47, name length at 51, name at 55, joint dummy count at 60.
	u32 options = 0;
	u32 nameLength = 0;
	u32 count = 0;
	// Without the joint dummies option the record has no count to check.
	if (!read || !readRecordU32(record, at, options) || !(options & ANIMATED_OPTION_JOINT_DUMMIES))
		return;
	if (options & ANIMATED_OPTION_BLEND_TIME)
		at += 4;
	// A successful read leaves at within the record, so the subtraction cannot wrap. Comparing
	// this way round also avoids adding a huge length to at.
	if (!readRecordU32(record, at, nameLength) || nameLength > record.size() - at)
		return;
	at += nameLength;
	// Noted now because readRecordU32 moves at past the count, and the message has to name where
	// the count begins.
	const size_t countAt = at;
	if (readRecordU32(record, at, count) && s32(count) < 0)
		corrected("@%ld the joint dummy count is %d: the player reads none", start + long(countAt),
		          s32(count));
}

// The part that overlays and mobile input nodes have in common; both callers read their leading
// number first. A flag chooses between pixels and fractions of the screen, four values either way,
// and a fraction of 0.25 is printed as 25 percent.
void CVindelDocumentReport::readOverlayPlacement()
{
	if (Reader->readBool())
	{
		const s32 x = Reader->readS32();
		const s32 y = Reader->readS32();
		const s32 width = Reader->readS32();
		const s32 height = Reader->readS32();
		line("absolute (pixels): x %d, y %d, width %d, height %d", x, y, width, height);
	}
	else
	{
		const f32 x = Reader->readF32();
		const f32 y = Reader->readF32();
		const f32 width = Reader->readF32();
		const f32 height = Reader->readF32();
		line("relative (percent): x %g, y %g, width %g, height %g", x * 100.f, y * 100.f, width * 100.f,
		     height * 100.f);
	}
	const bool background = Reader->readBool();
	const video::SColor colour = Reader->readColor();
	const core::stringc image = Reader->readString();
	const core::stringc hoverImage = Reader->readString();
	const bool keepAspect = Reader->readBool();
	line("Draw Background %s, Background Color 0x%08X, Image %s, OnHover Image %s, Keep Aspect Ratio %s",
	     yesNo(background), colour.color, quote(image).c_str(), quote(hoverImage).c_str(), yesNo(keepAspect));
}

void CVindelDocumentReport::readOverlayNodeData()
{
	static const c8* const ALIGNMENTS[] = {"top left", "center", "multiline"};
	const u32 flags = Reader->readU32();
	// The bit is inverted: flags of 0 mean a sharp image, and setting bit 0 turns it off.
	line("overlay node data: Sharp Image %s", yesNo((flags & 1) == 0));
	++Indent;
	readOverlayPlacement();
	const bool drawText = Reader->readBool();
	// A value beyond the three names is printed with "(top left)", which also keeps the index
	// inside ALIGNMENTS.
	const u8 alignment = Reader->readU8();
	const core::stringc text = Reader->readString();
	const core::stringc font = Reader->readString();
	const video::SColor textColour = Reader->readColor();
	line("Draw Text %s, Alignment %u %s, TextColor 0x%08X, Font %s", yesNo(drawText), alignment,
	     alignment < 3 ? ALIGNMENTS[alignment] : "(top left)", textColour.color, quote(font).c_str());
	line("Text %s", quote(text).c_str());
	const bool animate = Reader->readBool();
	const bool setText = Reader->readBool();
	const video::SColor hoverText = Reader->readColor();
	const bool setBackground = Reader->readBool();
	const video::SColor hoverBackground = Reader->readColor();
	const bool showImage = Reader->readBool();
	line("OnHover Animate %s: TextColor %s 0x%08X, BackgroundColor %s 0x%08X, Show Image %s", yesNo(animate),
	     yesNo(setText), hoverText.color, yesNo(setBackground), hoverBackground.color, yesNo(showImage));
	--Indent;
}

void CVindelDocumentReport::readMobileInputNodeData()
{
	Reader->readU32();
	line("mobile input node data");
	++Indent;
	readOverlayPlacement();
	const core::stringc cursor = Reader->readString();
	const s32 mode = Reader->readS32();
	// The key is part of the record in mode 1 alone; reading it in other modes would take bytes
	// that belong to what follows.
	if (mode == 1)
	{
		const s32 key = Reader->readS32();
		const c8* name = getVindelKeyName(key);
		line("CursorImage %s, Input Mode 1 Emulate specific single Key, Key %d %s", quote(cursor).c_str(), key,
		     *name ? name : "(unnamed)");
	}
	else
		line("CursorImage %s, Input Mode %d Cursor Key Emulation", quote(cursor).c_str(), mode);
	--Indent;
}

void CVindelDocumentReport::printNodeSettings(scene::ISceneNode* node, const c8* what)
{
	// The class tells its settings by the names of its own attributes, past the engine node's.
	io::IAttributes* base = Device->getFileSystem()->createEmptyAttributes();
	// The qualified call bypasses the class's override and yields just the engine's attributes.
	// What the full list has beyond them belongs to the class. Names are compared, not values, so
	// a class attribute that reuses an engine name is left out.
	node->ISceneNode::serializeAttributes(base);
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes();
	node->serializeAttributes(attributes);
	core::stringc text;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
	{
		const c8* name = attributes->getAttributeName(s32(i));
		if (base->existsAttribute(name))
			continue;
		text += text.size() ? ", " : "";
		text += name;
		text += " ";
		text += attributes->getAttributeAsString(s32(i));
	}
	attributes->drop();
	base->drop();
	line("%s: %s", what, text.c_str());
}

// True means that the node data was printed and read. False comes before anything is read, so the
// caller can go on with its other ways.
bool CVindelDocumentReport::readEffectNodeData(u32 type, long chunkEnd)
{
	if (type != EVNT_PARTICLE_SYSTEM && type != EVNT_TERRAIN && type != EVNT_WATER)
		return false;
	// A scene manager for this one node, which is created without a parent; dropping both at the
	// end leaves nothing behind in Scratch.
	scene::ISceneManager* manager = Device->getSceneManager()->createNewSceneManager();
	scene::ISceneNode* node = CVindelNodeFactory::createNode(type, nullptr, manager, -1, core::vector3df());
	IVindelSerializationSupport* record = getSerializationSupport(node);
	if (!record)
	{
		if (node)
			node->drop();
		manager->drop();
		return false;
	}
	if (type == EVNT_WATER)
	{
		// The water's own fields; the mesh node data after them is walked like any mesh node's, so
		// that its chunks are checked and no texture is looked up.
		CVindelWaterSceneNode::SSettings& settings = static_cast<CVindelWaterSceneNode*>(node)->getSettings();
		// These reads follow the record field by field, so their order must not change. settings
		// refers to the node's own data, which lets printNodeSettings show the values under the
		// class's attribute names.
		Reader->readS32();
		settings.Details = Reader->readS32();
		settings.WaterFlowDirection.X = Reader->readF32();
		settings.WaterFlowDirection.Y = Reader->readF32();
		settings.WaveLength = Reader->readF32();
		settings.WaveHeight = Reader->readF32();
		settings.WaterColor = Reader->readColor();
		settings.ColorWhenUnderwater = Reader->readBool();
		settings.UnderWaterColor = Reader->readColor();
		printNodeSettings(node, "water node data");
		Reader->readBox();
		const bool readOnly = Reader->readBool();
		Reader->readBool();
		const bool collision = Reader->readBool();
		const bool occludes = Reader->readBool();
		line("mesh node data: ReadOnlyMaterials %s, Collision %s, OccludesLight %s", yesNo(readOnly),
		     yesNo(collision), yesNo(occludes));
		walkChildren(CTX_MESH_NODE_DATA, chunkEnd);
	}
	else
	{
		// The record's reader runs between beginChunkRecord and endChunkRecord, and the value from
		// the first has to be handed to the second.
		const bool confined = Reader->beginChunkRecord();
		record->readRecord(Reader);
		Reader->endChunkRecord(confined);
		if (type == EVNT_TERRAIN)
		{
			const CVindelTerrainSceneNode* terrain = static_cast<CVindelTerrainSceneNode*>(node);
			const CVindelTerrainSceneNode::SLayout& layout = terrain->getLayout();
			line("terrain node data: %d x %d cells of %d in %d x %d chunks, %u cells stored, %u textures, %u "
			     "grass, %u chunk ids%s",
			     layout.CellsAcross, layout.CellsDown, layout.CellSize, layout.ChunksAcross,
			     layout.ChunksDown, terrain->getCells().size(), terrain->getTextureCount(),
			     const_cast<CVindelTerrainSceneNode*>(terrain)->getGrass().size(), terrain->getChunkIdCount(),
			     terrain->hasCompleteGrid() ? "" : ": the cells do not fill the grid");
		}
		printNodeSettings(node, type == EVNT_TERRAIN ? "terrain settings" : "particle system data");
	}
	node->drop();
	manager->drop();
	return true;
}

void CVindelDocumentReport::readPathNodeData()
{
	Reader->readBox();
	const f32 tightness = Reader->readF32();
	const bool closed = Reader->readBool();
	Reader->readU32();
	const u32 count = Reader->readU32();
	// Printed before the check, so that a count too large for the record is still seen. A point
	// takes 12 bytes, three floats.
	line("path node data: Tightness %g, IsClosedCircle %s, %u points", tightness, yesNo(closed), count);
	if (!Reader->checkCount(s32(count), 12))
		return;
	++Indent;
	for (u32 i = 0; i < count; ++i)
		line("point %u %s", i + 1, vectorText(Reader->readVector3()).c_str());
	--Indent;
}

// Prints three behaviour types from their raw records and returns true for them, with the reader
// back at the start so that the behaviour's own reader can follow. For other types nothing is
// read.
bool CVindelDocumentReport::printMovementSettings(s32 type)
{
	if (type != EVBT_FLY_CIRCLE && type != EVBT_FOLLOW_PATH && type != EVBT_ANIMATE_TEXTURES)
		return false;
	const long start = Reader->getPosition();
	++Indent;
	if (type == EVBT_FLY_CIRCLE)
	{
		const core::vector3df center = Reader->readVector3();
		const core::vector3df direction = Reader->readVector3();
		const f32 radius = Reader->readF32();
		const f32 speed = Reader->readF32();
		line("Center %s, Direction %s, Radius %g, Speed %g", vectorText(center).c_str(),
		     vectorText(direction).c_str(), radius, speed);
	}
	else if (type == EVBT_FOLLOW_PATH)
	{
		const s32 time = Reader->readS32();
		const bool look = Reader->readBool();
		const core::stringc path = Reader->readString();
		const bool onlyActive = Reader->readBool();
		const core::vector3df rotation = Reader->readVector3();
		const u8 mode = Reader->readU8();
		const core::stringc camera = Reader->readString();
		const u32 flags = Reader->readU32();
		// The time displacement is in the record only when bit 0 of flags is set; otherwise 0 is
		// shown and no bytes are taken.
		const s32 displacement = (flags & 1) ? Reader->readS32() : 0;
		line("PathToFollow %s, TimeNeeded(ms) %d, TimeDisplacement %d", quote(path).c_str(), time,
		     displacement);
		line("LookIntoMovementDirection %s, AdditionalRotation %s, OnlyMoveWhenCameraActive %s", yesNo(look),
		     vectorText(rotation).c_str(), yesNo(onlyActive));
		line("WhenEndReached %u %s, Camera %s", mode,
		     mode < CVindelAnimatorFollowPath::EEM_COUNT ? CVindelAnimatorFollowPath::END_MODE_NAMES[mode]
		                                                 : "(unknown: no end rule)",
		     quote(camera).c_str());
	}
	else if (type == EVBT_ANIMATE_TEXTURES)
	{
		const s32 which = Reader->readS32();
		const s32 timePerFrame = Reader->readS32();
		const s32 index = Reader->readS32();
		const bool loop = Reader->readBool();
		const u32 count = Reader->readU32();
		// The names cover 0 and 1; testing both keeps a negative or larger number out of the
		// table.
		const c8* choice = which == 0 || which == 1
		                       ? CVindelAnimatorAnimateTextures::MATERIAL_CHOICE_NAMES[which]
		                       : "(none)";
		line(
		    "TimePerFrame %d, Loop %s, Change which material %d %s, Material Index to change %d, %u textures",
		    timePerFrame, yesNo(loop), which, choice, index, count);
		++Indent;
		for (u32 i = 0; i < count && Reader->checkCount(s32(count), 4); ++i)
			line("texture %u %s", i + 1, quote(Reader->readString()).c_str());
		--Indent;
	}
	--Indent;
	Reader->seek(start);
	return true;
}

bool CVindelDocumentReport::printRigidBodySettings(s32 type)
{
	if (type != EVBT_RIGID_PHYSICS_BODY)
		return false;
	const long start = Reader->getPosition();
	++Indent;
	// Size is the third vector in the record, behind position and rotation, although it is printed
	// ahead of them.
	const s32 bodyType = Reader->readS32();
	const f32 density = Reader->readF32();
	const core::vector3df position = Reader->readVector3();
	const core::vector3df rotation = Reader->readVector3();
	const core::vector3df size = Reader->readVector3();
	Reader->readU32();
	const bool onImpact = Reader->readBool();
	const bool hasList = Reader->readU32() != 0;
	line("BodyType %d %s, Density %g, Size %s, AdditionalPosition %s, AdditionalRotation %s", bodyType,
	     bodyType >= 0 && bodyType <= CVindelAnimatorRigidPhysicsBody::EBT_CAPSULE
	         ? CVindelAnimatorRigidPhysicsBody::BODY_TYPE_NAMES[bodyType]
	         : "(other: a character or unknown kind)",
	     density, vectorText(size).c_str(), vectorText(position).c_str(), vectorText(rotation).c_str());
	// The interval and force follow the action list, whose length only its own reader knows.
	if (hasList)
	{
		line("DoActionOnImpact %s, with an action list", yesNo(onImpact));
	}
	else
	{
		const s32 interval = Reader->readS32();
		const f32 force = Reader->readF32();
		line("DoActionOnImpact %s, no action list, TriggerMaximalEveryMs %d, MinimalForceToTrigger %g",
		     yesNo(onImpact), interval, force);
	}
	--Indent;
	Reader->seek(start);
	return true;
}

void CVindelDocumentReport::readMaterial()
{
	// The type is judged after the whole record is read, so its position is kept for the message.
	const long typeAt = Reader->getPosition();
	const u32 type = Reader->readU32();
	for (u32 i = 0; i < 4; ++i)
		Reader->readColor();
	for (u32 i = 0; i < 3; ++i)
		Reader->readF32();
	for (u32 i = 0; i < 9; ++i)
		Reader->readU8();
	core::stringc textures;
	// Bad wrap modes are collected and reported after the loop, so that the CORRECTED lines come
	// below the material's own line.
	core::array<long> badWrapOffsets;
	core::array<s32> badWraps;
	for (u32 layer = 0; layer < 4; ++layer)
	{
		const core::stringc texture = Reader->readString();
		for (u32 i = 0; i < 3; ++i)
			Reader->readBool();
		// Checked ahead of the test for an empty texture, because the wrap mode is in the record
		// for each of the four layers; a bad one is reported for an unused layer too.
		const long wrapAt = Reader->getPosition();
		const s32 wrap = Reader->readS16();
		if (wrap < video::ETC_REPEAT || wrap > video::ETC_MIRROR_CLAMP_TO_BORDER)
		{
			badWrapOffsets.push_back(wrapAt);
			badWraps.push_back(wrap);
		}
		if (texture.size() == 0)
			continue;
		// Looked up as the player does, so that a texture it cannot find is reported by the engine.
		Reader->findOrLoadTexture(Reader->resolveFileName(texture));
		// Room for the longest label: ", layer 3 " has 10 characters.
		c8 label[24];
		snprintf(label, sizeof(label), "%slayer %u ", textures.size() ? ", " : "", layer);
		textures += label;
		textures += quote(texture);
	}
	line("material type %u%s%s", type, textures.size() ? ", textures: " : "", textures.c_str());
	if (type > u32(video::EMT_FORCE_32BIT))
		corrected("@%ld material type %u is out of range: the player reads it as a solid material", typeAt,
		          type);
	for (u32 i = 0; i < badWraps.size(); ++i)
		corrected("@%ld texture wrap mode %d is unknown: the player reads it as repeat", badWrapOffsets[i],
		          badWraps[i]);
}

// Goes over the same bytes several times: known layouts are printed first, then the raw bytes are
// searched for action lists, and last the behaviour's own reader runs. The steps before it put the
// position back, so that it starts at the payload.
void CVindelDocumentReport::readBehaviour(long chunkEnd)
{
	const SNodeInfo& node = NodeStack.back();
	// A scene root may have behaviours although no node is made for it, hence the test of the
	// depth.
	if (!node.HasNode && node.Depth > 0)
	{
		line("behaviour of a record without a node: skipped");
		Skipped = true;
		return;
	}
	const s32 type = s32(Reader->readU32());
	scene::ISceneNodeAnimator* behaviour =
	    CVindelBehaviourFactory::createBehaviour(type, Scratch, Device->getCursorControl());
	IVindelSerializationSupport* record = getSerializationSupport(behaviour);
	if (!record)
	{
		if (behaviour)
			behaviour->drop();
		++Counts.Unknown;
		line("behaviour of unknown type %d: skipped", type);
		Skipped = true;
		return;
	}
	++Counts.Behaviours;
	const c8* name = getVindelBehaviourTypeName(type);
	// Taken behind the type number. It is the place to return to and the base for the offsets of
	// action lists found in the record.
	const long payload = Reader->getPosition();
	const long bytes = chunkEnd - payload;
	line("behaviour %d %s, %ld bytes", type, name ? name : "(a registered class)", bytes);
	core::stringc fields;
	// Each function prints its own types and returns false for others, so at most one prints. Both
	// rewind by themselves; describeBehaviourRecord only fills fields, and its case is rewound
	// below.
	const bool movement = printMovementSettings(type) || printRigidBodySettings(type);
	const bool described = movement || describeBehaviourRecord(type, Reader, fields);
	if (described && !movement)
	{
		++Indent;
		line("%s", fields.c_str());
		--Indent;
		Reader->seek(payload);
	}
	// A record above the limit is not searched for action lists, but its own reader below still
	// reads it.
	if (bytes > 0 && bytes <= MAX_SCANNED_BEHAVIOUR)
		scanBehaviourRecord(type, payload, bytes);
	// The player's reader goes on where the behaviour's own record stops, never past its chunk.
	const bool confined = Reader->beginChunkRecord();
	record->readRecord(Reader);
	Reader->endChunkRecord(confined);
	// Comes after the record was read, because the attributes show what the behaviour took from
	// it. Types described above are not listed twice.
	if (!described)
	{
		++Indent;
		printBehaviourSettings(behaviour);
		--Indent;
	}
	behaviour->drop();
}

void CVindelDocumentReport::scanBehaviourRecord(s32 type, long payload, long bytes)
{
	// Read from the file itself, so that the behaviour's reader afterwards meets the chunk untouched.
	io::IReadFile* file = Reader->getFile();
	std::vector<u8> record(static_cast<size_t>(bytes));
	const bool read = file->read(record.data(), u32(bytes)) == s32(bytes);
	file->seek(payload);
	if (!read)
		return;
	++Indent;
	if (type == EVBT_EXTENSION_SCRIPT)
		checkExtensionScriptRecord(record, payload);
	// Offsets in the scan count from the start of the payload: a list at 20 in a payload at 1000
	// is printed as @1020.
	printActionLists(CVindelActionListScanner::scan(record.data(), u32(bytes)), payload);
	--Indent;
}

void CVindelDocumentReport::printBehaviourSettings(scene::ISceneNodeAnimator* behaviour)
{
	// The behaviour has read its own record as the player would; its settings are told by the
	// names of its attributes.
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes();
	behaviour->serializeAttributes(attributes);
	const core::stringc text = describeSettings(attributes);
	attributes->drop();
	if (text.size())
		line("settings: %s", text.c_str());
}

void CVindelDocumentReport::checkExtensionScriptRecord(const std::vector<u8>& record, long base)
{
	// The class name and a number come before the property count.
	size_t at = 0;
	u32 nameLength = 0;
	if (!readRecordU32(record, at, nameLength) || nameLength > record.size() - at)
		return;
	// For a class name of four letters the length is at 0, the name at 4, the number at 8 and the
	// count at 12. at may now lie past the end, which readRecordU32 refuses.
	at += nameLength + 4;
	const size_t countAt = at;
	u32 count = 0;
	if (readRecordU32(record, at, count) && s32(count) < 0)
		corrected("@%ld the property count is %d: the player reads none", base + long(countAt), s32(count));
}

void CVindelDocumentReport::readSoundNodeData()
{
	Reader->readBox();
	const core::stringc file = Reader->readString();
	const f32 minDistance = Reader->readF32();
	const f32 maxDistance = Reader->readF32();
	const s32 mode = Reader->readS32();
	Reader->readBool();
	// The record has the longest interval ahead of the shortest; the printed line turns them
	// round.
	const s32 maxInterval = Reader->readS32();
	const s32 minInterval = Reader->readS32();
	const f32 volume = Reader->readF32();
	const bool flat = Reader->readBool();
	// Guards the table of names against negative and too large modes.
	const bool known = mode >= 0 && mode < CVindel3DSoundSceneNode::EPM_COUNT;
	line("sound node data: SoundFileName %s, PlayMode %d %s, Volume %g, PlayAs2D %s", quote(file).c_str(),
	     mode, known ? CVindel3DSoundSceneNode::PLAY_MODE_NAMES[mode] : "(unknown: plays nothing)", volume,
	     yesNo(flat));
	line("MinDistance %g, MaxDistance %g, MinTimeMsInterval %d, MaxTimeMsInterval %d", minDistance,
	     maxDistance, minInterval, maxInterval);
}

// Creates the action, lets it read its record and prints its attributes. offset and end are
// archive positions that enclose the record behind its type; an empty record or a type the factory
// does not make prints nothing.
void CVindelDocumentReport::printActionSettings(s32 type, long offset, long end)
{
	if (end <= offset)
		return;
	IOrvAction* action = CVindelActionFactory::createAction(type);
	if (!action)
		return;
	// The action reads a copy of its own record: lists nested in it open chunks of their own, which
	// must not change what the document's reader has open.
	io::IReadFile* file = Reader->getFile();
	// The file is shared with Reader, so its position is put back before anything else happens,
	// also when the copy failed.
	const long resume = file->getPos();
	std::vector<u8> bytes(size_t(end - offset));
	const bool copied = file->seek(offset) && file->read(bytes.data(), u32(bytes.size())) == s32(bytes.size());
	file->seek(resume);
	if (!copied)
	{
		action->drop();
		return;
	}
	// With false as the last argument the memory file does not take over the buffer, so bytes has
	// to outlive recordReader; it does, as it lives until the method returns.
	io::IReadFile* record =
	    Device->getFileSystem()->createMemoryReadFile(bytes.data(), s32(bytes.size()), "action record", false);
	CVindelDeserializer* recordReader = new CVindelDeserializer(record, Device, nullptr);
	record->drop();
	action->readRecord(recordReader);
	recordReader->drop();
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes();
	action->serializeAttributes(attributes, nullptr);
	const core::stringc text = describeSettings(attributes);
	attributes->drop();
	action->drop();
	if (text.size())
		line("settings: %s", text.c_str());
}

// Calls itself for lists nested in an action, with the same base, because the scanner counts
// nested offsets from the start of the whole record too. The scanner's depth limit also bounds
// this recursion.
void CVindelDocumentReport::printActionLists(const std::vector<CVindelActionListScanner::SActionList>& lists,
                                             long base)
{
	for (const CVindelActionListScanner::SActionList& list : lists)
	{
		line("@%ld action list, %u actions", base + long(list.Offset), u32(list.Actions.size()));
		++Indent;
		for (const CVindelActionListScanner::SAction& action : list.Actions)
		{
			const c8* name = getOrvActionTypeName(action.Type);
			if (name)
				++Counts.Actions;
			else
				++Counts.Unknown;
			line("@%ld action %d %s, %u bytes", base + long(action.Offset), action.Type,
			     name ? name : "(unknown type: skipped)", action.Size);
			++Indent;
			// Size covers the type and the record but not the header. An action at 10 with Size 20
			// has its record from 20 to 36, 16 bytes after six of header and four of type.
			printActionSettings(action.Type, base + long(action.RecordOffset),
			                    base + long(action.Offset) + long(CVindelDeserializer::CHUNK_HEADER_SIZE) +
			                        long(action.Size));
			printActionLists(action.Lists, base);
			--Indent;
		}
		--Indent;
	}
}

void CVindelDocumentReport::readMetaDataEntry()
{
	const s32 type = Reader->readS32();
	if (type != IVindelMetaDataEntry::TYPE_ROOM_MESH)
	{
		++Counts.Unknown;
		line("metadata entry of unknown type %d: skipped", type);
		Skipped = true;
		return;
	}
	// The cell sizes are peeked from the file; the entry's own reader then reads it as the player does.
	const long start = Reader->getPosition();
	// Four bytes that are not looked at here, then width and height; the entry's own reader reads
	// all of them again.
	u8 head[12];
	io::IReadFile* file = Reader->getFile();
	const bool peeked =
	    Reader->getBytesLeft() >= long(sizeof(head)) && file->read(head, sizeof(head)) == s32(sizeof(head));
	file->seek(start);
	// Empty when the peek failed, so both reads below fail and width and height stay 0.
	std::vector<u8> sizes(head, head + (peeked ? sizeof(head) : 0));
	size_t at = 4;
	u32 width = 0;
	u32 height = 0;
	if (readRecordU32(sizes, at, width) && readRecordU32(sizes, at, height))
		line("room mesh metadata, %d x %d cells", s32(width), s32(height));
	const u32 brokenBefore = Reader->getBrokenChunkCount();
	// The bytes left for the cells, one byte per cell: 100 x 50 cells need 5000. It is negative
	// when not even the head fits, which the comparison below treats as 0.
	const long left = Reader->getBytesLeft() - long(sizeof(head));
	IVindelMetaDataEntry* entry = new CVindelMetaDataEntryRoomMesh();
	const bool confined = Reader->beginChunkRecord();
	entry->readRecord(Reader);
	Reader->endChunkRecord(confined);
	entry->drop();
	// A cause is named only if the entry's reader found a break and the sizes are known. Any other
	// break is left to the general line of walkChildren.
	if (Reader->getBrokenChunkCount() == brokenBefore || !peeked || s32(width) == 0 || s32(height) == 0)
		return;
	// Negative sides go first, because as unsigned numbers they would turn into a huge product and
	// give a misleading byte count.
	if (s32(width) < 0 || s32(height) < 0)
		brokenField(
		    "@%ld a room mesh of %d x %d cells has a negative side; the player skips the rest of the entry",
		    start + 4, s32(width), s32(height));
	else if (u64(width) * u64(height) > u64(core::max_(left, 0L)))
		brokenField(
		    "@%ld %d x %d room mesh cells need %llu bytes, but %ld are left; the player skips the rest of "
		    "the entry",
		    start + 4, s32(width), s32(height), (unsigned long long)(u64(width) * u64(height)), left);
}

bool CVindelDocumentReport::handleMeshLevel(EContext context, u16 tag, long chunkEnd)
{
	if (context == CTX_MESH || context == CTX_SKINNED_MESH)
	{
		if (tag == EVCT_MESH_BUFFER)
		{
			line("mesh buffer, bounding box %s", boxText(Reader->readBox()).c_str());
			// Collects facts from the index and vertex chunks of one buffer, so it is reset before
			// the walk and checked after it.
			Buffer = SMeshBufferInfo();
			walkChildren(CTX_MESH_BUFFER, chunkEnd);
			const long vertices = checkMeshBuffer(context == CTX_SKINNED_MESH);
			// Joint weights name buffers by position. A buffer without any index or vertex chunk
			// gives -1 and takes no place in the list, which keeps the later numbers in step.
			if (context == CTX_SKINNED_MESH && vertices >= 0)
				Skinned.BufferVertices.push_back(vertices);
			return true;
		}
		if (context == CTX_MESH)
			return false;
		if (tag == EVCT_SKINNED_JOINT)
		{
			readJoint();
			return true;
		}
		if (tag == EVCT_SKINNED_ANIMATION_RANGE)
		{
			const core::stringc name = Reader->readString();
			const f32 first = Reader->readF32(), last = Reader->readF32(), speed = Reader->readF32();
			line("animation range %s, frames %g to %g at %g per second", quote(name).c_str(), first, last,
			     speed);
			return true;
		}
		return false;
	}
	if (context != CTX_MESH_BUFFER)
		return false;
	switch (tag)
	{
	case EVCT_MATERIAL:
		readMaterial();
		return true;
	case EVCT_MESH_INDICES:
		readIndices(chunkEnd);
		return true;
	case EVCT_MESH_VERTICES_STANDARD:
	case EVCT_MESH_VERTICES_2TCOORDS:
	case EVCT_MESH_VERTICES_TANGENTS:
		readVertices(tag, chunkEnd);
		return true;
	default:
		return false;
	}
}

void CVindelDocumentReport::readIndices(long chunkEnd)
{
	// Each index takes two bytes, so a chunk of 7 bytes has 3 indices and one odd byte.
	const long bytes = chunkEnd - Reader->getPosition();
	const long count = bytes / 2;
	line("%ld indices", count);
	// Returns without reading: the walk over a mesh buffer seeks to the end of each child anyway,
	// and MaxIndex keeps describing the first chunk.
	if (Buffer.HasIndices)
	{
		corrected("a further index chunk: the player takes only the first");
		return;
	}
	if (bytes % 2)
		corrected("the index chunk ends in an odd byte: the player ignores it");
	Buffer.HasIndices = true;
	for (long i = 0; i < count; ++i)
		Buffer.MaxIndex = core::max_(Buffer.MaxIndex, s32(Reader->readU16()));
}

// Returns the number of vertices the buffer ends up with, or -1 when there is none to judge by,
// and checks the largest index against it. Needs Buffer filled by a finished walk.
long CVindelDocumentReport::checkMeshBuffer(bool skinned)
{
	if (Buffer.VertexChunks > 1)
		corrected("%u vertex chunks: the player keeps the vertices of one of them", Buffer.VertexChunks);
	long vertices = -1;
	if (skinned)
	{
		// A skinned buffer exists from its first index or vertex chunk on, with the last vertices read.
		if (Buffer.HasIndices || Buffer.VertexChunks)
			vertices = core::max_(Buffer.LastVertices, 0L);
	}
	else
	{
		// Standard vertices win over two-coordinate ones and those over tangents, whatever their
		// order in the file. Skinned buffers above go by the last chunk read instead.
		for (u32 kind = 0; kind < 3 && vertices < 0; ++kind)
			vertices = Buffer.Vertices[kind];
	}
	// Indices start at 0, so with 10 vertices index 9 fits and 10 does not.
	if (vertices < 0 || Buffer.MaxIndex < 0 || Buffer.MaxIndex < vertices)
		return vertices;
	++Counts.Broken;
	line("BROKEN: an index names vertex %d, but the buffer holds %ld vertices; the player removes the "
	     "triangles "
	     "that name missing vertices",
	     Buffer.MaxIndex, vertices);
	return vertices;
}

void CVindelDocumentReport::readVertices(u16 tag, long chunkEnd)
{
	const long bytes = chunkEnd - Reader->getPosition();
	const long size = vertexSize(tag);
	// Rounded down: 100 bytes of standard vertices, 36 each, are 2 vertices and 28 trailing bytes.
	// The vertices themselves are not read; the walk seeks past them.
	const long count = bytes / size;
	Buffer.Vertices[vertexKindIndex(tag)] = count;
	Buffer.LastVertices = count;
	++Buffer.VertexChunks;
	line("%ld vertices (%s)", count, vertexKind(tag));
	if (bytes % size)
		corrected("%ld trailing bytes after the last vertex: the player ignores them", bytes % size);
}

bool CVindelDocumentReport::handleOtherLevel(EContext context, u16 tag, long chunkEnd)
{
	switch (context)
	{
	case CTX_SETTINGS:
		// Handles every tag, since readSettingsGroup reports unknown groups itself.
		readSettingsGroup(tag);
		return true;
	case CTX_EMBEDDED_FILES:
		if (tag != EVCT_EMBEDDED_FILE)
			return false;
		readEmbeddedFile(chunkEnd);
		return true;
	case CTX_HOTSPOT_NODE_DATA:
	{
		if (tag != EVCT_HOTSPOT_DESCRIPTION)
			return false;
		const core::stringc caption = Reader->readString();
		const core::stringc image = Reader->readString();
		for (u32 i = 0; i < 3; ++i)
			Reader->readS32();
		const core::stringc text = Reader->readString();
		Reader->readBool();
		line("hotspot description: caption %s, image %s, text %s", quote(caption).c_str(),
		     quote(image).c_str(), quote(text).c_str());
		walkChildren(CTX_HOTSPOT_DESCRIPTION, chunkEnd);
		return true;
	}
	case CTX_HOTSPOT_DESCRIPTION:
		if (tag == EVCT_HOTSPOT_SCENE)
			line("on click go to scene %s", quote(Reader->readString()).c_str());
		else if (tag == EVCT_HOTSPOT_WEBSITE)
		{
			// The address comes first in the record, so it is read on its own before the call that
			// reads the target.
			const core::stringc website = Reader->readString();
			line("on click open website %s in %s", quote(website).c_str(),
			     quote(Reader->readString()).c_str());
		}
		else if (tag == EVCT_HOTSPOT_SCRIPT)
			line("on click run a script of %u characters", Reader->readString().size());
		else
			return false;
		return true;
	default:
		return false;
	}
}

// Groups the player does not use are read in full all the same. The walk over settings does not
// seek to a child's end, so bytes left unread here would be taken for the next header.
void CVindelDocumentReport::readSettingsGroup(u16 tag)
{
	s32 values[7] = {0, 0, 0, 0, 0, 0, 0};
	switch (tag)
	{
	case EVCT_SETTINGS_APPLICATION:
		for (s32& v : values)
			v = Reader->readS32();
		for (u32 i = 0; i < 4; ++i)
			Reader->readBool();
		// The string is in the record only with flag 8. Flags of 12 mean physics on and a string
		// to read.
		if (values[6] & 8)
			Reader->readString();
		line("application: %d x %d, flags 0x%X (physics %s)", values[0], values[1], values[6],
		     yesNo(values[6] & 4));
		return;
	case EVCT_SETTINGS_GROUP_22:
		for (u32 i = 0; i < 5; ++i)
			values[i] = Reader->readS32();
		// Any of the three lowest bits brings the one string with it.
		if (values[4] & 7)
			Reader->readString();
		line("group 22: carried, not used by this player");
		return;
	case EVCT_SETTINGS_GROUP_35:
		for (u32 i = 0; i < 5; ++i)
			Reader->readS32();
		Reader->readString();
		Reader->readS32();
		line("group 35: carried, not used by this player");
		return;
	case EVCT_SETTINGS_GROUP_36:
		for (s32& v : values)
			v = Reader->readS32();
		for (u32 i = 0; i < 4; ++i)
			Reader->readBool();
		line("group 36: carried, not used by this player");
		return;
	case EVCT_SETTINGS_DISPLAY:
	{
		const s32 flags = Reader->readS32();
		Reader->readS32();
		// Without flag 2 the record ends here; colour and text follow only when it is set.
		if (!(flags & 2))
		{
			line("display: flags 0x%X (frame rate in the title %s)", flags, yesNo(flags & 1));
			return;
		}
		const video::SColor colour = Reader->readColor();
		const core::stringc text = Reader->readString();
		line("display: flags 0x%X (frame rate in the title %s), loading text %s in 0x%08X", flags,
		     yesNo(flags & 1), quote(text).c_str(), colour.color);
		return;
	}
	case EVCT_SETTINGS_GROUP_38:
		for (u32 i = 0; i < 5; ++i)
			Reader->readS32();
		for (u32 i = 0; i < 3; ++i)
			Reader->readString();
		line("group 38: carried, not used by this player");
		return;
	case EVCT_SETTINGS_HEADSET:
	{
		Reader->readS32();
		const f32 height = Reader->readF32();
		for (u32 i = 0; i < 4; ++i)
			Reader->readS32();
		line("headset: player height %g", height);
		return;
	}
	default:
		reportUnknown(tag, "settings group");
	}
}

void CVindelDocumentReport::readEmbeddedFile(long chunkEnd)
{
	const u32 flags = Reader->readU32();
	const core::stringc name = Reader->readString();
	const u32 length = Reader->readU32();
	core::stringc kinds;
	const c8* const names[] = {"texture", "sound", "mesh", "script"};
	// Bit 0 belongs to the first name and so on, and several may be set: flags of 5 print
	// "texture, mesh".
	for (u32 bit = 0; bit < 4; ++bit)
	{
		if (!(flags & (1u << bit)))
			continue;
		if (kinds.size())
			kinds += ", ";
		kinds += names[bit];
	}
	line("embedded file %s (%s), %u bytes", quote(name).c_str(), kinds.size() ? kinds.c_str() : "no kind",
	     length);
	const long left = chunkEnd - Reader->getPosition();
	// The second test is for platforms with a 32-bit long, where a length above 0x7FFFFFFF turns
	// negative in the cast and would pass the first.
	if (long(length) > left || length > 0x7FFFFFFFu)
	{
		++Counts.Broken;
		++Indent;
		line("BROKEN: the content claims %u bytes, but the entry holds %ld; the player reads nothing of it",
		     length, left);
		--Indent;
		return;
	}
	// Content is walked as a skinned mesh when it has the mesh bit and neither the texture nor the
	// sound bit: flags 4 and 12 qualify, 5 does not.
	if ((flags & 4) && !(flags & 3) && length > 0)
		readSkinnedMesh(length);
}

void CVindelDocumentReport::readSkinnedMesh(u32 length)
{
	// Confines the reader to the content of the embedded file. popLimit at the end must match it,
	// so do not return in between.
	if (!Reader->pushLimit(length))
		return;
	// Worked out before the first read, since length counts from here.
	const long end = Reader->getPosition() + long(length);
	const u32 flags = Reader->readU32();
	const f32 speed = Reader->readF32();
	if (flags & 1)
		Reader->readBox();
	++Indent;
	line("skinned mesh, %g frames per second", speed);
	Skinned = SSkinnedMeshInfo();
	walkChildren(CTX_SKINNED_MESH, end);
	// Done after the walk because a joint may name a buffer that stands behind it in the file.
	checkJointReferences();
	--Indent;
	Reader->popLimit();
}

void CVindelDocumentReport::readJoint()
{
	const core::stringc name = Reader->readString();
	Reader->readMatrix();
	Reader->readMatrix();
	const long parentAt = Reader->getPosition();
	const s32 parent = Reader->readS32();
	// Only a joint read earlier can be the parent; the player makes anything else a root joint.
	const bool known = parent >= 0 && parent < s32(Skinned.JointDepths.size());
	// This joint is not in the list yet, so it cannot count as its own parent, and with parents
	// read earlier no cycle can arise.
	const u32 depth = known ? Skinned.JointDepths[u32(parent)] + 1 : 0;
	const bool tooDeep = depth > MAX_JOINT_DEPTH;
	// Stored as 0 when too deep, because the joint becomes a root: a joint at depth 513 is kept as
	// 0 and its children start again at 1.
	Skinned.JointDepths.push_back(tooDeep ? 0 : depth);
	line("joint %s, parent %d", quote(name).c_str(), parent);
	if (!known && parent != -1)
		corrected(
		    "@%ld the joint's parent index %d names no joint read before it: the player makes it a root "
		    "joint",
		    parentAt, parent);
	if (tooDeep)
		corrected("@%ld the joint is nested deeper than %u joints: the player makes it a root joint",
		          parentAt, MAX_JOINT_DEPTH);
	const u32 attachments = readCount("attached mesh", 4);
	for (u32 i = 0; i < attachments; ++i)
	{
		const long at = Reader->getPosition();
		addJointReference(Reader->readU32(), 0, false, at);
	}
	const u32 positions = readCount("position key", 16);
	// Keys are not shown, but the reader has to pass them to reach the next count. The product is
	// formed in 64 bits so that it cannot overflow.
	skipBytes(u64(positions) * 16);
	const u32 scales = readCount("scale key", 16);
	skipBytes(u64(scales) * 16);
	const u32 rotations = readCount("rotation key", 20);
	skipBytes(u64(rotations) * 20);
	// Ten bytes for each weight: two for the buffer, four for the vertex and four for the
	// strength, which is read and dropped.
	const u32 weights = readCount("weight", 10);
	for (u32 i = 0; i < weights; ++i)
	{
		const long at = Reader->getPosition();
		const u16 buffer = Reader->readU16();
		const u32 vertex = Reader->readU32();
		Reader->readF32();
		addJointReference(buffer, vertex, true, at);
	}
	line("%u attached meshes, %u position, %u scale and %u rotation keys, %u weights", attachments, positions,
	     scales, rotations, weights);
}

void CVindelDocumentReport::skipBytes(u64 count)
{
	// Read, not sought past: a seek would leave a chunk the reader found broken.
	u8 buffer[4096];
	while (count > 0)
	{
		// 10000 bytes are read as 4096, 4096 and 1808. A failed read ends the loop early.
		const u32 part = u32(core::min_(count, u64(sizeof(buffer))));
		if (!Reader->readBytes(buffer, part))
			return;
		count -= part;
	}
}

void CVindelDocumentReport::addJointReference(u32 buffer, u32 vertex, bool isWeight, long offset)
{
	// The braces list vertex ahead of buffer, the reverse of the parameters. Both arguments are
	// u32, so swapping them would go unnoticed by the compiler.
	Skinned.References.push_back(SJointReference{vertex, buffer, isWeight, offset});
}

void CVindelDocumentReport::checkJointReferences()
{
	// Slot 0 is for attachments and slot 1 for weights. Each kind gives at most one line and one
	// corrected value, however many references are bad.
	u32 missing[2] = {0, 0};
	long first[2] = {-1, -1};
	for (const SJointReference& reference : Skinned.References)
	{
		const bool hasBuffer = reference.Buffer < Skinned.BufferVertices.size();
		// An attachment needs just an existing buffer; a weight also needs its vertex in it, so
		// with 24 vertices 23 fits and 24 does not.
		const bool fits = hasBuffer && (!reference.IsWeight ||
		                                long(reference.Vertex) < Skinned.BufferVertices[reference.Buffer]);
		if (fits)
			continue;
		const u32 kind = reference.IsWeight ? 1 : 0;
		// The old count is tested before it goes up, so the offset kept is that of the first bad
		// reference of its kind.
		if (!missing[kind]++)
			first[kind] = reference.Offset;
	}
	if (missing[0])
		corrected("%u joint attachments name a buffer the mesh does not have, the first at @%ld: the player "
		          "removes them",
		          missing[0], first[0]);
	if (missing[1])
		corrected("%u joint weights name a buffer or vertex the mesh does not have, the first at @%ld: the "
		          "player removes them",
		          missing[1], first[1]);
}
