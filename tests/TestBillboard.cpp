// The document's billboard node over the null driver: its record and flags, the size and its box,
// the attribute names and cloning.
#include "DocumentTestSupport.h"

#include "document/CVindelNodeRecordReader.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelBillboardSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace vindeltest;

namespace
{
// Tests obtain a billboard either by writing a node tree by hand and loading it through
// readBillboard, or from the node factory, and then check it through its getters. A pointer from
// readBillboard is borrowed from the scene, so it must not be dropped and is stale after
// Smgr->clear().
class Billboard : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		// Runs before any test body, because both the record reader and the factory are asked for
		// EVNT_BILLBOARD there.
		registerVindelSystemTypes();
	}

	//! Reads one "vbll" record with the given data and a material chunk after it.
	CVindelBillboardSceneNode* readBillboard(f32 width, f32 height, u8 flags)
	{
		CVindelSerializer writer;
		beginNodeTree(writer);
		SNodeRecord record;
		record.Type = EVNT_BILLBOARD;
		record.Position = core::vector3df(4.f, 5.f, 6.f);
		beginNodeRecord(writer, record);
		writer.beginChunk(EVCT_NODE_DATA);
		// This box matches none of the sizes used below: 12 by 6 is expected to give edges at 3 or
		// 4, not 9. A node that took its box from the record instead of its size would fail the
		// box test.
		writer.writeBox(core::aabbox3df(-9.f, -9.f, -9.f, 9.f, 9.f, 9.f));
		writer.writeF32(width);
		writer.writeF32(height);
		writer.writeU8(flags);
		writer.endChunk();
		video::SMaterial material;
		material.Lighting = false;
		material.MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
		writeMaterialChunk(writer, material);
		// The data chunk is already closed, so these three ends balance the chunks opened by
		// beginNodeTree and beginNodeRecord.
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		io::IReadFile* file = createFile(writer);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		// The reader goes on using the file after this, so it has to hold a reference of its own.
		file->drop();
		// The tree's header must be consumed first, as readNodeTree is called with the reader
		// standing inside that chunk.
		EXPECT_EQ(reader->readChunkHeader(), EVCT_NODE_TREE);
		CVindelNodeRecordReader(reader, Smgr).readNodeTree();
		reader->drop();
		// The search returns the first node of the type, or null if none was made, and the cast
		// passes null on. Callers therefore assert on the result and clear the scene before
		// reading another billboard.
		return dynamic_cast<CVindelBillboardSceneNode*>(
		    Smgr->getSceneNodeFromType(scene::ESCENE_NODE_TYPE(EVNT_BILLBOARD)));
	}

	// The caller owns the returned set and must drop it. The flags choose which attributes the
	// node writes: 0 gives IsVertical, while 8 leaves it out and gives the two Shade colours.
	io::IAttributes* attributesOf(scene::ISceneNode* node, s32 flags = 0)
	{
		io::IAttributes* attributes =
		    Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
		io::SAttributeReadWriteOptions options;
		options.Flags = flags;
		node->serializeAttributes(attributes, &options);
		return attributes;
	}

	void readAttributes(scene::ISceneNode* node, io::IAttributes* attributes, s32 flags = 0)
	{
		io::SAttributeReadWriteOptions options;
		options.Flags = flags;
		node->deserializeAttributes(attributes, &options);
	}
};
} // namespace

