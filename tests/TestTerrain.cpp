// The terrain node: the blend rule at cell corners, the chunk meshes built from the cells, the
// rebuild when TextureScale changes, the record with its chunk references, and the chunks as
// terrain pieces of the world selector.
#include "DocumentTestSupport.h"

#include "document/CVindelDocument.h"
#include "document/CVindelNodeRecordReader.h"
#include "document/CVindelNodeRecordWriter.h"
#include "document/CVindel3DScene.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/CVindelParticleSystemSceneNode.h"
#include "nodes/CVindelTerrainSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace vindeltest;

namespace
{
typedef core::array<SVindelTerrainCell> Cells;

// Fills the grid row by row, repeating the textures as needed: {0} gives one texture everywhere,
// and {0, 0, 1, 1} on a width of 4 gives two columns of each. The height equals the column, so the
// ground is a ramp that rises by one per cell along X and is level along Z. The position and
// normal checks below rely on that.
Cells makeCells(s32 width, s32 height, const std::vector<s32>& textures)
{
	Cells cells;
	for (s32 i = 0; i < width * height; ++i)
	{
		SVindelTerrainCell cell;
		cell.TextureIndex = textures[u32(i) % textures.size()];
		cell.Height = f32(i % width);
		cells.push_back(cell);
	}
	return cells;
}

std::vector<u8> corners(const SVindelTerrainCell& cell)
{
	return {cell.CornerBlend[0], cell.CornerBlend[1], cell.CornerBlend[2], cell.CornerBlend[3]};
}

// A neighbour counts as overlay only when its texture index is greater than the cell's own;
// otherwise the overlay is the cell's own index and all corners stay 0. In the row {3, 0, 1} the
// middle cell has 3 on its left and 1 on its right: the right column decides the overlay, 1, yet
// the left corners are 255 too.
TEST(TerrainBlend, CornersAndOverlayFollowTheNeighbours)
{
	struct SCase
	{
		const char* Name;
		s32 Width, Height;
		std::vector<s32> Textures;
		s32 X, Z;
		s32 Overlay;
		// Corner order is low X low Z, high X low Z, low X high Z, high X high Z. In the row {0,
		// 2} the first cell has the greater texture on its high X side, so corners 1 and 3 are
		// 255.
		std::vector<u8> Corners;
	};
	const SCase cases[] = {
	    {"lone cell of 0 among 2", 3, 3, {2, 2, 2, 2, 0, 2, 2, 2, 2}, 1, 1, 2, {255, 255, 255, 255}},
	    {"all alike", 3, 3, {1}, 1, 1, 1, {0, 0, 0, 0}},
	    {"edge: missing neighbours copy the edge", 2, 1, {0, 2}, 0, 0, 2, {0, 255, 0, 255}},
	    {"a lower neighbour is no overlay", 2, 1, {0, 2}, 1, 0, 2, {0, 0, 0, 0}},
	    {"last column with a greater one wins", 3, 1, {3, 0, 1}, 1, 0, 1, {255, 255, 255, 255}},
	    {"first greater row of a column", 3, 3, {0, 0, 0, 0, 0, 0, 0, 5, 4}, 0, 1, 5, {0, 0, 0, 255}},
	};
	for (const SCase& c : cases)
	{
		Cells cells = makeCells(c.Width, c.Height, c.Textures);
		CVindelTerrainSceneNode::computeBlendInformation(cells, c.Width, c.Height);
		// Cells lie row by row, so (0, 1) on a width of 3 is entry 3.
		const SVindelTerrainCell& cell = cells[u32(c.X + c.Width * c.Z)];
		EXPECT_EQ(cell.BaseTextureIndex, cell.TextureIndex) << c.Name;
		EXPECT_EQ(cell.OverlayTextureIndex, c.Overlay) << c.Name;
		EXPECT_EQ(corners(cell), c.Corners) << c.Name;
	}
}

// Gives each test two textures and a helper that builds a ramp terrain with its chunks. Texture
// index 0 means Red and 1 means Green, because build adds them in that order.
class Terrain : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		registerVindelSystemTypes();
		Red = Device->getVideoDriver()->addTexture(core::dimension2du(2, 2), "red");
		Green = Device->getVideoDriver()->addTexture(core::dimension2du(2, 2), "green");
	}

	//! A terrain under the root with textures red and green, built into chunks with ids from 20.
	CVindelTerrainSceneNode* build(s32 width, s32 height, s32 chunkSide, const std::vector<s32>& textures,
	                               scene::ISceneManager* smgr = nullptr)
	{
		smgr = smgr ? smgr : Smgr;
		CVindelTerrainSceneNode* terrain = new CVindelTerrainSceneNode(smgr->getRootSceneNode(), smgr, 7);
		// The parent node holds its own reference, so the returned pointer is borrowed and must
		// not be dropped by the tests.
		terrain->drop();
		terrain->addTexture(Red);
		terrain->addTexture(Green);
		// Cells are 10 wide and the grid starts at (-5, 1, 0), so grid point 2 lies at x = -5 + 2
		// * 10 = 15 and y = 1 + 2 = 3. The grid has to be set before the chunk nodes are made from
		// it.
		EXPECT_TRUE(terrain->setGrid(CVindelTerrainSceneNode::makeLayout(width, height, 10, chunkSide),
		                             core::vector3df(-5.f, 1.f, 0.f), makeCells(width, height, textures)));
		terrain->createChunkNodes(20);
		return terrain;
	}

	// Answers null for a missing chunk, a missing mesh or a buffer index past the end. The order
	// of the conditions keeps each check from using a null pointer.
	static scene::IMeshBuffer* bufferOf(CVindelTerrainSceneNode* terrain, u32 chunk, u32 buffer)
	{
		CVindelMeshSceneNode* node = terrain->getChunkNode(chunk);
		return node && node->getMesh() && buffer < node->getMesh()->getMeshBufferCount()
		           ? node->getMesh()->getMeshBuffer(buffer)
		           : nullptr;
	}

	video::ITexture* Red = nullptr;
	video::ITexture* Green = nullptr;
};

