// Terrains drawn by OpenGL in a window of the X server: the heights of the cells, the two-texture
// blend at the corners next to a greater texture, and the texture repeat after TextureScale
// changes.
#include <gtest/gtest.h>

#include "TestMeshRecordsSupport.h"

#include "engine/VindelMaterialTypes.h"
#include "nodes/CVindelTerrainSceneNode.h"
#include "player/BackBufferCapture.h"

using namespace irr;

namespace
{
// At 4:3 the picture matches the default aspect ratio of an Irrlicht camera, so pixels cover the
// same distance across and down. The columns and rows in the tests are worked out for this size
// and must change with it.
const u32 WIDTH = 160;
const u32 HEIGHT = 120;
// The colour has no red, so transitions() counts background as dark. topOf() compares with it
// exactly, so nothing drawn may have this very colour.
const video::SColor BACKGROUND(255, 0, 0, 64);

// A test builds a terrain, places a camera, calls draw() and then looks at single pixels of
// Picture. The driver and scene manager belong to Device; Picture is a reference of the fixture's
// own.
class TerrainPictures : public testing::Test
{
protected:
	void SetUp() override
	{
		// The skip returns from SetUp with all pointers still null, and TearDown runs all the
		// same, which is why it checks each one before the drop.
		if (!meshtest::hasDisplayNow())
			GTEST_SKIP() << "needs an X display";
		Device = meshtest::createWindowDevice(video::EDT_OPENGL, WIDTH, HEIGHT);
		ASSERT_NE(Device, nullptr);
		Driver = Device->getVideoDriver();
		ASSERT_TRUE(registerVindelMaterialTypes(Driver));
		Smgr = Device->getSceneManager();
	}

	void TearDown() override
	{
		if (Picture)
			Picture->drop();
		if (Device)
			Device->drop();
	}

	video::ITexture* makeTexture(const c8* name, const std::vector<video::SColor>& texels)
	{
		// The texels become an image one row high, so a texture varies only along U. The driver
		// keeps the texture; only the image is released here.
		video::IImage* image =
		    Driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(u32(texels.size()), 1));
		for (u32 x = 0; x < texels.size(); ++x)
			image->setPixel(x, 0, texels[x]);
		video::ITexture* texture = Driver->addTexture(name, image);
		image->drop();
		return texture;
	}

	//! An unlit terrain of width x height cells of cellSize, heights and textures by column.
	CVindelTerrainSceneNode* build(s32 width, s32 height, s32 cellSize, const std::vector<f32>& heights,
	                               const std::vector<s32>& textures,
	                               const std::vector<video::ITexture*>& list)
	{
		CVindelTerrainSceneNode* terrain = new CVindelTerrainSceneNode(Smgr->getRootSceneNode(), Smgr, 7);
		// The parent node holds the terrain from here on, so the returned pointer is borrowed from
		// the scene.
		terrain->drop();
		for (video::ITexture* texture : list)
			terrain->addTexture(texture);
		// Without the filter texels keep hard edges, so stripes stay pure black or white instead
		// of fading into grey.
		for (u32 i = 0; i < list.size(); ++i)
			terrain->getMaterial(i).TextureLayer[0].BilinearFilter = false;
		core::array<SVindelTerrainCell> cells;
		// Cells go in row by row with x running fastest. Height and texture depend on x alone, so
		// both lists need at least width entries and all rows are alike.
		for (s32 z = 0; z < height; ++z)
			for (s32 x = 0; x < width; ++x)
			{
				SVindelTerrainCell cell;
				cell.Height = heights[u32(x)];
				cell.TextureIndex = textures[u32(x)];
				cells.push_back(cell);
			}
		CVindelTerrainSceneNode::SLayout layout =
		    CVindelTerrainSceneNode::makeLayout(width, height, cellSize, 2);
		layout.LightingMode = 0;
		// An ASSERT cannot be used in a function that returns a value, so a refused grid is only
		// recorded as a failure. The chunk nodes are made after the grid they show.
		EXPECT_TRUE(terrain->setGrid(layout, core::vector3df(0.f, 0.f, 0.f), cells));
		terrain->createChunkNodes(20);
		return terrain;
	}

	//! A camera straight above (x, z), with Z up the screen.
	void lookDown(f32 x, f32 z)
	{
		scene::ICameraSceneNode* camera =
		    Smgr->addCameraSceneNode(nullptr, core::vector3df(x, 100.f, z), core::vector3df(x, 0.f, z));
		// The default up vector is Y, which is parallel to a view straight down and would give no
		// usable view matrix.
		camera->setUpVector(core::vector3df(0.f, 0.f, 1.f));
	}

	video::IImage* draw()
	{
		// The earlier picture is released here, so a pointer from a previous draw() must not be
		// used afterwards. Tests keep numbers, not pictures.
		if (Picture)
			Picture->drop();
		Device->run();
		Driver->beginScene(true, true, BACKGROUND);
		Smgr->drawAll();
		// The picture is taken before endScene() swaps the buffers, as the back buffer's content
		// is not defined after that.
		Picture = createBackBufferImage(Driver);
		Driver->endScene();
		return Picture;
	}

	//! The first row from the top where column x is not background.
	s32 topOf(s32 x) const
	{
		// Row 0 is the top, so a smaller result means higher ground. An empty column gives HEIGHT,
		// which callers can tell from any real row.
		for (u32 y = 0; y < HEIGHT; ++y)
			if (Picture->getPixel(u32(x), y) != BACKGROUND)
				return s32(y);
		return s32(HEIGHT);
	}

