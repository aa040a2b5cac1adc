// Material, static mesh, mesh buffer and skinned mesh records, read from documents through the
// document loader and written back.
#include "DocumentTestSupport.h"
#include "TestMeshRecordsSupport.h"

#include <cstring>

#include "document/CVindelDocument.h"
#include "document/VindelMaterialRecord.h"
#include "document/VindelMeshRecords.h"
#include "document/VindelSkinnedMeshRecord.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace vindeltest;
using namespace meshtest;

namespace
{
// Fixture for the record tests. A test writes a record with CVindelSerializer, wraps it in a whole
// document through loadStaticMesh or loadSkinnedMesh, and checks the engine mesh that comes out.
// The two material tests skip the document and hand a bare material chunk to readVindelMaterial.
// Log counts let the tests check that a repaired record is reported once and not once per damaged
// item.
class MeshRecords : public DocumentTest
{
protected:
	void SetUp() override
	{
		// The base goes first because the device, scene manager and log used below come from it.
		// The node types must be registered before a document is loaded, or the mesh node record
		// would have no type to become.
		DocumentTest::SetUp();
		registerVindelSystemTypes();
		// Other tests install readers of their own for embedded meshes.
		installVindelSkinnedMeshRecordReader();
	}
	void TearDown() override
	{
		// The document is released before the base fixture is torn down, while the device and
		// scene manager it was loaded into are still there. Tests that never load a document leave
		// the pointer null.
		if (Document)
			Document->drop();
		DocumentTest::TearDown();
	}

	//! Loads a document whose one mesh node carries the static mesh record that mesh writes.
	scene::IMesh* loadStaticMesh(const std::function<void(CVindelSerializer&)>& mesh)
	{
		// The callback writes only the inside of the EVCT_MESH chunk: first the mesh box, then the
		// buffer chunks. This function writes everything around it, so the output of
		// writeVindelStaticMesh can be passed in unchanged.
		CVindelSerializer writer = writeSceneDocument(
		    [&](CVindelSerializer& w)
		    {
			    SNodeRecord record;
			    record.Type = EVNT_MESH;
			    record.Id = 20;
			    beginNodeRecord(w, record);
			    w.beginChunk(EVCT_NODE_DATA);
			    // The node data has a fixed order: the node's box, four flags, then the mesh
			    // chunk. The values don't matter to these tests, but leaving one out would shift
			    // everything after it.
			    w.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
			    for (u32 flag = 0; flag < 4; ++flag)
				    w.writeBool(false);
			    w.beginChunk(EVCT_MESH);
			    mesh(w);
			    // Closes the mesh, the node data and then the node record that beginNodeRecord
			    // opened. The calls must balance, as each one ends the innermost open chunk.
			    w.endChunk();
			    w.endChunk();
			    w.endChunk();
		    });
		Document = loadDocument(writer);
		CVindelMeshSceneNode* node = dynamic_cast<CVindelMeshSceneNode*>(findNode(Document, EVNT_MESH));
		// The mesh is handed out without a reference of its own, so callers don't drop it. Null
		// means that no mesh node was found, which the tests catch with ASSERT_NE before they
		// touch the mesh.
		return node ? node->getMesh() : nullptr;
	}

	//! Loads a document that embeds one skinned mesh record and answers the cached mesh.
	CVindelSkinnedMesh* loadSkinnedMesh(const std::vector<u8>& record, const c8* name = "#embedded:mesh")
	{
		// The scene has no nodes; the record travels as a named entry beside it. The same name is
		// then the key in the mesh cache, so a test that loads two records has to give them
		// different names.
		CVindelSerializer writer = writeSceneDocument([](CVindelSerializer&) {}, {{name, record}});
		// Overwrites the fixture's pointer without dropping the old document. A test that loads
		// twice must take the first document out of Document beforehand and drop it itself.
		Document = loadDocument(writer);
		return CVindelSkinnedMesh::fromMesh(Smgr->getMeshCache()->getMeshByName(name));
	}