TEST_F(Terrain, ChunksHoldOneQuadPerCellOnTheGridWithBlendMaterials)
{
	// Columns 0 and 1 red, 2 and 3 green; chunks of 2 x 2 cells.
	CVindelTerrainSceneNode* terrain = build(4, 4, 2, {0, 0, 1, 1});
	// Four cells a side in chunks of two make 2 x 2 chunks.
	ASSERT_EQ(terrain->getChunkNodeCount(), 4u);
	ASSERT_EQ(terrain->getChildren().size(), 4u);
	// Chunk 0 holds cells x 0..1: a red buffer for x 0 and a red-to-green buffer for x 1.
	CVindelMeshSceneNode* first = terrain->getChunkNode(0);
	ASSERT_EQ(first->getMesh()->getMeshBufferCount(), 2u);
	scene::IMeshBuffer* solid = bufferOf(terrain, 0, 0);
	scene::IMeshBuffer* blend = bufferOf(terrain, 0, 1);
	EXPECT_EQ(solid->getMaterial().MaterialType, video::EMT_SOLID);
	EXPECT_EQ(solid->getMaterial().getTexture(0), Red);
	EXPECT_TRUE(solid->getMaterial().Lighting);
	EXPECT_EQ(s32(blend->getMaterial().MaterialType), 25);
	EXPECT_EQ(blend->getMaterial().getTexture(0), Red);
	EXPECT_EQ(blend->getMaterial().getTexture(1), Green);
	// Cells (1, 0) and (1, 1) share this texture pair. Each has four vertices of its own and six
	// indices, giving 8 and 12; neighbouring cells do not share vertices, since their corner
	// alphas can differ.
	ASSERT_EQ(blend->getVertexCount(), 8u);
	ASSERT_EQ(blend->getIndexCount(), 12u);
	const video::S3DVertex* v = static_cast<const video::S3DVertex*>(blend->getVertices());
	// Cell (1, 0): corners at grid points x 1 and 2; the green side shows the overlay.
	EXPECT_EQ(v[0].Pos, core::vector3df(5.f, 2.f, 0.f));
	EXPECT_EQ(v[3].Pos, core::vector3df(15.f, 3.f, 10.f));
	// The vertex alpha carries the corner blend: 0 at x = 5 on the red side, 255 at x = 15 where
	// green begins.
	EXPECT_EQ(v[0].Color.getAlpha(), 0u);
	EXPECT_EQ(v[1].Color.getAlpha(), 255u);
	EXPECT_EQ(v[3].Color.getAlpha(), 255u);
	// Texture coordinates come from the position times the scale, not from the cell number, so
	// they run on across cell borders: 15 * 0.02 = 0.3 and 10 * 0.02 = 0.2.
	EXPECT_FLOAT_EQ(v[3].TCoords.X, 15.f * 0.02f);
	EXPECT_FLOAT_EQ(v[3].TCoords.Y, 10.f * 0.02f);
	// A ramp rising by one along X leans its normals back against X.
	EXPECT_LT(v[0].Normal.X, 0.f);
	// A rise of 1 over 10 gives a normal along (-1, 10, 0), whose Y is about 0.995 at unit length.
	EXPECT_GT(v[0].Normal.Y, 0.9f);
	EXPECT_NEAR(v[0].Normal.getLength(), 1.f, 1e-5f);
	// Every triangle faces up.
	const u16* indices = blend->getIndices();
	for (u32 i = 0; i < blend->getIndexCount(); i += 3)
	{
		const core::vector3df a = v[indices[i]].Pos, b = v[indices[i + 1]].Pos, c = v[indices[i + 2]].Pos;
		// The sign of Y shows the winding, which backface culling depends on. A triangle without
		// area would give 0 and fail as well.
		EXPECT_GT((b - a).crossProduct(c - a).Y, 0.f);
	}
	EXPECT_TRUE(first->getBoundingBox().isPointInside(core::vector3df(5.f, 2.f, 5.f)));
}

