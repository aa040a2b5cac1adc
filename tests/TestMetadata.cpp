/*
 * Checks how room mesh metadata entries and their container are read, written, copied and
 * reference counted. The fixture registers four 1x1 textures named #t0 to #t3 with the video
 * driver, so that names in a hand-written record resolve to known pointers. Some tests serialize a
 * record with writeRoomMesh and read it back through createReader; others call the setters and
 * container methods directly.
 */
#include "DocumentTestSupport.h"

#include "document/CVindelMetaDataContainer.h"
#include "document/CVindelMetaDataEntryRoomMesh.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;
using namespace vindeltest;

namespace
{
class Metadata : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		video::IImage* image =
		    Device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(1, 1));
		for (u32 i = 0; i < 4; ++i)
			Textures[i] = Device->getVideoDriver()->addTexture(io::path("#t") + io::path(i), image);
		image->drop();
	}

	// The caller must drop the reader. The local file reference is given up here, so the file
	// lives on only through the reader's own.
	CVindelDeserializer* createReader(const CVindelSerializer& writer)
	{
		io::IReadFile* file = createFile(writer);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		return reader;
	}

	//! Room mesh entry data as the editor writes it; textures[i] is the name of reference i.
	static void writeRoomMesh(CVindelSerializer& writer, s32 width, s32 height, const std::vector<u8>& cells,
	                          const std::vector<const c8*>& textures, s32 mode, bool marker = true)
	{
		writer.writeS32(0);
		writer.writeS32(width);
		writer.writeS32(height);
		// The cells are written as given, without a check against width times height, so a test
		// can claim sizes its data does not fill.
		for (u8 cell : cells)
			writer.writeU8(cell);
		// The number of slots is fixed, so a short list is padded with empty names to keep the
		// later fields in place.
		for (u32 i = 0; i < CVindelMetaDataEntryRoomMesh::TEXTURE_SLOTS; ++i)
			writer.writeString(i < textures.size() ? textures[i] : "");
		writer.writeS32(mode);
		writer.writeString("#t3");
		writer.writeF32(2.5f);
		writer.writeVector3(core::vector3df(1.f, 2.f, 3.f));
		if (marker)
			writer.writeU32(0xC0FFEE); // what follows the entry
	}

	video::ITexture* Textures[4] = {};
};
} // namespace

TEST_F(Metadata, RoomMeshEntryReadsItsCellsTexturesAndSettings)
{
	CVindelSerializer writer;
	writeRoomMesh(writer, 3, 2, {1, 2, 3, 4, 5, 6}, {"#t0", "#t1", "", "#t2"}, 1);
	CVindelDeserializer* reader = createReader(writer);
	CVindelMetaDataEntryRoomMesh* entry = new CVindelMetaDataEntryRoomMesh();
	entry->readRecord(reader);
	// Getting the marker here shows that the entry consumed exactly its own bytes.
	EXPECT_EQ(reader->readU32(), 0xC0FFEEu);
	reader->drop();

	EXPECT_EQ(entry->getType(), IVindelMetaDataEntry::TYPE_ROOM_MESH);
	EXPECT_EQ(entry->getWidth(), 3);
	EXPECT_EQ(entry->getHeight(), 2);
	// Cells are stored row by row: in this 3 wide grid (0, 1) is index 0 + 1 * 3 = 3, holding 4,
	// and (2, 1) is index 5, holding 6.
	EXPECT_EQ(entry->getCell(0, 0), 1);
	EXPECT_EQ(entry->getCell(2, 0), 3);
	EXPECT_EQ(entry->getCell(0, 1), 4);
	EXPECT_EQ(entry->getCell(2, 1), 6);
	// The first reference never fills a slot, even when it names a texture.
	EXPECT_EQ(entry->getSlotTexture(0), nullptr);
	EXPECT_EQ(entry->getSlotTexture(1), Textures[1]);
	EXPECT_EQ(entry->getSlotTexture(2), nullptr);
	EXPECT_EQ(entry->getSlotTexture(3), Textures[2]);
	EXPECT_EQ(entry->getMode(), 1);
	EXPECT_EQ(entry->getTexture(), Textures[3]);
	EXPECT_EQ(entry->getValue(), 2.5f);
	EXPECT_EQ(entry->getVector(), core::vector3df(1.f, 2.f, 3.f));
	entry->drop();
}

