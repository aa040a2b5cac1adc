// What the document's cameras show, drawn by the real drivers in a window of the X server: coloured
// geometry where the active camera puts it, lights brightening lit geometry by their radius,
// billboards turning to the camera, dummy nodes moving their children, and a document's start
// camera in the player.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <string>
#include <unistd.h>

#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "player/BackBufferCapture.h"
#include "player/CPlayer.h"
#include "nodes/CVindelBillboardSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelDummyTransformationSceneNode.h"
#include "nodes/CVindelLightSceneNode.h"
#include "nodes/CVindelSkyBoxSceneNode.h"
#include "engine/CVindelVideoDriverExtras.h"
#include "nodes/VindelTypeRegistration.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
const u32 WIDTH = 160;
const u32 HEIGHT = 120;
const video::SColor BACKGROUND(255, 0, 0, 64);
const video::SColor RED(255, 255, 0, 0);
const video::SColor WHITE(255, 255, 255, 255);
const u32 TOLERANCE = 24;

testing::AssertionResult colourNear(video::IImage* image, s32 x, s32 y, video::SColor expected)
{
	const video::SColor actual = image->getPixel(u32(x), u32(y));
	const s32 channels[3][2] = {{s32(actual.getRed()), s32(expected.getRed())},
	                            {s32(actual.getGreen()), s32(expected.getGreen())},
	                            {s32(actual.getBlue()), s32(expected.getBlue())}};
	for (const auto& channel : channels)
		if (abs(channel[0] - channel[1]) > s32(TOLERANCE))
			return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
			                                   << actual.color << ", expected " << expected.color;
	return testing::AssertionSuccess();
}

//! Rows and columns of the pixels that differ from the background, as a rectangle; empty when none do.
core::recti coveredArea(video::IImage* image)
{
	core::recti area(s32(WIDTH), s32(HEIGHT), -1, -1);
	for (u32 y = 0; y < HEIGHT; ++y)
		for (u32 x = 0; x < WIDTH; ++x)
			if (!colourNear(image, s32(x), s32(y), BACKGROUND))
			{
				area.UpperLeftCorner.X = core::min_(area.UpperLeftCorner.X, s32(x));
				area.UpperLeftCorner.Y = core::min_(area.UpperLeftCorner.Y, s32(y));
				area.LowerRightCorner.X = core::max_(area.LowerRightCorner.X, s32(x) + 1);
				area.LowerRightCorner.Y = core::max_(area.LowerRightCorner.Y, s32(y) + 1);
			}
	return area;
}

//! The X server here refuses a connection made right after another one closed now and then, so
//! every window is opened after a short pause, and again after one that failed.
IrrlichtDevice* createWindowDevice(video::E_DRIVER_TYPE type)
{
	IrrlichtDevice* device = nullptr;
	for (int attempt = 0; attempt < 5 && !device; ++attempt)
	{
		usleep(20000);
		device = createDevice(type, core::dimension2du(WIDTH, HEIGHT), 32);
	}
	return device;
}

bool displayAnswers()
{
	usleep(20000);
	return hasDisplay();
}

const char* driverName(video::E_DRIVER_TYPE type)
{
	return type == video::EDT_OPENGL ? "OpenGL" : "Burnings";
}

//! A window with one of the drawing drivers, and the frames it draws.
class CameraPictures : public testing::TestWithParam<video::E_DRIVER_TYPE>
{
protected:
	void SetUp() override
	{
		if (!displayAnswers())
			GTEST_SKIP() << "needs an X display";
		registerVindelSystemTypes();
		Device = createWindowDevice(GetParam());
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		Driver = Device->getVideoDriver();
	}

	void TearDown() override
	{
		if (Picture)
			Picture->drop();
		if (Device)
			Device->drop();
	}

	//! Draws a frame of the scene and keeps its picture.
	video::IImage* draw()
	{
		if (Picture)
			Picture->drop();
		Device->run();
		Driver->beginScene(true, true, BACKGROUND);
		Smgr->drawAll();
		Picture = createBackBufferImage(Driver);
		Driver->endScene();
		return Picture;
	}

