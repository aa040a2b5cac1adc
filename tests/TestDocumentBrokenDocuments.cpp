/*
 * Builds one archive in memory with two scenes and a list of embedded files, then damages copies
 * of it and checks how much still loads. writeRichDocument notes byte offsets in SMarks while it
 * writes, patch overwrites four bytes at such an offset, and loadBytes loads the damaged bytes,
 * uses the scenes that came out and hands back the load result. The marks belong to the bytes of
 * the same writeRichDocument call. A change to the records written there can therefore also change
 * the scene counts and log counts the tests expect.
 */
#include "DocumentTestSupport.h"
#include "format/VindelEmbeddedMeshReader.h"

#include <cstring>

#include "document/CVindelDocument.h"
#include "document/CVindelMetaDataContainer.h"
#include "document/CVindelMetaDataEntryRoomMesh.h"
#include "document/CVindelScene.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelEmbeddedFiles.h"
#include "format/EVindelChunkTag.h"
#include "format/SVindelPublishingSettings.h"
#include "player/CVindelWarningAndErrorReceiver.h"

using namespace irr;
using namespace vindeltest;

namespace
{
//! Offsets of the fields the broken variants overwrite.
struct SMarks
{
	// Each mark is a byte offset from the start of the archive, file header included, because it
	// is taken from the writer's running size. All of them point at four-byte fields, the width
	// patch writes.
	u32 DocumentSize = 0;
	u32 FirstSceneSize = 0;
	u32 NodeSize = 0;
	u32 NodeNameLength = 0;
	u32 MaterialSize = 0;
	u32 BehaviourSize = 0;
	u32 RoomWidth = 0;
	u32 RoomHeight = 0;
	u32 SecondSceneKind = 0;
	u32 SecondSceneStart = 0;
	u32 EmbeddedLength = 0;
	u32 EmbeddedFilesSize = 0;
};

//! Opens a chunk and remembers where its size field is.
void beginMarkedChunk(CVindelSerializer& writer, u16 tag, u32& mark)
{
	// A chunk starts with a two-byte tag and a four-byte size, so the size field lies 2 bytes
	// after the current end. The mark must be taken before beginChunk moves that end.
	mark = writer.getSize() + 2;
	writer.beginChunk(tag);
}

// The fixture registers its node and behaviour types as members, so they are in place before a
// test body runs and are taken back when the fixture is destroyed.
class DocumentBrokenDocuments : public DocumentTest
{
protected:
	//! A document that uses every record this reader knows, with the offsets of fields to break.
	CVindelSerializer writeRichDocument(SMarks& marks)
	{
		CVindelSerializer writer;
		writer.writeHeader();
		beginMarkedChunk(writer, EVCT_DOCUMENT, marks.DocumentSize);
		SVindelPublishingSettings settings;
		settings.ProjectTitle = "Broken";
		settings.Application[6] = SVindelPublishingSettings::APPLICATION_FLAG_TEXT;
		settings.Group22Values[4] = 1;
		settings.writeRecord(&writer);
		writer.beginChunk(EVCT_PROJECT_SCRIPT);
		writer.writeU32(0);
		writer.writeString("var project = 1;");
		writer.endChunk();

		beginMarkedChunk(writer, EVCT_SCENE, marks.FirstSceneSize);
		writer.writeU32(CVindelScene::KIND_3D);
		writer.beginChunk(EVCT_SCENE_BASE);
		writer.writeString("first");
		writer.writeU32(0xFF203040);
		writer.endChunk();
		writer.beginChunk(EVCT_SCENE_FOG);
		writer.writeBool(true);
		writer.writeF32(0.1f);
		writer.writeU32(0xFFFFFFFF);
		writer.endChunk();
		beginNodeTree(writer);
		marks.NodeSize = writer.getSize() + 2;
		// Counted from the start of the node's chunk: 6 bytes of chunk header and 8 bytes of
		// payload come before the length of the name.
		marks.NodeNameLength = writer.getSize() + 6 + 8;
		SNodeRecord billboard;
		billboard.Type = EVNT_BILLBOARD;
		billboard.Id = 1;
		billboard.Name = "billboard";
		// The node's chunk stays open here, so the data, material, behaviours and the mesh node
		// that follow all become part of this billboard's record.
		beginNodeRecord(writer, billboard);
		writeTestNodeData(writer, 1, 2);
		marks.MaterialSize = writer.getSize() + 2;
		writeMaterialChunk(writer, video::SMaterial());
		marks.BehaviourSize = writer.getSize() + 2;
		writeTestBehaviour(writer, 100, 5);
		// Only behaviour type 100 is registered by the fixture. This second one, 150, puts a
		// behaviour without a factory of its own into the document.
		writeTestBehaviour(writer, 150, 6);
		SNodeRecord mesh;
		mesh.Type = EVNT_MESH;
		mesh.Id = 2;
		beginNodeRecord(writer, mesh);
		writeTestNodeData(writer, 2);
		writer.beginChunk(EVCT_METADATA_LIST);
		writer.beginChunk(EVCT_METADATA_ENTRY);
		writer.writeS32(IVindelMetaDataEntry::TYPE_ROOM_MESH);
		CVindelMetaDataEntryRoomMesh* entry = new CVindelMetaDataEntryRoomMesh();
		entry->resizeCells(2, 2);
		// Relative to the start of the entry's record, 4 bytes come before the width, and the
		// height follows it directly. The entry is written right after this, so nothing may be
		// written in between.
		marks.RoomWidth = writer.getSize() + 4;
		marks.RoomHeight = writer.getSize() + 8;
		entry->writeRecord(&writer);
		entry->drop();
		writer.endChunk();
		writer.endChunk();
		SNodeRecord unknown;
		// The fixture registers no factory for this type. The billboard nested inside it makes the
		// reader meet a known node below an unknown one.
		unknown.Type = MAKE_IRR_ID('z', 'z', 'z', 'z');
		beginNodeRecord(writer, unknown);
		writeTestNodeData(writer, 0);
		beginNodeRecord(writer, billboard);
		writeTestNodeData(writer, 3);
		// Seven chunks are open at this point: the inner billboard, the unknown node, the mesh,
		// the outer billboard, the two that beginNodeTree opens, and the scene.
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();

		marks.SecondSceneStart = writer.getSize();
		// The kind is the first value in the scene's payload, directly behind the 6 bytes of chunk
		// header.
		marks.SecondSceneKind = writer.getSize() + 6;
		beginScene(writer, CVindelScene::KIND_PANORAMA, "second");
		writer.beginChunk(EVCT_PANORAMA_TEXTURE);
		writer.writeString("#texture");
		writer.endChunk();
		beginNodeTree(writer);
		SNodeRecord hotspot;
		hotspot.Type = EVNT_HOTSPOT;
		beginNodeRecord(writer, hotspot);
		writeTestNodeData(writer, 4);
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		writeStartScene(writer, 1);
		writer.endChunk();

		beginMarkedChunk(writer, EVCT_EMBEDDED_FILES, marks.EmbeddedFilesSize);
		CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_TEXTURE, "#texture",
		                                 "not an image", 12);
		CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_MESH, "#mesh", "mesh", 4);
		// Skips the 6 byte chunk header, the 4 byte flags, the 4 byte name length and the 6
		// characters of "script" to reach the length of the data. Another entry name needs another
		// last number.
		marks.EmbeddedLength = writer.getSize() + 6 + 4 + 4 + 6;
		CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_SCRIPT, "script", "print(2);",
		                                 9);
		writer.endChunk();
		return writer;
	}

	//! Loads bytes as a document; the result and the document's scene count.
	s32 loadBytes(const u8* bytes, u32 size, s32* sceneCount = nullptr, CVindelDocument** kept = nullptr)
	{
		// The memory file is created with its delete flag set and frees this array itself, so the
		// bytes must be a new[] copy. For size 0 one byte is still allocated, while the file is
		// told it has none.
		c8* copy = new c8[size ? size : 1];
		std::memcpy(copy, bytes, size);
		io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(copy, s32(size), "archive", true);
		CVindelDocument* document = new CVindelDocument(Device, nullptr);
		CVindelWarningAndErrorReceiver* receiver = new CVindelWarningAndErrorReceiver();
		document->setWarningReceiver(receiver);
		const s32 result = document->load(file, nullptr);
		for (s32 i = 0; i < document->getSceneCount(); ++i)
		{
			// Whatever was built must stay usable.
			scene::IMetaTriangleSelector* world = document->getScene(i)->createWorldSelector(true);
			if (world)
				world->drop();
			document->getScene(i)->findActiveCamera();
		}
		// Reloading reads from the same file, so it has to happen before the file is dropped. A
		// failed load or a document without scenes has nothing to reload.
		if (result == 0 && document->getSceneCount() > 0)
			document->reloadScene(file, document->getScene(0));
		file->drop();
		receiver->drop();
		if (sceneCount)
			*sceneCount = document->getSceneCount();
		// With kept the caller takes over the reference and must drop the document. Otherwise it
		// ends here.
		if (kept)
			*kept = document;
		else
			document->drop();
		return result;
	}

	//! The document's embedded mesh entry is a few marker bytes, not a mesh record: no mesh reader
	//! may be installed while it loads, whatever other tests of this process installed.
	struct SNoMeshReader
	{
		// The initializer runs before the constructor body clears the reader, so the destructor
		// can put back what was installed before.
		VindelSkinnedMeshRecordReader Previous = getVindelSkinnedMeshRecordReader();
		SNoMeshReader() { setVindelSkinnedMeshRecordReader(nullptr); }
		~SNoMeshReader() { setVindelSkinnedMeshRecordReader(Previous); }
	} NoMeshReader;
	CScopedNodeType Billboards{EVNT_BILLBOARD, createTestNode<EVNT_BILLBOARD, 2>};
	CScopedNodeType Meshes{EVNT_MESH, createTestNode<EVNT_MESH, 1>};
	CScopedNodeType Hotspots{EVNT_HOTSPOT, createTestNode<EVNT_HOTSPOT, 0>};
	CScopedBehaviourType Rotation{100, createTestBehaviour<100>};
};

