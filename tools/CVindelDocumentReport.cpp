#include "tools/CVindelDocumentReport.h"

#include <irrlicht.h>

#include <cstdarg>

#include "behaviours/CVindelAnimatorAnimateTextures.h"
#include "behaviours/CVindelAnimatorFollowPath.h"
#include "engine/VindelActionTypes.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/IVindelSerializationSupport.h"
#include "engine/VindelNodeTypes.h"
#include "document/CVindelNodeFactory.h"
#include "nodes/CVindelTerrainSceneNode.h"
#include "nodes/CVindelWaterSceneNode.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "player/SPlayerSettings.h"
#include "tools/VindelBehaviourRecordText.h"

using namespace irr;

namespace
{
const long CHUNK_HEADER_SIZE = CVindelDeserializer::CHUNK_HEADER_SIZE;
//! Behaviour records above this size are not read into memory to look for action lists.
const long MAX_SCANNED_BEHAVIOUR = 16 * 1024 * 1024;
const u32 MAX_QUOTED_LENGTH = 80;
//! Deeper levels are printed at this indentation, so that deep trees stay readable.
const u32 MAX_INDENT = 24;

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
} // namespace

CVindelDocumentReport::CVindelDocumentReport(std::FILE* out)
    : Out(out), Device(nullptr), Reader(nullptr), Indent(0), ChunkDepth(0), ReportedBroken(0),
      HasDocumentChunk(false), StartSceneIndex(-1)
{
}

CVindelDocumentReport::~CVindelDocumentReport()
{
	if (Reader)
		Reader->drop();
}

bool CVindelDocumentReport::OnEvent(const SEvent& event)
{
	if (event.EventType != EET_LOG_TEXT_EVENT)
		return false;
	// The engine's own start-up lines are no finding; the reader's warnings are.
	if (event.LogEvent.Level >= ELL_WARNING && event.LogEvent.Level != ELL_NONE)
		PendingLog.push_back(event.LogEvent.Text);
	return true;
}

void CVindelDocumentReport::line(const c8* format, ...)
{
	for (u32 i = 0; i < Indent && i < MAX_INDENT; ++i)
		std::fputs("  ", Out);
	va_list arguments;
	va_start(arguments, format);
	std::vfprintf(Out, format, arguments);
	va_end(arguments);
	std::fputc('\n', Out);
}

void CVindelDocumentReport::flushLog()
{
	for (u32 i = 0; i < PendingLog.size(); ++i)
		line("! reader: %s", PendingLog[i].c_str());
	PendingLog.clear();
}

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
	file->drop();
	if (!archive)
		return RESULT_NOT_A_DOCUMENT;
	const s32 result = inspectArchive(archive);
	archive->drop();
	if (result == RESULT_NOT_A_DOCUMENT)
		std::fprintf(stderr, "orvane-inspect: %s is not a document\n", fileName.c_str());
	return result;
}

io::IReadFile* CVindelDocumentReport::openArchive(io::IReadFile* file)
{
	c8 magic[4] = {0, 0, 0, 0};
	file->seek(0);
	const bool startsLikeDocument = file->read(magic, 4) == 4 && magic[0] == 'v' && magic[1] == 'n' &&
	                                magic[2] == 'd' && (magic[3] == 'l' || magic[3] == 'L');
	const long size = file->getSize();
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
	if (u64(settings.ArchiveOffset) + settings.ArchiveSize > u64(recordStart))
	{
		line("BROKEN settings record: the archive would end at @%llu, past the record at @%ld",
		     (unsigned long long)(u64(settings.ArchiveOffset) + settings.ArchiveSize), recordStart);
		return nullptr;
	}
	line("offsets below are within the archive");
	return Device->getFileSystem()->createLimitReadFile("archive", file, settings.ArchiveOffset,
	                                                    settings.ArchiveSize);
}

s32 CVindelDocumentReport::inspectArchive(io::IReadFile* archive)
{
	Reader = new CVindelDeserializer(archive, Device, nullptr);
	if (!Reader->readHeader())
	{
		line("no document header: the file does not begin with \"vndl\" or \"vndL\"");
		return RESULT_NOT_A_DOCUMENT;
	}
	const bool supported = Reader->isVersionSupported();
	line("header: version %s (%s)", quote(Reader->getVersion()).c_str(),
	     supported ? "read by this player" : "newer than 0530: this player refuses it");
	walkChildren(CTX_FILE, Reader->getSize());
	flushLog();
	if (!HasDocumentChunk)
	{
		line("no document chunk (tag 1) behind the header");
		return RESULT_NOT_A_DOCUMENT;
	}
	printSummary();
	return (Counts.Broken > 0 || !supported) ? RESULT_MALFORMED : RESULT_OK;
}

