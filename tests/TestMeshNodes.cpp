// The "vmsh" node over the null driver: its record, owned mesh and materials, flags, metadata,
// attributes and clones.
#include "DocumentTestSupport.h"
#include "TestMeshRecordsSupport.h"

#include <fstream>

#include "document/CVindelDocument.h"
#include "document/CVindelMetaDataContainer.h"
#include "document/CVindelNodeRecordWriter.h"
#include "document/IVindelMetaDataEntry.h"
#include "engine/VindelNodeTypes.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace vindeltest;
using namespace meshtest;

namespace
{
// Builds documents with one "vmsh" node in memory, loads them and checks what the node holds,
// including after it is written out again or cloned. SMeshNodeFlags sets the switches for
// writeMeshNode(), which nests the mesh and its name in the data chunk and lets a test add chunks
// on either side. loadNode() wraps that record in a scene, and load() returns the node found in
// the loaded document. The documents stay in the fixture's list until TearDown, so those nodes
// last as long as the test. The test of where materials come from needs no document and builds its
// meshes with createQuads().
struct SMeshNodeFlags
{
	bool ReadOnlyMaterials = false;
	bool Fourth = true;
	bool Collision = true;
	bool OccludesLight = true;
};

//! A "vmsh" record; before writes chunks ahead of the data chunk, after behind it.
void writeMeshNode(CVindelSerializer& w, const SMeshNodeFlags& flags, u32 buffers, const c8* meshName,
                   const std::function<void(CVindelSerializer&)>& before = nullptr,
                   const std::function<void(CVindelSerializer&)>& after = nullptr)
{
	// These values come back in the checks of the first test and the clone test, so a change here
	// has to be made there as well.
	SNodeRecord record;
	record.Type = EVNT_MESH;
	record.Id = 21;
	record.Name = "floor";
	record.Position = core::vector3df(1.f, 2.f, 3.f);
	record.Rotation = core::vector3df(0.f, 90.f, 0.f);
	record.Scale = core::vector3df(2.f, 2.f, 2.f);
	beginNodeRecord(w, record);
	// Runs inside the node's record but ahead of its data chunk, the place for chunks that arrive
	// before the node can take them.
	if (before)
		before(w);
	w.beginChunk(EVCT_NODE_DATA);
	w.writeBox(core::aabbox3df(-5.f, -5.f, 0.f, 5.f, 5.f, 0.f));
	// The four switches carry no names in the chunk; their order alone tells them apart.
	w.writeBool(flags.ReadOnlyMaterials);
	w.writeBool(flags.Fourth);
	w.writeBool(flags.Collision);
	w.writeBool(flags.OccludesLight);
	// Opened inside the data chunk, which stays open until the mesh and the optional name are
	// written.
	w.beginChunk(EVCT_MESH);
	w.writeBox(core::aabbox3df(-5.f, -5.f, 0.f, 5.f, 5.f, 0.f));
	// The size argument grows with the index, 1 for the first buffer and 2 for the second, so
	// buffers do not pass for one another.
	for (u32 i = 0; i < buffers; ++i)
		writeQuadBufferChunk(w, 1.f + f32(i), video::SColor(0xFFFFFFFF), true);
	w.endChunk();
	// A null name leaves the whole chunk out, and the node must then load with an empty mesh name.
	if (meshName)
	{
		w.beginChunk(EVCT_MESH_NAME);
		w.writeString(meshName);
		w.endChunk();
	}
	// Closes the data chunk, so whatever the after function writes stands next to it within the
	// node's record.
	w.endChunk();
	if (after)
		after(w);
	// Closes the record that beginNodeRecord() opened.
	w.endChunk();
}

class MeshNodes : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		registerVindelSystemTypes();
	}
	void TearDown() override
	{
		// The documents go first, while the base fixture they were loaded with still stands.
		for (CVindelDocument* document : Documents)
			document->drop();
		DocumentTest::TearDown();
	}

	// Keeps the document in the fixture's list and returns its mesh node, which the caller must
	// not drop. The result is null if the node found is of another class, so tests check it before
	// use.
	CVindelMeshSceneNode* load(const CVindelSerializer& writer)
	{
		Documents.push_back(loadDocument(writer));
		return dynamic_cast<CVindelMeshSceneNode*>(findNode(Documents.back(), EVNT_MESH));
	}

	CVindelMeshSceneNode* loadNode(const SMeshNodeFlags& flags, u32 buffers, const c8* meshName = "floor.obj",
	                               const std::function<void(CVindelSerializer&)>& before = nullptr,
	                               const std::function<void(CVindelSerializer&)>& after = nullptr)
	{
		return load(writeSceneDocument([&](CVindelSerializer& w)
		                               { writeMeshNode(w, flags, buffers, meshName, before, after); }));
	}

	//! A mesh of count quads, each buffer with its own diffuse colour.
	scene::SMesh* createQuads(u32 count)
	{
		// The caller owns the mesh returned and has to drop it.
		scene::SMesh* mesh = new scene::SMesh();
		for (u32 i = 0; i < count; ++i)
		{
			scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
			for (const video::S3DVertex& vertex : quadVertices(1.f, video::SColor(0xFFFFFFFF)))
				buffer->Vertices.push_back(vertex);
			for (u16 index : quadIndices())
				buffer->Indices.push_back(index);
			// The colour tells the buffer: 0xFF000001 for the first, 0xFF000002 for the second and
			// so on.
			buffer->Material.DiffuseColor = video::SColor(0xFF000000 | (i + 1));
			buffer->recalculateBoundingBox();
			mesh->addMeshBuffer(buffer);
			buffer->drop();
		}
		// The mesh's box is put together from those of its buffers, so each buffer has to compute
		// its own first.
		mesh->recalculateBoundingBox();
		return mesh;
	}

	std::vector<CVindelDocument*> Documents;
};
} // namespace