// Writes the value with its lowest byte first, as the format stores it: 100000 is 0x000186A0 and
// becomes A0 86 01 00. Bytes that would fall behind the end are left out, so the size never
// changes.
void patch(std::vector<u8>& bytes, u32 offset, u32 value)
{
	for (u32 i = 0; i < 4 && offset + i < bytes.size(); ++i)
		bytes[offset + i] = u8(value >> (8 * i));
}
} // namespace

TEST_F(DocumentBrokenDocuments, TheIntactDocumentLoadsCompletely)
{
	SMarks marks;
	const CVindelSerializer writer = writeRichDocument(marks);
	CVindelDocument* document = nullptr;
	s32 scenes = 0;
	EXPECT_EQ(loadBytes(writer.getData(), writer.getSize(), &scenes, &document), 0);
	EXPECT_EQ(scenes, 2);
	// The text posing as a texture, the unregistered node type and the unregistered behaviour do
	// not count as broken chunks. This zero is what gives the log counts of the damaged variants
	// their meaning.
	EXPECT_EQ(Log.count("broken document chunk"), 0u);
	EXPECT_STREQ(document->getStartScene()->getName().c_str(), "second");
	document->drop();
}

TEST_F(DocumentBrokenDocuments, BrokenFieldsSkipTheirChunkAndTheRestLoads)
{
	SMarks marks;
	const CVindelSerializer writer = writeRichDocument(marks);
	const std::vector<u8> intact(writer.getData(), writer.getData() + writer.getSize());
	struct SCase
	{
		const char* What;
		// A pointer to member lets the table name a mark. The offset itself is looked up in marks
		// when the case runs.
		u32 SMarks::*Field;
		u32 Value;
		s32 Result;
		s32 Scenes;
	};
	// A document chunk larger than the file is refused, but a size of 0 is a valid document with
	// no scenes. Damage inside a node, or in the embedded files, costs neither scene. The room
	// cases aim at overflow: with the other side still 2, a height of 0x40000000 gives 2^31 cells,
	// one more than an s32 can hold.
	const SCase cases[] = {
	    {"document beyond the file", &SMarks::DocumentSize, 0x7FFFFFFF, CVindelDocument::LOAD_NOT_A_DOCUMENT,
	     0},
	    {"document size 0xFFFFFFFF", &SMarks::DocumentSize, 0xFFFFFFFF, CVindelDocument::LOAD_NOT_A_DOCUMENT,
	     0},
	    {"empty document", &SMarks::DocumentSize, 0, 0, 0},
	    {"scene beyond the document", &SMarks::FirstSceneSize, 100000, 0, 0},
	    // The framing is lost behind a chunk that claims too little: the rest of the document goes.
	    {"scene without its kind", &SMarks::FirstSceneSize, 2, 0, 0},
	    {"node beyond its scene", &SMarks::NodeSize, 1000000, 0, 2},
	    {"node smaller than its fixed part", &SMarks::NodeSize, 10, 0, 2},
	    {"name over the string limit", &SMarks::NodeNameLength, 104857601, 0, 2},
	    {"name length 0xFFFFFFFF", &SMarks::NodeNameLength, 0xFFFFFFFF, 0, 2},
	    {"name longer than its node", &SMarks::NodeNameLength, 5000, 0, 2},
	    {"material chunk too short", &SMarks::MaterialSize, 3, 0, 2},
	    {"behaviour chunk empty", &SMarks::BehaviourSize, 0, 0, 2},
	    {"negative room width", &SMarks::RoomWidth, 0xFFFFFFFF, 0, 2},
	    {"huge room width", &SMarks::RoomWidth, 0x7FFFFFFF, 0, 2},
	    {"huge room height", &SMarks::RoomHeight, 0x40000000, 0, 2},
	    {"negative embedded length", &SMarks::EmbeddedLength, 0xFFFFFFFF, 0, 2},
	    {"huge embedded length", &SMarks::EmbeddedLength, 0x7FFFFFF0, 0, 2},
	    {"embedded files beyond the file", &SMarks::EmbeddedFilesSize, 0x10000000, 0, 2},
	    {"unknown second scene kind", &SMarks::SecondSceneKind, 7, 0, 1},
	};
	for (const SCase& c : cases)
	{
		// Each case starts from the intact bytes, so damage does not add up from one case to the
		// next.
		std::vector<u8> bytes = intact;
		patch(bytes, marks.*(c.Field), c.Value);
		s32 scenes = -1;
		EXPECT_EQ(loadBytes(bytes.data(), u32(bytes.size()), &scenes), c.Result) << c.What;
		EXPECT_EQ(scenes, c.Scenes) << c.What;
	}
}

