/*
 * Builds node tree chunks by hand, reads them into a second scene manager and checks the nodes,
 * materials, behaviours, metadata and references that come out. Test nodes and behaviours are
 * registered under real type ids, and their payload numbers show which record reached which
 * object. Chunks nest, so each one begun must be ended, innermost first. The order within a record
 * matters too: a node exists only once its data chunk has been read, and parts written before that
 * are lost. One test instead fills the first scene manager and sends it through the writer,
 * checking writer and reader against each other.
 */
#include "DocumentTestSupport.h"

#include "document/CVindelMetaDataEntryRoomMesh.h"
#include "document/CVindelNodeRecordReader.h"
#include "document/CVindelNodeRecordWriter.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;
using namespace vindeltest;

namespace
{
// The fixture registers no node type under this id, so the reader can't create a node for it.
const u32 UNKNOWN_TYPE = MAKE_IRR_ID('z', 'z', 'z', 'z');

class NodeRecords : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		// A scene manager of its own, with no content copied, keeps what is read apart from what a
		// test builds in Smgr.
		Target = Smgr->createNewSceneManager(false);
	}
	void TearDown() override
	{
		// Made from the base's scene manager, so it goes before the base takes that down.
		Target->drop();
		DocumentTest::TearDown();
	}

	//! Reads the node tree chunk the writer holds into Target.
	void readTree(const CVindelSerializer& writer)
	{
		io::IReadFile* file = createFile(writer);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		// The reader holds its own reference to the file and is used after this.
		file->drop();
		// The tag is read here because readNodeTree expects to stand inside the chunk. A failed
		// check leaves only this helper, not the test that called it.
		ASSERT_EQ(reader->readChunkHeader(), EVCT_NODE_TREE);
		CVindelNodeRecordReader(reader, Target).readNodeTree();
		// The whole chunk must be used up, including the parts the reader skipped.
		EXPECT_TRUE(reader->isAtEnd());
		reader->drop();
	}

	scene::ISceneNode* root() const { return Target->getRootSceneNode(); }

	// Children come in the order they were attached, which for a read tree is the order of their
	// records. Returns null past the last child, and also for a child that isn't a test node.
	static CTestNode* childAt(scene::ISceneNode* parent, u32 index)
	{
		const core::list<scene::ISceneNode*>& children = parent->getChildren();
		core::list<scene::ISceneNode*>::ConstIterator it = children.begin();
		for (u32 i = 0; i < index && it != children.end(); ++i)
			++it;
		return it == children.end() ? nullptr : dynamic_cast<CTestNode*>(*it);
	}

	// Shininess serves as a label here: it tells which written material ended up in which slot.
	static video::SMaterial materialWithShininess(f32 shininess)
	{
		video::SMaterial material;
		material.Shininess = shininess;
		return material;
	}

	// Fields not set here keep the record's defaults; tests change them afterwards where they
	// matter.
	static SNodeRecord record(u32 type, s32 id, const c8* name)
	{
		SNodeRecord r;
		r.Type = type;
		r.Id = id;
		r.Name = name;
		return r;
	}

	scene::ISceneManager* Target = nullptr;
	// These registrations last as long as the fixture, so each test starts with the same known
	// types. The second number is how many materials a created node has.
	CScopedNodeType Billboards{EVNT_BILLBOARD, createTestNode<EVNT_BILLBOARD, 3>};
	CScopedNodeType Meshes{EVNT_MESH, createTestNode<EVNT_MESH, 1>};
	CScopedNodeType Water{EVNT_WATER, createTestNode<EVNT_WATER, 1>};
	// Of the behaviour types the tests below write, these two are known throughout; 99, 119 and
	// 150 are not.
	CScopedBehaviourType Rotation{100, createTestBehaviour<100>};
	CScopedBehaviourType CameraFps{104, createTestBehaviour<104>};
};
} // namespace