	CVindelCameraSceneNode* addCamera(const core::vector3df& position, const core::vector3df& target)
	{
		CVindelCameraSceneNode* camera =
		    new CVindelCameraSceneNode(Smgr->getRootSceneNode(), Smgr, -1, position, target);
		camera->drop();
		return camera;
	}

	//! An unlit cube of the colour with edges of 20, from the engine's geometry.
	scene::IMeshSceneNode* addCube(scene::ISceneNode* parent, const core::vector3df& position,
	                               video::SColor colour)
	{
		scene::IMesh* mesh = Smgr->getGeometryCreator()->createCubeMesh(core::vector3df(20.f, 20.f, 20.f));
		Smgr->getMeshManipulator()->setVertexColors(mesh, colour);
		scene::IMeshSceneNode* node = Smgr->addMeshSceneNode(mesh, parent, -1, position);
		mesh->drop();
		node->setMaterialFlag(video::EMF_LIGHTING, false);
		return node;
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	video::IVideoDriver* Driver = nullptr;
	video::IImage* Picture = nullptr;
};

class LightPictures : public CameraPictures
{
};

//! A sky box of six one-coloured faces, each buffer on the side the sky box's own numbering gives it.
class SkyBoxPictures : public CameraPictures
{
protected:
	struct SFace
	{
		core::vector3df Normal, Across, Up;
		video::SColor Colour;
	};

	static const SFace* faces()
	{
		static const SFace Faces[6] = {{core::vector3df(-1, 0, 0), core::vector3df(0, 0, 1),
		                                core::vector3df(0, 1, 0), video::SColor(255, 255, 0, 0)},
		                               {core::vector3df(0, 0, 1), core::vector3df(1, 0, 0),
		                                core::vector3df(0, 1, 0), video::SColor(255, 0, 255, 0)},
		                               {core::vector3df(1, 0, 0), core::vector3df(0, 0, 1),
		                                core::vector3df(0, 1, 0), video::SColor(255, 0, 0, 255)},
		                               {core::vector3df(0, 0, -1), core::vector3df(1, 0, 0),
		                                core::vector3df(0, 1, 0), video::SColor(255, 255, 255, 0)},
		                               {core::vector3df(0, 1, 0), core::vector3df(1, 0, 0),
		                                core::vector3df(0, 0, 1), video::SColor(255, 0, 255, 255)},
		                               {core::vector3df(0, -1, 0), core::vector3df(1, 0, 0),
		                                core::vector3df(0, 0, 1), video::SColor(255, 255, 0, 255)}};
		return Faces;
	}

	video::ITexture* makeTexture(u32 index, video::SColor colour)
	{
		video::IImage* image = Driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
		image->fill(colour);
		video::ITexture* texture = Driver->addTexture(io::path("sky face ") + io::path(index), image);
		image->drop();
		return texture;
	}

	CVindelSkyBoxSceneNode* addSkyBox()
	{
		scene::SMesh* mesh = new scene::SMesh();
		for (u32 i = 0; i < 6; ++i)
		{
			const SFace& face = faces()[i];
			scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
			const f32 corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
			for (const auto& corner : corners)
				buffer->Vertices.push_back(
				    video::S3DVertex(face.Normal + face.Across * corner[0] + face.Up * corner[1],
				                     -face.Normal, video::SColor(0xFFFFFFFF), core::vector2df(0.5f, 0.5f)));
			for (u16 index : {0, 1, 2, 0, 2, 3})
				buffer->Indices.push_back(index);
			buffer->recalculateBoundingBox();
			buffer->Material.Lighting = false;
			buffer->Material.BackfaceCulling = false;
			buffer->Material.ZWriteEnable = false;
			buffer->Material.setTexture(0, makeTexture(i, face.Colour));
			mesh->addMeshBuffer(buffer);
			buffer->drop();
		}
		mesh->recalculateBoundingBox();
		CVindelSkyBoxSceneNode* sky = new CVindelSkyBoxSceneNode(Smgr->getRootSceneNode(), Smgr, -1);
		sky->setOwnedMesh(mesh);
		mesh->drop();
		sky->drop();
		return sky;
	}

