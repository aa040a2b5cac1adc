// Terrains from height maps, water planes and particle systems through the real orvane-pack,
// loaded back through CVindelDocument and shown by orvane-inspect; descriptions they cannot take
// are refused at their place.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <string>

#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/CVindelParticleSystemSceneNode.h"
#include "nodes/CVindelTerrainSceneNode.h"
#include "nodes/CVindelWaterSceneNode.h"
#include "tests/TestPackSupport.h"

using namespace irr;
using namespace packtest;

namespace
{
// The numbers are chosen together with the 8 by 6 maps that the fixture writes: "height" 51 turns
// a brightness step of 30 into 6 units, and "cellsPerChunk" 4 gives four chunks. The refusal test
// replaces fragments of this text literally, so spacing and key order inside those fragments
// matter too. A texture is referred to by its file name with a leading #, after being listed under
// "files".
const char* const DESCRIPTION = R"json({
  "files": [{"kind": "texture", "file": "grass.png"}, {"kind": "texture", "file": "rock.png"},
            {"kind": "texture", "file": "ripples.png"}],
  "scenes": [{"name": "Main", "nodes": [
    {"type": "vtrr", "Name": "Ground", "TextureScale": 0.1,
     "terrain": {"heightMap": "heights.png", "textureMap": "kinds.png", "height": 51, "cellSize": 4,
                 "cellsPerChunk": 4, "textures": ["#grass.png", "#rock.png"], "firstChunkId": 200,
                 "grass": [{"position": [6, 6], "width": 2, "height": 3, "texture": 0}]},
     "materials": [{"Lighting": false}, {"Lighting": false}]},
    {"type": "vwtr", "Name": "Pond", "Position": [10, 2, 6], "Details": "Low", "WaveHeight": 0.25,
     "WaterColor": "0x80FFFFFF", "plane": {"size": [12, 8], "normalMap": "#ripples.png"}},
    {"type": "CVindelParticleSystemSceneNode", "Name": "Fountain", "Position": [5, 3, 5], "MaxParticles": 80,
     "MinParticlesPerSecond": 30, "MaxParticlesPerSecond": 40, "Gravity": true, "GravityForce": [0, -0.001, 0],
     "FadeOut": true, "FadeTargetColor": "0x000000FF", "ChangeScale": true, "ScaleToX": 4, "ScaleToY": 4,
     "materials": [{"Type": "trans_add", "Texture1": "#ripples.png"}]}
  ]}]
})json";

// Holds what the tests share: a workspace with the source images, a device that draws the maps and
// later loads the result, and the document. A test packs first and then calls load() before using
// node(); the refusal test stops after packing, so its Document stays null.
class PackEffects : public testing::Test
{
protected:
	void SetUp() override
	{
		Work.writePng("grass.png", 2, 2, video::SColor(0xFF00FF00));
		Work.writePng("rock.png", 2, 2, video::SColor(0xFF808080));
		Work.writePng("ripples.png", 2, 2, video::SColor(0xFF8080FF));
		// The device has to exist before the two writeMap() calls, which create and save their
		// images through its video driver.
		Device = createLoadingDevice();
		// Brighter to the east; the west half grass, the east half rock.
		writeMap("heights.png", [](u32 x, u32 z) { return u8(x * 30); });
		// The two extremes select the two listed textures: 0 gives index 0, the grass, and 255
		// gives index 1, the rock. The border lies between columns 3 and 4.
		writeMap("kinds.png", [](u32 x, u32 z) { return u8(x < 4 ? 0 : 255); });
	}

	void TearDown() override
	{
		// Document is null in a test that never loads. It is released before the device it was
		// constructed with.
		if (Document)
			Document->drop();
		Device->drop();
	}

	// Brightness is called with the column and row of each pixel and returns a u8. With eight
	// columns, x * 30 peaks at 210 and does not wrap.
	template <class F> void writeMap(const char* name, F brightness)
	{
		video::IImage* image =
		    Device->getVideoDriver()->createImage(video::ECF_R8G8B8, core::dimension2du(8, 6));
		for (u32 z = 0; z < 6; ++z)
			for (u32 x = 0; x < 8; ++x)
			{
				const u8 b = brightness(x, z);
				image->setPixel(x, z, video::SColor(255, b, b, b));
			}
		// A failed write is recorded without leaving the function, so the image is still dropped.
		EXPECT_TRUE(Device->getVideoDriver()->writeImageToFile(image, Work.path(name).c_str()));
		image->drop();
	}