TEST_F(NodeRecords, TheRootRecordNamesTheRootAndSetsTheAmbientLight)
{
	CVindelSerializer writer;
	writer.beginChunk(EVCT_NODE_TREE);
	SNodeRecord rootRecord = record(ROOT_TYPE, 77, "scene root");
	// Position and id are written so that the checks can show they are ignored: the root stays at
	// the origin and keeps its own id. Name and culling are taken over.
	rootRecord.Position = core::vector3df(5.f, 6.f, 7.f);
	rootRecord.Culling = scene::EAC_OFF;
	beginNodeRecord(writer, rootRecord);
	// For the root, node data is just a colour, the ambient light, and not the data of a test
	// node.
	writer.beginChunk(EVCT_NODE_DATA);
	writer.writeColorf(video::SColorf(0.2f, 0.2f, 0.2f, 1.f));
	writer.endChunk();
	writeTestBehaviour(writer, 100, 9);
	writer.endChunk();
	writer.beginChunk(EVCT_SCENE); // other tags in a node tree are skipped
	writer.endChunk();
	writer.endChunk();
	readTree(writer);

	const video::SColorf ambient = Target->getAmbientLight();
	EXPECT_FLOAT_EQ(ambient.r, 0.2f);
	EXPECT_FLOAT_EQ(ambient.g, 0.2f);
	EXPECT_FLOAT_EQ(ambient.b, 0.2f);
	EXPECT_FLOAT_EQ(ambient.a, 1.f);
	EXPECT_STREQ(root()->getName(), "scene root");
	EXPECT_EQ(root()->getAutomaticCulling(), scene::EAC_OFF);
	EXPECT_EQ(root()->getPosition(), core::vector3df(0.f, 0.f, 0.f));
	EXPECT_NE(root()->getID(), 77);
	// A behaviour of the root record belongs to the root.
	ASSERT_EQ(root()->getAnimators().size(), 1u);
	EXPECT_EQ(static_cast<CTestBehaviour*>(*root()->getAnimators().begin())->Payload, 9);
}

TEST_F(NodeRecords, TheHeaderIsAppliedToTheCreatedNode)
{
	CVindelSerializer writer;
	beginNodeTree(writer);
	SNodeRecord node = record(EVNT_BILLBOARD, 12, "sign");
	node.Position = core::vector3df(1.f, 2.f, 3.f);
	node.Rotation = core::vector3df(0.f, 90.f, 0.f);
	node.Scale = core::vector3df(2.f, 2.f, 2.f);
	// Any value but 0 means visible, not just 1.
	node.Visible = 2;
	node.Culling = scene::EAC_FRUSTUM_SPHERE;
	beginNodeRecord(writer, node);
	writeTestNodeData(writer, 4242);
	writer.endChunk();
	SNodeRecord hidden = record(EVNT_BILLBOARD, 13, "hidden");
	hidden.Visible = 0;
	beginNodeRecord(writer, hidden);
	writeTestNodeData(writer, 1);
	writer.endChunk();
	// beginNodeTree opened two chunks, the tree and the root's record. These last two calls close
	// them, the record first.
	writer.endChunk();
	writer.endChunk();
	readTree(writer);

	ASSERT_EQ(root()->getChildren().size(), 2u);
	CTestNode* sign = childAt(root(), 0);
	ASSERT_NE(sign, nullptr);
	EXPECT_EQ(sign->getID(), 12);
	EXPECT_STREQ(sign->getName(), "sign");
	EXPECT_EQ(sign->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_EQ(sign->getRotation(), core::vector3df(0.f, 90.f, 0.f));
	EXPECT_EQ(sign->getScale(), core::vector3df(2.f, 2.f, 2.f));
	EXPECT_TRUE(sign->isVisible());
	EXPECT_EQ(sign->getAutomaticCulling(), scene::EAC_FRUSTUM_SPHERE);
	EXPECT_EQ(sign->Payload, 4242);
	// The absolute transformation is up to date when the node reads its record.
	EXPECT_EQ(sign->getAbsolutePosition(), core::vector3df(1.f, 2.f, 3.f));
	// The parent is the only holder left, so the reader gave up its own reference after creating
	// the node.
	EXPECT_EQ(sign->getReferenceCount(), 1);
	EXPECT_FALSE(childAt(root(), 1)->isVisible());
}

TEST_F(NodeRecords, MaterialChunksCountFromTheFirstOneEvenBeforeTheNodeExists)
{
	CVindelSerializer writer;
	beginNodeTree(writer);
	beginNodeRecord(writer, record(EVNT_BILLBOARD, 1, "b"));
	// This chunk has index 0 but comes before the node data, so there is no node to take it. It
	// still counts: the chunks with 2 and 3 go to slots 1 and 2, the one with 4 has index 3 and
	// finds no slot, and slot 0 keeps its default of 0.
	writeMaterialChunk(writer, materialWithShininess(1.f));
	writeTestNodeData(writer, 0);
	writeMaterialChunk(writer, materialWithShininess(2.f));
	writeMaterialChunk(writer, materialWithShininess(3.f));
	writeMaterialChunk(writer, materialWithShininess(4.f)); // beyond the three materials
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	readTree(writer);

	CTestNode* node = childAt(root(), 0);
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node->Materials[0].Shininess, 0.f);
	EXPECT_EQ(node->Materials[1].Shininess, 2.f);
	EXPECT_EQ(node->Materials[2].Shininess, 3.f);
}

