// "vanm" nodes from documents drawn by the real drivers in a window of the X server: a skinned quad
// in two poses at two times, a blend between two named ranges that passes the poses between them,
// and the shadow slot of the stencil shadow the engine makes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "TestMeshRecordsSupport.h"

#include "document/CVindelDocument.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelNodeTypes.h"
#include "format/EVindelChunkTag.h"
#include "document/VindelSkinnedMeshRecord.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/VindelTypeRegistration.h"
#include "player/BackBufferCapture.h"
#include "tests/DocumentTestSupport.h"

using namespace irr;
using namespace meshtest;

namespace
{
const u32 WIDTH = 160;
const u32 HEIGHT = 120;
const u32 T0 = 50000;
const video::SColor BACKGROUND(255, 0, 0, 64);
const video::SColor RED(255, 255, 0, 0);

//! A "vanm" record at the origin playing frames start to end of "#quad" at speed frames per ms.
void writeQuadNode(CVindelSerializer& w, s32 start, s32 end, f32 speed, bool looping, s32 blendTime)
{
	vindeltest::SNodeRecord record;
	record.Type = EVNT_ANIMATED_MESH;
	record.Id = 90;
	vindeltest::beginNodeRecord(w, record);
	w.beginChunk(EVCT_NODE_DATA);
	w.writeBox(core::aabbox3df(-5.f, -5.f, 0.f, 5.f, 5.f, 0.f));
	w.writeBool(false);
	w.writeS32(0);
	w.writeS32(start);
	w.writeS32(end);
	w.writeF32(speed);
	w.writeU8(0);
	w.writeBool(looping);
	w.writeS32(1);
	w.writeS32(blendTime);
	w.writeString("#quad");
	w.endChunk();
	w.endChunk();
}

class AnimatedMeshPictures : public testing::TestWithParam<video::E_DRIVER_TYPE>
{
protected:
	void SetUp() override
	{
		if (!hasDisplayNow())
			GTEST_SKIP() << "needs an X display";
		registerVindelSystemTypes();
		installVindelSkinnedMeshRecordReader();
		Device = createWindowDevice(GetParam(), WIDTH, HEIGHT);
		ASSERT_NE(Device, nullptr);
		Driver = Device->getVideoDriver();
		Device->getTimer()->setTime(T0);
		Device->getTimer()->stop();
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

	CVindelAnimatedMeshSceneNode* load(const std::function<void(CVindelSerializer&)>& node,
	                                   const std::vector<u8>& mesh)
	{
		CVindelSerializer writer = writeSceneDocument(node, {{"#quad", mesh}});
		io::IReadFile* file = writer.createReadFile(Device->getFileSystem(), "archive");
		Document = new CVindelDocument(Device, nullptr);
		EXPECT_EQ(Document->load(file, nullptr), 0);
		file->drop();
		Scene = sceneManagerOf(Document);
		if (!Scene)
			return nullptr;
		Scene->addCameraSceneNode(nullptr, core::vector3df(0.f, 0.f, -50.f), core::vector3df());
		return dynamic_cast<CVindelAnimatedMeshSceneNode*>(findNode(Document, EVNT_ANIMATED_MESH));
	}

	video::IImage* drawAt(u32 time)
	{
		if (Picture)
			Picture->drop();
		Device->getTimer()->setTime(time);
		Device->run();
		Driver->beginScene(true, true, BACKGROUND);
		CVindelSceneContext::drawScene(Scene);
		Picture = createBackBufferImage(Driver);
		Driver->endScene();
		return Picture;
	}

	//! The middle column of what the frame covers; -1 when it covers nothing.
	s32 coveredCentre(u32 time)
	{
		video::IImage* picture = drawAt(time);
		if (!picture)
			return -1;
		const core::recti area = coveredArea(picture, BACKGROUND);
		if (area.LowerRightCorner.X < area.UpperLeftCorner.X)
			return -1;
		EXPECT_TRUE(colourNear(picture, area.getCenter().X, 60, RED));
		return area.getCenter().X;
	}

	IrrlichtDevice* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	CVindelDocument* Document = nullptr;
	scene::ISceneManager* Scene = nullptr;
	video::IImage* Picture = nullptr;
};

class StencilPictures : public AnimatedMeshPictures
{
};

std::string driverName(const testing::TestParamInfo<video::E_DRIVER_TYPE>& info)
{
	return info.param == video::EDT_OPENGL ? "OpenGL" : "Burnings";
}

// 50 units in front of the camera the window shows 96.9 units across 160 columns: the quad's
// centre at X = -15 and X = 15 lands 24.8 columns left and right of the middle.
const s32 LEFT_COLUMN = 55;
const s32 RIGHT_COLUMN = 105;

//! From X = -15 at frame 0 to X = 15 at frame 10; the key at 11 gives the mesh the frames 0 to 10.
const std::vector<SKey> SLIDE = {{0.f, -15.f, 0.f, 0.f}, {10.f, 15.f, 0.f, 0.f}, {11.f, 15.f, 0.f, 0.f}};
} // namespace

TEST_P(AnimatedMeshPictures, ASkinnedQuadShowsItsJointsPoseAtEachTime)
{
	const std::vector<u8> mesh = skinnedQuadRecord(5.f, RED, SLIDE, {});
	ASSERT_NE(load([](CVindelSerializer& w) { writeQuadNode(w, 0, 10, 0.01f, false, 250); }, mesh), nullptr);
	EXPECT_NEAR(coveredCentre(T0), LEFT_COLUMN, 2);
	EXPECT_NEAR(coveredCentre(T0 + 500), 80, 2);
	EXPECT_NEAR(coveredCentre(T0 + 1000), RIGHT_COLUMN, 2);
	EXPECT_TRUE(colourNear(Picture, LEFT_COLUMN, 60, BACKGROUND));
	// Held at the last frame.
	EXPECT_NEAR(coveredCentre(T0 + 4000), RIGHT_COLUMN, 2);
}

TEST_P(AnimatedMeshPictures, ChangingTheNamedRangeBlendsFromThePoseShownToTheNewOne)
{
	const std::vector<u8> mesh = skinnedQuadRecord(
	    5.f, RED,
	    {{0.f, -15.f, 0.f, 0.f}, {1.f, -15.f, 0.f, 0.f}, {10.f, 15.f, 0.f, 0.f}, {12.f, 15.f, 0.f, 0.f}},
	    {{"Left", 0.f, 1.f, 0.f}, {"Right", 10.f, 11.f, 0.f}});
	CVindelAnimatedMeshSceneNode* node =
	    load([](CVindelSerializer& w) { writeQuadNode(w, 0, 1, 0.001f, true, 1000); }, mesh);
	ASSERT_NE(node, nullptr);
	EXPECT_NEAR(coveredCentre(T0), LEFT_COLUMN, 2);
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes(Driver);
	node->serializeAttributes(attributes);
	EXPECT_STREQ(attributes->getAttributeAsEnumeration("Animation"), "Left");
	attributes->setAttribute("Animation", "Right");
	node->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_NEAR(coveredCentre(T0 + 250), 80 - 12, 2);
	EXPECT_NEAR(coveredCentre(T0 + 500), 80, 2);
	EXPECT_NEAR(coveredCentre(T0 + 1100), RIGHT_COLUMN, 2);
}

TEST_P(StencilPictures, TheShadowSlotHoldsTheEnginesShadowUntilItIsRemoved)
{
	Device->drop();
	Device = nullptr;
	SIrrlichtCreationParameters parameters;
	parameters.DriverType = GetParam();
	parameters.WindowSize = core::dimension2du(WIDTH, HEIGHT);
	parameters.Stencilbuffer = true;
	for (u32 attempt = 0; attempt < 10 && !Device; ++attempt, usleep(50000))
		Device = createDeviceEx(parameters);
	ASSERT_NE(Device, nullptr);
	Driver = Device->getVideoDriver();
	if (!Driver->queryFeature(video::EVDF_STENCIL_BUFFER))
		GTEST_SKIP() << "the visual has no stencil buffer";
	const std::vector<u8> mesh = skinnedQuadRecord(5.f, RED, SLIDE, {});
	CVindelAnimatedMeshSceneNode* node =
	    load([](CVindelSerializer& w) { writeQuadNode(w, 0, 10, 0.01f, true, 250); }, mesh);
	ASSERT_NE(node, nullptr);
	Scene->addLightSceneNode(nullptr, core::vector3df(0.f, 0.f, -30.f), video::SColorf(1.f, 1.f, 1.f), 200.f);
	scene::IShadowVolumeSceneNode* shadow = node->addShadowVolumeSceneNode();
	ASSERT_NE(shadow, nullptr);
	EXPECT_EQ(shadow->getParent(), node);
	ASSERT_EQ(node->getChildren().size(), 1u);
	EXPECT_NEAR(coveredCentre(T0), LEFT_COLUMN, 2);
	EXPECT_NEAR(coveredCentre(T0 + 500), 80, 2);

	shadow->grab();
	EXPECT_TRUE(node->removeChild(shadow));
	EXPECT_EQ(shadow->getReferenceCount(), 1);
	shadow->drop();
	// The loop wrapped since the last frame: the blend starts from the pose shown, frame 5, and
	// reaches frame 6 (X = 3, 5 columns right of the middle) once its 250 ms are over.
	EXPECT_NEAR(coveredCentre(T0 + 1300), 80, 2);
	EXPECT_NEAR(coveredCentre(T0 + 1600), 85, 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, AnimatedMeshPictures,
                         testing::Values(video::EDT_OPENGL, video::EDT_BURNINGSVIDEO), driverName);
INSTANTIATE_TEST_SUITE_P(Drivers, StencilPictures, testing::Values(video::EDT_OPENGL), driverName);