TEST_F(Billboard, TheFlagsByteSetsOccludesLightAndIsVertical)
{
	struct SCase
	{
		u8 Flags;
		bool OccludesLight, IsVertical;
	};
	// Bit 0 is occluding light and bit 1 is vertical, so 3 sets both. 0xFC sets only the other six
	// bits, which must change neither.
	const SCase cases[] = {
	    {0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {0xFC, false, false}};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(int(c.Flags));
		// Without this the lookup by type would find the billboard of the previous case again.
		Smgr->clear();
		CVindelBillboardSceneNode* billboard = readBillboard(12.f, 6.f, c.Flags);
		ASSERT_NE(billboard, nullptr);
		EXPECT_EQ(billboard->getOccludesLight(), c.OccludesLight);
		EXPECT_EQ(billboard->isVertical(), c.IsVertical);
		EXPECT_EQ(billboard->getSize(), core::dimension2df(12.f, 6.f));
		EXPECT_EQ(billboard->getPosition(), core::vector3df(4.f, 5.f, 6.f));
		// The material chunk after the data chunk reaches the one material.
		EXPECT_EQ(billboard->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
		EXPECT_FALSE(billboard->getMaterial(0).Lighting);
	}
}

TEST_F(Billboard, TheSizeDecidesTheBoxAndZeroBecomesOne)
{
	struct SCase
	{
		f32 Width, Height;
		u8 Flags;
		core::dimension2df Size;
		core::aabbox3df Box;
	};
	// A free billboard gets a cube reaching a third of the mean of width and height: (12 + 6) / 2
	// / 3 = 3. A vertical one reaches a third of the width in X and Z and a third of the height in
	// Y: 12 / 3 = 4 and 6 / 3 = 2. A zero side counts as 1 before this, so 0 by 5 gives (1 + 5) /
	// 2 / 3 = 1.
	const SCase cases[] = {
	    {12.f, 6.f, 0, core::dimension2df(12.f, 6.f), core::aabbox3df(-3.f, -3.f, -3.f, 3.f, 3.f, 3.f)},
	    {12.f, 6.f, 2, core::dimension2df(12.f, 6.f), core::aabbox3df(-4.f, -2.f, -4.f, 4.f, 2.f, 4.f)},
	    {0.f, 5.f, 0, core::dimension2df(1.f, 5.f), core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f)},
	    {3.f, 0.f, 2, core::dimension2df(3.f, 1.f),
	     core::aabbox3df(-1.f, -1.f / 3.f, -1.f, 1.f, 1.f / 3.f, 1.f)},
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " flags " << int(c.Flags));
		Smgr->clear();
		CVindelBillboardSceneNode* billboard = readBillboard(c.Width, c.Height, c.Flags);
		ASSERT_NE(billboard, nullptr);
		EXPECT_EQ(billboard->getSize(), c.Size);
		// The edges are thirds, which floats cannot always hold exactly, so they are compared with
		// a tolerance.
		EXPECT_TRUE(billboard->getBoundingBox().MinEdge.equals(c.Box.MinEdge));
		EXPECT_TRUE(billboard->getBoundingBox().MaxEdge.equals(c.Box.MaxEdge));
	}

	// Turning the flag changes the box without a new size.
	Smgr->clear();
	CVindelBillboardSceneNode* billboard = readBillboard(12.f, 6.f, 0);
	billboard->setVertical(true);
	EXPECT_EQ(billboard->getBoundingBox(), core::aabbox3df(-4.f, -2.f, -4.f, 4.f, 2.f, 4.f));
}

