// "vmsh" nodes from documents drawn by the real drivers in a window of the X server: an unlit
// coloured quad where the camera puts it, a lit quad that only an engine light brightens, and the
// passes a node registers for by the transparency of its materials.
#include <gtest/gtest.h>

#include "TestMeshRecordsSupport.h"

#include "document/CVindelDocument.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelNodeTypes.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/VindelTypeRegistration.h"
#include "player/BackBufferCapture.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;
using namespace meshtest;

namespace
{
const u32 WIDTH = 160;
const u32 HEIGHT = 120;
const video::SColor BACKGROUND(255, 0, 0, 64);

//! A "vmsh" record at the origin whose owned mesh holds one quad per material type given.
void writeQuadNode(CVindelSerializer& w, f32 h, video::SColor colour, bool lighting,
                   const std::vector<video::E_MATERIAL_TYPE>& types)
{
	vindeltest::SNodeRecord record;
	record.Type = EVNT_MESH;
	record.Id = 40;
	vindeltest::beginNodeRecord(w, record);
	w.beginChunk(EVCT_NODE_DATA);
	w.writeBox(core::aabbox3df(-h, -h, 0.f, h, h, 0.f));
	for (bool flag : {false, true, true, true})
		w.writeBool(flag);
	w.beginChunk(EVCT_MESH);
	w.writeBox(core::aabbox3df(-h, -h, 0.f, h, h, 0.f));
	for (video::E_MATERIAL_TYPE type : types)
	{
		w.beginChunk(EVCT_MESH_BUFFER);
		w.writeBox(core::aabbox3df(-h, -h, 0.f, h, h, 0.f));
		writeMaterialChunk(w, type, lighting);
		writeIndexChunk(w, quadIndices());
		w.beginChunk(EVCT_MESH_VERTICES_STANDARD);
		for (const video::S3DVertex& vertex : quadVertices(h, colour))
			writeStandardVertex(w, vertex);
		w.endChunk();
		w.endChunk();
	}
	w.endChunk();
	w.endChunk();
	w.endChunk();
}

class MeshNodePictures : public testing::TestWithParam<video::E_DRIVER_TYPE>
{
protected:
	void SetUp() override
	{
		if (!hasDisplayNow())
			GTEST_SKIP() << "needs an X display";
		registerVindelSystemTypes();
		Device = createWindowDevice(GetParam(), WIDTH, HEIGHT);
		ASSERT_NE(Device, nullptr);
		Driver = Device->getVideoDriver();
	}

	void TearDown() override
	{
		if (Picture)
			Picture->drop();
		if (Document)
			Document->drop();
		if (Device)
			Device->drop();
	}

	//! Loads the document and looks at its scene from 50 units in front of the origin.
	scene::ISceneManager* load(const CVindelSerializer& writer)
	{
		io::IReadFile* file = writer.createReadFile(Device->getFileSystem(), "archive");
		Document = new CVindelDocument(Device, nullptr);
		EXPECT_EQ(Document->load(file, nullptr), 0);
		file->drop();
		Scene = sceneManagerOf(Document);
		if (Scene)
			Scene->addCameraSceneNode(nullptr, core::vector3df(0.f, 0.f, -50.f), core::vector3df());
		return Scene;
	}

	video::IImage* draw()
	{
		if (Picture)
			Picture->drop();
		Device->run();
		Driver->beginScene(true, true, BACKGROUND);
		CVindelSceneContext::drawScene(Scene);
		Picture = createBackBufferImage(Driver);
		Driver->endScene();
		return Picture;
	}

	IrrlichtDevice* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	CVindelDocument* Document = nullptr;
	scene::ISceneManager* Scene = nullptr;
	video::IImage* Picture = nullptr;
};

class LitMeshNodePictures : public MeshNodePictures
{
};

std::string driverName(const testing::TestParamInfo<video::E_DRIVER_TYPE>& info)
{
	return info.param == video::EDT_OPENGL ? "OpenGL" : "Burnings";
}
} // namespace