TEST_F(NodeRecords, AnUnknownTypeMakesNoNodeAndItsChildrenJoinItsParent)
{
	CVindelSerializer writer;
	beginNodeTree(writer, video::SColorf(0.5f, 0.5f, 0.5f, 1.f));
	beginNodeRecord(writer, record(EVNT_BILLBOARD, 1, "depth 1"));
	writeTestNodeData(writer, 1);
	// This record yields no node, yet its child records are still read. They are attached to
	// "depth 1", the nearest node above them.
	beginNodeRecord(writer, record(UNKNOWN_TYPE, 2, "depth 2"));
	writer.beginChunk(EVCT_NODE_DATA);
	writer.writeColorf(video::SColorf(0.9f, 0.9f, 0.9f, 1.f)); // no ambient light below the root
	writer.endChunk();
	// Belongs to the unknown record and is lost with it; it must not land on the parent, whose
	// behaviour list is checked to be empty.
	writeTestBehaviour(writer, 100, 5);
	beginNodeRecord(writer, record(EVNT_BILLBOARD, 3, "first"));
	writeTestNodeData(writer, 3);
	writer.endChunk();
	beginNodeRecord(writer, record(EVNT_BILLBOARD, 4, "second"));
	writeTestNodeData(writer, 4);
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	readTree(writer);

	CTestNode* depth1 = childAt(root(), 0);
	ASSERT_NE(depth1, nullptr);
	ASSERT_EQ(depth1->getChildren().size(), 2u);
	EXPECT_STREQ(childAt(depth1, 0)->getName(), "first");
	EXPECT_STREQ(childAt(depth1, 1)->getName(), "second");
	EXPECT_TRUE(depth1->getAnimators().empty());
	// Still the root's 0.5, not the 0.9 written further down.
	EXPECT_FLOAT_EQ(Target->getAmbientLight().r, 0.5f);
}

TEST_F(NodeRecords, BehavioursOfUnknownTypesAreSkipped)
{
	CVindelSerializer writer;
	beginNodeTree(writer);
	beginNodeRecord(writer, record(EVNT_BILLBOARD, 1, "b"));
	writeTestBehaviour(writer, 100, 0); // before the node exists: skipped
	writeTestNodeData(writer, 0);
	writeTestBehaviour(writer, 100, 10);
	writeTestBehaviour(writer, 150, 11);
	writeTestBehaviour(writer, 99, 12);
	writeTestBehaviour(writer, 119, 13);
	writeTestBehaviour(writer, 104, 14);
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	readTree(writer);

	CTestNode* node = childAt(root(), 0);
	ASSERT_NE(node, nullptr);
	std::vector<s32> found;
	const core::list<scene::ISceneNodeAnimator*>& behaviours = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = behaviours.begin();
	     it != behaviours.end(); ++it)
	{
		const CTestBehaviour* behaviour = static_cast<const CTestBehaviour*>(*it);
		// Packs type and payload into one number, so one comparison checks both as well as the
		// order: type 100 with payload 10 gives 100010.
		found.push_back(behaviour->Type * 1000 + behaviour->Payload);
		// The node alone holds the behaviour once the reader is done with it.
		EXPECT_EQ(behaviour->getReferenceCount(), 1);
	}
	EXPECT_EQ(found, (std::vector<s32>{100010, 104014}));
}

