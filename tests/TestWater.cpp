// The water node: the reflection texture's size, the refresh intervals, the record and attributes;
// under OpenGL the mirrored image of a bright object at its mirrored place, refreshed at the
// intervals, and the underwater tint; Burning's renderer drawing the surface plainly.
#include "DocumentTestSupport.h"
#include "TestMeshRecordsSupport.h"

#include <SMesh.h>
#include <SMeshBuffer.h>

#include "engine/CVindelSceneContext.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelWaterSceneNode.h"
#include "nodes/VindelTypeRegistration.h"
#include "player/BackBufferCapture.h"

using namespace irr;
using namespace vindeltest;

namespace
{
//! A square surface of half-size h at the node's height, facing up, with the texture as normal map.
void giveSurface(CVindelWaterSceneNode* water, f32 h, video::ITexture* normalMap)
{
	scene::SMesh* mesh = water->createEmptyOwnedMesh();
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	const core::vector3df up(0.f, 1.f, 0.f);
	// Corners run near left, near right, far left, far right. The triangles 0 2 1 and 1 2 3 are
	// clockwise seen from above, which makes the upper side the front. The texture's top edge, v =
	// 0, lies at the far side, z = h.
	const f32 xs[4] = {-h, h, -h, h}, zs[4] = {-h, -h, h, h};
	for (u32 i = 0; i < 4; ++i)
		buffer->Vertices.push_back(
		    video::S3DVertex(core::vector3df(xs[i], 0.f, zs[i]), up, video::SColor(0xFFFFFFFF),
		                     core::vector2df(xs[i] > 0.f ? 1.f : 0.f, zs[i] > 0.f ? 0.f : 1.f)));
	for (u16 index : {0, 2, 1, 1, 2, 3})
		buffer->Indices.push_back(index);
	buffer->Material.setTexture(0, normalMap);
	buffer->Material.Lighting = false;
	// The buffer's box has to be current before the mesh's, which is put together from the boxes
	// of its buffers.
	buffer->recalculateBoundingBox();
	mesh->addMeshBuffer(buffer);
	buffer->drop();
	mesh->recalculateBoundingBox();
	water->setOwnedMesh(mesh);
}

TEST(WaterReflection, TextureSizeFollowsTheDetails)
{
	struct SCase
	{
		core::dimension2du Screen;
		s32 Details;
		core::dimension2du Size;
	};
	// Each side is a power of two no larger than the screen's: 800 x 600 gives 512 x 512 at
	// Details 0, half that at 1 and a quarter at 2. Details outside 0 to 2 count as 0. The tiny
	// 100 x 1 screen is not reduced further at Details 2 and stays at 64 x 1.
	const SCase cases[] = {{{800, 600}, 0, {512, 512}},    {{800, 600}, 1, {256, 256}},
	                       {{800, 600}, 2, {128, 128}},    {{800, 600}, 5, {512, 512}},
	                       {{800, 600}, -1, {512, 512}},   {{100, 1}, 2, {64, 1}},
	                       {{1920, 1080}, 0, {1024, 1024}}};
	for (const SCase& c : cases)
		EXPECT_EQ(CVindelWaterSceneNode::getReflectionTextureSize(c.Screen, c.Details), c.Size)
		    << c.Screen.Width << " x " << c.Screen.Height << ", Details " << c.Details;
}

TEST(WaterReflection, IntervalsByDistanceMovementAndEditor)
{
	struct SCase
	{
		f32 Distance;
		bool Moving;
		bool Editor;
		u32 Interval;
	};
	// With nothing moving the interval grows with distance, from 100 at 5 through 300 at 35 to
	// 1000 at 200. Movement brings it down to 10 even at 200 away, and the editor raises it to
	// 1000 even at 5. Movement in the editor is not covered.
	const SCase cases[] = {{5.f, false, false, 100},  {10.f, true, false, 10},  {200.f, false, false, 1000},
	                       {35.f, false, false, 300}, {200.f, true, false, 10}, {5.f, false, true, 1000}};
	for (const SCase& c : cases)
		EXPECT_EQ(CVindelWaterSceneNode::getReflectionInterval(c.Distance, 10.f, c.Moving, c.Editor),
		          c.Interval)
		    << c.Distance << " away" << (c.Moving ? ", moving" : "") << (c.Editor ? ", editor" : "");
}

class Water : public DocumentTest
{
protected:
	void SetUp() override
	{
		// The base class has to run first, because the node is built from its scene manager.
		DocumentTest::SetUp();
		registerVindelSystemTypes();
		Node = new CVindelWaterSceneNode(Smgr->getRootSceneNode(), Smgr, 50);
		// The root node keeps the water alive from here on, so Node is a borrowed pointer that
		// tests must not drop.
		Node->drop();
	}

