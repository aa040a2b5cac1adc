// The document's dummy transformation node over the null driver: its matrix places its children,
// whatever its position fields say.
#include "DocumentTestSupport.h"

#include "document/CVindelNodeRecordReader.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelDummyTransformationSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace vindeltest;

namespace
{
// The tests read their nodes from records, so the system types must be registered in SetUp before
// any of them runs. Without that there would be no factory for the dummy type.
class DummyNode : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		registerVindelSystemTypes();
	}

	//! A "vdyt" record with the matrix and a child record holding a dummy of its own, identity.
	CVindelDummyTransformationSceneNode* readDummyWithChild(const core::matrix4& matrix, u32 culling)
	{
		CVindelSerializer writer;
		beginNodeTree(writer);
		SNodeRecord record;
		record.Type = EVNT_DUMMY_TRANSFORMATION;
		record.Culling = culling;
		record.Position = core::vector3df(0.f, 0.f, 0.f);
		// A rotation that disagrees with the matrix, so that a test can tell which of the two
		// places the children.
		record.Rotation = core::vector3df(0.f, 45.f, 0.f);
		beginNodeRecord(writer, record);
		writer.beginChunk(EVCT_NODE_DATA);
		writer.writeBox(core::aabbox3df(-3.f, -3.f, -3.f, 3.f, 3.f, 3.f));
		writer.writeMatrix(matrix);
		writer.endChunk();
		SNodeRecord childRecord;
		childRecord.Type = EVNT_DUMMY_TRANSFORMATION;
		childRecord.Id = 5;
		beginNodeRecord(writer, childRecord);
		writer.beginChunk(EVCT_NODE_DATA);
		writer.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
		writer.writeMatrix(core::matrix4());
		writer.endChunk();
		// Closes the child, its parent and the two chunks that beginNodeTree opens.
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		io::IReadFile* file = createFile(writer);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		EXPECT_EQ(reader->readChunkHeader(), EVCT_NODE_TREE);
		// The nodes are created in Smgr, which owns them. The returned pointer is borrowed and
		// must not be dropped.
		CVindelNodeRecordReader(reader, Smgr).readNodeTree();
		reader->drop();
		// Both nodes have the same type. The search starts at the root and meets the parent before
		// its child, so the outer dummy is returned, or null if nothing was read.
		return dynamic_cast<CVindelDummyTransformationSceneNode*>(
		    Smgr->getSceneNodeFromType(scene::ESCENE_NODE_TYPE(EVNT_DUMMY_TRANSFORMATION)));
	}
};
} // namespace

TEST_F(DummyNode, TheStoredMatrixPlacesTheChildrenInsteadOfThePosition)
{
	core::matrix4 shift;
	shift.setTranslation(core::vector3df(5.f, 0.f, 0.f));
	CVindelDummyTransformationSceneNode* dummy = readDummyWithChild(shift, scene::EAC_BOX);
	ASSERT_NE(dummy, nullptr);
	scene::ISceneNode* child = Smgr->getSceneNodeFromId(5);
	ASSERT_NE(child, nullptr);
	ASSERT_EQ(child->getParent(), dummy);
	// Absolute positions are worked out during OnAnimate, so it has to run before they are
	// compared. The child's own matrix is the identity, which leaves just the parent's shift of 5
	// in x.
	Smgr->getRootSceneNode()->OnAnimate(0);
	EXPECT_EQ(child->getAbsolutePosition(), core::vector3df(5.f, 0.f, 0.f));
	// The record's rotation is kept as a field but turns nothing.
	EXPECT_EQ(dummy->getRotation(), core::vector3df(0.f, 45.f, 0.f));
	EXPECT_EQ(dummy->getRelativeTransformation(), shift);
	EXPECT_EQ(dummy->getBoundingBox(), core::aabbox3df(-3.f, -3.f, -3.f, 3.f, 3.f, 3.f));
	// The header's culling is applied like any node's; a new dummy starts with none.
	EXPECT_EQ(dummy->getAutomaticCulling(), scene::EAC_BOX);
	// Lives on the stack without a parent, so nothing else refers to it and it must not be
	// dropped.
	CVindelDummyTransformationSceneNode fresh(nullptr, Smgr, -1);
	EXPECT_EQ(fresh.getAutomaticCulling(), scene::EAC_OFF);
	EXPECT_EQ(fresh.getBoundingBox(), core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));

	// The matrix can be changed in place, as joints do.
	dummy->getRelativeTransformationMatrix().setTranslation(core::vector3df(0.f, 0.f, -2.f));
	// Changing the matrix does not move the child by itself. The next pass replaces the old shift,
	// so x goes back to 0 and z becomes -2.
	Smgr->getRootSceneNode()->OnAnimate(0);
	EXPECT_EQ(child->getAbsolutePosition(), core::vector3df(0.f, 0.f, -2.f));
}

TEST_F(DummyNode, TheRecordAndTheCloneKeepTheMatrix)
{
	core::matrix4 turn;
	turn.setRotationDegrees(core::vector3df(0.f, 90.f, 0.f));
	// Setting the translation leaves the rotation part alone, so the matrix carries both and a
	// loss of either would show.
	turn.setTranslation(core::vector3df(1.f, 2.f, 3.f));
	CVindelDummyTransformationSceneNode* dummy = readDummyWithChild(turn, scene::EAC_OFF);
	ASSERT_NE(dummy, nullptr);

	CVindelSerializer writer;
	// writeRecord writes the box and then the matrix, without a chunk header around them, so the
	// values are read back directly and in that order.
	dummy->writeRecord(&writer);
	io::IReadFile* file = createFile(writer);
	CVindelDeserializer reader(file, Device, nullptr);
	file->drop();
	EXPECT_EQ(reader.readBox(), dummy->getBoundingBox());
	EXPECT_EQ(reader.readMatrix(), turn);
	EXPECT_TRUE(reader.isAtEnd());

	CVindelDummyTransformationSceneNode* copy =
	    dynamic_cast<CVindelDummyTransformationSceneNode*>(dummy->clone());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->getRelativeTransformation(), turn);
	EXPECT_EQ(copy->getBoundingBox(), dummy->getBoundingBox());
	// The one child is a copy of the nested dummy that readDummyWithChild put below the original.
	EXPECT_EQ(copy->getChildren().size(), 1u) << "children are cloned with it";
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes();
	copy->serializeAttributes(attributes);
	// These two attributes belong to the base scene node, so finding them shows that its part is
	// written as well.
	EXPECT_TRUE(attributes->existsAttribute("Name"));
	EXPECT_TRUE(attributes->existsAttribute("Visible"));
	attributes->drop();
}