	//! True when the sampled pixels, corners included, all show the colour.
	testing::AssertionResult fills(video::IImage* picture, video::SColor colour)
	{
		const s32 points[][2] = {{2, 2}, {157, 2}, {2, 117}, {157, 117}, {80, 60}, {40, 90}, {120, 30}};
		for (const auto& point : points)
		{
			testing::AssertionResult near = colourNear(picture, point[0], point[1], colour);
			if (!near)
				return near;
		}
		return testing::AssertionSuccess();
	}
};
} // namespace

// The camera 50 in front of the origin shows a cube face of edge 20 at distance 40 as 41 pixels of
// this 160 by 120 window; 15 units to the right put its centre 31 pixels right of the middle.
TEST_P(CameraPictures, AnUnlitQuadAppearsWhereTheActiveCameraPutsIt)
{
	addCube(Smgr->getRootSceneNode(), core::vector3df(15.f, 0.f, 0.f), RED);
	CVindelCameraSceneNode* ahead =
	    addCamera(core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, 0.f));
	CVindelCameraSceneNode* facing =
	    addCamera(core::vector3df(15.f, 0.f, -50.f), core::vector3df(15.f, 0.f, 0.f));

	Smgr->setActiveCamera(ahead);
	video::IImage* picture = draw();
	ASSERT_NE(picture, nullptr);
	EXPECT_TRUE(colourNear(picture, 111, 60, RED));
	EXPECT_TRUE(colourNear(picture, 94, 43, RED));
	EXPECT_TRUE(colourNear(picture, 128, 77, RED));
	EXPECT_TRUE(colourNear(picture, 80, 60, BACKGROUND));
	EXPECT_TRUE(colourNear(picture, 111, 36, BACKGROUND));
	EXPECT_TRUE(colourNear(picture, 136, 60, BACKGROUND));

	Smgr->setActiveCamera(facing);
	picture = draw();
	EXPECT_TRUE(colourNear(picture, 80, 60, RED));
	EXPECT_TRUE(colourNear(picture, 97, 77, RED));
	EXPECT_TRUE(colourNear(picture, 104, 60, BACKGROUND));
	EXPECT_TRUE(colourNear(picture, 56, 60, BACKGROUND));
	EXPECT_TRUE(colourNear(picture, 111, 60, BACKGROUND));
}

TEST_P(CameraPictures, AFixedViewMatrixIsTheOneDrawnWith)
{
	addCube(Smgr->getRootSceneNode(), core::vector3df(15.f, 0.f, 0.f), RED);
	CVindelCameraSceneNode* camera =
	    addCamera(core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, 0.f));
	Smgr->setActiveCamera(camera);
	core::matrix4 view;
	view.buildCameraLookAtMatrixLH(core::vector3df(15.f, 0.f, -50.f), core::vector3df(15.f, 0.f, 0.f),
	                               core::vector3df(0.f, 1.f, 0.f));
	camera->setViewMatrixFixed(true);
	camera->setViewMatrix(view);
	video::IImage* picture = draw();
	ASSERT_NE(picture, nullptr);
	EXPECT_TRUE(colourNear(picture, 80, 60, RED));
	EXPECT_TRUE(colourNear(picture, 111, 60, BACKGROUND));
}

// A dummy whose matrix moves 15 up shows its child's face 31 pixels above the middle, although
// the dummy's position field says 30 to the right.
TEST_P(CameraPictures, ADummyNodesMatrixMovesItsChild)
{
	CVindelDummyTransformationSceneNode* dummy =
	    new CVindelDummyTransformationSceneNode(Smgr->getRootSceneNode(), Smgr, -1);
	dummy->drop();
	dummy->getRelativeTransformationMatrix().setTranslation(core::vector3df(0.f, 15.f, 0.f));
	dummy->setPosition(core::vector3df(30.f, 0.f, 0.f));
	addCube(dummy, core::vector3df(0.f, 0.f, 0.f), RED);
	Smgr->setActiveCamera(addCamera(core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, 0.f)));
	video::IImage* picture = draw();
	ASSERT_NE(picture, nullptr);
	EXPECT_TRUE(colourNear(picture, 80, 29, RED));
	EXPECT_TRUE(colourNear(picture, 65, 14, RED));
	EXPECT_TRUE(colourNear(picture, 80, 60, BACKGROUND));
	EXPECT_TRUE(colourNear(picture, 111, 29, BACKGROUND));
}