	// Needs a successful pack() first, since that run produces out.vdoc. Document is assigned
	// before the result is checked, so TearDown() releases it even when loading fails.
	void load()
	{
		Document = new CVindelDocument(Device, nullptr);
		io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(Work.path("out.vdoc").c_str());
		ASSERT_EQ(Document->load(file, nullptr), CVindelDocument::LOAD_OK);
		file->drop();
	}

	scene::ISceneNode* node(const c8* name) const
	{
		return Document->getScene(0)->getSceneManager()->getSceneNodeFromName(name);
	}

	CPackWorkspace Work;
	IrrlichtDevice* Device = nullptr;
	CVindelDocument* Document = nullptr;
};

// Each refusal case differs from the accepted description by one replacement, so the error can be
// traced to that change.
std::string replaced(const std::string& from, const std::string& to)
{
	return replacedOnce(DESCRIPTION, from, to);
}
} // namespace

TEST_F(PackEffects, TerrainFollowsItsHeightMapInChunksWithTheirMeshes)
{
	const SToolRun run = Work.pack(DESCRIPTION);
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	load();
	CVindelTerrainSceneNode* terrain = dynamic_cast<CVindelTerrainSceneNode*>(node("Ground"));
	ASSERT_NE(terrain, nullptr);
	EXPECT_EQ(terrain->getLayout().CellsAcross, 8);
	EXPECT_EQ(terrain->getLayout().CellsDown, 6);
	EXPECT_FLOAT_EQ(terrain->getTextureScale(), 0.1f);
	// Eight cells across make two chunks of 4, and six cells down also need two, the second row
	// being only 2 cells deep.
	ASSERT_EQ(terrain->getChunkNodeCount(), 4u);
	for (u32 i = 0; i < 4; ++i)
	{
		ASSERT_NE(terrain->getChunkNode(i), nullptr);
		// Ids count up from "firstChunkId", so the chunks take 200 to 203.
		EXPECT_EQ(terrain->getChunkNode(i)->getID(), s32(200 + i));
		EXPECT_EQ(terrain->getChunkNode(i)->getParent(), terrain);
	}
	// Along a row the ground rises where the map is brighter: 30 of 255 of 51 per cell.
	for (s32 x = 0; x < 8; ++x)
		EXPECT_NEAR(terrain->getGridPoint(x, 3).Y, f32(x) * 6.f, 0.01f) << x;
	// Cells 0 to 7 are the first row, so the index equals the column: 2 lies in the grass and 5 in
	// the rock.
	EXPECT_EQ(terrain->getCells()[2].TextureIndex, 0);
	EXPECT_EQ(terrain->getCells()[5].TextureIndex, 1);
	// Column 3 is the last grass column and borders on rock, which it takes as its overlay
	// texture.
	EXPECT_EQ(terrain->getCells()[3].OverlayTextureIndex, 1);
	// The chunk meshes came with the document: the rock quad of cell (5, 0) in chunk 1.
	scene::IMesh* mesh = terrain->getChunkNode(1)->getMesh();
	ASSERT_NE(mesh, nullptr);
	// Without this flag the test would pass even if no vertex matched the position searched for
	// below.
	bool sawRaisedVertex = false;
	for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
	{
		scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
		// Lit, as the terrain's lighting mode says.
		EXPECT_TRUE(buffer->getMaterial().Lighting);
		// getVertices() returns an untyped pointer, so the cast relies on the chunk buffers
		// holding standard vertices. Positions are in terrain units, not relative to the chunk:
		// column 5 with cells of 4 lies at X 20.
		const video::S3DVertex* v = static_cast<const video::S3DVertex*>(buffer->getVertices());
		for (u32 i = 0; i < buffer->getVertexCount(); ++i)
			if (v[i].Pos.X == 20.f && v[i].Pos.Z == 0.f)
			{
				sawRaisedVertex = true;
				// Brightness at column 5 is 150, and 150 / 255 * 51 gives 30. The texture
				// coordinate is X times TextureScale, 20 * 0.1 = 2.
				EXPECT_NEAR(v[i].Pos.Y, 30.f, 0.01f);
				EXPECT_FLOAT_EQ(v[i].TCoords.X, 2.f);
			}
	}
	EXPECT_TRUE(sawRaisedVertex);
	EXPECT_EQ(terrain->getGrass().size(), 1u);
	// The world selector walks on the chunks.
	scene::IMetaTriangleSelector* world = Document->getScene(0)->createWorldSelector(false);
	ASSERT_NE(world, nullptr);
	// A lower bound, because other nodes of the scene may add selectors besides the four chunks.
	EXPECT_GE(world->getSelectorCount(), 4u);
	world->drop();
}