TEST_F(NodeRecords, OnlyThePlainMeshTypeReadsItsFirstMetadataList)
{
	// Writes a metadata list with one entry whose width marks it, so the test can tell which of
	// several lists was read.
	auto writeMetaData = [](CVindelSerializer& writer, s32 width)
	{
		CVindelMetaDataContainer container;
		CVindelMetaDataEntryRoomMesh* entry = new CVindelMetaDataEntryRoomMesh();
		entry->resizeCells(width, 1);
		container.addEntry(entry);
		entry->drop();
		container.writeMetaData(&writer);
	};
	CVindelSerializer writer;
	beginNodeTree(writer);
	beginNodeRecord(writer, record(EVNT_MESH, 1, "mesh"));
	writeMetaData(writer, 5); // before the node: skipped
	writeTestNodeData(writer, 0);
	writeMetaData(writer, 2);
	// A second list on the same node: it is skipped and not merged, so the mesh ends with one
	// entry of width 2.
	writeMetaData(writer, 3);
	writer.endChunk();
	beginNodeRecord(writer, record(EVNT_WATER, 2, "water"));
	writeTestNodeData(writer, 0);
	// Written after the node data, where a plain mesh would take it. The water type doesn't,
	// although its test node is able to hold entries.
	writeMetaData(writer, 4);
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	readTree(writer);

	CTestNode* mesh = childAt(root(), 0);
	CTestNode* water = childAt(root(), 1);
	ASSERT_TRUE(mesh && water);
	ASSERT_EQ(mesh->getEntryCount(), 1);
	EXPECT_EQ(static_cast<CVindelMetaDataEntryRoomMesh*>(mesh->getEntry(0))->getWidth(), 2);
	EXPECT_EQ(water->getEntryCount(), 0);
}

TEST_F(NodeRecords, ReferencesResolveOnceTheSubtreeExists)
{
	CVindelSerializer writer;
	beginNodeTree(writer);
	beginNodeRecord(writer, record(EVNT_BILLBOARD, 1, "owner"));
	// The last argument is the id of the node to refer to. Node 30 comes two records later, so the
	// reference can't be found while the owner's own data is being read.
	writeTestNodeData(writer, 0, 30);
	beginNodeRecord(writer, record(EVNT_BILLBOARD, 20, "child"));
	writeTestNodeData(writer, 0, 99); // names no node
	beginNodeRecord(writer, record(EVNT_BILLBOARD, 30, "grandchild"));
	writeTestNodeData(writer, 0);
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	readTree(writer);

	CTestNode* owner = childAt(root(), 0);
	ASSERT_NE(owner, nullptr);
	CTestNode* child = childAt(owner, 0);
	CTestNode* grandchild = childAt(child, 0);
	// Resolved once, although the owner is part of the root's subtree as well as the top of its
	// own. By then its child was already attached.
	EXPECT_EQ(owner->ResolveCount, 1u);
	EXPECT_EQ(owner->ChildrenAtResolve, 1u);
	EXPECT_EQ(owner->Referenced, grandchild);
	// An id that belongs to no node gives null and doesn't stop the rest of the tree from being
	// read.
	EXPECT_EQ(child->Referenced, nullptr);
	EXPECT_EQ(grandchild->ResolveCount, 1u);
}