	// The document loaded last, owned by the fixture and dropped in TearDown.
	CVindelDocument* Document = nullptr;
};

// Every field of a material chunk in its order; the layers after the first have no texture.
void writeMaterialFields(CVindelSerializer& w, u8 depthTest, s16 wrap, const c8* layer1Texture)
{
	// The values are chosen to show mistakes: the four colours all differ, so swapped fields are
	// noticed, and each of the eight flags is the opposite of the engine's default, so a flag that
	// was not read is noticed too.
	w.writeU32(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	w.writeColor(video::SColor(0xFF102030));
	w.writeColor(video::SColor(0x80405060));
	w.writeColor(video::SColor(0x01020304));
	w.writeColor(video::SColor(0xFFA0B0C0));
	w.writeF32(12.5f);
	w.writeF32(0.25f);
	w.writeF32(-3.f);
	for (bool flag : {true, false, false, false})
		w.writeBool(flag);
	w.writeU8(depthTest);
	for (bool flag : {false, true, true, true})
		w.writeBool(flag);
	for (u32 layer = 0; layer < 4; ++layer)
	{
		// Layer 0 takes the wrap value under test and the others store their own number. Layer 2
		// alone swaps bilinear for trilinear filtering and layer 3 alone is anisotropic, so layers
		// read in the wrong order would not match.
		w.writeString(layer == 0 ? "#known" : layer == 1 ? layer1Texture : "");
		w.writeBool(layer != 2);
		w.writeBool(layer == 2);
		w.writeBool(layer == 3);
		w.writeS16(layer == 0 ? wrap : s16(layer));
	}
}
} // namespace

// Reads a material chunk, compares every field, then writes the record back and compares the
// bytes. The record has to carry more than SMaterial can: the wrap value is kept as a signed 32
// bit number beside the material, because the engine's own field cannot give back -1 or 8.
TEST_F(MeshRecords, AMaterialKeepsItsDepthTestByteAndItsWrapValueWidenedWithTheSign)
{
	// A texture registered under the name that layer 0 stores, so the lookup succeeds without a
	// file. The driver owns the texture; only the image was created here and has to be dropped.
	video::IImage* image =
	    Device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(2, 2));
	video::ITexture* known = Device->getVideoDriver()->addTexture("#known", image);
	image->drop();
	struct SCase
	{
		u8 DepthTest;
		s16 Wrap;
		u8 EngineWrap;
	};
	// Wrap values 2 and 7 reach the engine as they are, while -1 and 8 lie outside what it can
	// hold and become 0, which is ETC_REPEAT. The depth test byte is not limited like that: 7 and
	// 4 are kept as stored.
	const SCase cases[] = {
	    {0, -1, video::ETC_REPEAT}, {7, 2, video::ETC_CLAMP_TO_EDGE}, {1, 7, 7}, {4, 8, 0}};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "depth test " << int(c.DepthTest) << ", wrap " << c.Wrap);
		CVindelSerializer stored;
		stored.beginChunk(EVCT_MATERIAL);
		writeMaterialFields(stored, c.DepthTest, c.Wrap, "missing.png");
		stored.endChunk();
		io::IReadFile* file = createFile(stored);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		ASSERT_EQ(reader->readChunkHeader(), EVCT_MATERIAL);
		SVindelMaterialRecord record;
		readVindelMaterial(reader, record);
		// All bytes of the chunk must be used up. A reader that left a field out could still get
		// the earlier values right, but would stop short of the end here.
		EXPECT_TRUE(reader->isAtEnd());
		reader->drop();

		const video::SMaterial& m = record.Material;
		EXPECT_EQ(m.ZBuffer, c.DepthTest);
		// The stored -1 must come out as -1 and not as 65535, which is what widening without the
		// sign would give.
		EXPECT_EQ(record.TextureWrap[0], s32(c.Wrap));
		EXPECT_EQ(m.TextureLayer[0].TextureWrapU, c.EngineWrap);
		EXPECT_EQ(m.TextureLayer[0].TextureWrapV, c.EngineWrap);
		EXPECT_EQ(m.MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		EXPECT_EQ(m.AmbientColor.color, 0xFF102030u);
		EXPECT_EQ(m.DiffuseColor.color, 0x80405060u);
		EXPECT_EQ(m.EmissiveColor.color, 0x01020304u);
		EXPECT_EQ(m.SpecularColor.color, 0xFFA0B0C0u);
		EXPECT_FLOAT_EQ(m.Shininess, 12.5f);
		EXPECT_FLOAT_EQ(m.MaterialTypeParam, 0.25f);
		EXPECT_FLOAT_EQ(m.MaterialTypeParam2, -3.f);
		EXPECT_TRUE(m.Wireframe);
		EXPECT_FALSE(m.GouraudShading);
		EXPECT_FALSE(m.Lighting);
		EXPECT_FALSE(m.ZWriteEnable);
		EXPECT_FALSE(m.BackfaceCulling);
		EXPECT_TRUE(m.FrontfaceCulling && m.FogEnable && m.NormalizeNormals);
		EXPECT_EQ(m.TextureLayer[0].Texture, known);
		// Layer 1 names a texture that cannot be found. That leaves the layer without a texture
		// but does not stop the reading, as the checks on layers 2 and 3 show.
		EXPECT_EQ(m.TextureLayer[1].Texture, nullptr);
		EXPECT_TRUE(m.TextureLayer[2].TrilinearFilter);
		EXPECT_FALSE(m.TextureLayer[2].BilinearFilter);
		EXPECT_NE(m.TextureLayer[3].AnisotropicFilter, 0);
		EXPECT_EQ(record.TextureWrap[3], 3);
		// Thickness and PointCloud have no place in the record, so they must still have the
		// engine's defaults after reading.
		EXPECT_EQ(m.Thickness, 1.f);
		EXPECT_FALSE(m.PointCloud);

		// Written back it is the same record, but a texture that was not found has no name left.
		CVindelSerializer expected;
		writeMaterialFields(expected, c.DepthTest, c.Wrap, "");
		CVindelSerializer written;
		writeVindelMaterial(&written, record);
		// The size is checked first and ends the test if it differs, since memcmp would otherwise
		// read past the shorter buffer.
		ASSERT_EQ(written.getSize(), expected.getSize());
		EXPECT_EQ(std::memcmp(written.getData(), expected.getData(), expected.getSize()), 0);
	}
}