TEST_F(Terrain, ABufferNeverPassesSixteenBitIndices)
{
	// 128 x 128 cells in one chunk make 65,536 vertices of one texture pair.
	CVindelTerrainSceneNode* terrain = build(128, 128, 128, {0});
	CVindelMeshSceneNode* chunk = terrain->getChunkNode(0);
	ASSERT_NE(chunk, nullptr);
	ASSERT_EQ(chunk->getMesh()->getMeshBufferCount(), 2u);
	u32 vertices = 0;
	for (u32 i = 0; i < 2; ++i)
	{
		EXPECT_LE(bufferOf(terrain, 0, i)->getVertexCount(), 65535u);
		// The index count is the tighter limit: at six indices a cell, 65535 allows 10922 cells,
		// while the vertices would allow 16383. The 16384 cells here therefore need two buffers.
		EXPECT_LE(bufferOf(terrain, 0, i)->getIndexCount(), 65535u);
		vertices += bufferOf(terrain, 0, i)->getVertexCount();
	}
	EXPECT_EQ(vertices, 128u * 128u * 4u);
}

TEST_F(Terrain, TextureScaleRebuildsOnlyWhenItChanges)
{
	CVindelTerrainSceneNode* terrain = build(3, 3, 3, {0});
	// A mark that only a rebuild takes away.
	bufferOf(terrain, 0, 0)->getMaterial().Wireframe = true;
	io::IAttributes* in = Device->getFileSystem()->createEmptyAttributes();
	// Differs from the scale in use, 0.02, by only 0.0000005, which must count as no change.
	in->addFloat("TextureScale", 0.0200005f);
	terrain->deserializeAttributes(in);
	EXPECT_TRUE(bufferOf(terrain, 0, 0)->getMaterial().Wireframe);
	in->setAttribute("TextureScale", 0.5f);
	io::SAttributeReadWriteOptions editor;
	// The same new scale is offered twice: with the editor flag it must be ignored, and without
	// options it must take effect.
	editor.Flags = CVindelMeshSceneNode::EDITOR_ATTRIBUTE_FLAG;
	terrain->deserializeAttributes(in, &editor);
	EXPECT_TRUE(bufferOf(terrain, 0, 0)->getMaterial().Wireframe);
	terrain->deserializeAttributes(in);
	in->drop();
	// The buffer is fetched again because a rebuild may have replaced the earlier one.
	scene::IMeshBuffer* after = bufferOf(terrain, 0, 0);
	ASSERT_NE(after, nullptr);
	EXPECT_FALSE(after->getMaterial().Wireframe);
	const video::S3DVertex* v = static_cast<const video::S3DVertex*>(after->getVertices());
	// Vertex 3 of the first cell lies at x = -5 + 10 = 5, so the new scale gives 2.5.
	EXPECT_FLOAT_EQ(v[3].TCoords.X, 5.f * 0.5f);
	EXPECT_FLOAT_EQ(terrain->getTextureScale(), 0.5f);
}