TEST_F(Metadata, RoomMeshEntryWithoutCellsOrWithAnUnknownMode)
{
	CVindelSerializer writer;
	writeRoomMesh(writer, 0, 0, {}, {}, 5);
	CVindelDeserializer* reader = createReader(writer);
	CVindelMetaDataEntryRoomMesh* entry = new CVindelMetaDataEntryRoomMesh();
	// Mode 2 differs from both the default 0 and the record's 5, so finding it afterwards shows
	// that an unknown mode leaves the old one alone.
	entry->setMode(2);
	entry->readRecord(reader);
	EXPECT_EQ(reader->readU32(), 0xC0FFEEu);
	reader->drop();
	EXPECT_EQ(entry->getWidth(), 0);
	EXPECT_EQ(entry->getMode(), 2);
	EXPECT_EQ(entry->getValue(), 2.5f);
	entry->drop();

	const CVindelMetaDataEntryRoomMesh fresh;
	EXPECT_EQ(fresh.getValue(), 1.5f);
	EXPECT_EQ(fresh.getMode(), 0);
}

TEST_F(Metadata, CellGridResizesOnlyToNewPositiveSizes)
{
	// Resizing to the same size keeps the contents, a zero or negative side is ignored, and a real
	// change clears the cells. Reading outside the grid gives 0.
	CVindelMetaDataEntryRoomMesh entry;
	entry.resizeCells(2, 2);
	entry.setCell(1, 1, 7);
	entry.resizeCells(2, 2);
	EXPECT_EQ(entry.getCell(1, 1), 7);
	entry.resizeCells(0, 4);
	entry.resizeCells(4, -1);
	EXPECT_EQ(entry.getWidth(), 2);
	entry.resizeCells(3, 2);
	EXPECT_EQ(entry.getCell(1, 1), 0);
	EXPECT_EQ(entry.getCell(5, 5), 0);
}

TEST_F(Metadata, RoomMeshEntryWithImpossibleSizesIsRefused)
{
	struct SCase
	{
		s32 Width;
		s32 Height;
	};
	// A 32-bit product alone cannot judge these sizes: -1 times -1 gives a plausible 1, and 100000
	// squared wraps to 1410065408.
	const SCase cases[] = {{-1, -1}, {-3, 2}, {100000, 100000}, {0x7FFFFFFF, 2}};
	for (const SCase& c : cases)
	{
		CVindelSerializer writer;
		// The enclosing chunk gives the reader a boundary to skip to, so it stands at the end
		// after the refusal despite the unread data.
		writer.beginChunk(EVCT_METADATA_ENTRY);
		writeRoomMesh(writer, c.Width, c.Height, {1, 2}, {}, 1);
		writer.endChunk();
		CVindelDeserializer* reader = createReader(writer);
		ASSERT_EQ(reader->readChunkHeader(), EVCT_METADATA_ENTRY);
		CVindelMetaDataEntryRoomMesh* entry = new CVindelMetaDataEntryRoomMesh();
		entry->readRecord(reader);
		EXPECT_EQ(reader->getBrokenChunkCount(), 1u) << c.Width << "x" << c.Height;
		EXPECT_EQ(entry->getWidth(), 0);
		EXPECT_TRUE(reader->isAtEnd());
		entry->drop();
		reader->drop();
	}
}

TEST_F(Metadata, ContainerRoundTripSkipsUnknownEntryTypes)
{
	CVindelSerializer writer;
	writer.beginChunk(EVCT_METADATA_LIST);
	writer.beginChunk(EVCT_METADATA_ENTRY);
	writer.writeS32(IVindelMetaDataEntry::TYPE_ROOM_MESH);
	writeRoomMesh(writer, 1, 1, {11}, {}, 0, false);
	writer.endChunk();
	// An entry type the container does not create, followed by a chunk with another tag: both are
	// passed over without counting as broken, and the two room meshes keep their order.
	writer.beginChunk(EVCT_METADATA_ENTRY);
	writer.writeS32(1);
	writer.writeU32(99);
	writer.endChunk();
	writer.beginChunk(EVCT_MATERIAL);
	writer.endChunk();
	writer.beginChunk(EVCT_METADATA_ENTRY);
	writer.writeS32(IVindelMetaDataEntry::TYPE_ROOM_MESH);
	writeRoomMesh(writer, 1, 1, {22}, {}, 0, false);
	writer.endChunk();
	writer.endChunk();

	CVindelDeserializer* reader = createReader(writer);
	ASSERT_EQ(reader->readChunkHeader(), EVCT_METADATA_LIST);
	CVindelMetaDataContainer container;
	container.readMetaData(reader);
	EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
	reader->drop();
	ASSERT_EQ(container.getEntryCount(), 2);
	EXPECT_EQ(static_cast<CVindelMetaDataEntryRoomMesh*>(container.getEntry(0))->getCell(0, 0), 11);
	EXPECT_EQ(static_cast<CVindelMetaDataEntryRoomMesh*>(container.getEntry(1))->getCell(0, 0), 22);

	// What the container writes reads back the same.
	CVindelSerializer rewritten;
	container.writeMetaData(&rewritten);
	reader = createReader(rewritten);
	ASSERT_EQ(reader->readChunkHeader(), EVCT_METADATA_LIST);
	CVindelMetaDataContainer copy;
	copy.readMetaData(reader);
	EXPECT_TRUE(reader->isAtEnd());
	reader->drop();
	ASSERT_EQ(copy.getEntryCount(), 2);
	EXPECT_EQ(static_cast<CVindelMetaDataEntryRoomMesh*>(copy.getEntry(1))->getCell(0, 0), 22);
}