TEST_F(MeshRecords, AVertexChunkHoldsWholeVerticesAndTheBufferGetsTheIndices)
{
	const video::S3DVertex first(1.f, 2.f, 3.f, 0.f, 1.f, 0.f, video::SColor(0xFF112233), 0.25f, 0.75f);
	const video::S3DVertex second(-4.f, 5.f, -6.f, 1.f, 0.f, 0.f, video::SColor(0x80445566), 1.f, 0.f);
	scene::IMesh* mesh = loadStaticMesh(
	    [&](CVindelSerializer& w)
	    {
		    // The mesh box is larger than the vertices need, so a box worked out from the vertices
		    // instead of read from the record would fail the check at the end.
		    w.writeBox(core::aabbox3df(-9.f, -9.f, -9.f, 9.f, 9.f, 9.f));
		    w.beginChunk(EVCT_MESH_BUFFER);
		    w.writeBox(core::aabbox3df(-4.f, 2.f, -6.f, 1.f, 5.f, 3.f));
		    // The indices come before the vertices they name, so they can only be checked against
		    // the vertex count once the whole buffer record has been read. Both 0 and 1 exist
		    // here, so the triangle stays.
		    writeIndexChunk(w, {0, 1, 1});
		    // 100 bytes: two vertices and 28 bytes that make no third one.
		    w.beginChunk(EVCT_MESH_VERTICES_STANDARD);
		    // A standard vertex takes 36 bytes: position 12, normal 12, colour 4 and texture
		    // coordinates 8. Two make 72, and the 28 bytes of filler bring the chunk to 100.
		    writeStandardVertex(w, first);
		    writeStandardVertex(w, second);
		    for (u32 i = 0; i < 28; ++i)
			    w.writeU8(0xAB);
		    w.endChunk();
		    w.endChunk();
	    });
	ASSERT_NE(mesh, nullptr);
	ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
	scene::IMeshBuffer* buffer = mesh->getMeshBuffer(0);
	ASSERT_EQ(buffer->getVertexType(), video::EVT_STANDARD);
	ASSERT_EQ(buffer->getVertexCount(), 2u);
	const video::S3DVertex* vertices = static_cast<const video::S3DVertex*>(buffer->getVertices());
	EXPECT_EQ(vertices[0], first);
	EXPECT_EQ(vertices[0].Color, first.Color);
	EXPECT_EQ(vertices[1], second);
	EXPECT_EQ(vertices[1].Normal, second.Normal);
	ASSERT_EQ(buffer->getIndexCount(), 3u);
	EXPECT_EQ(buffer->getIndices()[1], 1);
	// A buffer record without a material chunk has the engine's default material.
	EXPECT_EQ(buffer->getMaterial(), video::SMaterial());
	EXPECT_EQ(buffer->getMaterial().ZBuffer, video::ECFN_LESSEQUAL);
	EXPECT_EQ(buffer->getBoundingBox(), core::aabbox3df(-4.f, 2.f, -6.f, 1.f, 5.f, 3.f));
	EXPECT_EQ(mesh->getBoundingBox(), core::aabbox3df(-9.f, -9.f, -9.f, 9.f, 9.f, 9.f));
}

// Three buffer records give two buffers. The one without vertices takes up no number, so the
// tangents buffer that follows it is buffer 1 and not buffer 2.
TEST_F(MeshRecords, EachVertexChunkTagMakesABufferOfItsVertexTypeAndABufferWithoutVerticesIsLeftOut)
{
	const video::S3DVertex2TCoords twoCoords(1.f, 1.f, 1.f, 0.f, 0.f, 1.f, video::SColor(0xFF0000FF), 0.1f,
	                                         0.2f, 0.3f, 0.4f);
	const video::S3DVertexTangents tangents(2.f, 2.f, 2.f, 0.f, 1.f, 0.f, video::SColor(0xFF00FF00), 0.5f,
	                                        0.6f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f);
	scene::IMesh* mesh = loadStaticMesh(
	    [&](CVindelSerializer& w)
	    {
		    w.writeBox(core::aabbox3df());
		    w.beginChunk(EVCT_MESH_BUFFER);
		    w.writeBox(core::aabbox3df());
		    w.beginChunk(EVCT_MESH_VERTICES_2TCOORDS);
		    for (u32 i = 0; i < 3; ++i)
			    write2TCoordsVertex(w, twoCoords);
		    w.endChunk();
		    w.endChunk();
		    // Material and indices but no vertices: no buffer.
		    w.beginChunk(EVCT_MESH_BUFFER);
		    w.writeBox(core::aabbox3df());
		    writeMaterialChunk(w, video::EMT_SOLID, false);
		    writeIndexChunk(w, {0, 1, 2});
		    w.endChunk();
		    w.beginChunk(EVCT_MESH_BUFFER);
		    w.writeBox(core::aabbox3df());
		    w.beginChunk(EVCT_MESH_VERTICES_TANGENTS);
		    writeTangentsVertex(w, tangents);
		    w.endChunk();
		    w.endChunk();
		    // Not a buffer: skipped.
		    w.beginChunk(EVCT_MESH_NAME);
		    w.writeString("ignored");
		    w.endChunk();
	    });
	ASSERT_NE(mesh, nullptr);
	ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
	scene::IMeshBuffer* first = mesh->getMeshBuffer(0);
	ASSERT_EQ(first->getVertexType(), video::EVT_2TCOORDS);
	ASSERT_EQ(first->getVertexCount(), 3u);
	const video::S3DVertex2TCoords* read2 =
	    static_cast<const video::S3DVertex2TCoords*>(first->getVertices());
	// The last of the three vertices is checked because a wrong vertex size would leave vertex 0
	// right and shift the later ones.
	EXPECT_EQ(read2[2].TCoords2, twoCoords.TCoords2);
	EXPECT_EQ(read2[2].Pos, twoCoords.Pos);
	scene::IMeshBuffer* second = mesh->getMeshBuffer(1);
	ASSERT_EQ(second->getVertexType(), video::EVT_TANGENTS);
	ASSERT_EQ(second->getVertexCount(), 1u);
	const video::S3DVertexTangents* readT =
	    static_cast<const video::S3DVertexTangents*>(second->getVertices());
	EXPECT_EQ(readT[0].Tangent, tangents.Tangent);
	EXPECT_EQ(readT[0].Binormal, tangents.Binormal);
	EXPECT_EQ(readT[0].TCoords, tangents.TCoords);
}