TEST_F(Billboard, TheFactoryDefaultsAndTheRecordWrittenBack)
{
	scene::ISceneNode* made = CVindelNodeFactory::createNode(EVNT_BILLBOARD, Smgr->getRootSceneNode(), Smgr,
	                                                         7, core::vector3df(1.f, 2.f, 3.f));
	CVindelBillboardSceneNode* billboard = dynamic_cast<CVindelBillboardSceneNode*>(made);
	ASSERT_NE(billboard, nullptr);
	EXPECT_EQ(billboard->getSize(), core::dimension2df(10.f, 10.f));
	EXPECT_EQ(billboard->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	video::SColor top, bottom;
	billboard->getColor(top, bottom);
	EXPECT_EQ(top, video::SColor(0xFFFFFFFF));
	EXPECT_EQ(bottom, video::SColor(0xFFFFFFFF));
	EXPECT_FALSE(billboard->getOccludesLight());
	EXPECT_FALSE(billboard->isVertical());

	billboard->setOccludesLight(true);
	billboard->setSize(core::dimension2df(8.f, 4.f));
	CVindelSerializer writer;
	billboard->writeRecord(&writer);
	io::IReadFile* file = createFile(writer);
	CVindelDeserializer reader(file, Device, nullptr);
	file->drop();
	// The values have to be read in the order they were written: box, width, height, flags. The
	// flags byte is 1 because only occluding light was switched on.
	EXPECT_EQ(reader.readBox(), billboard->getBoundingBox());
	EXPECT_FLOAT_EQ(reader.readF32(), 8.f);
	EXPECT_FLOAT_EQ(reader.readF32(), 4.f);
	EXPECT_EQ(reader.readU8(), 1);
	EXPECT_TRUE(reader.isAtEnd());
	// The factory handed over a reference, which is released only after the last use of the node.
	made->drop();
}

TEST_F(Billboard, AttributesForThePlayerAndForTheEditor)
{
	CVindelBillboardSceneNode* billboard = readBillboard(12.f, 6.f, 1);
	ASSERT_NE(billboard, nullptr);
	io::IAttributes* player = attributesOf(billboard);
	EXPECT_FLOAT_EQ(player->getAttributeAsFloat("Width"), 12.f);
	EXPECT_FLOAT_EQ(player->getAttributeAsFloat("Height"), 6.f);
	EXPECT_TRUE(player->getAttributeAsBool("OccludesLight"));
	EXPECT_FALSE(player->getAttributeAsBool("IsVertical"));
	EXPECT_FALSE(player->existsAttribute("Shade_Top"));
	player->setAttribute("IsVertical", true);
	// A zero height must become 1 on this path too, just as it does from a record. With the width
	// of 12 and the vertical flag, the box then reaches 4, 1/3 and 4.
	player->setAttribute("Height", 0.f);
	readAttributes(billboard, player);
	player->drop();
	EXPECT_TRUE(billboard->isVertical());
	EXPECT_EQ(billboard->getSize(), core::dimension2df(12.f, 1.f));
	EXPECT_TRUE(billboard->getBoundingBox().MaxEdge.equals(core::vector3df(4.f, 1.f / 3.f, 4.f)));

	io::IAttributes* editor = attributesOf(billboard, 8);
	// The billboard was made vertical by the player's set above. As this set lacks the flag,
	// reading it back must not reset it to false, which the last check of the test confirms.
	EXPECT_FALSE(editor->existsAttribute("IsVertical"));
	EXPECT_EQ(editor->getAttributeAsColor("Shade_Top"), video::SColor(0xFFFFFFFF));
	editor->setAttribute("Shade_Top", video::SColor(0xFF102030));
	editor->setAttribute("Shade_Down", video::SColor(0xFF405060));
	readAttributes(billboard, editor, 8);
	editor->drop();
	video::SColor top, bottom;
	billboard->getColor(top, bottom);
	EXPECT_EQ(top, video::SColor(0xFF102030));
	EXPECT_EQ(bottom, video::SColor(0xFF405060));
	EXPECT_TRUE(billboard->isVertical()) << "the editor's set leaves the flags alone";
}

TEST_F(Billboard, ACloneCopiesSizeFlagsColoursAndMaterial)
{
	CVindelBillboardSceneNode* billboard = readBillboard(12.f, 6.f, 3);
	ASSERT_NE(billboard, nullptr);
	// The record carries no colours, so they are set here to values other than the default white;
	// a clone that left them out would show.
	billboard->setColor(video::SColor(0xFF00FF00), video::SColor(0xFF0000FF));
	CVindelBillboardSceneNode* copy = dynamic_cast<CVindelBillboardSceneNode*>(billboard->clone());
	ASSERT_NE(copy, nullptr);
	// clone is called without a parent, and the copy must then land under the parent of its
	// source.
	EXPECT_EQ(copy->getParent(), billboard->getParent());
	EXPECT_EQ(copy->getSize(), billboard->getSize());
	EXPECT_EQ(copy->getBoundingBox(), billboard->getBoundingBox());
	EXPECT_TRUE(copy->getOccludesLight());
	EXPECT_TRUE(copy->isVertical());
	EXPECT_EQ(copy->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
	video::SColor top, bottom;
	copy->getColor(top, bottom);
	EXPECT_EQ(top, video::SColor(0xFF00FF00));
	EXPECT_EQ(bottom, video::SColor(0xFF0000FF));
}