TEST_F(Metadata, ContainerHoldsOneReferencePerEntry)
{
	CVindelMetaDataContainer container;
	EXPECT_EQ(container.createEntry(1), nullptr);
	IVindelMetaDataEntry* first = container.createEntry(0);
	IVindelMetaDataEntry* second = container.createEntry(0);
	container.addEntry(first);
	container.addEntry(nullptr);
	container.addEntry(second);
	// An entry may be listed twice, and each listing holds a reference: the creator's one plus two
	// makes 3. The null added above is not listed.
	container.addEntry(first);
	EXPECT_EQ(container.getEntryCount(), 3);
	EXPECT_EQ(first->getReferenceCount(), 3);
	EXPECT_EQ(container.getEntry(3), nullptr);
	EXPECT_EQ(container.getEntry(-1), nullptr);

	// Takes out just the first listing: first, second, first becomes second, first.
	container.removeEntry(first);
	EXPECT_EQ(container.getEntryCount(), 2);
	EXPECT_EQ(container.getEntry(0), second);
	EXPECT_EQ(container.getEntry(1), first);

	{
		// The second container holds its own references until the block ends, taking second from 2
		// to 3 and back.
		CVindelMetaDataContainer other;
		other.copyFrom(&container);
		EXPECT_EQ(other.getEntry(0), second);
		EXPECT_EQ(second->getReferenceCount(), 3);
		// Copying onto itself must not empty the list before reading from it.
		other.copyFrom(&other);
		EXPECT_EQ(other.getEntryCount(), 2);
	}
	EXPECT_EQ(second->getReferenceCount(), 2);
	first->drop();
	second->drop();
}

TEST_F(Metadata, RoomMeshCopyHasTheSameContent)
{
	CVindelMetaDataEntryRoomMesh* entry = new CVindelMetaDataEntryRoomMesh();
	entry->resizeCells(2, 3);
	entry->setCell(1, 2, 42);
	entry->setSlotTexture(20, Textures[1]);
	entry->setSlotTexture(0, Textures[2]);
	entry->setMode(2);
	entry->setTexture(Textures[3]);
	entry->setValue(-1.f);
	entry->setVector(core::vector3df(4.f, 5.f, 6.f));
	// Counted while the original holds the texture. The copy adds one reference and the original's
	// end removes one, so an equal count later shows that the copy holds its own.
	const s32 references = Textures[1]->getReferenceCount();
	CVindelMetaDataEntryRoomMesh* copy = static_cast<CVindelMetaDataEntryRoomMesh*>(entry->createCopy());
	entry->drop();
	EXPECT_EQ(copy->getHeight(), 3);
	EXPECT_EQ(copy->getCell(1, 2), 42);
	EXPECT_EQ(copy->getSlotTexture(20), Textures[1]);
	EXPECT_EQ(copy->getSlotTexture(0), nullptr);
	EXPECT_EQ(Textures[1]->getReferenceCount(), references);
	EXPECT_EQ(copy->getMode(), 2);
	EXPECT_EQ(copy->getTexture(), Textures[3]);
	EXPECT_EQ(copy->getValue(), -1.f);
	EXPECT_EQ(copy->getVector(), core::vector3df(4.f, 5.f, 6.f));
	copy->drop();
}