// The two kinds of chunk follow opposite rules when they repeat: the last vertex chunk replaces
// the earlier ones, while the first index chunk stays and later ones are ignored.
TEST_F(MeshRecords, AMalformedBufferWithSeveralVertexChunksKeepsOneBufferAndTheFirstIndexChunk)
{
	scene::IMesh* mesh = loadStaticMesh(
	    [&](CVindelSerializer& w)
	    {
		    w.writeBox(core::aabbox3df());
		    w.beginChunk(EVCT_MESH_BUFFER);
		    w.writeBox(core::aabbox3df());
		    w.beginChunk(EVCT_MESH_VERTICES_TANGENTS);
		    writeTangentsVertex(w, video::S3DVertexTangents());
		    w.endChunk();
		    // These indices go up to 2, more than the single tangents vertex before them allows.
		    // They survive because they are checked against the four vertices the buffer ends up
		    // with.
		    writeIndexChunk(w, {0, 1, 2, 2, 1, 0});
		    w.beginChunk(EVCT_MESH_VERTICES_STANDARD);
		    for (const video::S3DVertex& vertex : quadVertices(1.f, video::SColor(0xFFFFFFFF)))
			    writeStandardVertex(w, vertex);
		    w.endChunk();
		    writeIndexChunk(w, {3, 3, 3});
		    w.beginChunk(EVCT_MESH_VERTICES_STANDARD);
		    for (const video::S3DVertex& vertex : quadVertices(2.f, video::SColor(0xFFFFFFFF)))
			    writeStandardVertex(w, vertex);
		    w.endChunk();
		    w.endChunk();
	    });
	ASSERT_NE(mesh, nullptr);
	ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
	scene::IMeshBuffer* buffer = mesh->getMeshBuffer(0);
	EXPECT_EQ(buffer->getVertexType(), video::EVT_STANDARD);
	ASSERT_EQ(buffer->getVertexCount(), 4u);
	// Corner 2 of a quad of half size h is at (h, h, 0), so 2 shows that the last chunk won; the
	// quad before it would give 1.
	EXPECT_EQ(buffer->getPosition(2), core::vector3df(2.f, 2.f, 0.f));
	ASSERT_EQ(buffer->getIndexCount(), 6u);
	// The ignored index chunk holds only 3s, so a 0 at both ends proves that the first chunk was
	// neither replaced nor extended.
	EXPECT_EQ(buffer->getIndices()[0], 0);
	EXPECT_EQ(buffer->getIndices()[5], 0);
	// Three vertex chunks in one buffer give one message, not one for each extra chunk.
	EXPECT_EQ(Log.count("several vertex chunks"), 1u);
}

TEST_F(MeshRecords, TrianglesThatNameMissingVerticesAreDropped)
{
	scene::IMesh* mesh = loadStaticMesh(
	    [&](CVindelSerializer& w)
	    {
		    w.writeBox(core::aabbox3df());
		    w.beginChunk(EVCT_MESH_BUFFER);
		    w.writeBox(core::aabbox3df());
		    // The quad has vertices 0 to 3. Triangle 0, 1, 2 stays, 0, 4, 1 goes because of the 4,
		    // and 2, 1, 3 stays. The tenth index is left over without a whole triangle. That makes
		    // six indices, in their old order.
		    writeIndexChunk(w, {0, 1, 2, 0, 4, 1, 2, 1, 3, 9});
		    w.beginChunk(EVCT_MESH_VERTICES_STANDARD);
		    for (const video::S3DVertex& vertex : quadVertices(1.f, video::SColor(0xFFFFFFFF)))
			    writeStandardVertex(w, vertex);
		    w.endChunk();
		    w.endChunk();
	    });
	ASSERT_NE(mesh, nullptr);
	scene::IMeshBuffer* buffer = mesh->getMeshBuffer(0);
	ASSERT_EQ(buffer->getIndexCount(), 6u);
	const u16 kept[] = {0, 1, 2, 2, 1, 3};
	for (u32 i = 0; i < 6; ++i)
		EXPECT_EQ(buffer->getIndices()[i], kept[i]);
	EXPECT_EQ(Log.count("name vertices the buffer does not have"), 1u);
}