// A white billboard of 20 by 20 at the origin, seen from 50 or 70 units away: facing the camera it
// shows as a square from every side; upright, it shows foreshortened from 45 degrees above and
// edge-on from straight above.
TEST_P(CameraPictures, ABillboardFacesTheCameraAndAVerticalOneStaysUpright)
{
	struct SView
	{
		const c8* Name;
		core::vector3df Position;
		core::vector3df Up;
		f32 VerticalHeightMin, VerticalHeightMax;
	};
	const SView views[] = {
	    {"from the side", core::vector3df(50.f, 0.f, 0.f), core::vector3df(0.f, 1.f, 0.f), 0.9f, 1.1f},
	    {"from 45 degrees above", core::vector3df(0.f, 50.f, -50.f), core::vector3df(0.f, 1.f, 0.f), 0.6f,
	     0.8f},
	    {"from straight above", core::vector3df(0.f, 70.f, 0.f), core::vector3df(0.f, 0.f, 1.f), 0.f, 0.15f},
	};
	CVindelBillboardSceneNode* billboard = new CVindelBillboardSceneNode(
	    Smgr->getRootSceneNode(), Smgr, -1, core::vector3df(0.f, 0.f, 0.f), core::dimension2df(20.f, 20.f));
	billboard->drop();
	billboard->setMaterialFlag(video::EMF_LIGHTING, false);
	billboard->setMaterialFlag(video::EMF_BACK_FACE_CULLING, false);
	CVindelCameraSceneNode* camera =
	    addCamera(core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, 0.f));
	Smgr->setActiveCamera(camera);
	for (const SView& view : views)
	{
		SCOPED_TRACE(view.Name);
		camera->setPosition(view.Position);
		camera->setUpVector(view.Up);
		camera->setTarget(core::vector3df(0.f, 0.f, 0.f));
		const f32 distance = view.Position.getLength();
		// Edge 20 at this distance, with the vertical field of view of 72 degrees over 120 rows.
		const f32 expected = 20.f / distance / tanf(core::PI / 5.f) * 60.f;

		billboard->setVertical(false);
		const core::recti facing = coveredArea(draw());
		EXPECT_NEAR(f32(facing.getWidth()), expected, 3.f);
		EXPECT_NEAR(f32(facing.getHeight()), expected, 3.f);
		EXPECT_TRUE(colourNear(Picture, 80, 60, WHITE));

		billboard->setVertical(true);
		const core::recti upright = coveredArea(draw());
		// Edge-on from straight above, the upright quad covers next to nothing.
		const f32 uprightHeight = f32(core::max_(upright.getHeight(), 0));
		EXPECT_GE(uprightHeight, view.VerticalHeightMin * expected - 2.f);
		EXPECT_LE(uprightHeight, view.VerticalHeightMax * expected + 2.f);
		if (view.VerticalHeightMin > 0.f)
			EXPECT_NEAR(f32(upright.getWidth()), expected, 3.f);
	}
}