	CVindelWaterSceneNode* Node = nullptr;
};

TEST_F(Water, RecordRoundTripWithItsSurface)
{
	EXPECT_FALSE(Node->getOccludesLight());
	EXPECT_FALSE(Node->isCollisionEnabled());
	EXPECT_FALSE(Node->getFourthFlag());
	giveSurface(Node, 30.f, nullptr);
	CVindelWaterSceneNode::SSettings& s = Node->getSettings();
	// Details, the water colour and the underwater switch are set to values other than their
	// defaults, so a field lost in writing or reading cannot pass by chance.
	s.Details = 2;
	s.WaterFlowDirection.set(0.5f, -0.25f);
	s.WaveHeight = 0.75f;
	s.WaterColor = video::SColor(0x80112233);
	s.ColorWhenUnderwater = false;
	CVindelSerializer writer;
	writer.beginChunk(EVCT_NODE_DATA);
	Node->writeRecord(&writer);
	writer.endChunk();
	io::IReadFile* file = createFile(writer);
	CVindelDeserializer reader(file, Device, nullptr);
	file->drop();
	ASSERT_EQ(reader.readChunkHeader(), EVCT_NODE_DATA);
	// Built without a parent, so no scene node holds it and the test drops it itself at the end.
	CVindelWaterSceneNode* read = new CVindelWaterSceneNode(nullptr, Smgr, 51);
	read->readRecord(&reader);
	EXPECT_EQ(read->getSettings().Details, 2);
	EXPECT_EQ(read->getSettings().WaterFlowDirection, core::vector2df(0.5f, -0.25f));
	EXPECT_FLOAT_EQ(read->getSettings().WaveHeight, 0.75f);
	EXPECT_EQ(read->getSettings().WaterColor, video::SColor(0x80112233));
	EXPECT_FALSE(read->getSettings().ColorWhenUnderwater);
	ASSERT_NE(read->getOwnedMesh(), nullptr);
	EXPECT_EQ(read->getOwnedMesh()->getMeshBufferCount(), 1u);
	EXPECT_EQ(read->getOwnedMesh()->getMeshBuffer(0)->getVertexCount(), 4u);
	read->drop();
}

TEST_F(Water, AttributesShowTheUnderwaterColourOnlyWhenItTints)
{
	io::IAttributes* out = Device->getFileSystem()->createEmptyAttributes();
	Node->serializeAttributes(out);
	EXPECT_STREQ(out->getAttributeAsEnumeration("Details"), "Middle");
	// The alpha byte of the default water colour 0xB2DFEBF7 is shown as a fraction: 178 / 255,
	// about 0.698.
	EXPECT_NEAR(out->getAttributeAsFloat("Alpha"), 0xB2 / 255.f, 1e-6f);
	EXPECT_TRUE(out->existsAttribute("UnderWaterAlpha"));
	// Changing one attribute the way scripts do keeps the others.
	out->setAttribute("Details", "Low");
	// Only the top byte of the underwater colour may change: 1.0 becomes 0xFF, while 545AA5 stays.
	// The water colour's alpha makes the trip through a float as well and must come back as
	// exactly 0xB2.
	out->setAttribute("UnderWaterAlpha", 1.f);
	out->setAttribute("ColorWhenUnderwater", false);
	Node->deserializeAttributes(out);
	out->drop();
	EXPECT_EQ(Node->getSettings().Details, 2);
	EXPECT_EQ(Node->getSettings().UnderWaterColor, video::SColor(0xFF545AA5));
	EXPECT_EQ(Node->getSettings().WaterColor, video::SColor(0xB2DFEBF7));
	io::IAttributes* again = Device->getFileSystem()->createEmptyAttributes();
	Node->serializeAttributes(again);
	EXPECT_FALSE(again->existsAttribute("UnderWaterColor"));
	again->drop();

	giveSurface(Node, 10.f, nullptr);
	scene::ISceneNode* copy = Node->clone();
	CVindelWaterSceneNode* water = dynamic_cast<CVindelWaterSceneNode*>(copy);
	ASSERT_NE(water, nullptr);
	EXPECT_EQ(water->getSettings().Details, 2);
	// The copy needs a mesh of its own, or changing the surface of one water would change the
	// other's too.
	EXPECT_NE(water->getOwnedMesh(), Node->getOwnedMesh());
	EXPECT_FALSE(water->isCollisionEnabled());
}

TEST_F(Water, WithoutAMeshOrARenderTargetItDrawsNothingSpecial)
{
	CVindelSceneContext* context = CVindelSceneContext::attach(Smgr, Device->getTimer());
	Smgr->addCameraSceneNode(nullptr, core::vector3df(0.f, 10.f, -10.f), core::vector3df());
	// Drawn first with no mesh at all and then with a surface, since both must get through the
	// passes without a log line.
	for (u32 frame = 0; frame < 3; ++frame)
		context->drawAll();
	giveSurface(Node, 10.f, nullptr);
	for (u32 frame = 0; frame < 3; ++frame)
		context->drawAll();
	// The null driver has no render targets: never prepared.
	EXPECT_EQ(Node->getReflectionTexture(), nullptr);
	EXPECT_EQ(Node->getShaderMaterial(), -1);
	EXPECT_GT(Node->getRenderCount(), 0u);
	EXPECT_EQ(Log.Lines.size(), 0u);
	context->detach();
	context->drop();
}

//! A water surface of 200 x 200 at height 0 under a white billboard, drawn through the scene
//! context, whose passes make the reflection.
class WaterPictures : public testing::TestWithParam<video::E_DRIVER_TYPE>
{
protected:
	void SetUp() override
	{
		if (!meshtest::hasDisplayNow())
			GTEST_SKIP() << "needs an X display";
		registerVindelSystemTypes();
		Device = meshtest::createWindowDevice(GetParam(), 160, 120);
		ASSERT_NE(Device, nullptr);
		Driver = Device->getVideoDriver();
		// With the clock stopped, refresh intervals are measured against the times that drawAt
		// sets and not against real time.
		Device->getTimer()->stop();
		Device->getTimer()->setTime(1000);
		Smgr = Device->getSceneManager();
		Context = CVindelSceneContext::attach(Smgr, Device->getTimer());
		Context->setBackgroundColor(video::SColor(255, 0, 0, 0));
		// 128 is the middle of each channel's range, the usual zero of a normal map, so the map
		// itself has no slopes. It is also the plain grey that the software renderer's test looks
		// for.
		video::IImage* grey = Driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(2, 2));
		grey->fill(video::SColor(255, 128, 128, 128));
		video::ITexture* normalMap = Driver->addTexture("flat", grey);
		grey->drop();
		Water = new CVindelWaterSceneNode(Smgr->getRootSceneNode(), Smgr, 50);
		Water->drop();
		giveSurface(Water, 100.f, normalMap);
		Water->getSettings().WaterColor = video::SColor(0xFFFFFFFF);
		Water->getSettings().UnderWaterColor = video::SColor(0xFF0000FF);
		// White and unlit on a black background, so a pixel's red value alone tells whether the
		// object or its mirror image is there.
		Bright = Smgr->addBillboardSceneNode(nullptr, core::dimension2df(16.f, 16.f),
		                                     core::vector3df(0.f, 20.f, 20.f));
		Bright->setMaterialFlag(video::EMF_LIGHTING, false);
		Camera = Smgr->addCameraSceneNode(nullptr, core::vector3df(0.f, 30.f, -80.f),
		                                  core::vector3df(0.f, 0.f, 20.f));
	}