void CVindelDocumentReport::printSummary()
{
	line("summary: %u scenes, %u nodes, %u behaviours, %u actions, %u unknown chunks, %u broken chunks",
	     Counts.Scenes, Counts.Nodes, Counts.Behaviours, Counts.Actions, Counts.Unknown, Counts.Broken);
	if (StartSceneIndex >= s32(Counts.Scenes))
		line("the start scene index %d names no scene: the player starts with scene 0", StartSceneIndex);
	else if (StartSceneIndex < 0)
		line("no start scene: the player shows nothing");
}

bool CVindelDocumentReport::peekChunkHeader(long start, long end, u16& tag, u32& size)
{
	io::IReadFile* file = Reader->getFile();
	u8 bytes[CHUNK_HEADER_SIZE];
	if (end - start < CHUNK_HEADER_SIZE || !file->seek(start) ||
	    file->read(bytes, CHUNK_HEADER_SIZE) != CHUNK_HEADER_SIZE)
	{
		file->seek(start);
		return false;
	}
	file->seek(start);
	tag = u16(bytes[0] | (bytes[1] << 8));
	size = u32(bytes[2]) | (u32(bytes[3]) << 8) | (u32(bytes[4]) << 16) | (u32(bytes[5]) << 24);
	return true;
}

void CVindelDocumentReport::walkChildren(EContext context, long end)
{
	u32 index = 0;
	while (!Reader->isAtEnd() && Reader->getPosition() < end)
	{
		const long start = Reader->getPosition();
		const u32 brokenBefore = Reader->getBrokenChunkCount();
		const u16 tag = Reader->readChunkHeader();
		if (tag == EVCT_NONE)
		{
			reportBrokenHeader(start, end);
			ReportedBroken += Reader->getBrokenChunkCount() - brokenBefore;
			if (Reader->getPosition() <= start)
				return;
			continue;
		}
		const long chunkEnd = Reader->getChunkEnd();
		line("@%ld tag %u, %ld bytes", start, tag, chunkEnd - start - CHUNK_HEADER_SIZE);
		++Indent;
		++ChunkDepth;
		handleChunk(context, tag, index, chunkEnd);
		if (Reader->getBrokenChunkCount() > ReportedBroken)
			reportBrokenFields(start);
		flushLog();
		--ChunkDepth;
		--Indent;
		// When the reader gave up on an enclosing chunk it already stands at that chunk's end.
		if (Reader->getPosition() < chunkEnd)
			Reader->seek(chunkEnd);
		++index;
	}
}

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
		--Counts.Broken;
		line("@%ld tag %u, %u bytes: inside a chunk already found broken, skipped", start, tag, size);
	}
	flushLog();
}

void CVindelDocumentReport::reportBrokenFields(long start)
{
	ReportedBroken = Reader->getBrokenChunkCount();
	++Counts.Broken;
	line("BROKEN: the record of the chunk at @%ld reads past its end or holds a count its bytes cannot fill; "
	     "the player skips the rest of it",
	     start);
}

void CVindelDocumentReport::reportUnknown(u16 tag, const c8* where)
{
	++Counts.Unknown;
	line("unknown %s: skipped", where);
}

void CVindelDocumentReport::handleChunk(EContext context, u16 tag, u32 index, long chunkEnd)
{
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
		Reader->readU32();
		line("project script, %u characters", Reader->readString().size());
		return true;
	case EVCT_START_SCENE:
		StartSceneIndex = Reader->readS32();
		line("start scene index %d", StartSceneIndex);
		return true;
	default:
		return false;
	}
}

void CVindelDocumentReport::readScene(long chunkEnd)
{
	const u32 kind = Reader->readU32();
	if (kind > 1)
	{
		line("scene of unknown kind %u: the player skips it and makes no scene", kind);
		++Counts.Unknown;
		return;
	}
	line("scene #%u, %s", Counts.Scenes, kind == 0 ? "3D" : "panorama");
	++Counts.Scenes;
	u16 firstTag = 0;
	u32 firstSize = 0;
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
		line("panorama texture %s", quote(Reader->readString()).c_str());
		return true;
	default:
		return false;
	}
}