TEST_F(Terrain, MaterialsFollowTheTextures)
{
	CVindelTerrainSceneNode* terrain = build(2, 2, 2, {0, 1});
	ASSERT_EQ(terrain->getMaterialCount(), 2u);
	EXPECT_EQ(terrain->getMaterial(1).getTexture(0), Green);
	// The chunks are already built at this point, so the change can reach their materials only
	// through the rebuild that the new scale sets off below.
	terrain->getMaterial(0).TextureLayer[0].BilinearFilter = false;
	// The terrain materials are where chunk materials start from.
	io::IAttributes* in = Device->getFileSystem()->createEmptyAttributes();
	in->addFloat("TextureScale", 0.1f);
	terrain->deserializeAttributes(in);
	in->drop();
	EXPECT_FALSE(bufferOf(terrain, 0, 0)->getMaterial().TextureLayer[0].BilinearFilter);
}

TEST_F(Terrain, GrassStandsOnTheSurfaceInItsChunk)
{
	CVindelTerrainSceneNode* terrain = build(4, 4, 2, {0});
	SVindelGrassInstance grass;
	// In cells this is (20 + 5) / 10 = 2.5 along X and 25 / 10 = 2.5 along Z, the middle of cell
	// (2, 2).
	grass.X = 20.f;
	grass.Z = 25.f;
	grass.Width = 4.f;
	grass.Height = 6.f;
	grass.TextureIndex = 1;
	terrain->getGrass().push_back(grass);
	// Adding to the grass list does not touch the finished chunks; changing the scale rebuilds
	// them, now with the plant.
	terrain->setTextureScale(0.3f);
	// Cell (2, 2) lies in chunk 3; the ramp is 3 high at x = 20.
	CVindelMeshSceneNode* chunk = terrain->getChunkNode(3);
	scene::IMeshBuffer* plants = nullptr;
	// Plants are found by their material type, so the test does not depend on the order of the
	// buffers.
	for (u32 i = 0; i < chunk->getMesh()->getMeshBufferCount(); ++i)
		if (chunk->getMesh()->getMeshBuffer(i)->getMaterial().MaterialType ==
		    video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF)
			plants = chunk->getMesh()->getMeshBuffer(i);
	ASSERT_NE(plants, nullptr);
	EXPECT_EQ(plants->getMaterial().getTexture(0), Green);
	EXPECT_FALSE(plants->getMaterial().BackfaceCulling);
	EXPECT_FLOAT_EQ(plants->getMaterial().MaterialTypeParam, 0.5f);
	// Two quads of four vertices for the one plant.
	ASSERT_EQ(plants->getVertexCount(), 8u);
	const video::S3DVertex* v = static_cast<const video::S3DVertex*>(plants->getVertices());
	// Halfway between grid points 2 and 3 the ground is at 1 + 2.5 = 3.5. The plant's lower edge
	// sits there and its upper edge is 6 higher, at 9.5.
	EXPECT_NEAR(v[0].Pos.Y, 3.5f, 0.001f);
	EXPECT_NEAR(v[2].Pos.Y, 9.5f, 0.001f);
	EXPECT_NEAR(v[0].Pos.getDistanceFrom(v[1].Pos), 4.f, 0.001f);
	EXPECT_LT(v[0].Normal.Y, 0.f);
	// The plant belongs to chunk 3 alone, so chunk 0 keeps just its ground buffer.
	EXPECT_EQ(terrain->getChunkNode(0)->getMesh()->getMeshBufferCount(), 1u);
}