// Builds a mesh with one buffer of each vertex type, writes it, reads it through a document and
// compares both the meshes and a second writing of the result. Equal bytes also cover fields that
// the comparison in the loop does not look at.
TEST_F(MeshRecords, AStaticMeshWrittenAndReadAgainIsTheSameMesh)
{
	scene::SMesh* original = new scene::SMesh();
	scene::SMeshBuffer* standard = new scene::SMeshBuffer();
	for (const video::S3DVertex& vertex : quadVertices(3.f, video::SColor(0xFF804020)))
		standard->Vertices.push_back(vertex);
	for (u16 index : quadIndices())
		standard->Indices.push_back(index);
	standard->Material.DiffuseColor = video::SColor(0xFF00FF00);
	standard->Material.ZBuffer = video::ECFN_ALWAYS;
	// The quad reaches only 3 units from the middle, so this wider box shows that buffer boxes are
	// stored too and not worked out again.
	standard->BoundingBox = core::aabbox3df(-5.f, -5.f, -5.f, 5.f, 5.f, 5.f);
	scene::SMeshBufferLightMap* lightMap = new scene::SMeshBufferLightMap();
	lightMap->Vertices.push_back(
	    video::S3DVertex2TCoords(1.f, 2.f, 3.f, video::SColor(0xFF0000FF), 0.1f, 0.2f, 0.7f, 0.8f));
	lightMap->Material.MaterialType = video::EMT_LIGHTMAP;
	scene::SMeshBufferTangents* tangents = new scene::SMeshBufferTangents();
	tangents->Vertices.push_back(video::S3DVertexTangents(
	    1.f, 0.f, 0.f, 0.f, 1.f, 0.f, video::SColor(0xFFFFFFFF), 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f));
	tangents->Material.Lighting = false;
	for (scene::IMeshBuffer* buffer :
	     {static_cast<scene::IMeshBuffer*>(standard), static_cast<scene::IMeshBuffer*>(lightMap),
	      static_cast<scene::IMeshBuffer*>(tangents)})
	{
		// The mesh takes its own reference to each buffer, so the one from new is given up here
		// and the buffers go away with the mesh.
		original->addMeshBuffer(buffer);
		buffer->drop();
	}
	// A stored box is kept as stored, even one that does not fit the vertices.
	original->setBoundingBox(core::aabbox3df(-100.f, 0.f, 0.f, 100.f, 1.f, 1.f));

	CVindelSerializer first;
	writeVindelStaticMesh(&first, original);
	scene::IMesh* read =
	    loadStaticMesh([&](CVindelSerializer& w) { w.writeBytes(first.getData(), first.getSize()); });
	ASSERT_NE(read, nullptr);
	ASSERT_EQ(read->getMeshBufferCount(), 3u);
	EXPECT_EQ(read->getBoundingBox(), original->getBoundingBox());
	for (u32 i = 0; i < 3; ++i)
	{
		SCOPED_TRACE(i);
		const scene::IMeshBuffer* a = original->getMeshBuffer(i);
		const scene::IMeshBuffer* b = read->getMeshBuffer(i);
		ASSERT_EQ(b->getVertexType(), a->getVertexType());
		ASSERT_EQ(b->getVertexCount(), a->getVertexCount());
		ASSERT_EQ(b->getIndexCount(), a->getIndexCount());
		EXPECT_EQ(b->getMaterial(), a->getMaterial());
		EXPECT_EQ(b->getBoundingBox(), a->getBoundingBox());
		// Bytes per vertex: 36 for a standard one, 8 more for the second texture coordinates, or
		// 24 more for tangent and binormal. Indices are 16 bit, hence the 2 below.
		const u32 size = a->getVertexType() == video::EVT_STANDARD   ? 36
		                 : a->getVertexType() == video::EVT_2TCOORDS ? 44
		                                                             : 60;
		// An empty buffer's arrays may be null, and memcmp must not be handed a null pointer.
		auto sameBytes = [](const void* x, const void* y, size_t count)
		{ return count == 0 || std::memcmp(x, y, count) == 0; };
		EXPECT_TRUE(sameBytes(a->getVertices(), b->getVertices(), a->getVertexCount() * size));
		EXPECT_TRUE(sameBytes(a->getIndices(), b->getIndices(), a->getIndexCount() * 2));
	}
	CVindelSerializer second;
	writeVindelStaticMesh(&second, read);
	ASSERT_EQ(second.getSize(), first.getSize());
	EXPECT_EQ(std::memcmp(second.getData(), first.getData(), first.getSize()), 0);
	original->drop();
}