// The camera's 72 degree field of view shows 72.7 units at distance 50 over 120 rows, so a quad of
// 20 units covers 33 pixels around the middle of the window.
TEST_P(MeshNodePictures, AnUnlitColouredQuadFromADocumentCoversTheExpectedPixels)
{
	const video::SColor red(255, 255, 0, 0);
	ASSERT_NE(load(writeSceneDocument([&](CVindelSerializer& w)
	                                  { writeQuadNode(w, 10.f, red, false, {video::EMT_SOLID}); })),
	          nullptr);
	video::IImage* picture = draw();
	ASSERT_NE(picture, nullptr);
	EXPECT_TRUE(colourNear(picture, 80, 60, red));
	EXPECT_TRUE(colourNear(picture, 68, 48, red));
	EXPECT_TRUE(colourNear(picture, 92, 72, red));
	EXPECT_TRUE(colourNear(picture, 58, 60, BACKGROUND));
	EXPECT_TRUE(colourNear(picture, 80, 38, BACKGROUND));
	const core::recti area = coveredArea(picture, BACKGROUND);
	EXPECT_NEAR(area.UpperLeftCorner.X, 64, 2);
	EXPECT_NEAR(area.LowerRightCorner.X, 97, 2);
	EXPECT_NEAR(area.UpperLeftCorner.Y, 44, 2);
	EXPECT_NEAR(area.LowerRightCorner.Y, 77, 2);
}

TEST_P(MeshNodePictures, ANodeRegistersForThePassesItsMaterialsNeed)
{
	struct SCase
	{
		std::vector<video::E_MATERIAL_TYPE> Types;
		bool Visible;
		u32 Renders;
	};
	const SCase cases[] = {{{video::EMT_SOLID}, true, 1},
	                       {{video::EMT_TRANSPARENT_ADD_COLOR}, true, 1},
	                       {{video::EMT_SOLID, video::EMT_TRANSPARENT_VERTEX_ALPHA}, true, 2},
	                       {{video::EMT_SOLID}, false, 0}};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Types.size() << " buffers, visible " << c.Visible);
		if (Document)
			Document->drop();
		ASSERT_NE(
		    load(writeSceneDocument([&](CVindelSerializer& w)
		                            { writeQuadNode(w, 10.f, video::SColor(0xFFFFFFFF), false, c.Types); })),
		    nullptr);
		CVindelMeshSceneNode* node = dynamic_cast<CVindelMeshSceneNode*>(findNode(Document, EVNT_MESH));
		ASSERT_NE(node, nullptr);
		node->setVisible(c.Visible);
		draw();
		EXPECT_EQ(node->getRenderCount(), c.Renders);
	}
}

// No ambient light and no emissive colour: a lit quad stays black until a light shines on it.
TEST_P(LitMeshNodePictures, ALitQuadIsDarkWithoutALightAndBrightInFrontOfAnEngineLight)
{
	ASSERT_NE(load(writeSceneDocument(
	              [&](CVindelSerializer& w)
	              { writeQuadNode(w, 10.f, video::SColor(0xFFFFFFFF), true, {video::EMT_SOLID}); })),
	          nullptr);
	EXPECT_TRUE(colourNear(draw(), 80, 60, video::SColor(255, 0, 0, 0), 16));
	Scene->addLightSceneNode(nullptr, core::vector3df(0.f, 0.f, -20.f), video::SColorf(1.f, 1.f, 1.f), 200.f);
	video::IImage* lit = draw();
	EXPECT_GT(lit->getPixel(80, 60).getRed(), 150u);
	EXPECT_GT(lit->getPixel(80, 60).getBlue(), 150u);
	EXPECT_TRUE(colourNear(lit, 40, 60, BACKGROUND));
}

INSTANTIATE_TEST_SUITE_P(Drivers, MeshNodePictures,
                         testing::Values(video::EDT_OPENGL, video::EDT_BURNINGSVIDEO), driverName);
INSTANTIATE_TEST_SUITE_P(Drivers, LitMeshNodePictures,
                         testing::Values(video::EDT_OPENGL, video::EDT_BURNINGSVIDEO), driverName);