TEST_F(Terrain, RecordRoundTripResolvesChunksAndSkipsWhatIsNoChunk)
{
	CVindelTerrainSceneNode* terrain = build(4, 2, 2, {0, 1});
	terrain->getGrass().push_back(SVindelGrassInstance{1.f, 2.f, 3.f, 4.f, 0.5f, 1});
	core::array<CVindelMeshSceneNode*> chunks;
	chunks.push_back(terrain->getChunkNode(1));
	chunks.push_back(nullptr);
	// Replaces the list only; both chunk nodes remain children of the terrain. The record should
	// therefore bring back two children, but a list of chunk 21 followed by an empty entry.
	terrain->setChunkNodes(chunks);

	CVindelSerializer writer;
	CVindelNodeRecordWriter(&writer).writeNodeTree(Smgr);
	// A separate scene manager keeps the nodes read back apart from the originals, which have the
	// same ids.
	scene::ISceneManager* second = Smgr->createNewSceneManager();
	io::IReadFile* file = createFile(writer);
	CVindelDeserializer reader(file, Device, nullptr);
	file->drop();
	// The chunk header has to be consumed before the node tree behind it can be read.
	ASSERT_EQ(reader.readChunkHeader(), EVCT_NODE_TREE);
	CVindelNodeRecordReader(&reader, second).readNodeTree();
	CVindelTerrainSceneNode* read = dynamic_cast<CVindelTerrainSceneNode*>(
	    second->getSceneNodeFromType(scene::ESCENE_NODE_TYPE(EVNT_TERRAIN)));
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(read->getCells().size(), 8u);
	EXPECT_EQ(read->getLayout().ChunksAcross, 2);
	EXPECT_EQ(read->getTextureCount(), 2u);
	EXPECT_EQ(read->getGrass().size(), 1u);
	// Cell 1 has texture 1 and only neighbours of 0 or 1, so its overlay is its own index.
	EXPECT_EQ(read->getCells()[1].OverlayTextureIndex, 1);
	ASSERT_EQ(read->getChunkNodeCount(), 2u);
	ASSERT_NE(read->getChunkNode(0), nullptr);
	EXPECT_EQ(read->getChunkNode(0)->getID(), 21);
	EXPECT_EQ(read->getChunkNode(0)->getParent(), read);
	EXPECT_EQ(read->getChunkNode(1), nullptr);
	EXPECT_EQ(read->getChildren().size(), 2u);
	second->drop();
}

TEST_F(Terrain, ChunkIdsThatNameNoMeshNodeLeaveEmptyEntries)
{
	CVindelTerrainSceneNode* terrain = new CVindelTerrainSceneNode(Smgr->getRootSceneNode(), Smgr, 7);
	terrain->drop();
	(new CVindelMeshSceneNode(terrain, Smgr, 40))->drop();
	(new CVindelParticleSystemSceneNode(terrain, Smgr, 41))->drop();
	// A mesh node outside the terrain is no chunk of it either.
	(new CVindelMeshSceneNode(Smgr->getRootSceneNode(), Smgr, 42))->drop();
	CVindelSerializer writer;
	writer.writeBox(core::aabbox3df(0.f, 0.f, 0.f, 1.f, 1.f, 1.f));
	// Ten zeros stand for the reserved value, the eight sizes and the lighting flag, in the order
	// in which the record is read.
	for (s32 i = 0; i < 10; ++i)
		writer.writeS32(0);
	writer.writeVector3(core::vector3df());
	writer.writeF32(0.02f);
	// Three empty lists, so that the chunk ids follow directly.
	for (s32 count : {0, 0, 0})
		writer.writeS32(count);
	writer.writeS32(5);
	// One id that fits and four that do not: a child that is no mesh node, an unused id, a mesh
	// node under another parent, and -1.
	for (s32 id : {40, 41, 99, 42, -1})
		writer.writeS32(id);
	io::IReadFile* file = createFile(writer);
	CVindelDeserializer reader(file, Device, nullptr);
	file->drop();
	terrain->readRecord(&reader);
	// Being at the end shows that the hand-written record has exactly the length readRecord
	// consumes.
	EXPECT_TRUE(reader.isAtEnd());
	EXPECT_EQ(Log.Lines.size(), 0u);
	// Reading and finding the chunk nodes are separate steps, so the references are resolved only
	// after the record is read.
	terrain->resolveNodeReferences();
	ASSERT_EQ(terrain->getChunkNodeCount(), 5u);
	EXPECT_EQ(terrain->getChunkNode(0), Smgr->getSceneNodeFromId(40));
	// Ids that fail keep their place as null entries, so the count stays 5 and later entries do
	// not move up.
	for (u32 i = 1; i < 5; ++i)
		EXPECT_EQ(terrain->getChunkNode(i), nullptr) << i;
	// Clones keep the copied chunks, not the source's.
	scene::ISceneNode* copy = terrain->clone();
	CVindelTerrainSceneNode* copied = dynamic_cast<CVindelTerrainSceneNode*>(copy);
	ASSERT_NE(copied, nullptr);
	ASSERT_NE(copied->getChunkNode(0), nullptr);
	EXPECT_EQ(copied->getChunkNode(0)->getParent(), copied);
	EXPECT_NE(copied->getChunkNode(0), terrain->getChunkNode(0));
}