	void TearDown() override
	{
		if (Picture)
			Picture->drop();
		// The context goes before the device, whose scene manager it is attached to. Each pointer
		// is still null if SetUp skipped.
		if (Context)
		{
			Context->detach();
			Context->drop();
		}
		if (Device)
			Device->drop();
	}

	// Draws one frame at the given time. The returned image belongs to the fixture and is valid
	// only until the next drawAt or TearDown.
	video::IImage* drawAt(u32 time)
	{
		if (Picture)
			Picture->drop();
		Device->getTimer()->setTime(time);
		Device->run();
		Driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
		Context->drawAll();
		// Taken before endScene, because the back buffer's content is no longer dependable once it
		// has been presented.
		Picture = createBackBufferImage(Driver);
		Driver->endScene();
		return Picture;
	}

	//! Brightness on screen where the camera sees the point mirrored below the surface.
	u32 reflectedAt(const core::vector3df& above) const
	{
		// A mirror image appears where the straight line from the camera to the mirrored point
		// crosses the water. For (0, 20, 20) that point is (0, -20, 20); from the camera at (0,
		// 30, -80) the line meets height 0 at z = -20, well inside the surface.
		const core::vector3df mirrored(above.X, -above.Y, above.Z);
		const core::position2di pixel =
		    Smgr->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(mirrored, Camera);
		return Picture->getPixel(u32(pixel.X), u32(pixel.Y)).getRed();
	}

	IrrlichtDevice* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	CVindelSceneContext* Context = nullptr;
	CVindelWaterSceneNode* Water = nullptr;
	scene::ISceneNode* Bright = nullptr;
	scene::ICameraSceneNode* Camera = nullptr;
	video::IImage* Picture = nullptr;
};

// A separate suite for each driver lets the two share the fixture while each runs only its own
// tests.
class WaterPicturesOpenGL : public WaterPictures
{
};