// Puts each part of a skinned record through a document once. Joints are numbered in the order of
// their chunks, from 0, and parents, weights and attachments refer to joints and buffers by such
// numbers.
TEST_F(MeshRecords, AnEmbeddedSkinnedMeshReachesTheMeshCacheWithItsJointsKeysWeightsAndRanges)
{
	const core::aabbox3df box(-7.f, -7.f, -7.f, 7.f, 7.f, 7.f);
	CVindelSerializer record;
	writeSkinnedHeader(record, 24.f, &box);
	writeQuadBufferChunk(record, 1.f, video::SColor(0xFFFF0000), false);
	SJointData root;
	root.Name = "root";
	root.Local.setTranslation(core::vector3df(0.f, 1.f, 0.f));
	// Position and scale keys are a frame followed by X, Y and Z. Weights are a buffer number, a
	// vertex number and a strength, so {0, 1, 1} ties vertex 1 of buffer 0 fully to this joint.
	root.Positions = {{0.f, 0.f, 0.f, 0.f}, {10.f, 4.f, 0.f, 0.f}};
	root.Scales = {{0.f, 1.f, 1.f, 1.f}, {10.f, 2.f, 2.f, 2.f}};
	root.Rotations = {{5.f, 1.f, 0.f, 0.f, 0.f}};
	root.Weights = {{0, 0, 1.f}, {0, 1, 1.f}};
	root.Attached = {0};
	writeJointChunk(record, root);
	SJointData own;
	own.Name = "own parent";
	own.Parent = 1;
	writeJointChunk(record, own);
	SJointData child;
	child.Name = "child";
	child.Parent = 0;
	child.Weights = {{0, 2, 1.f}, {0, 3, 1.f}};
	writeJointChunk(record, child);
	SJointData later;
	later.Name = "names a later joint";
	later.Parent = 5;
	writeJointChunk(record, later);
	// Two names that differ only in case are both kept, which gives the searches at the end
	// something to tell apart.
	writeRangeChunk(record, "Walk", 0.f, 10.f, 0.f);
	writeRangeChunk(record, "walk", 2.f, 4.f, 12.f);
	record.beginChunk(EVCT_MESH_NAME);
	record.endChunk();

	CVindelSkinnedMesh* mesh = loadSkinnedMesh(bytesOf(record));
	ASSERT_NE(mesh, nullptr);
	EXPECT_EQ(mesh->getMeshType(), scene::EAMT_SKINNED);
	EXPECT_FLOAT_EQ(mesh->getAnimationSpeed(), 24.f);
	// The box is the one from the header; the quad itself reaches only 1 unit from the middle.
	EXPECT_EQ(mesh->getBoundingBox(), box);
	EXPECT_FALSE(mesh->isStatic());
	ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
	EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 4u);

	const core::array<scene::ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	ASSERT_EQ(joints.size(), 4u);
	EXPECT_STREQ(mesh->getJointName(1), "own parent");
	// Only "child" hangs under another joint; an index of itself or of a later joint makes a root.
	ASSERT_EQ(joints[0]->Children.size(), 1u);
	EXPECT_EQ(joints[0]->Children[0], joints[2]);
	EXPECT_TRUE(joints[1]->Children.empty());
	EXPECT_TRUE(joints[3]->Children.empty());
	EXPECT_EQ(joints[0]->LocalMatrix.getTranslation(), core::vector3df(0.f, 1.f, 0.f));
	ASSERT_EQ(joints[0]->PositionKeys.size(), 2u);
	EXPECT_EQ(joints[0]->PositionKeys[1].position, core::vector3df(4.f, 0.f, 0.f));
	ASSERT_EQ(joints[0]->ScaleKeys.size(), 2u);
	EXPECT_EQ(joints[0]->ScaleKeys[1].scale, core::vector3df(2.f, 2.f, 2.f));
	// Stored as frame, W, X, Y, Z: 5, 1, 0, 0, 0 is no rotation at frame 5 (the engine copies a
	// lone key out to the first and last frame).
	const core::array<scene::ISkinnedMesh::SRotationKey>& rotations = joints[0]->RotationKeys;
	ASSERT_EQ(rotations.size(), 3u);
	EXPECT_FLOAT_EQ(rotations[1].frame, 5.f);
	EXPECT_TRUE(rotations[1].rotation.equals(core::quaternion(0.f, 0.f, 0.f, 1.f)));
	ASSERT_EQ(joints[0]->AttachedMeshes.size(), 1u);
	ASSERT_EQ(joints[2]->Weights.size(), 2u);
	EXPECT_EQ(joints[2]->Weights[1].vertex_id, 3u);
	EXPECT_FLOAT_EQ(joints[2]->Weights[1].strength, 1.f);

	ASSERT_EQ(mesh->getAnimationRangeCount(), 2u);
	EXPECT_EQ(mesh->getAnimationRange(1).Name, "walk");
	EXPECT_FLOAT_EQ(mesh->getAnimationRange(1).FramesPerSecond, 12.f);
	// A search heeds case unless told otherwise, so "walk" finds the second range. With case
	// ignored both ranges match "WALK" and the first one wins; without a match the answer is -1.
	EXPECT_EQ(mesh->findAnimationRange("walk"), 1);
	EXPECT_EQ(mesh->findAnimationRange("WALK", true), 0);
	EXPECT_EQ(mesh->findAnimationRange("WALK"), -1);
	EXPECT_EQ(mesh->findAnimationRange("run", true), -1);
}