// The editing tool's markers: with "IRR_Editor" set, cameras other than the active one and
// lights draw a quad of 10 by 10 with the tool's texture for their kind; the player draws none.
TEST_P(CameraPictures, InTheEditorCamerasAndLightsShowTheirMarkers)
{
	CTemporaryDirectory directory;
	const struct
	{
		const c8* Name;
		video::SColor Colour;
	} textures[] = {{"~default_cam.png", RED},
	                {"~default_light.png", video::SColor(255, 0, 255, 0)},
	                {"~default_lightdirectional.png", video::SColor(255, 0, 0, 255)}};
	for (const auto& texture : textures)
	{
		video::IImage* image = Driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(8, 8));
		image->fill(texture.Colour);
		ASSERT_TRUE(Driver->writeImageToFile(image, directory.path(texture.Name).c_str()));
		image->drop();
	}
	Smgr->setActiveCamera(addCamera(core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, 0.f)));
	addCamera(core::vector3df(-15.f, 0.f, 0.f), core::vector3df(-15.f, 0.f, 100.f));
	CVindelLightSceneNode* point =
	    new CVindelLightSceneNode(Smgr->getRootSceneNode(), Smgr, -1, core::vector3df(15.f, 0.f, 0.f));
	point->drop();
	CVindelLightSceneNode* directional =
	    new CVindelLightSceneNode(Smgr->getRootSceneNode(), Smgr, -1, core::vector3df(0.f, 15.f, 0.f));
	directional->setLightType(video::ELT_DIRECTIONAL);
	directional->drop();

	video::IImage* picture = draw();
	ASSERT_NE(picture, nullptr);
	EXPECT_EQ(coveredArea(picture).getWidth(), -s32(WIDTH) - 1) << "the player shows no markers";

	Smgr->getParameters()->setAttribute("IRR_Editor", true);
	Smgr->getParameters()->setAttribute("IRR_Editor_Defaulttextures", directory.root().c_str());
	picture = draw();
	// 15 units beside the middle at distance 50 is 25 pixels; the markers are 16 pixels wide.
	EXPECT_TRUE(colourNear(picture, 55, 60, textures[0].Colour));
	EXPECT_TRUE(colourNear(picture, 105, 60, textures[1].Colour));
	EXPECT_TRUE(colourNear(picture, 80, 35, textures[2].Colour));
	EXPECT_TRUE(colourNear(picture, 80, 60, BACKGROUND));
	EXPECT_TRUE(colourNear(picture, 80, 85, BACKGROUND)) << "the active camera shows no marker of its own";
}

INSTANTIATE_TEST_SUITE_P(Drivers, CameraPictures,
                         testing::Values(video::EDT_OPENGL, video::EDT_BURNINGSVIDEO),
                         [](const testing::TestParamInfo<video::E_DRIVER_TYPE>& info)
                         { return std::string(driverName(info.param)); });

// A plane facing the camera at distance 40, lit only by a point light at the camera. OpenGL's
// attenuation (0, 1 / radius, 0) gives radius / 40 of the full brightness, at most all of it; the
// software renderer has a lighting model of its own, so there it has only to grow with the radius.
TEST_P(LightPictures, APointLightBrightensALitMeshByItsRadius)
{
	scene::IMesh* mesh =
	    Smgr->getGeometryCreator()->createPlaneMesh(core::dimension2df(2.5f, 2.5f), core::dimension2du(8, 8));
	scene::IMeshSceneNode* plane =
	    Smgr->addMeshSceneNode(mesh, 0, -1, core::vector3df(0.f, 0.f, 0.f), core::vector3df(-90.f, 0.f, 0.f));
	mesh->drop();
	plane->setMaterialFlag(video::EMF_LIGHTING, true);
	Smgr->setAmbientLight(video::SColorf(0.f, 0.f, 0.f, 0.f));
	Smgr->setActiveCamera(addCamera(core::vector3df(0.f, 0.f, -40.f), core::vector3df(0.f, 0.f, 0.f)));
	CVindelLightSceneNode* light =
	    new CVindelLightSceneNode(Smgr->getRootSceneNode(), Smgr, -1, core::vector3df(0.f, 0.f, -40.f),
	                              video::SColorf(1.f, 1.f, 1.f, 1.f), 40.f);
	light->drop();

	struct SCase
	{
		bool On;
		f32 Radius;
		u32 OpenGLBrightness;
	};
	const SCase cases[] = {
	    {false, 40.f, 0}, {true, 10.f, 64}, {true, 20.f, 128}, {true, 40.f, 255}, {true, 100.f, 255}};
	u32 previous = 0;
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << (c.On ? "radius " : "off, radius ") << c.Radius);
		light->setVisible(c.On);
		light->setRadius(c.Radius);
		video::IImage* picture = draw();
		ASSERT_NE(picture, nullptr);
		EXPECT_TRUE(colourNear(picture, 5, 5, BACKGROUND)) << "the plane covers the middle only";
		const u32 brightness = picture->getPixel(80, 60).getGreen();
		if (GetParam() == video::EDT_OPENGL)
		{
			const video::SColor grey(255, c.OpenGLBrightness, c.OpenGLBrightness, c.OpenGLBrightness);
			EXPECT_TRUE(colourNear(picture, 80, 60, grey));
		}
		else
		{
			EXPECT_GE(brightness, previous);
		}
		if (!c.On)
			EXPECT_LT(brightness, TOLERANCE);
		if (c.Radius >= 100.f)
			EXPECT_GT(brightness, 200u);
		previous = brightness;
	}
}