TEST_F(MeshNodes, AThreeBufferOwnedMeshHasThreeMaterialsAndTheChunkForIndexOneChangesTheSecondBuffer)
{
	// The chunk ahead of the data chunk finds no node but still counts as index 0.
	CVindelMeshSceneNode* node = loadNode(
	    SMeshNodeFlags(), 3, "floor.obj",
	    [](CVindelSerializer& w)
	    { writeMaterialChunk(w, video::EMT_SOLID, false, video::SColor(0xFFFF0000)); },
	    [](CVindelSerializer& w)
	    { writeMaterialChunk(w, video::EMT_SOLID, false, video::SColor(0xFF0000FF)); });
	ASSERT_NE(node, nullptr);
	scene::IMesh* mesh = node->getOwnedMesh();
	ASSERT_NE(mesh, nullptr);
	EXPECT_EQ(node->getMesh(), mesh);
	ASSERT_EQ(node->getMaterialCount(), 3u);
	// Still white: the red chunk ahead of the data chunk changed no buffer, and the blue one did
	// not land here.
	EXPECT_EQ(mesh->getMeshBuffer(0)->getMaterial().DiffuseColor.color, 0xFFFFFFFFu);
	EXPECT_TRUE(mesh->getMeshBuffer(0)->getMaterial().Lighting);
	// The blue chunk is the second in the record and therefore has index 1, even though it is the
	// first one that a node could receive.
	EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial().DiffuseColor.color, 0xFF0000FFu);
	EXPECT_FALSE(mesh->getMeshBuffer(1)->getMaterial().Lighting);
	EXPECT_EQ(mesh->getMeshBuffer(2)->getMaterial().DiffuseColor.color, 0xFFFFFFFFu);
	// The node's materials are the buffers' own.
	EXPECT_EQ(&node->getMaterial(2), &mesh->getMeshBuffer(2)->getMaterial());
	EXPECT_EQ(node->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_EQ(node->getRotation(), core::vector3df(0.f, 90.f, 0.f));
	EXPECT_EQ(node->getScale(), core::vector3df(2.f, 2.f, 2.f));
	EXPECT_EQ(node->getID(), 21);
	EXPECT_EQ(node->getMeshName(), "floor.obj");
}