TEST_P(WaterPicturesOpenGL, MirrorsABrightObjectAndRefreshesAtTheInterval)
{
	drawAt(1000);
	// The checks follow a second frame 16 ms later, so a reflection made during the first has had
	// a frame to be shown in.
	drawAt(1016);
	ASSERT_NE(Water->getReflectionTexture(), nullptr);
	ASSERT_GE(Water->getShaderMaterial(), 0);
	EXPECT_GT(reflectedAt(core::vector3df(0.f, 20.f, 20.f)), 200u);
	// Nothing stands above this place yet. A dark pixel here shows that the bright one comes from
	// the object and not from the whole surface.
	EXPECT_LT(reflectedAt(core::vector3df(40.f, 20.f, 20.f)), 40u);

	// Moved, with the camera still: the next reflection waits for the 100 ms interval.
	Bright->setPosition(core::vector3df(40.f, 20.f, 20.f));
	// Both frames come less than 100 ms after the first draw at 1000, so the old reflection must
	// remain. 1120 is more than 100 ms after both 1000 and 1016, so a refresh is due whichever of
	// those frames made the texture.
	drawAt(1040);
	drawAt(1056);
	EXPECT_GT(reflectedAt(core::vector3df(0.f, 20.f, 20.f)), 200u) << "refreshed before its interval";
	drawAt(1120);
	drawAt(1136);
	EXPECT_LT(reflectedAt(core::vector3df(0.f, 20.f, 20.f)), 40u);
	EXPECT_GT(reflectedAt(core::vector3df(40.f, 20.f, 20.f)), 200u);

	// The render target goes with its water.
	const u32 textures = Driver->getTextureCount();
	// The scene held the last reference, so this destroys the water and leaves the pointer
	// dangling; nothing may use it afterwards. Exactly one texture goes, while the normal map
	// stays with the driver.
	Water->remove();
	EXPECT_EQ(Driver->getTextureCount(), textures - 1);
}

TEST_P(WaterPicturesOpenGL, AWaterMadeAfterAnotherUsesTheDriversOneProgram)
{
	drawAt(1000);
	const s32 program = Water->getShaderMaterial();
	ASSERT_GE(program, 0);
	// Counted before the second water is made: an unchanged number at the end shows that no
	// further material renderer was added for it.
	const u32 renderers = Driver->getMaterialRendererCount();
	// As a reloaded scene does: the first water goes, a new one comes.
	Water->remove();
	Water = new CVindelWaterSceneNode(Smgr->getRootSceneNode(), Smgr, 51);
	Water->drop();
	// Found by the name under which SetUp added it, so no file is read.
	giveSurface(Water, 100.f, Driver->getTexture("flat"));
	Water->getSettings().WaterColor = video::SColor(0xFFFFFFFF);
	drawAt(1100);
	drawAt(1116);
	EXPECT_EQ(Water->getShaderMaterial(), program);
	EXPECT_EQ(Driver->getMaterialRendererCount(), renderers);
	// The program outlived the water that made it and draws the new one's reflection.
	EXPECT_GT(reflectedAt(core::vector3df(0.f, 20.f, 20.f)), 200u);
}

TEST_P(WaterPicturesOpenGL, TintsTheScreenOnlyUnderTheSurface)
{
	// Ten units below the surface and inside its 200 x 200 area. The underwater colour is opaque
	// blue, so the centre pixel must be pure blue.
	Camera->setPosition(core::vector3df(0.f, -10.f, -20.f));
	Camera->setTarget(core::vector3df(0.f, -10.f, 50.f));
	drawAt(1000);
	EXPECT_TRUE(meshtest::colourNear(Picture, 80, 60, video::SColor(255, 0, 0, 255)));
	// At the same depth, but x = 500 is far beyond the surface's edge at 100. Being lower than the
	// water is not enough for the tint, and the black background shows.
	Camera->setPosition(core::vector3df(500.f, -10.f, -20.f));
	Camera->setTarget(core::vector3df(500.f, -10.f, 50.f));
	drawAt(1100);
	EXPECT_TRUE(meshtest::colourNear(Picture, 80, 60, video::SColor(255, 0, 0, 0)));
}

INSTANTIATE_TEST_SUITE_P(OpenGL, WaterPicturesOpenGL, testing::Values(video::EDT_OPENGL));

class WaterPicturesSoftware : public WaterPictures
{
};

TEST_P(WaterPicturesSoftware, DrawsThePlainSurface)
{
	drawAt(1000);
	drawAt(1100);
	// No reflection texture is made with this driver, even after two frames 100 ms apart, yet the
	// surface still has to appear.
	EXPECT_EQ(Water->getReflectionTexture(), nullptr);
	// The grey surface fills the lower half of the screen.
	EXPECT_TRUE(meshtest::colourNear(Picture, 80, 110, video::SColor(255, 128, 128, 128), 30));
}

INSTANTIATE_TEST_SUITE_P(Burnings, WaterPicturesSoftware, testing::Values(video::EDT_BURNINGSVIDEO));
} // namespace