TEST_P(SkyBoxPictures, ASkyBoxFillsTheBackgroundAroundThePerspectiveCamera)
{
	addSkyBox();
	addCube(Smgr->getRootSceneNode(), core::vector3df(5000.f, 200.f, -2950.f), WHITE);
	CVindelCameraSceneNode* camera =
	    addCamera(core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 1.f));
	Smgr->setActiveCamera(camera);
	EXPECT_TRUE(fills(draw(), faces()[1].Colour)) << "looking along Z from the origin";

	// Far from the node the box is still centred on the camera; solid geometry is drawn over it.
	camera->setPosition(core::vector3df(5000.f, 200.f, -3000.f));
	camera->setTarget(core::vector3df(5000.f, 200.f, -2950.f));
	video::IImage* picture = draw();
	EXPECT_TRUE(colourNear(picture, 80, 60, WHITE));
	EXPECT_TRUE(colourNear(picture, 2, 2, faces()[1].Colour));
	EXPECT_TRUE(colourNear(picture, 157, 117, faces()[1].Colour));
	camera->setTarget(core::vector3df(4000.f, 200.f, -3000.f));
	EXPECT_TRUE(fills(draw(), faces()[0].Colour)) << "looking along negative X";

	CVindelVideoDriverExtras::get(Driver)->setSkyBoxDisabled(true);
	EXPECT_TRUE(fills(draw(), BACKGROUND)) << "the driver's switch turns sky boxes off";
	CVindelVideoDriverExtras::get(Driver)->setSkyBoxDisabled(false);
	EXPECT_TRUE(fills(draw(), faces()[0].Colour));
}

TEST_P(SkyBoxPictures, AnOrthographicCameraSeesTheFaceItLooksAtOverTheWholeScreen)
{
	addSkyBox();
	CVindelCameraSceneNode* camera =
	    addCamera(core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 1.f));
	Smgr->setActiveCamera(camera);
	core::matrix4 orthographic;
	orthographic.buildProjectionMatrixOrthoLH(40.f, 30.f, 1.f, 3000.f);
	struct SCase
	{
		core::vector3df Target, Up;
		u32 Face;
	};
	const SCase cases[] = {{core::vector3df(-1.f, 0.2f, 0.f), core::vector3df(0.f, 1.f, 0.f), 0},
	                       {core::vector3df(1.f, 0.f, -0.5f), core::vector3df(0.f, 1.f, 0.f), 2},
	                       {core::vector3df(0.f, 1.f, 0.f), core::vector3df(0.f, 0.f, 1.f), 4},
	                       {core::vector3df(0.2f, -1.f, 0.f), core::vector3df(0.f, 0.f, 1.f), 5},
	                       {core::vector3df(0.f, 0.f, 1.f), core::vector3df(0.f, 1.f, 0.f), 1},
	                       {core::vector3df(0.f, 0.3f, -1.f), core::vector3df(0.f, 1.f, 0.f), 3}};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Face);
		camera->setTarget(c.Target);
		camera->setUpVector(c.Up);
		camera->setProjectionMatrix(orthographic, true);
		EXPECT_TRUE(fills(draw(), faces()[c.Face].Colour));
	}
}

INSTANTIATE_TEST_SUITE_P(Drivers, SkyBoxPictures,
                         testing::Values(video::EDT_OPENGL, video::EDT_BURNINGSVIDEO),
                         [](const testing::TestParamInfo<video::E_DRIVER_TYPE>& info)
                         { return std::string(driverName(info.param)); });