TEST_F(Terrain, ACellCountThatMissesTheGridIsReportedAndBuildsNothing)
{
	CVindelTerrainSceneNode* terrain = build(3, 3, 3, {0});
	CVindelSerializer writer;
	terrain->writeRecord(&writer);
	// The cell count sits after box, reserved, eight sizes, lighting, origin, scale and one texture
	// each: patch the grid to 4 x 3 instead.
	const u32 cellsAcrossOffset = 24 + 4 + 5 * 4;
	writer.patchU32(cellsAcrossOffset, 4);
	io::IReadFile* file = createFile(writer);
	CVindelDeserializer reader(file, Device, nullptr);
	file->drop();
	// Without a parent nothing else holds this node, so the test keeps its reference and drops it
	// at the end.
	CVindelTerrainSceneNode* read = new CVindelTerrainSceneNode(nullptr, Smgr, 8);
	read->readRecord(&reader);
	EXPECT_EQ(Log.count("Terrain node 8: 9 cells do not fill its 4 x 3 grid"), 1u);
	EXPECT_FALSE(read->hasCompleteGrid());
	// A new scale would normally rebuild the chunks; with an incomplete grid it must do so without
	// reading past the nine cells.
	read->setTextureScale(0.7f);
	EXPECT_EQ(read->getCells()[0].OverlayTextureIndex, 0);
	read->drop();
}

TEST_F(Terrain, ChunksAreTerrainPiecesOfTheWorldSelector)
{
	CVindelTerrainSceneNode* terrain = build(4, 4, 2, {0});
	CVindel3DScene* scene = new CVindel3DScene(Smgr, Device->getTimer());
	scene::IMetaTriangleSelector* world = scene->createWorldSelector(false);
	// The same object seen through another interface, so only world is dropped later.
	IVindelMetaTriangleSelector* meta = dynamic_cast<IVindelMetaTriangleSelector*>(world);
	ASSERT_NE(meta, nullptr);
	u32 terrainEntries = 0;
	for (u32 i = 0; i < world->getSelectorCount(); ++i)
		terrainEntries += meta->isTerrainEntry(i) ? 1 : 0;
	// One entry for each of the four chunks; entries that are not terrain are allowed and not
	// counted.
	EXPECT_EQ(terrainEntries, 4u);
	// A ray straight down meets the ramp where the grid puts it.
	core::line3df ray(core::vector3df(10.f, 50.f, 12.f), core::vector3df(10.f, -50.f, 12.f));
	core::vector3df hit;
	core::triangle3df triangle;
	scene::ISceneNode* hitNode = nullptr;
	ASSERT_TRUE(Smgr->getSceneCollisionManager()->getCollisionPoint(ray, world, hit, triangle, hitNode));
	// At x = 10 the ray is (10 + 5) / 10 = 1.5 cells along the ramp, so the ground is at 1 + 1.5 =
	// 2.5.
	EXPECT_NEAR(hit.Y, 1.f + 1.5f, 0.01f);
	// The hit reports the chunk node, and the terrain is its parent.
	EXPECT_EQ(hitNode->getParent(), terrain);

	// A body with the engine's collision response falls onto the ramp and rests on it (it may
	// slide down the slope on its way).
	scene::ISceneNode* body = Smgr->addEmptySceneNode(nullptr, 77);
	body->setPosition(core::vector3df(10.f, 40.f, 12.f));
	// The body is a sphere of radius 1 with its centre on the node's position, pulled down along
	// Y.
	scene::ISceneNodeAnimator* response = Smgr->createCollisionResponseAnimator(
	    world, body, core::vector3df(1.f, 1.f, 1.f), core::vector3df(0.f, -10.f, 0.f), core::vector3df());
	body->addAnimator(response);
	response->drop();
	// Runs five seconds in steps of 16 ms, passing the times directly so that the result does not
	// depend on the real clock.
	for (u32 t = 1000; t <= 6000; t += 16)
		body->OnAnimate(t);
	const core::vector3df rest = body->getPosition();
	// The ground height is taken at the x where the body came to rest, because sliding changes it.
	const f32 ground = 1.f + (rest.X + 5.f) / 10.f;
	// The centre should be one radius above the ground. On this slope the vertical distance is
	// about 1.005, well within the tolerance.
	EXPECT_NEAR(rest.Y - ground, 1.f, 0.1f) << "at x " << rest.X;
	world->drop();
	scene->drop();
}
} // namespace