TEST_F(MeshNodes, TheDataChunkCarriesTheFlagsInTheirOrderAndTheMetadataListFillsTheContainer)
{
	// The second row is the first one inverted, so each switch is seen both on and off and none
	// can pass on a fixed default.
	const bool rows[][4] = {{true, false, false, true}, {false, true, true, false}};
	for (const auto& row : rows)
	{
		SMeshNodeFlags flags;
		flags.ReadOnlyMaterials = row[0];
		flags.Fourth = row[1];
		flags.Collision = row[2];
		flags.OccludesLight = row[3];
		CVindelMeshSceneNode* node = loadNode(flags, 1, nullptr, nullptr,
		                                      [](CVindelSerializer& w)
		                                      {
			                                      CVindelMetaDataContainer metadata;
			                                      IVindelMetaDataEntry* entry = metadata.createEntry(
			                                          IVindelMetaDataEntry::TYPE_ROOM_MESH);
			                                      metadata.addEntry(entry);
			                                      entry->drop();
			                                      // Written behind the data chunk by the container
			                                      // itself, so the test does not repeat the layout of
			                                      // the list.
			                                      metadata.writeMetaData(&w);
		                                      });
		ASSERT_NE(node, nullptr);
		EXPECT_EQ(node->isReadOnlyMaterials(), row[0]);
		EXPECT_EQ(node->getFourthFlag(), row[1]);
		EXPECT_EQ(node->isCollisionEnabled(), row[2]);
		EXPECT_EQ(node->getOccludesLight(), row[3]);
		// Starts from a plain scene node pointer, as code that does not know the mesh class would,
		// and must reach the same switch through the interface.
		EXPECT_EQ(dynamic_cast<IVindelCollisionSupport*>(static_cast<scene::ISceneNode*>(node))
		              ->isCollisionEnabled(),
		          row[2]);
		EXPECT_EQ(node->getEntryCount(), 1);
		EXPECT_EQ(node->getMeshName(), "");
		EXPECT_EQ(node->getMaterialCount(), 1u);
	}
}