	//! Changes between dark and bright along row y.
	u32 transitions(u32 y) const
	{
		u32 count = 0;
		bool bright = Picture->getPixel(0, y).getRed() > 128;
		for (u32 x = 1; x < WIDTH; ++x)
		{
			const bool now = Picture->getPixel(x, y).getRed() > 128;
			count += now != bright ? 1 : 0;
			bright = now;
		}
		return count;
	}

	IrrlichtDevice* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	video::IImage* Picture = nullptr;
};

TEST_F(TerrainPictures, HigherCellsStandHigherOnTheScreen)
{
	video::ITexture* red = makeTexture("red", {video::SColor(255, 255, 0, 0)});
	build(8, 3, 10, {0.f, 0.f, 0.f, 0.f, 25.f, 25.f, 25.f, 25.f}, {0, 0, 0, 0, 0, 0, 0, 0}, {red});
	Smgr->addCameraSceneNode(nullptr, core::vector3df(35.f, 60.f, -60.f), core::vector3df(35.f, 0.f, 10.f));
	draw();
	// Column 80 is world X 35. Column 60 therefore meets the cells of height 0 on the left and
	// column 100 those of height 25 on the right.
	const s32 low = topOf(60), high = topOf(100);
	ASSERT_LT(low, s32(HEIGHT)) << "the low ground is not drawn";
	EXPECT_LT(high + 10, low) << "high ground at row " << high << ", low ground at row " << low;
	EXPECT_TRUE(meshtest::colourNear(Picture, 60, low + 2, video::SColor(255, 255, 0, 0)));
}

TEST_F(TerrainPictures, TexturesBlendTowardTheGreaterNeighbour)
{
	video::ITexture* red = makeTexture("red", {video::SColor(255, 255, 0, 0)});
	video::ITexture* green = makeTexture("green", {video::SColor(255, 0, 255, 0)});
	build(4, 4, 20, {0.f, 0.f, 0.f, 0.f}, {0, 0, 1, 1}, {red, green});
	lookDown(30.f, 30.f);
	draw();
	// Screen x 80 is world X 30, the middle of the blended cell; 16 pixels are about 20 units.
	EXPECT_TRUE(meshtest::colourNear(Picture, 63, 60, video::SColor(255, 255, 0, 0)));
	// The camera is 100 units up, so a pixel covers about 1.2 units. Columns 63 and 97 lie 17
	// pixels from the middle, near X 9 and X 51, outside the blended cell from 20 to 40.
	EXPECT_TRUE(meshtest::colourNear(Picture, 97, 60, video::SColor(255, 0, 255, 0)));
	EXPECT_TRUE(meshtest::colourNear(Picture, 80, 60, video::SColor(255, 128, 128, 0), 40));
}

TEST_F(TerrainPictures, ATextureScaleChangeChangesTheRepeat)
{
	// One repeat is a dark and a bright half, so it brings two changes along a row.
	video::ITexture* stripes =
	    makeTexture("stripes", {video::SColor(255, 0, 0, 0), video::SColor(255, 255, 255, 255)});
	CVindelTerrainSceneNode* terrain =
	    build(8, 8, 20, std::vector<f32>(8, 0.f), std::vector<s32>(8, 0), {stripes});
	terrain->setTextureScale(0.02f);
	lookDown(70.f, 70.f);
	draw();
	const u32 before = transitions(60);
	// As scripts and actions change one attribute: the node's own set with that one changed.
	io::IAttributes* in = Device->getFileSystem()->createEmptyAttributes();
	terrain->serializeAttributes(in);
	in->setAttribute("TextureScale", 0.04f);
	terrain->deserializeAttributes(in);
	in->drop();
	draw();
	const u32 after = transitions(60);
	EXPECT_GE(before, 4u);
	// Doubling the scale halves the length of a repeat, from 50 to 25 units. The two spare changes
	// allow for the borders, where a dark stripe cannot be told from the background.
	EXPECT_GE(after, before * 2 - 2) << before << " changes before, " << after << " after";
}

TEST(TerrainMaterialType, TwentyFiveNamesTheBlendOnEveryDriver)
{
	std::vector<video::E_DRIVER_TYPE> types = {video::EDT_NULL};
	if (meshtest::hasDisplayNow())
	{
		types.push_back(video::EDT_OPENGL);
		types.push_back(video::EDT_BURNINGSVIDEO);
	}
	for (video::E_DRIVER_TYPE type : types)
	{
		IrrlichtDevice* device =
		    type == video::EDT_NULL ? createDevice(type) : meshtest::createWindowDevice(type, 64, 64);
		ASSERT_NE(device, nullptr);
		video::IVideoDriver* driver = device->getVideoDriver();
		EXPECT_TRUE(registerVindelMaterialTypes(driver));
		EXPECT_TRUE(registerVindelMaterialTypes(driver)) << "a second call";
		// Indexes 0 to 25 make 26 renderers, so the count also shows that the second call added
		// none.
		EXPECT_EQ(driver->getMaterialRendererCount(), 26u) << type;
		EXPECT_STREQ(driver->getMaterialRendererName(25), "vindel_terrain_blend");
		device->drop();
	}
}
} // namespace