INSTANTIATE_TEST_SUITE_P(Drivers, LightPictures, testing::Values(video::EDT_OPENGL, video::EDT_BURNINGSVIDEO),
                         [](const testing::TestParamInfo<video::E_DRIVER_TYPE>& info)
                         { return std::string(driverName(info.param)); });

namespace
{
//! Keeps the picture of the last frame before it is presented.
class CFrameKeeper : public IPlayerFrameObserver
{
public:
	~CFrameKeeper() override
	{
		if (Picture)
			Picture->drop();
	}
	void onFrameReady(video::IVideoDriver* driver) override
	{
		if (Picture)
			Picture->drop();
		Picture = createBackBufferImage(driver);
	}
	video::IImage* Picture = nullptr;
};

//! A document of one 3D scene: a passive camera looking at the origin, a white billboard 100 to the
//! right of it and the active camera in front of the billboard.
std::vector<u8> writeCameraDocument()
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* smgr = device->getSceneManager();
	scene::ISceneNode* root = smgr->getRootSceneNode();
	CVindelCameraSceneNode* passive = new CVindelCameraSceneNode(
	    root, smgr, 10, core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, 0.f));
	CVindelBillboardSceneNode* billboard = new CVindelBillboardSceneNode(
	    root, smgr, 11, core::vector3df(100.f, 0.f, 0.f), core::dimension2df(20.f, 20.f));
	billboard->setMaterialFlag(video::EMF_LIGHTING, false);
	CVindelCameraSceneNode* active = new CVindelCameraSceneNode(
	    root, smgr, 12, core::vector3df(100.f, 0.f, -50.f), core::vector3df(100.f, 0.f, 0.f));
	active->setActive(true);
	for (scene::ISceneNode* node :
	     {static_cast<scene::ISceneNode*>(passive), static_cast<scene::ISceneNode*>(billboard),
	      static_cast<scene::ISceneNode*>(active)})
		node->drop();

	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	vindeltest::beginScene(writer, 0, "Main", BACKGROUND.color);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	vindeltest::writeStartScene(writer, 0);
	writer.endChunk();
	device->drop();
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}
} // namespace

TEST(CameraPlayer, ShowsTheDocumentThroughItsActiveCamera)
{
	if (!displayAnswers())
		GTEST_SKIP() << "needs an X display";
	SRecordingPlatform::reset();
	SRecordingPlatform::DriverToCreate = video::EDT_OPENGL;
	CTemporaryDirectory directory;
	const std::vector<u8> document = writeCameraDocument();
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	settings.ArchiveOffset = 64;
	settings.ArchiveSize = u32(document.size());
	settings.WindowWidth = s32(WIDTH);
	settings.WindowHeight = s32(HEIGHT);
	ASSERT_TRUE(writeFileBytes(directory.path("program"),
	                           makeProgramBytes(std::vector<u8>(64, 0), document, settings)));
	usleep(20000);
	{
		CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), directory.path("program").c_str());
		ASSERT_NE(player.getDevice(), nullptr);
		scene::ISceneManager* shown = player.getCurrentSceneManager();
		ASSERT_NE(shown, nullptr);
		CVindelCameraSceneNode* camera = dynamic_cast<CVindelCameraSceneNode*>(shown->getActiveCamera());
		ASSERT_NE(camera, nullptr);
		EXPECT_EQ(camera->getID(), 12);
		EXPECT_TRUE(camera->isInputReceiverEnabled());
		EXPECT_FLOAT_EQ(camera->getAspectRatio(), f32(WIDTH) / f32(HEIGHT));

		CFrameKeeper keeper;
		player.setFrameObserver(&keeper);
		player.drawFrame();
		player.setFrameObserver(nullptr);
		ASSERT_NE(keeper.Picture, nullptr);
		// The billboard fills 33 pixels around the middle; the passive camera would not see it.
		EXPECT_TRUE(colourNear(keeper.Picture, 80, 60, WHITE));
		EXPECT_TRUE(colourNear(keeper.Picture, 67, 47, WHITE));
		EXPECT_TRUE(colourNear(keeper.Picture, 100, 60, BACKGROUND));
		EXPECT_TRUE(colourNear(keeper.Picture, 5, 5, BACKGROUND));
	}
	SRecordingPlatform::reset();
}