TEST_F(MeshNodes, WrittenAndReadAgainTheNodeKeepsItsMeshMaterialsFlagsAndMetadata)
{
	// Two switches are turned off and the other two keep their defaults, so the second load has to
	// show a mixture.
	SMeshNodeFlags flags;
	flags.Fourth = false;
	flags.OccludesLight = false;
	CVindelMeshSceneNode* node = loadNode(
	    flags, 2, "room.b3d", nullptr,
	    [](CVindelSerializer& w)
	    {
		    // No material chunk comes before this one, so it has index 0 and changes the first
		    // buffer.
		    writeMaterialChunk(w, video::EMT_TRANSPARENT_ADD_COLOR, false, video::SColor(0xFF123456));
		    CVindelMetaDataContainer metadata;
		    IVindelMetaDataEntry* entry = metadata.createEntry(IVindelMetaDataEntry::TYPE_ROOM_MESH);
		    metadata.addEntry(entry);
		    entry->drop();
		    metadata.writeMetaData(&w);
	    });
	ASSERT_NE(node, nullptr);

	CVindelSerializer writer;
	beginDocument(writer);
	beginScene(writer, 0, "again");
	CVindelNodeRecordWriter(&writer).writeNodeTree(node->getSceneManager());
	// The two calls close the scene and then the document, in the reverse order of their opening.
	writer.endChunk();
	writer.endChunk();
	// The first document stays loaded beside the second, so the old node can still be compared
	// with the new one.
	CVindelMeshSceneNode* again = load(writer);
	ASSERT_NE(again, nullptr);
	EXPECT_NE(again, node);
	EXPECT_STREQ(again->getName(), "floor");
	EXPECT_FALSE(again->getFourthFlag());
	EXPECT_FALSE(again->getOccludesLight());
	EXPECT_TRUE(again->isCollisionEnabled());
	EXPECT_EQ(again->getMeshName(), "room.b3d");
	EXPECT_EQ(again->getEntryCount(), 1);
	EXPECT_EQ(again->getBoundingBox(), node->getBoundingBox());
	ASSERT_EQ(again->getMaterialCount(), 2u);
	EXPECT_EQ(again->getMaterial(0), node->getMaterial(0));
	EXPECT_EQ(again->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
	// The second buffer received no material chunk, so this covers a material that came with the
	// mesh data alone.
	EXPECT_EQ(again->getMaterial(1), node->getMaterial(1));
	ASSERT_NE(again->getOwnedMesh(), nullptr);
	// Comparing one corner of the second buffer shows that the geometry survived as well as the
	// buffer count.
	EXPECT_EQ(again->getOwnedMesh()->getMeshBuffer(1)->getPosition(2),
	          node->getOwnedMesh()->getMeshBuffer(1)->getPosition(2));
}

TEST_F(MeshNodes, MaterialsComeFromTheOwnedMeshTheReadOnlyMeshOrTheNodesOwnCopies)
{
	CVindelMeshSceneNode* node = new CVindelMeshSceneNode(Smgr->getRootSceneNode(), Smgr, 30);
	// The parent holds the node from here on, and the pointer stays usable as long as it remains
	// in the scene.
	node->drop();
	scene::SMesh* shared = createQuads(2);
	node->setMesh(shared);
	ASSERT_EQ(node->getMaterialCount(), 2u);
	// With a mesh that the node does not own, this writes to the node's own copy. The shared
	// buffer keeps the 0xFF000002 that createQuads() gave it.
	node->getMaterial(1).DiffuseColor = video::SColor(0xFFABCDEF);
	EXPECT_EQ(shared->getMeshBuffer(1)->getMaterial().DiffuseColor.color, 0xFF000002u);

	node->setReadOnlyMaterials(true);
	EXPECT_EQ(node->getMaterial(1).DiffuseColor.color, 0xFF000002u);
	// In read-only mode a write is lost: it reaches neither the mesh nor later reads through the
	// node.
	node->getMaterial(1).DiffuseColor = video::SColor(0xFF111111);
	EXPECT_EQ(node->getMaterial(1).DiffuseColor.color, 0xFF000002u);
	EXPECT_EQ(shared->getMeshBuffer(1)->getMaterial().DiffuseColor.color, 0xFF000002u);
	node->setReadOnlyMaterials(false);
	// The node's copies were set aside and not overwritten, so the colour written before read-only
	// mode is back.
	EXPECT_EQ(node->getMaterial(1).DiffuseColor.color, 0xFFABCDEFu);

	scene::SMesh* owned = createQuads(3);
	node->setOwnedMesh(owned);
	EXPECT_EQ(node->getMesh(), owned);
	ASSERT_EQ(node->getMaterialCount(), 3u);
	// An owned mesh is the opposite case: the node's materials are those of the buffers, and the
	// write goes through to the mesh.
	node->getMaterial(2).Lighting = false;
	EXPECT_FALSE(owned->getMeshBuffer(2)->getMaterial().Lighting);
	// One reference is the test's own and two are the node's. The count is back to 1 after another
	// mesh is set, so both of the node's must be given up together.
	EXPECT_EQ(owned->getReferenceCount(), 3);

	// Another mesh lets go of the owned one.
	node->setMesh(shared);
	EXPECT_EQ(node->getOwnedMesh(), nullptr);
	EXPECT_EQ(owned->getReferenceCount(), 1);
	EXPECT_EQ(node->getMaterialCount(), 2u);

	// The node makes and owns this mesh, so the test does not drop it and must not use the pointer
	// after releaseOwnedMesh().
	scene::SMesh* empty = node->createEmptyOwnedMesh();
	ASSERT_NE(empty, nullptr);
	EXPECT_EQ(node->getMesh(), empty);
	EXPECT_EQ(node->getOwnedMesh(), empty);
	EXPECT_EQ(node->getMaterialCount(), 0u);
	node->releaseOwnedMesh();
	// Releasing the owned mesh also clears the mesh being shown, which was the same object.
	EXPECT_EQ(node->getMesh(), nullptr);
	EXPECT_EQ(node->getOwnedMesh(), nullptr);
	// Beyond the materials the answer is a scratch material, never a shared one.
	node->getMaterial(5).Wireframe = true;
	EXPECT_FALSE(node->getMaterial(5).Wireframe);
	owned->drop();
	shared->drop();
}

TEST_F(MeshNodes, ACloneCopiesTheFlagsShareTheMetadataAndOwnsACopyOfTheMesh)
{
	SMeshNodeFlags flags;
	flags.Collision = false;
	flags.Fourth = false;
	CVindelMeshSceneNode* node = loadNode(flags, 2, "crate.obj", nullptr,
	                                      [](CVindelSerializer& w)
	                                      {
		                                      CVindelMetaDataContainer metadata;
		                                      IVindelMetaDataEntry* entry =
		                                          metadata.createEntry(IVindelMetaDataEntry::TYPE_ROOM_MESH);
		                                      metadata.addEntry(entry);
		                                      entry->drop();
		                                      metadata.writeMetaData(&w);
	                                      });
	ASSERT_NE(node, nullptr);
	// Set on the node after loading, so the clone has to copy the node's present state and not
	// what the record said.
	node->setOccludesLight(false);
	CVindelMeshSceneNode* copy = dynamic_cast<CVindelMeshSceneNode*>(node->clone());
	ASSERT_NE(copy, nullptr);
	// The clone was given no parent and is attached to the original's, which then holds it; the
	// test has nothing to drop.
	EXPECT_EQ(copy->getParent(), node->getParent());
	EXPECT_EQ(copy->getType(), node->getType());
	EXPECT_EQ(copy->getID(), 21);
	EXPECT_EQ(copy->getPosition(), node->getPosition());
	EXPECT_FALSE(copy->isCollisionEnabled());
	EXPECT_FALSE(copy->getFourthFlag());
	EXPECT_FALSE(copy->getOccludesLight());
	EXPECT_EQ(copy->getMeshName(), "crate.obj");
	ASSERT_EQ(copy->getEntryCount(), 1);
	// The same pointer, not an equal entry: both nodes share it, and a change to the entry shows
	// in both.
	EXPECT_EQ(copy->getEntry(0), node->getEntry(0));
	ASSERT_NE(copy->getOwnedMesh(), nullptr);
	EXPECT_NE(copy->getOwnedMesh(), node->getOwnedMesh());
	ASSERT_EQ(copy->getMaterialCount(), 2u);
	EXPECT_EQ(copy->getOwnedMesh()->getBoundingBox(), node->getOwnedMesh()->getBoundingBox());
	// Recolouring the copy must leave the original white; comparing mesh pointers alone would miss
	// buffers shared between the two meshes.
	copy->getMaterial(0).DiffuseColor = video::SColor(0xFF00FF00);
	EXPECT_EQ(node->getMaterial(0).DiffuseColor.color, 0xFFFFFFFFu);
}

TEST_F(MeshNodes, AttributesExposeTheFlagsAndTheEditorOptionAddsTheMeshAndItsMaterialMode)
{
	CTemporaryDirectory directory;
	// A single triangle, which explains the one buffer and three vertices expected at the end.
	directory.writeFile("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
	CVindelMeshSceneNode* node = loadNode(SMeshNodeFlags(), 1, "floor.obj");
	ASSERT_NE(node, nullptr);
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	node->serializeAttributes(attributes);
	EXPECT_TRUE(attributes->getAttributeAsBool("Collision"));
	EXPECT_TRUE(attributes->getAttributeAsBool("OccludesLight"));
	EXPECT_STREQ(attributes->getAttributeAsString("Name").c_str(), "floor");
	EXPECT_TRUE(attributes->getAttributeAsBool("Visible"));
	// Without options the mesh and the material mode stay hidden; only the editor flag used below
	// brings them out.
	EXPECT_FALSE(attributes->existsAttribute("Mesh"));
	EXPECT_FALSE(attributes->existsAttribute("ReadOnlyMaterials"));

	attributes->setAttribute("Collision", false);
	attributes->setAttribute("OccludesLight", false);
	node->deserializeAttributes(attributes);
	EXPECT_FALSE(node->isCollisionEnabled());
	EXPECT_FALSE(node->getOccludesLight());

	io::SAttributeReadWriteOptions editor;
	editor.Flags = CVindelMeshSceneNode::EDITOR_ATTRIBUTE_FLAG;
	// Emptied so that the names found next come from the second call and not from the first.
	attributes->clear();
	node->serializeAttributes(attributes, &editor);
	EXPECT_STREQ(attributes->getAttributeAsString("Mesh").c_str(), "floor.obj");
	EXPECT_FALSE(attributes->getAttributeAsBool("ReadOnlyMaterials"));
	// A new mesh file name loads that file as the node's mesh.
	attributes->setAttribute("Mesh", directory.file("tri.obj").c_str());
	attributes->setAttribute("ReadOnlyMaterials", true);
	node->deserializeAttributes(attributes, &editor);
	EXPECT_TRUE(node->isReadOnlyMaterials());
	EXPECT_EQ(node->getMeshName(), directory.file("tri.obj").c_str());
	ASSERT_NE(node->getMesh(), nullptr);
	// A mesh loaded from a file is not owned by the node, so the mesh from the record must have
	// been let go.
	EXPECT_EQ(node->getOwnedMesh(), nullptr);
	ASSERT_EQ(node->getMesh()->getMeshBufferCount(), 1u);
	EXPECT_EQ(node->getMesh()->getMeshBuffer(0)->getVertexCount(), 3u);
	attributes->drop();
}