TEST_F(DocumentBrokenDocuments, OneBrokenChunkIsOneLogLineWithItsOffset)
{
	SMarks marks;
	const CVindelSerializer writer = writeRichDocument(marks);
	std::vector<u8> bytes(writer.getData(), writer.getData() + writer.getSize());
	patch(bytes, marks.NodeSize, 1000000);
	// Loads directly instead of through loadBytes, which would also reload the first scene and
	// could log its broken node a second time.
	CVindelDocument* document = new CVindelDocument(Device, nullptr);
	c8* copy = new c8[bytes.size()];
	std::memcpy(copy, bytes.data(), bytes.size());
	io::IReadFile* file =
	    Device->getFileSystem()->createMemoryReadFile(copy, s32(bytes.size()), "archive", true);
	EXPECT_EQ(document->load(file, nullptr), 0);
	file->drop();
	// The log gives the offset of the chunk's tag, two bytes before the marked size field.
	const std::string offset = "broken document chunk at offset " + std::to_string(marks.NodeSize - 2);
	// The two counts together prove that exactly one chunk was reported and that it was this one.
	EXPECT_EQ(Log.count("broken document chunk"), 1u);
	EXPECT_EQ(Log.count(offset.c_str()), 1u);
	ASSERT_EQ(document->getSceneCount(), 2);
	// The single child is the hotspot, so the scene behind the damaged one is still read in full.
	EXPECT_EQ(document->getScene(1)->getSceneManager()->getRootSceneNode()->getChildren().size(), 1u);
	document->drop();
}