TEST_F(PackEffects, WaterAndParticlesKeepTheirAttributesAndTheInspectorShowsAll)
{
	const SToolRun run = Work.pack(DESCRIPTION);
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	load();
	CVindelWaterSceneNode* water = dynamic_cast<CVindelWaterSceneNode*>(node("Pond"));
	ASSERT_NE(water, nullptr);
	// The word "Low" in the description is stored as the number 2.
	EXPECT_EQ(water->getSettings().Details, 2);
	EXPECT_FLOAT_EQ(water->getSettings().WaveHeight, 0.25f);
	EXPECT_EQ(water->getSettings().WaterColor, video::SColor(0x80FFFFFF));
	ASSERT_NE(water->getOwnedMesh(), nullptr);
	// The plane is flat at rest: "size" sets X and Z, and WaveHeight adds nothing to the box.
	EXPECT_EQ(water->getBoundingBox().getExtent(), core::vector3df(12.f, 0.f, 8.f));
	// The "normalMap" of the plane block ends up in texture layer 0 of the water's material.
	ASSERT_NE(water->getMaterial(0).getTexture(0), nullptr);

	CVindelParticleSystemSceneNode* fountain =
	    dynamic_cast<CVindelParticleSystemSceneNode*>(node("Fountain"));
	ASSERT_NE(fountain, nullptr);
	const CVindelParticleSystemSceneNode::SSettings& s = fountain->getSettings();
	EXPECT_EQ(s.MaxParticles, 80);
	EXPECT_EQ(s.MaxParticlesPerSecond, 40);
	EXPECT_TRUE(s.Gravity);
	EXPECT_TRUE(s.FadeOut);
	EXPECT_EQ(s.FadeTargetColor, video::SColor(0x000000FF));
	EXPECT_FLOAT_EQ(s.ScaleTo.Width, 4.f);
	// The description's "trans_add" selects this material type, and its "Texture1" is layer 0
	// here, as the description counts from one.
	EXPECT_EQ(fountain->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
	EXPECT_NE(fountain->getMaterial(0).getTexture(0), nullptr);

	const SToolRun inspect = runTool(ORVANE_BINARY_DIR "/orvane-inspect", {Work.path("out.vdoc")});
	EXPECT_EQ(inspect.ExitCode, 0) << inspect.Out;
	// These are fragments, so "TextureScale 0.1" also matches a value printed with more decimals.
	for (const char* line :
	     {"terrain node data: 8 x 6 cells of 4 in 2 x 2 chunks, 48 cells stored, 2 textures, 1 grass, 4 "
	      "chunk ids",
	      "terrain settings: TextureScale 0.1",
	      "water node data: Collision false, OccludesLight false, Details Low",
	      "mesh node data: ReadOnlyMaterials no, Collision no, OccludesLight no", "WaveHeight 0.25",
	      "particle system data: Direction", "MaxParticles 80", "Gravity true", "ScaleToX 4"})
		EXPECT_NE(inspect.Out.find(line), std::string::npos) << line << "\n" << inspect.Out;
}

TEST_F(PackEffects, DescriptionsTheyCannotTakeAreRefusedAtTheirPlace)
{
	struct SCase
	{
		std::string From, To, Message;
	};
	// Message is a part of the expected error text. Id 201 clashes with the second terrain chunk,
	// and grass texture 2 is one past the valid indices 0 and 1.
	const SCase cases[] = {
	    {"\"heightMap\": \"heights.png\"", "\"heightMap\": \"missing.png\"",
	     "\"missing.png\" cannot be read as an image"},
	    {"\"#grass.png\", \"#rock.png\"", "\"#grass.png\", \"#sand.png\"", "no texture named \"#sand.png\""},
	    {"\"cellsPerChunk\": 4", "\"cellsPerChunk\": 200", "\"cellsPerChunk\" from 1 to 127"},
	    {"\"firstChunkId\": 200", "\"firstChunkId\": 5", "a first id of 10 or more"},
	    {"\"Name\": \"Pond\"", "\"Name\": \"Pond\", \"Id\": 201",
	     "another node of this scene has the id 201"},
	    {"\"normalMap\": \"#ripples.png\"", "\"normalMap\": \"#none.png\"", "no texture named \"#none.png\""},
	    {"\"texture\": 0}", "\"texture\": 2}", "is no index of the terrain's textures"},
	};
	for (const SCase& c : cases)
	{
		const SToolRun run = Work.pack(replaced(c.From, c.To));
		// Failures do not end the loop, so the remaining cases still run, and the replacement text
		// printed with a failure tells which case it was.
		EXPECT_NE(run.ExitCode, 0) << c.To;
		EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.To << "\n" << run.Err;
	}
}