void CVindelDocumentReport::readNode(long chunkEnd)
{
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
	const c8* className = getVindelNodeTypeName(info.Type);
	info.HasNode = className != nullptr;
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
	const SNodeInfo& node = NodeStack.back();
	const long bytes = chunkEnd - Reader->getPosition();
	if (node.Depth == 0 && !node.HasNode)
	{
		const video::SColorf ambient = Reader->readColorf();
		line("ambient light (%g, %g, %g, %g)", ambient.r, ambient.g, ambient.b, ambient.a);
		return;
	}
	if (!node.HasNode)
	{
		line("node data, %ld bytes: skipped, there is no node of this type", bytes);
		return;
	}
	if (node.Type == EVNT_MESH)
	{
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
		readPathNodeData();
		return;
	}
	if (readEffectNodeData(node.Type, chunkEnd))
		return;
	line("node data, %ld bytes, read by %s", bytes, getVindelNodeTypeName(node.Type));
}

void CVindelDocumentReport::printNodeSettings(scene::ISceneNode* node, const c8* what)
{
	// The class tells its settings by the names of its own attributes, past the engine node's.
	io::IAttributes* base = Device->getFileSystem()->createEmptyAttributes();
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

bool CVindelDocumentReport::readEffectNodeData(u32 type, long chunkEnd)
{
	if (type != EVNT_PARTICLE_SYSTEM && type != EVNT_TERRAIN && type != EVNT_WATER)
		return false;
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
		record->readRecord(Reader);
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
	line("path node data: Tightness %g, IsClosedCircle %s, %u points", tightness, yesNo(closed), count);
	if (!Reader->checkCount(s32(count), 12))
		return;
	++Indent;
	for (u32 i = 0; i < count; ++i)
		line("point %u %s", i + 1, vectorText(Reader->readVector3()).c_str());
	--Indent;
}

void CVindelDocumentReport::printMovementSettings(s32 type)
{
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
}

void CVindelDocumentReport::readMaterial()
{
	const u32 type = Reader->readU32();
	for (u32 i = 0; i < 4; ++i)
		Reader->readColor();
	for (u32 i = 0; i < 3; ++i)
		Reader->readF32();
	for (u32 i = 0; i < 9; ++i)
		Reader->readU8();
	core::stringc textures;
	for (u32 layer = 0; layer < 4; ++layer)
	{
		const core::stringc texture = Reader->readString();
		for (u32 i = 0; i < 3; ++i)
			Reader->readBool();
		Reader->readS16();
		if (texture.size() == 0)
			continue;
		c8 label[24];
		snprintf(label, sizeof(label), "%slayer %u ", textures.size() ? ", " : "", layer);
		textures += label;
		textures += quote(texture);
	}
	line("material type %u%s%s", type, textures.size() ? ", textures: " : "", textures.c_str());
}

void CVindelDocumentReport::readBehaviour(long chunkEnd)
{
	const SNodeInfo& node = NodeStack.back();
	if (!node.HasNode && node.Depth > 0)
	{
		line("behaviour of a record without a node: skipped");
		return;
	}
	const s32 type = s32(Reader->readU32());
	const c8* name = getVindelBehaviourTypeName(type);
	if (!name)
	{
		++Counts.Unknown;
		line("behaviour of unknown type %d: skipped", type);
		return;
	}
	++Counts.Behaviours;
	const long payload = Reader->getPosition();
	const long bytes = chunkEnd - payload;
	line("behaviour %d %s, %ld bytes", type, name, bytes);
	printMovementSettings(type);
	core::stringc fields;
	if (describeBehaviourRecord(type, Reader, fields))
	{
		// These records hold no action lists.
		++Indent;
		line("%s", fields.c_str());
		--Indent;
		return;
	}
	if (bytes <= 0 || bytes > MAX_SCANNED_BEHAVIOUR)
		return;
	++Indent;
	printBehaviourSettings(type);
	--Indent;
	Reader->seek(payload);
	std::vector<u8> record(static_cast<size_t>(bytes));
	if (!Reader->readBytes(record.data(), u32(bytes)))
		return;
	++Indent;
	printActionLists(CVindelActionListScanner::scan(record.data(), u32(bytes)), payload);
	--Indent;
}

void CVindelDocumentReport::printBehaviourSettings(s32 type)
{
	// The behaviour reads its own record as the player would, and tells its settings by the names
	// of its attributes.
	scene::ISceneNodeAnimator* behaviour = CVindelBehaviourFactory::createBehaviour(type, nullptr, nullptr);
	IVindelSerializationSupport* record = getSerializationSupport(behaviour);
	if (!record)
	{
		if (behaviour)
			behaviour->drop();
		return;
	}
	record->readRecord(Reader);
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes();
	behaviour->serializeAttributes(attributes);
	core::stringc text;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
	{
		const io::E_ATTRIBUTE_TYPE kind = attributes->getAttributeType(s32(i));
		// Action lists and other references are printed by the scan below, not as values.
		if (kind >= io::EAT_COUNT || kind == io::EAT_USER_POINTER || kind == io::EAT_UNKNOWN)
			continue;
		if (text.size())
			text += ", ";
		text += attributes->getAttributeName(s32(i));
		text += " ";
		text += attributes->getAttributeAsString(s32(i));
	}
	attributes->drop();
	behaviour->drop();
	if (text.size())
		line("settings: %s", text.c_str());
}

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
			printActionLists(action.Lists, base);
			--Indent;
		}
		--Indent;
	}
}