TEST_F(DocumentBrokenDocuments, EveryTruncationLoadsWithoutHarm)
{
	SMarks marks;
	const CVindelSerializer writer = writeRichDocument(marks);
	// A document chunk cut short is no document; cuts in the embedded files lose only those.
	const u32 documentEnd = marks.EmbeddedFilesSize - 2;
	// The embedded files chunk begins at documentEnd, so a file of exactly that size still holds
	// the whole document chunk, and one byte less does not. Size 0 covers the empty file.
	for (u32 size = 0; size < writer.getSize(); ++size)
	{
		s32 scenes = -1;
		const s32 result = loadBytes(writer.getData(), size, &scenes);
		const bool whole = size >= documentEnd;
		ASSERT_EQ(result, whole ? CVindelDocument::LOAD_OK : CVindelDocument::LOAD_NOT_A_DOCUMENT) << size;
		ASSERT_EQ(scenes, whole ? 2 : 0) << size;
	}
}

TEST_F(DocumentBrokenDocuments, EveryFieldOverwrittenWithExtremeValuesLoadsWithoutHarm)
{
	SMarks marks;
	const CVindelSerializer writer = writeRichDocument(marks);
	const std::vector<u8> intact(writer.getData(), writer.getData() + writer.getSize());
	// As s32 the first two values are -1 and the lowest number. The last is 104857601, the length
	// the table above uses for a name over the string limit.
	for (u32 value : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x06400001u})
	{
		// Starts behind the file header, which stays intact, and moves one byte at a time, so the
		// value also lands across the borders of two fields. The bound keeps all four bytes inside
		// the file.
		for (u32 offset = CVindelDeserializer::HEADER_SIZE; offset + 4 <= intact.size(); ++offset)
		{
			std::vector<u8> bytes = intact;
			patch(bytes, offset, value);
			s32 scenes = -1;
			loadBytes(bytes.data(), u32(bytes.size()), &scenes);
			// What loads depends on the field that was hit, so the result is ignored. Damage may
			// lose scenes but must not add to the two that were written.
			ASSERT_LE(scenes, 2) << offset;
		}
	}
}