// Skinned buffers follow a rule of their own: an index or vertex chunk brings the buffer into
// being, and a material alone does not. This matters because joints name buffers by number, so an
// extra empty buffer would move their weights to the wrong one.
TEST_F(MeshRecords, ASkinnedBufferIsMadeByItsFirstIndexOrVertexChunkAndTakesTheLastVertexType)
{
	CVindelSerializer record;
	writeSkinnedHeader(record, 25.f, nullptr);
	// Only a material: no buffer, so the next buffer record is buffer 0.
	record.beginChunk(EVCT_MESH_BUFFER);
	record.writeBox(core::aabbox3df());
	writeMaterialChunk(record, video::EMT_SOLID, true);
	record.endChunk();
	record.beginChunk(EVCT_MESH_BUFFER);
	record.writeBox(core::aabbox3df(-2.f, -2.f, -2.f, 2.f, 2.f, 2.f));
	writeIndexChunk(record, {0, 1, 2});
	writeIndexChunk(record, {2, 2, 2});
	record.beginChunk(EVCT_MESH_VERTICES_STANDARD);
	for (const video::S3DVertex& vertex : quadVertices(1.f, video::SColor(0xFFFFFFFF)))
		writeStandardVertex(record, vertex);
	record.endChunk();
	// The later chunk changes the buffer from four standard vertices to three with two texture
	// coordinates. Nothing of the earlier four may remain, and the indices 0, 1, 2 still fit.
	record.beginChunk(EVCT_MESH_VERTICES_2TCOORDS);
	for (u32 i = 0; i < 3; ++i)
		write2TCoordsVertex(record, video::S3DVertex2TCoords(f32(i), 0.f, 0.f, video::SColor(0xFFFFFFFF), 0.f,
		                                                     0.f, 0.5f, 0.5f));
	record.endChunk();
	// The material comes last on purpose: it has to reach the buffer that the earlier chunks have
	// already made and converted.
	writeMaterialChunk(record, video::EMT_TRANSPARENT_ADD_COLOR, false);
	record.endChunk();

	CVindelSkinnedMesh* mesh = loadSkinnedMesh(bytesOf(record));
	ASSERT_NE(mesh, nullptr);
	ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
	scene::SSkinMeshBuffer* buffer = mesh->getMeshBuffers()[0];
	EXPECT_EQ(buffer->getVertexType(), video::EVT_2TCOORDS);
	EXPECT_EQ(buffer->getVertexCount(), 3u);
	ASSERT_EQ(buffer->getIndexCount(), 3u);
	EXPECT_EQ(buffer->getIndices()[0], 0);
	EXPECT_EQ(buffer->getMaterial().MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
	EXPECT_EQ(buffer->getBoundingBox(), core::aabbox3df(-2.f, -2.f, -2.f, 2.f, 2.f, 2.f));
	// Without joints or keys nothing can move, so the mesh counts as static, unlike the one with
	// keys in the test before.
	EXPECT_TRUE(mesh->isStatic());
}

TEST_F(MeshRecords, ACutSkinnedRecordGivesTheMeshSoFarAndWeightsIntoNothingAreDropped)
{
	CVindelSerializer record;
	writeSkinnedHeader(record, 25.f, nullptr);
	writeQuadBufferChunk(record, 1.f, video::SColor(0xFFFFFFFF), false);
	SJointData joint;
	joint.Name = "hand";
	joint.Positions = {{0.f, 0.f, 0.f, 0.f}, {8.f, 1.f, 0.f, 0.f}};
	// The quad is buffer 0 with vertices 0 to 3, so only the first weight is usable: the second
	// names vertex 4 and the third buffer 3. In the same way attachment 0 stays and 2 goes.
	joint.Weights = {{0, 1, 1.f}, {0, 4, 1.f}, {3, 0, 1.f}};
	joint.Attached = {0, 2};
	writeJointChunk(record, joint);
	writeRangeChunk(record, "kept", 0.f, 8.f, 0.f);
	SJointData cut;
	cut.Name = "cut";
	cut.Positions = {{0.f, 0.f, 0.f, 0.f}};
	writeJointChunk(record, cut);
	std::vector<u8> bytes = bytesOf(record);
	// The last joint loses its end; its chunk now claims more than the entry holds.
	bytes.resize(bytes.size() - 30);

	CVindelSkinnedMesh* mesh = loadSkinnedMesh(bytes);
	ASSERT_NE(mesh, nullptr);
	EXPECT_EQ(mesh->getMeshBufferCount(), 1u);
	// The cut joint is left out entirely instead of being added half read, while the joint and the
	// range before it are kept.
	ASSERT_EQ(mesh->getJointCount(), 1u);
	EXPECT_EQ(mesh->getAnimationRangeCount(), 1u);
	const scene::ISkinnedMesh::SJoint* hand = mesh->getAllJoints()[0];
	ASSERT_EQ(hand->Weights.size(), 1u);
	EXPECT_EQ(hand->Weights[0].vertex_id, 1u);
	ASSERT_EQ(hand->AttachedMeshes.size(), 1u);
	EXPECT_EQ(Log.count("Removed skinned mesh weights"), 1u);
	// Animating and skinning stays inside the buffer.
	mesh->animateMesh(8.f, 1.f);
	mesh->skinMesh();
	// At frame 8 the position key moves the joint 1 unit along X, and vertex 1, tied to it with
	// full strength, goes from X -1 to 0.
	EXPECT_EQ(mesh->getMeshBuffer(0)->getPosition(1), core::vector3df(0.f, 1.f, 0.f));
}

TEST_F(MeshRecords, ASkinnedMeshWrittenAndReadAgainIsTheSameMesh)
{
	CVindelSerializer record;
	writeSkinnedHeader(record, 30.f, nullptr);
	writeQuadBufferChunk(record, 1.f, video::SColor(0xFF00FF00), false);
	SJointData root;
	root.Name = "root";
	root.Positions = {{0.f, 0.f, 0.f, 0.f}, {10.f, 3.f, 0.f, 0.f}};
	root.Rotations = {{0.f, 1.f, 0.f, 0.f, 0.f}, {10.f, 0.f, 0.f, 0.f, 1.f}};
	root.Weights = {{0, 0, 1.f}, {0, 1, 1.f}};
	writeJointChunk(record, root);
	SJointData child;
	child.Name = "child";
	child.Parent = 0;
	child.Local.setTranslation(core::vector3df(0.f, 2.f, 0.f));
	child.Scales = {{0.f, 1.f, 1.f, 1.f}, {10.f, 1.f, 3.f, 1.f}};
	child.Weights = {{0, 2, 1.f}, {0, 3, 1.f}};
	writeJointChunk(record, child);
	writeRangeChunk(record, "Wave", 1.f, 9.f, 15.f);

	CVindelSkinnedMesh* first = loadSkinnedMesh(bytesOf(record), "#first");
	ASSERT_NE(first, nullptr);
	CVindelSerializer written;
	writeVindelSkinnedMesh(&written, first);
	// The fixture holds one document, so the first is kept here while the second loads. It is
	// dropped before the next ASSERT, which could leave the test early. The checks below still
	// read first, so that mesh has to outlive its document.
	CVindelDocument* firstDocument = Document;
	Document = nullptr;
	CVindelSkinnedMesh* second = loadSkinnedMesh(bytesOf(written), "#second");
	firstDocument->drop();
	ASSERT_NE(second, nullptr);

	EXPECT_FLOAT_EQ(second->getAnimationSpeed(), 30.f);
	EXPECT_EQ(second->getBoundingBox(), first->getBoundingBox());
	EXPECT_EQ(second->getFrameCount(), first->getFrameCount());
	ASSERT_EQ(second->getJointCount(), 2u);
	ASSERT_EQ(second->getAllJoints()[0]->Children.size(), 1u);
	for (u32 i = 0; i < 2; ++i)
	{
		const scene::ISkinnedMesh::SJoint* a = first->getAllJoints()[i];
		const scene::ISkinnedMesh::SJoint* b = second->getAllJoints()[i];
		EXPECT_EQ(b->Name, a->Name);
		EXPECT_EQ(b->LocalMatrix, a->LocalMatrix);
		EXPECT_EQ(b->PositionKeys.size(), a->PositionKeys.size());
		EXPECT_EQ(b->ScaleKeys.size(), a->ScaleKeys.size());
		ASSERT_EQ(b->RotationKeys.size(), a->RotationKeys.size());
		// Rotations are compared with the tolerance of equals, and the key counts are checked
		// before so that the index fits both arrays.
		for (u32 k = 0; k < a->RotationKeys.size(); ++k)
			EXPECT_TRUE(b->RotationKeys[k].rotation.equals(a->RotationKeys[k].rotation));
		ASSERT_EQ(b->Weights.size(), a->Weights.size());
		EXPECT_EQ(b->Weights[1].vertex_id, a->Weights[1].vertex_id);
	}
	ASSERT_EQ(second->getAnimationRangeCount(), 1u);
	EXPECT_EQ(second->getAnimationRange(0).Name, "Wave");
	EXPECT_FLOAT_EQ(second->getAnimationRange(0).LastFrame, 9.f);
	// Both play alike.
	first->animateMesh(5.f, 1.f);
	first->skinMesh();
	second->animateMesh(5.f, 1.f);
	second->skinMesh();
	for (u32 v = 0; v < 4; ++v)
		EXPECT_TRUE(second->getMeshBuffer(0)->getPosition(v).equals(first->getMeshBuffer(0)->getPosition(v)));
}

// A chain of 600 joints is cut once. Counted from 0 at the root, joint 512 is 512 levels down and
// stays, but 513 would be one too deep and starts a new chain. The rest, up to 599, fits under it,
// so there is a single message.
TEST_F(MeshRecords, JointsNestedTooDeepForTheEnginesJointWalksBecomeRoots)
{
	CVindelSerializer record;
	writeSkinnedHeader(record, 25.f, nullptr);
	for (s32 i = 0; i < 600; ++i)
	{
		SJointData joint;
		joint.Name = "link";
		// Joint 0 gets parent -1, which makes it a root; each other joint hangs under the one
		// written just before it.
		joint.Parent = i - 1;
		joint.Positions = {{0.f, 0.f, 0.f, 0.f}, {2.f, 0.f, 0.01f, 0.f}};
		writeJointChunk(record, joint);
	}
	CVindelSkinnedMesh* mesh = loadSkinnedMesh(bytesOf(record));
	ASSERT_NE(mesh, nullptr);
	const core::array<scene::ISkinnedMesh::SJoint*>& joints = mesh->getAllJoints();
	ASSERT_EQ(joints.size(), 600u);
	ASSERT_EQ(joints[511]->Children.size(), 1u);
	EXPECT_EQ(joints[511]->Children[0], joints[512]);
	EXPECT_TRUE(joints[512]->Children.empty());
	ASSERT_EQ(joints[513]->Children.size(), 1u);
	EXPECT_EQ(Log.count("deeper than 512 levels"), 1u);
	// Plays the mesh to show that the engine's walk through the joints gets to the end of both
	// chains.
	mesh->animateMesh(1.f, 1.f);
	mesh->skinMesh();
}

// The part before the layers is taken whole or not at all, and so is each layer. A cut never
// leaves a material with some fields of such a part read and the others at their defaults.
TEST_F(MeshRecords, AMaterialCutShortKeepsTheDefaultsOfThePartsItLost)
{
	struct SCase
	{
		u32 Bytes;
		bool FixedPartRead;
		u32 LayersRead;
	};
	// The fixed part is 41 bytes; layer 0 names "#known" (10 bytes) and each layer adds 5 more.
	const SCase cases[] = {{20, false, 0}, {41, true, 0}, {55, true, 0}, {56, true, 1}, {70, true, 2}};
	CVindelSerializer full;
	writeMaterialFields(full, 0, -1, "");
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Bytes);
		CVindelSerializer stored;
		stored.beginChunk(EVCT_MATERIAL);
		// The chunk is closed after the shortened content, so its stated size is right and the
		// data simply ends early. This differs from the cut skinned record, whose last chunk
		// claims more than there is.
		stored.writeBytes(full.getData(), c.Bytes);
		stored.endChunk();
		io::IReadFile* file = createFile(stored);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		ASSERT_EQ(reader->readChunkHeader(), EVCT_MATERIAL);
		SVindelMaterialRecord record;
		readVindelMaterial(reader, record);
		reader->drop();
		const video::SMaterial& m = record.Material;
		EXPECT_EQ(m.MaterialType, c.FixedPartRead ? video::EMT_TRANSPARENT_ALPHA_CHANNEL : video::EMT_SOLID);
		EXPECT_EQ(m.AmbientColor.color, c.FixedPartRead ? 0xFF102030u : 0xFFFFFFFFu);
		EXPECT_EQ(m.Lighting, !c.FixedPartRead);
		EXPECT_EQ(m.ZBuffer, c.FixedPartRead ? 0 : video::ECFN_LESSEQUAL);
		EXPECT_EQ(record.TextureWrap[0], c.LayersRead > 0 ? -1 : 0);
		EXPECT_EQ(m.TextureLayer[1].TextureWrapU, c.LayersRead > 1 ? 1 : 0);
		// LayersRead is also the number of the first layer that was lost, which must have the
		// default filters. The 70 byte case tells the most, since layer 2 stores the opposite of
		// both.
		EXPECT_TRUE(m.TextureLayer[c.LayersRead].BilinearFilter);
		EXPECT_FALSE(m.TextureLayer[c.LayersRead].TrilinearFilter);
	}
}