TEST_F(NodeRecords, WrittenTreesReadBackWithEveryPart)
{
	// Known in this test only; the registration ends with the scope.
	CScopedBehaviourType collision{103, createTestBehaviour<103>};
	Smgr->setAmbientLight(video::SColorf(0.1f, 0.2f, 0.3f, 1.f));
	Smgr->getRootSceneNode()->setName("root name");
	CTestNode* parent =
	    new CTestNode(Smgr->getRootSceneNode(), Smgr, 5, EVNT_BILLBOARD, 3, core::vector3df(1, 2, 3));
	parent->setName("parent");
	parent->setRotation(core::vector3df(10.f, 20.f, 30.f));
	parent->setVisible(false);
	parent->Payload = 55;
	// The last slot is used, so all the materials before it must be written and counted correctly
	// for these values to arrive in place.
	parent->Materials[2].Shininess = 7.f;
	parent->Materials[2].ZBuffer = 7;
	CTestBehaviour* behaviour = new CTestBehaviour(103);
	behaviour->Payload = 66;
	parent->addAnimator(behaviour);
	behaviour->drop();
	CTestNode* mesh = new CTestNode(parent, Smgr, 6, EVNT_MESH, 1, core::vector3df(0, 0, 0));
	CVindelMetaDataEntryRoomMesh* entry = new CVindelMetaDataEntryRoomMesh();
	entry->resizeCells(2, 2);
	// The far corner of a 2 by 2 grid: a reader that mixed up the size or the cell order would not
	// find the 9 there.
	entry->setCell(1, 1, 9);
	mesh->addEntry(entry);
	entry->drop();
	// Dropping is fine here because the parent holds the mesh and the root holds the parent.
	mesh->drop();
	parent->drop();

	CVindelSerializer writer;
	// Writes the tree chunk together with its header, which readTree then expects to find.
	CVindelNodeRecordWriter(&writer).writeNodeTree(Smgr);
	readTree(writer);

	EXPECT_FLOAT_EQ(Target->getAmbientLight().b, 0.3f);
	EXPECT_STREQ(root()->getName(), "root name");
	CTestNode* readParent = childAt(root(), 0);
	ASSERT_NE(readParent, nullptr);
	EXPECT_EQ(readParent->getID(), 5);
	EXPECT_STREQ(readParent->getName(), "parent");
	EXPECT_EQ(readParent->getPosition(), core::vector3df(1, 2, 3));
	EXPECT_EQ(readParent->getRotation(), core::vector3df(10.f, 20.f, 30.f));
	EXPECT_FALSE(readParent->isVisible());
	EXPECT_EQ(readParent->Payload, 55);
	EXPECT_EQ(readParent->Materials[2].Shininess, 7.f);
	EXPECT_EQ(readParent->Materials[2].ZBuffer, 7);
	ASSERT_EQ(readParent->getAnimators().size(), 1u);
	EXPECT_EQ(static_cast<CTestBehaviour*>(*readParent->getAnimators().begin())->Payload, 66);
	CTestNode* readMesh = childAt(readParent, 0);
	ASSERT_NE(readMesh, nullptr);
	ASSERT_EQ(readMesh->getEntryCount(), 1);
	EXPECT_EQ(static_cast<CVindelMetaDataEntryRoomMesh*>(readMesh->getEntry(0))->getCell(1, 1), 9);
}

TEST_F(NodeRecords, ARecordShorterThanItsReaderNeverReadsItsSiblingsBytes)
{
	// A behaviour chunk with its type and no record, then an intact one: the first reads its
	// default, and the second keeps its own payload instead of having been read as the first's.
	CVindelSerializer writer;
	beginNodeTree(writer);
	beginNodeRecord(writer, record(EVNT_BILLBOARD, 1, "b"));
	writeTestNodeData(writer, 0);
	// Holds only the type number. The behaviour is still created, and its attempt to read a
	// payload must stop at the chunk's end.
	writer.beginChunk(EVCT_BEHAVIOUR);
	writer.writeU32(100);
	writer.endChunk();
	writeTestBehaviour(writer, 104, 14);
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	readTree(writer);

	CTestNode* node = childAt(root(), 0);
	ASSERT_NE(node, nullptr);
	std::vector<s32> found;
	const core::list<scene::ISceneNodeAnimator*>& behaviours = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = behaviours.begin();
	     it != behaviours.end(); ++it)
	{
		const CTestBehaviour* behaviour = static_cast<const CTestBehaviour*>(*it);
		found.push_back(behaviour->Type * 1000 + behaviour->Payload);
	}
	// 100000 is type 100 with the default payload 0. Had the first behaviour read on past its
	// chunk, it would have taken bytes of the second, and 104014 would not have come out whole.
	EXPECT_EQ(found, (std::vector<s32>{100000, 104014}));
}