void CVindelDocumentReport::readMetaDataEntry()
{
	const s32 type = Reader->readS32();
	if (type != 0)
	{
		++Counts.Unknown;
		line("metadata entry of unknown type %d: skipped", type);
		return;
	}
	Reader->readS32();
	const s32 width = Reader->readS32();
	const s32 height = Reader->readS32();
	line("room mesh metadata, %d x %d cells", width, height);
}

bool CVindelDocumentReport::handleMeshLevel(EContext context, u16 tag, long chunkEnd)
{
	if (context == CTX_MESH || context == CTX_SKINNED_MESH)
	{
		if (tag == EVCT_MESH_BUFFER)
		{
			line("mesh buffer, bounding box %s", boxText(Reader->readBox()).c_str());
			Buffer = SMeshBufferInfo();
			walkChildren(CTX_MESH_BUFFER, chunkEnd);
			checkMeshBuffer();
			return true;
		}
		if (context == CTX_MESH)
			return false;
		if (tag == EVCT_SKINNED_JOINT)
		{
			const core::stringc name = Reader->readString();
			Reader->readMatrix();
			Reader->readMatrix();
			line("joint %s, parent %d", quote(name).c_str(), Reader->readS32());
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
	const long count = (chunkEnd - Reader->getPosition()) / 2;
	line("%ld indices", count);
	if (Buffer.HasIndices)
	{
		line("a further index chunk: the player takes only the first");
		return;
	}
	Buffer.HasIndices = true;
	for (long i = 0; i < count; ++i)
		Buffer.MaxIndex = core::max_(Buffer.MaxIndex, s32(Reader->readU16()));
}

void CVindelDocumentReport::checkMeshBuffer()
{
	if (Buffer.VertexChunks > 1)
		line("%u vertex chunks: a well-formed buffer has one", Buffer.VertexChunks);
	if (!Buffer.VertexChunks || Buffer.MaxIndex < 0 || Buffer.MaxIndex < Buffer.FewestVertices)
		return;
	++Counts.Broken;
	line("BROKEN: an index names vertex %d, but the buffer holds %ld vertices", Buffer.MaxIndex,
	     Buffer.FewestVertices);
}

void CVindelDocumentReport::readVertices(u16 tag, long chunkEnd)
{
	const long bytes = chunkEnd - Reader->getPosition();
	const long size = vertexSize(tag);
	const long count = bytes / size;
	Buffer.FewestVertices = Buffer.VertexChunks ? core::min_(Buffer.FewestVertices, count) : count;
	++Buffer.VertexChunks;
	if (bytes % size)
		line("%ld vertices (%s); %ld trailing bytes are ignored", bytes / size, vertexKind(tag),
		     bytes % size);
	else
		line("%ld vertices (%s)", bytes / size, vertexKind(tag));
}

bool CVindelDocumentReport::handleOtherLevel(EContext context, u16 tag, long chunkEnd)
{
	switch (context)
	{
	case CTX_SETTINGS:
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
		if (values[6] & 8)
			Reader->readString();
		line("application: %d x %d, flags 0x%X (physics %s)", values[0], values[1], values[6],
		     yesNo(values[6] & 4));
		return;
	case EVCT_SETTINGS_GROUP_22:
		for (u32 i = 0; i < 5; ++i)
			values[i] = Reader->readS32();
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
	if (long(length) > left || length > 0x7FFFFFFFu)
	{
		++Counts.Broken;
		++Indent;
		line("BROKEN: the content claims %u bytes, but the entry holds %ld; the player reads nothing of it",
		     length, left);
		--Indent;
		return;
	}
	if ((flags & 4) && !(flags & 3) && length > 0)
		readSkinnedMesh(length);
}

void CVindelDocumentReport::readSkinnedMesh(u32 length)
{
	if (!Reader->pushLimit(length))
		return;
	const long end = Reader->getPosition() + long(length);
	const u32 flags = Reader->readU32();
	const f32 speed = Reader->readF32();
	if (flags & 1)
		Reader->readBox();
	++Indent;
	line("skinned mesh, %g frames per second", speed);
	walkChildren(CTX_SKINNED_MESH, end);
	--Indent;
	Reader->popLimit();
}
