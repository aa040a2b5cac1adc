// How start-up, the loop and input treat the headset mode, through a headset support made for
// tests; and the headset support itself: detection and its box, the eyes' geometry, setting up
// rendering, and the pictures it draws for a simulated headset.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "document/CVindelNodeRecordWriter.h"
#include "behaviours/CVindelAnimatorCameraFPS.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelBillboardSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "platform/CSimulatedHeadset.h"
#include "player/BackBufferCapture.h"
#include "player/COculusRiftSupport.h"
#include "player/CPlayer.h"
#include "player/IOrvHeadsetSupport.h"
#include "tests/DocumentTestSupport.h"
#include "tests/InteractivityTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
class CScriptedHeadset : public IOrvHeadsetSupport
{
public:
	static CScriptedHeadset* Current;
	bool Found = true;
	bool Quit = false;
	bool RenderingWorks = true;
	int DistortionToggles = 0;
	int Renders = 0;
	f32 PlayerHeight = 0.f;

	bool detect() override { return Found; }
	bool isQuitRequested() const override { return Quit; }
	void adjustDeviceParameters(SIrrlichtCreationParameters& params) override
	{
		params.DriverType = video::EDT_OPENGL;
		params.WindowSize = core::dimension2du(1920, 1080);
	}
	bool initRendering(IrrlichtDevice*) override { return RenderingWorks; }
	void render(scene::ISceneManager*) override { ++Renders; }
	void toggleDistortion() override { ++DistortionToggles; }
	void setPlayerHeight(f32 scale) override { PlayerHeight = scale; }
};
CScriptedHeadset* CScriptedHeadset::Current = nullptr;

IOrvHeadsetSupport* handOutHeadset()
{
	CScriptedHeadset::Current->grab();
	return CScriptedHeadset::Current;
}

class PlayerHeadset : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SRecordingPlatform::reset();
		CScriptedHeadset::Current = Headset = new CScriptedHeadset();
	}
	void TearDown() override
	{
		Headset->drop();
		CScriptedHeadset::Current = nullptr;
		SRecordingPlatform::reset();
	}
	SPlayerPlatform platform() const
	{
		SPlayerPlatform p = SRecordingPlatform::get();
		p.createHeadsetSupport = &handOutHeadset;
		return p;
	}
	static SPlayerStartOptions headsetOptions()
	{
		SPlayerStartOptions options;
		options.OculusRift = true;
		return options;
	}
	static void postKey(CPlayer& player, EKEY_CODE key, bool down)
	{
		SEvent event = {};
		event.EventType = EET_KEY_INPUT_EVENT;
		event.KeyInput.Key = key;
		event.KeyInput.PressedDown = down;
		player.getDevice()->postEventFromUser(event);
	}
	CScriptedHeadset* Headset = nullptr;
};
} // namespace

TEST_F(PlayerHeadset, CancelledDetectionEndsStartUpWithoutADeviceOrMessage)
{
	Headset->Quit = true;
	CPlayer player(headsetOptions(), platform(), "/nonexistent");
	EXPECT_EQ(player.getDevice(), nullptr);
	EXPECT_TRUE(SRecordingPlatform::DeviceRequests.empty());
	EXPECT_TRUE(SRecordingPlatform::Messages.empty());
}

TEST_F(PlayerHeadset, DeviceFailureInHeadsetModeSkipsTheFallback)
{
	SRecordingPlatform::RefuseDevices = true;
	CPlayer player(headsetOptions(), platform(), "/nonexistent");
	EXPECT_EQ(player.getDevice(), nullptr);
	ASSERT_EQ(SRecordingPlatform::DeviceRequests.size(), 1u);
	EXPECT_EQ(SRecordingPlatform::DeviceRequests[0].WindowSize, core::dimension2du(1920, 1080));
	ASSERT_EQ(SRecordingPlatform::Messages.size(), 1u);
	EXPECT_NE(SRecordingPlatform::Messages[0].find("Could not create device."), std::string::npos);
}

TEST_F(PlayerHeadset, RenderingThatCannotBeSetUpFallsBackToNormalMode)
{
	Headset->RenderingWorks = false;
	CPlayer player(headsetOptions(), platform(), "/nonexistent");
	ASSERT_NE(player.getDevice(), nullptr);
	EXPECT_FALSE(player.isOculusMode());
	ASSERT_EQ(SRecordingPlatform::Messages.size(), 1u);
	EXPECT_EQ(SRecordingPlatform::Messages[0], "|The 3D hardware in this system doesn't seem to be capable "
	                                           "of rendering for the Oculus Rift, sorry.");
	EXPECT_EQ(Headset->PlayerHeight, 0.f);
}

TEST_F(PlayerHeadset, HeadsetModeRendersPerEyeAndF11TogglesDistortionOnRelease)
{
	SRecordingPlatform::ScriptEngine = new CRecordingScriptEngine();
	CPlayer player(headsetOptions(), platform(), "/nonexistent");
	ASSERT_NE(player.getDevice(), nullptr);
	EXPECT_TRUE(player.isOculusMode());
	EXPECT_EQ(Headset->PlayerHeight, 1.f);
	player.setKeyUpHandler("up");
	postKey(player, KEY_F11, true);
	EXPECT_EQ(Headset->DistortionToggles, 0);
	postKey(player, KEY_F11, false);
	EXPECT_EQ(Headset->DistortionToggles, 1);
	EXPECT_EQ(SRecordingPlatform::ScriptEngine->inputCalls(), std::vector<std::string>{"up(122)"});
	player.drawFrame();
	EXPECT_EQ(Headset->Renders, 1);
	// The frame events are not called in headset mode.
	EXPECT_EQ(SRecordingPlatform::ScriptEngine->Calls.size(), 1u);
}

TEST_F(PlayerHeadset, WithoutAHeadsetLayerTheSwitchRunsInNormalMode)
{
	CPlayer player(headsetOptions(), SRecordingPlatform::get(), "/nonexistent");
	ASSERT_NE(player.getDevice(), nullptr);
	EXPECT_FALSE(player.isOculusMode());
	EXPECT_EQ(SRecordingPlatform::DeviceRequests.size(), 1u);
}

// ---------------------------------------------------------------- the headset support

namespace
{
const f32 EPSILON = 1e-5f;

//! A simulated headset that reports another product name or eye picture size.
class CAlteredHeadset : public CSimulatedHeadset
{
public:
	CAlteredHeadset(const core::dimension2du& resolution, const c8* productName)
	    : CSimulatedHeadset(resolution, {}), Altered(CSimulatedHeadset::getDescription())
	{
		Altered.ProductName = productName;
	}
	const SOrvHeadsetDescription& getDescription() const override { return Altered; }
	core::dimension2du getFovTextureSize(u32 eye, const SOrvFovPort& fov, f32 density) override
	{
		return TextureSize.Width ? TextureSize : CSimulatedHeadset::getFovTextureSize(eye, fov, density);
	}
	SOrvHeadsetDescription Altered;
	core::dimension2du TextureSize;
};

//! Hands out the headsets queued in it, one per detection attempt, then none.
class CQueuedLayer : public IOrvHeadsetLayer
{
public:
	~CQueuedLayer() override
	{
		for (IOrvHeadset* headset : Queue)
			if (headset)
				headset->drop();
	}
	//! Takes the reference.
	void add(IOrvHeadset* headset) { Queue.push_back(headset); }
	IOrvHeadset* createHeadset(s32 index) override
	{
		++Attempts;
		if (Next >= Queue.size() || !Queue[Next])
		{
			++Next;
			return nullptr;
		}
		Queue[Next]->grab();
		return Queue[Next++];
	}
	std::vector<IOrvHeadset*> Queue;
	size_t Next = 0;
	int Attempts = 0;
};

std::vector<E_ORV_HEADSET_DETECTION_ANSWER> DialogAnswers;
std::vector<std::string> DialogTexts;

E_ORV_HEADSET_DETECTION_ANSWER answerFromScript(const c8* text)
{
	DialogTexts.push_back(text);
	if (DialogAnswers.empty())
		return EOHDA_CANCEL;
	const E_ORV_HEADSET_DETECTION_ANSWER answer = DialogAnswers.front();
	DialogAnswers.erase(DialogAnswers.begin());
	return answer;
}

const std::string NOT_FOUND =
    "Oculus Rift not detected.\n(Note: You need to install the Oculus Runtime 0.4.2 from "
    "developer.oculus.com for this to work)\n\nPress 'Try Again' to run retry "
    "detection.\nPress 'Continue' to run anyway.";
const std::string NOT_ENABLED = "Oculus Rift detected, display not enabled.\n\nPress 'Try Again' to run "
                                "retry detection.\nPress 'Continue' to run anyway.";

IOrvHeadset* simulated(u32 width = 640, u32 height = 360)
{
	return new CSimulatedHeadset(core::dimension2du(width, height), {});
}

bool matricesNear(const core::matrix4& a, const core::matrix4& b)
{
	for (u32 i = 0; i < 16; ++i)
		if (fabsf(a[i] - b[i]) > 1e-4f)
			return false;
	return true;
}
} // namespace

TEST(HeadsetDetection, EachAnswerOfTheBoxDoesWhatItSays)
{
	enum EKind
	{
		NONE,
		FOUND,
		NO_NAME,
		NO_SIZE
	};
	const struct
	{
		const char* Name;
		std::vector<EKind> Headsets;
		std::vector<E_ORV_HEADSET_DETECTION_ANSWER> Answers;
		bool Detected;
		bool Quit;
		std::vector<std::string> Texts;
	} cases[] = {
	    {"found at once", {FOUND}, {}, true, false, {}},
	    {"none, cancelled", {NONE}, {EOHDA_CANCEL}, false, true, {NOT_FOUND}},
	    {"none, continued", {NONE}, {EOHDA_CONTINUE}, false, false, {NOT_FOUND}},
	    {"found on retry",
	     {NONE, NONE, FOUND},
	     {EOHDA_TRY_AGAIN, EOHDA_TRY_AGAIN},
	     true,
	     false,
	     {NOT_FOUND, NOT_FOUND}},
	    {"no display name", {NO_NAME}, {EOHDA_CONTINUE}, false, false, {NOT_ENABLED}},
	    {"display of no size", {NO_SIZE, FOUND}, {EOHDA_TRY_AGAIN}, true, false, {NOT_ENABLED}},
	};
	for (const auto& c : cases)
	{
		CQueuedLayer* layer = new CQueuedLayer();
		for (EKind kind : c.Headsets)
			layer->add(kind == NONE ? nullptr
			           : kind == FOUND
			               ? simulated()
			               : new CAlteredHeadset(core::dimension2du(kind == NO_SIZE ? 0 : 640, 360),
			                                     kind == NO_NAME ? "" : "Zero"));
		DialogAnswers = c.Answers;
		DialogTexts.clear();
		COculusRiftSupport* support = new COculusRiftSupport(layer, &answerFromScript);
		EXPECT_EQ(support->detect(), c.Detected) << c.Name;
		EXPECT_EQ(support->isQuitRequested(), c.Quit) << c.Name;
		EXPECT_EQ(DialogTexts, c.Texts) << c.Name;
		// Every Try Again looks for the headset again.
		EXPECT_EQ(layer->Attempts, int(c.Headsets.size())) << c.Name;

		SIrrlichtCreationParameters params;
		params.DriverType = video::EDT_BURNINGSVIDEO;
		params.Stencilbuffer = params.Vsync = true;
		params.AntiAlias = 4;
		support->adjustDeviceParameters(params);
		EXPECT_EQ(params.DriverType, c.Detected ? video::EDT_OPENGL : video::EDT_BURNINGSVIDEO) << c.Name;
		if (c.Detected)
		{
			EXPECT_EQ(params.WindowSize, core::dimension2du(640, 360)) << c.Name;
			EXPECT_FALSE(params.Stencilbuffer || params.Vsync || params.AntiAlias) << c.Name;
		}
		support->drop();
		layer->drop();
	}
}

TEST(HeadsetEyes, ProjectionsMatchHandComputedMatricesForTheirFieldsOfView)
{
	// Tangents up 2, down 1, left 1, right 3, depth from 1 to 101.
	SOrvFovPort fov;
	fov.UpTan = 2.f, fov.DownTan = 1.f, fov.LeftTan = 1.f, fov.RightTan = 3.f;
	core::matrix4 expected(core::matrix4::EM4CONST_NOTHING);
	const f32 values[16] = {0.5f, 0, 0, 0, 0, 2.f / 3.f, 0, 0, -0.5f, -1.f / 3.f, 1.01f, 1, 0, 0, -1.01f, 0};
	expected.setM(values);
	const core::matrix4 projection = COculusRiftSupport::buildEyeProjection(fov, 1.f, 101.f);
	EXPECT_TRUE(matricesNear(projection, expected));
	// The field's corners land on the corners of the device square; the planes on depth 0 and 1.
	f32 corner[4] = {3.f * 50.f, 2.f * 50.f, 50.f, 1.f};
	projection.multiplyWith1x4Matrix(corner);
	EXPECT_NEAR(corner[0] / corner[3], 1.f, EPSILON);
	EXPECT_NEAR(corner[1] / corner[3], 1.f, EPSILON);
	f32 nearCorner[4] = {-1.f, -1.f, 1.f, 1.f};
	projection.multiplyWith1x4Matrix(nearCorner);
	EXPECT_NEAR(nearCorner[0] / nearCorner[3], -1.f, EPSILON);
	EXPECT_NEAR(nearCorner[1] / nearCorner[3], -1.f, EPSILON);
	EXPECT_NEAR(nearCorner[2] / nearCorner[3], 0.f, EPSILON);

	// A symmetric field of 90 degrees is the engine's own perspective projection.
	SOrvFovPort square;
	core::matrix4 engine;
	engine.buildProjectionMatrixPerspectiveFovLH(core::HALF_PI, 1.f, 0.5f, 300.f);
	EXPECT_TRUE(matricesNear(COculusRiftSupport::buildEyeProjection(square, 0.5f, 300.f), engine));
}

TEST(HeadsetEyes, NeckModelPutsTheEyesAboveAndInFrontOfThePivotAndTurnsWithTheHead)
{
	const struct
	{
		f32 Yaw, Pitch, Scale;
		core::vector3df Offset;
	} cases[] = {
	    {0.f, 0.f, 1.f, {0.f, 0.15f, 0.09f}},
	    {0.f, 0.f, 2.f, {0.f, 0.30f, 0.18f}},
	    {0.f, -90.f, 1.f, {0.f, -0.09f, 0.15f}}, // looking straight down
	    {90.f, 0.f, 1.f, {-0.09f, 0.15f, 0.f}},  // turned to the left
	};
	for (const auto& c : cases)
	{
		const core::vector3df offset = COculusRiftSupport::getNeckModelOffset(
		    CSimulatedHeadset::buildOrientation(c.Yaw, c.Pitch, 0.f), c.Scale);
		EXPECT_TRUE(offset.equals(c.Offset, EPSILON)) << c.Yaw << " " << c.Pitch << " " << c.Scale << ": "
		                                              << offset.X << " " << offset.Y << " " << offset.Z;
	}
}

TEST(HeadsetEyes, EyeViewsSitAtTheEyeOffsetsOfTheHeadInTheCamerasFrame)
{
	SOrvPose straight;
	const struct
	{
		const char* Name;
		core::vector3df Position, Target;
		f32 Yaw;
		core::vector3df Offset;
		f32 Scale;
		//! Where the eye is and a point one unit ahead of it, worked out by hand.
		core::vector3df Eye, Ahead;
	} cases[] = {
	    {"left eye, camera along z",
	     {0, 0, 0},
	     {0, 0, 10},
	     0.f,
	     {-0.032f, 0, 0},
	     1.f,
	     {-0.032f, 0.15f, 0.09f},
	     {-0.032f, 0.15f, 1.09f}},
	    {"right eye, scaled, camera moved",
	     {5, 1, 0},
	     {5, 1, 10},
	     0.f,
	     {0.064f, 0, 0},
	     2.f,
	     {5.064f, 1.3f, 0.18f},
	     {5.064f, 1.3f, 1.18f}},
	    // Looking along +x, the camera's right is -z: the left eye is towards +z.
	    {"left eye, camera along x",
	     {0, 0, 0},
	     {10, 0, 0},
	     0.f,
	     {-0.032f, 0, 0},
	     1.f,
	     {0.09f, 0.15f, 0.032f},
	     {1.09f, 0.15f, 0.032f}},
	    // The head turned 90 degrees to the left looks along -x; its left eye sits towards -z.
	    {"left eye, head turned",
	     {0, 0, 0},
	     {0, 0, 10},
	     90.f,
	     {-0.032f, 0, 0},
	     1.f,
	     {-0.09f, 0.15f, -0.032f},
	     {-1.09f, 0.15f, -0.032f}},
	};
	for (const auto& c : cases)
	{
		SOrvPose pose;
		pose.Orientation = CSimulatedHeadset::buildOrientation(c.Yaw, 0.f, 0.f);
		const core::matrix4 view = COculusRiftSupport::buildEyeView(
		    c.Position, c.Target, core::vector3df(0, 1, 0), pose, c.Offset, c.Scale);
		core::vector3df eye = c.Eye, ahead = c.Ahead;
		view.transformVect(eye);
		view.transformVect(ahead);
		EXPECT_TRUE(eye.equals(core::vector3df(0, 0, 0), 1e-4f))
		    << c.Name << ": " << eye.X << " " << eye.Y << " " << eye.Z;
		EXPECT_TRUE(ahead.equals(core::vector3df(0, 0, 1), 1e-4f))
		    << c.Name << ": " << ahead.X << " " << ahead.Y << " " << ahead.Z;
	}
}

TEST(HeadsetEyes, RenderScaleAndOffsetFindTheFieldsCornersInTheEyesPartOfTheTexture)
{
	SOrvFovPort fov;
	fov.UpTan = 1.f, fov.DownTan = 1.f, fov.LeftTan = 0.5f, fov.RightTan = 1.5f;
	core::vector2df scaleAndOffset[2];
	// The right eye's half of a 200 by 100 texture; rows run bottom up.
	COculusRiftSupport::getRenderScaleAndOffset(fov, core::dimension2du(200, 100),
	                                            core::recti(100, 0, 200, 100), scaleAndOffset);
	const auto uv = [&](f32 x, f32 y)
	{ return core::vector2df(x, y) * scaleAndOffset[0] + scaleAndOffset[1]; };
	EXPECT_TRUE(uv(-0.5f, -1.f).getDistanceFrom(core::vector2df(0.5f, 0.f)) < EPSILON);
	EXPECT_TRUE(uv(1.5f, 1.f).getDistanceFrom(core::vector2df(1.f, 1.f)) < EPSILON);
	// Straight ahead is a quarter of the way into the half: the field reaches 0.5 left, 1.5 right.
	EXPECT_TRUE(uv(0.f, 0.f).getDistanceFrom(core::vector2df(0.625f, 0.5f)) < EPSILON);
}

namespace
{
//! Keeps the log lines at error level and above.
class CErrorRecorder : public IEventReceiver
{
public:
	bool OnEvent(const SEvent& event) override
	{
		if (event.EventType == EET_LOG_TEXT_EVENT && event.LogEvent.Level >= ELL_ERROR)
			Lines.push_back(event.LogEvent.Text ? event.LogEvent.Text : "");
		return event.EventType == EET_LOG_TEXT_EVENT;
	}
	std::vector<std::string> Lines;
};

IrrlichtDevice* createWindow(video::E_DRIVER_TYPE type, IEventReceiver* receiver)
{
	SIrrlichtCreationParameters params;
	params.DriverType = type;
	params.WindowSize = core::dimension2du(640, 360);
	params.EventReceiver = receiver;
	for (int attempt = 0; attempt < 5; ++attempt)
	{
		usleep(20000);
		if (IrrlichtDevice* device = createDeviceEx(params))
			return device;
	}
	return nullptr;
}
} // namespace

TEST(HeadsetRendering, SetsUpOnOpenGLAndFailsWithOneLogLineWhereTheDriverCannot)
{
	if (!hasDisplay())
		GTEST_SKIP() << "needs an X display";
	const struct
	{
		const char* Name;
		video::E_DRIVER_TYPE Driver;
		core::dimension2du EyeTexture;
		bool Works;
		const char* Line;
	} cases[] = {
	    {"OpenGL", video::EDT_OPENGL, {}, true, nullptr},
	    {"null driver", video::EDT_NULL, {}, false, "cannot render into textures"},
	    {"software driver", video::EDT_BURNINGSVIDEO, {}, false, "distortion shader"},
	    {"render target too large",
	     video::EDT_OPENGL,
	     {60000, 60000},
	     false,
	     "render target of 120000x60000"},
	};
	for (const auto& c : cases)
	{
		CErrorRecorder errors;
		IrrlichtDevice* device = createWindow(c.Driver, &errors);
		ASSERT_NE(device, nullptr) << c.Name;
		errors.Lines.clear();
		CQueuedLayer* layer = new CQueuedLayer();
		CAlteredHeadset* headset = new CAlteredHeadset(core::dimension2du(640, 360), "Altered");
		headset->TextureSize = c.EyeTexture;
		layer->add(headset);
		COculusRiftSupport* support = new COculusRiftSupport(layer, &answerFromScript);
		ASSERT_TRUE(support->detect());
		EXPECT_EQ(support->initRendering(device), c.Works) << c.Name;
		if (c.Works)
		{
			ASSERT_NE(support->getRenderTarget(), nullptr);
			// 183.2 pixels per tangent at this width: 395 by 488 per eye.
			EXPECT_EQ(support->getRenderTarget()->getSize(), core::dimension2du(790, 488));
			EXPECT_EQ(support->getEyeViewport(1), core::recti(395, 0, 790, 488));
			EXPECT_TRUE(errors.Lines.empty()) << c.Name << ": " << errors.Lines[0];
		}
		else
		{
			EXPECT_EQ(support->getRenderTarget(), nullptr) << c.Name;
			// The engine adds lines of its own about the framebuffer; the support writes one.
			std::vector<std::string> ours;
			for (const std::string& line : errors.Lines)
				if (line.find("headset") != std::string::npos)
					ours.push_back(line);
			ASSERT_EQ(ours.size(), 1u) << c.Name;
			EXPECT_NE(ours[0].find(c.Line), std::string::npos) << c.Name << ": " << ours[0];
			// Never set up, it draws nothing and does not crash.
			support->render(device->getSceneManager());
		}
		support->drop();
		layer->drop();
		device->drop();
	}
}

//! The picture one frame of a headset support shows of a scene of lit cubes, a new reference.
video::IImage* drawCubesThroughTheLens(IrrlichtDevice* device, bool gathersAllowed)
{
	CQueuedLayer* layer = new CQueuedLayer();
	layer->add(simulated());
	COculusRiftSupport* support = new COculusRiftSupport(layer, &answerFromScript);
	layer->drop();
	support->setGathersAllowed(gathersAllowed);
	video::IImage* picture = nullptr;
	if (support->detect() && support->initRendering(device))
	{
		video::IVideoDriver* driver = device->getVideoDriver();
		driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
		support->render(device->getSceneManager());
		picture = createBackBufferImage(driver);
		driver->endScene();
	}
	support->drop();
	return picture;
}

TEST(HeadsetRendering, GatheringTheColoursDrawsWhatTheFilteredReadsDraw)
{
	if (!hasDisplay())
		GTEST_SKIP() << "needs an X display";
	IrrlichtDevice* device = createWindow(video::EDT_OPENGL, nullptr);
	ASSERT_NE(device, nullptr);
	scene::ISceneManager* smgr = device->getSceneManager();
	scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh(core::vector3df(0.3f, 0.3f, 0.3f));
	for (u32 i = 0; i < 25; ++i)
	{
		scene::IMeshSceneNode* node = smgr->addMeshSceneNode(
		    cube, nullptr, -1, core::vector3df(f32(i % 5) * 0.5f - 1.f, f32(i / 5) * 0.5f - 1.f, 1.5f),
		    core::vector3df(f32(i) * 17.f, f32(i) * 29.f, 0.f));
		node->setMaterialFlag(video::EMF_LIGHTING, false);
		for (u32 v = 0; v < node->getMesh()->getMeshBuffer(0)->getVertexCount(); ++v)
			static_cast<video::S3DVertex*>(node->getMesh()->getMeshBuffer(0)->getVertices())[v].Color =
			    video::SColor(255, 255 * (v % 2), 255 * (v % 3 == 0), 255 * (v % 4 < 2));
	}
	cube->drop();
	smgr->addCameraSceneNode(nullptr, core::vector3df(0.f, 0.f, -1.f), core::vector3df(0.f, 0.f, 1.f));

	video::IImage* gathered = drawCubesThroughTheLens(device, true);
	video::IImage* filtered = drawCubesThroughTheLens(device, false);
	ASSERT_NE(gathered, nullptr);
	ASSERT_NE(filtered, nullptr);
	// Weighted by hand in floating point rather than by the texture unit's fixed point, the four
	// texels of each colour give the same value to within a few steps of 255.
	u32 lit = 0, worst = 0;
	const core::dimension2du size = gathered->getDimension();
	for (u32 y = 0; y < size.Height; ++y)
		for (u32 x = 0; x < size.Width; ++x)
		{
			const video::SColor a = gathered->getPixel(x, y), b = filtered->getPixel(x, y);
			lit += a.getRed() + a.getGreen() + a.getBlue() > 60;
			worst = core::max_(worst, u32(abs(s32(a.getRed()) - s32(b.getRed()))));
			worst = core::max_(worst, u32(abs(s32(a.getGreen()) - s32(b.getGreen()))));
			worst = core::max_(worst, u32(abs(s32(a.getBlue()) - s32(b.getBlue()))));
		}
	EXPECT_GT(lit, size.getArea() / 10);
	EXPECT_LE(worst, 4u);
	gathered->drop();
	filtered->drop();
	device->drop();
}

// ---------------------------------------------------------------- pictures of the headset mode

namespace
{
const u32 HMD_WIDTH = 640;
const u32 HMD_HEIGHT = 360;
const video::SColor HMD_BACKGROUND(255, 0, 0, 96);

std::vector<SOrvOrientationKey> PictureHead;

IOrvHeadsetSupport* createPictureHeadset()
{
	CQueuedLayer* layer = new CQueuedLayer();
	layer->add(new CSimulatedHeadset(core::dimension2du(HMD_WIDTH, HMD_HEIGHT), PictureHead));
	COculusRiftSupport* support = new COculusRiftSupport(layer, &answerFromScript);
	layer->drop();
	return support;
}

//! One 3D scene: a white square facing a camera one unit in front of it and 0.15 below, where the
//! neck model lifts the eyes to its height.
std::vector<u8> writeSquareDocument(f32 size)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* smgr = device->getSceneManager();
	scene::ISceneNode* root = smgr->getRootSceneNode();
	CVindelBillboardSceneNode* square = new CVindelBillboardSceneNode(
	    root, smgr, 10, core::vector3df(0.f, 0.f, 0.f), core::dimension2df(size, size));
	square->setMaterialFlag(video::EMF_LIGHTING, false);
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(
	    root, smgr, 11, core::vector3df(0.f, -0.15f, -1.f), core::vector3df(0.f, -0.15f, 0.f));
	camera->setNearValue(0.05f);
	camera->setActive(true);
	square->drop();
	camera->drop();
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	vindeltest::beginScene(writer, 0, "Main", HMD_BACKGROUND.color);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	vindeltest::writeStartScene(writer, 0);
	writer.endChunk();
	device->drop();
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}

bool isWhite(video::IImage* image, u32 x, u32 y)
{
	const video::SColor c = image->getPixel(x, y);
	return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
}

bool isBlack(video::IImage* image, const core::position2di& at)
{
	const video::SColor c = image->getPixel(u32(at.X), u32(at.Y));
	return c.getRed() < 8 && c.getGreen() < 8 && c.getBlue() < 8;
}

//! The white pixels of one half of the picture as a rectangle (empty when there are none).
core::recti whiteArea(video::IImage* image, u32 half)
{
	core::recti area(s32(HMD_WIDTH), s32(HMD_HEIGHT), -1, -1);
	for (u32 y = 0; y < HMD_HEIGHT; ++y)
		for (u32 x = half * HMD_WIDTH / 2; x < (half + 1) * HMD_WIDTH / 2; ++x)
			if (isWhite(image, x, y))
			{
				area.UpperLeftCorner.X = core::min_(area.UpperLeftCorner.X, s32(x));
				area.UpperLeftCorner.Y = core::min_(area.UpperLeftCorner.Y, s32(y));
				area.LowerRightCorner.X = core::max_(area.LowerRightCorner.X, s32(x) + 1);
				area.LowerRightCorner.Y = core::max_(area.LowerRightCorner.Y, s32(y) + 1);
			}
	return area;
}

//! The first white row of a column from the top; the height when there is none.
s32 topEdge(video::IImage* image, s32 x)
{
	for (u32 y = 0; y < HMD_HEIGHT; ++y)
		if (isWhite(image, u32(x), y))
			return s32(y);
	return s32(HMD_HEIGHT);
}

//! How far the square's top edge at its middle stands above the edge near its ends.
s32 edgeBulge(video::IImage* image, const core::recti& area)
{
	const s32 inset = area.getWidth() / 8;
	const s32 middle = topEdge(image, area.getCenter().X);
	const s32 ends = core::min_(topEdge(image, area.UpperLeftCorner.X + inset),
	                            topEdge(image, area.LowerRightCorner.X - 1 - inset));
	return ends - middle;
}

//! How far one colour of the white square reaches from a point inside it along its row, in pixels
//! (channel 0 red, 1 green, 2 blue).
s32 channelReach(video::IImage* image, const core::position2di& from, s32 step, u32 channel)
{
	s32 reach = 0;
	for (s32 x = from.X; x >= 0 && x < s32(HMD_WIDTH); x += step, ++reach)
	{
		const video::SColor c = image->getPixel(u32(x), u32(from.Y));
		if ((channel == 0 ? c.getRed() : channel == 1 ? c.getGreen() : c.getBlue()) < 128)
			break;
	}
	return reach;
}

class CPictureKeeper : public IPlayerFrameObserver
{
public:
	~CPictureKeeper() override { release(); }
	void release()
	{
		if (Picture)
			Picture->drop();
		Picture = nullptr;
	}
	void onFrameReady(video::IVideoDriver* driver) override
	{
		release();
		Picture = createBackBufferImage(driver);
	}
	video::IImage* Picture = nullptr;
};

class HeadsetPictures : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!hasDisplay())
			GTEST_SKIP() << "needs an X display";
		SRecordingPlatform::reset();
		SRecordingPlatform::DriverToCreate = video::EDT_OPENGL;
	}
	void publish(f32 squareSize)
	{
		const std::vector<u8> document = writeSquareDocument(squareSize);
		SPlayerSettings settings;
		settings.Magic = SPlayerSettings::MAGIC;
		settings.ArchiveOffset = 64;
		settings.ArchiveSize = u32(document.size());
		ASSERT_TRUE(writeFileBytes(Directory.path("program"),
		                           makeProgramBytes(std::vector<u8>(64, 0), document, settings)));
	}
	void TearDown() override
	{
		PictureHead.clear();
		SRecordingPlatform::reset();
	}
	CPlayer* startPlayer(f32 squareSize)
	{
		publish(squareSize);
		SPlayerPlatform platform = SRecordingPlatform::get();
		platform.createHeadsetSupport = &createPictureHeadset;
		SPlayerStartOptions options;
		options.OculusRift = true;
		usleep(20000);
		CPlayer* player = new CPlayer(options, platform, Directory.path("program").c_str());
		if (player->getDevice())
		{
			player->getDevice()->getTimer()->stop();
			player->setFrameObserver(&Keeper);
		}
		return player;
	}
	//! The picture of a frame drawn at that virtual time.
	video::IImage* drawAt(CPlayer& player, u32 timeMs)
	{
		player.getDevice()->getTimer()->setTime(timeMs);
		player.drawFrame();
		return Keeper.Picture;
	}
	static void pressF11(CPlayer& player)
	{
		for (bool down : {true, false})
		{
			SEvent event = {};
			event.EventType = EET_KEY_INPUT_EVENT;
			event.KeyInput.Key = KEY_F11;
			event.KeyInput.PressedDown = down;
			player.getDevice()->postEventFromUser(event);
		}
	}
	CTemporaryDirectory Directory;
	CPictureKeeper Keeper;
};
} // namespace

TEST_F(HeadsetPictures, EyeViewsSideBySideBendThroughTheLensAndF11ShowsThemPlain)
{
	// 1.4 units wide at 0.91 from the eyes: 0.77 tangents to either side, far into the lens.
	CPlayer* player = startPlayer(1.4f);
	ASSERT_NE(player->getDevice(), nullptr);
	ASSERT_TRUE(player->isOculusMode());
	EXPECT_EQ(player->getDevice()->getVideoDriver()->getScreenSize(),
	          core::dimension2du(HMD_WIDTH, HMD_HEIGHT));

	video::IImage* distorted = drawAt(*player, 0);
	ASSERT_NE(distorted, nullptr);
	const core::recti left = whiteArea(distorted, 0);
	const core::recti right = whiteArea(distorted, 1);
	ASSERT_TRUE(left.isValid() && right.isValid());
	// Each eye's square sits near its lens centre; between the eyes and at the corners the
	// vignette leaves black.
	EXPECT_NEAR(left.getCenter().X, 160, 12);
	EXPECT_NEAR(right.getCenter().X, 480, 12);
	EXPECT_NEAR(left.getCenter().Y, 180, 6);
	for (const core::position2di& dark :
	     {core::position2di(320, 180), core::position2di(2, 2), core::position2di(637, 357)})
		EXPECT_TRUE(isBlack(distorted, dark)) << dark.X << ", " << dark.Y;
	EXPECT_EQ(distorted->getPixel(160, 40).color & 0xFFFFFF, HMD_BACKGROUND.color & 0xFFFFFF);
	// The lens bends the straight top edge: its middle stands above its ends.
	EXPECT_GE(edgeBulge(distorted, left), 2);
	EXPECT_GE(edgeBulge(distorted, right), 2);
	// The lens spreads the colours towards its rim: from the middle of the square out, red, which
	// it bends least, reaches furthest, and blue, which it bends most, least far.
	for (const core::recti& eye : {left, right})
		for (s32 step : {-1, 1})
		{
			const s32 red = channelReach(distorted, eye.getCenter(), step, 0);
			const s32 green = channelReach(distorted, eye.getCenter(), step, 1);
			const s32 blue = channelReach(distorted, eye.getCenter(), step, 2);
			EXPECT_GE(red, green) << step;
			EXPECT_GE(green, blue) << step;
			EXPECT_GT(red, blue) << step;
		}

	pressF11(*player);
	video::IImage* plain = drawAt(*player, 16);
	const core::recti plainLeft = whiteArea(plain, 0);
	const core::recti plainRight = whiteArea(plain, 1);
	ASSERT_TRUE(plainLeft.isValid() && plainRight.isValid());
	EXPECT_LE(abs(edgeBulge(plain, plainLeft)), 1);
	EXPECT_LE(abs(edgeBulge(plain, plainRight)), 1);
	for (s32 step : {-1, 1})
		EXPECT_EQ(channelReach(plain, plainLeft.getCenter(), step, 0),
		          channelReach(plain, plainLeft.getCenter(), step, 2));
	EXPECT_EQ(plain->getPixel(320, 40).color & 0xFFFFFF, HMD_BACKGROUND.color & 0xFFFFFF);
	// Worked out by hand: each eye's picture is 395 texture pixels wide for 2.151 tangents, shown
	// 320 screen pixels wide, 148.8 pixels per tangent. The eyes' projection centres lie 0.0157 of
	// a half-width towards the nose from each half's middle, at 157.5 and 482.5; the eyes, 0.032
	// to either side and 0.91 from the square, see it 0.0352 tangents (5.2 pixels) towards the
	// other eye.
	EXPECT_NEAR(plainLeft.getCenter().X, 157.5 + 5.2, 1.5);
	EXPECT_NEAR(plainRight.getCenter().X, 482.5 - 5.2, 1.5);

	pressF11(*player);
	EXPECT_TRUE(isBlack(drawAt(*player, 32), core::position2di(320, 180)));
	delete player;
}

TEST_F(HeadsetPictures, AScriptedYawTurnsBothViews)
{
	SOrvOrientationKey still, turned;
	still.Seconds = 1.0;
	turned.Seconds = 2.0;
	turned.Yaw = 20.f;
	PictureHead = {still, turned};
	CPlayer* player = startPlayer(0.5f);
	ASSERT_TRUE(player->isOculusMode());
	pressF11(*player);
	const core::recti before[2] = {whiteArea(drawAt(*player, 0), 0), whiteArea(Keeper.Picture, 1)};
	const core::recti after[2] = {whiteArea(drawAt(*player, 3000), 0), whiteArea(Keeper.Picture, 1)};
	for (u32 eye = 0; eye < 2; ++eye)
	{
		ASSERT_TRUE(before[eye].isValid() && after[eye].isValid()) << eye;
		// Worked out by hand: turned 20 degrees to the left about the neck, the eye moves 0.031 to
		// the left and sees the square, which keeps facing the camera, from 0.1145 to 0.755
		// tangents: its middle moves 0.435 tangents, 64.7 pixels, to the right.
		EXPECT_NEAR(after[eye].getCenter().X - before[eye].getCenter().X, 64.7, 2.5) << eye;
		EXPECT_NEAR(after[eye].getCenter().Y, before[eye].getCenter().Y, 2) << eye;
	}
	delete player;
}

TEST_F(HeadsetPictures, TheMouseTurnsAFirstPersonCameraSidewaysOnlyWhileTheHeadGivesThePitch)
{
	// The pointer is the display's own: tests that run beside this one on a shared display move it.
	CPrivateDisplay server;
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	const char* previous = getenv("DISPLAY");
	const std::string saved = previous ? previous : "";
	setenv("DISPLAY", server.name().c_str(), 1);
	CPlayer* player = startPlayer(0.5f);
	ASSERT_TRUE(player->isOculusMode());
	IrrlichtDevice* device = player->getDevice();
	scene::ICameraSceneNode* camera = player->getCurrentSceneManager()->getActiveCamera();
	CVindelAnimatorCameraFPS* look =
	    new CVindelAnimatorCameraFPS(device->getCursorControl(), player->getCurrentSceneManager(), 100.f);
	camera->addAnimator(look);
	look->drop();
	drawAt(*player, 0);
	EXPECT_EQ(device->getCursorControl()->getRelativePosition(), core::position2df(0.5f, 0.5f));
	// A tenth of the window to the right and a fifth up: 10 degrees of turn at 100 per window.
	device->getCursorControl()->setPosition(0.6f, 0.3f);
	drawAt(*player, 16);
	const core::vector3df turned = (camera->getTarget() - camera->getAbsolutePosition()).getHorizontalAngle();
	EXPECT_NEAR(turned.Y, 10.f, 0.5f);
	EXPECT_NEAR(turned.X, 0.f, 0.5f);
	EXPECT_EQ(device->getCursorControl()->getRelativePosition(), core::position2df(0.5f, 0.5f));
	delete player;
	if (previous)
		setenv("DISPLAY", saved.c_str(), 1);
}

// ---------------------------------------------------------------- published programs

namespace
{
const int E2E_WIDTH = 960;
const int E2E_HEIGHT = 540;
const u32 E2E_BACKGROUND = HMD_BACKGROUND.color & 0xFFFFFF;

bool isWhitePixel(const CWindowPicture& picture, int x, int y)
{
	const u32 c = picture.colourAt({x, y});
	return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200;
}

//! How far the top edge of the white square around column x stands above its ends, the ends
//! taken an eighth of its width inside; -1000 when there is no square there.
int pictureBulge(const CWindowPicture& picture, int x)
{
	int left = x, right = x;
	const int row = picture.Height / 2;
	if (!isWhitePixel(picture, x, row))
		return -1000;
	while (left > 0 && isWhitePixel(picture, left - 1, row))
		--left;
	while (right < picture.Width - 1 && isWhitePixel(picture, right + 1, row))
		++right;
	const auto top = [&](int column)
	{
		int y = 0;
		while (y < picture.Height && !isWhitePixel(picture, column, y))
			++y;
		return y;
	};
	const int inset = (right - left) / 8;
	return std::min(top(left + inset), top(right - inset)) - top((left + right) / 2);
}

bool showsTheLens(const CWindowPicture& picture)
{
	return picture.near({E2E_WIDTH / 2, E2E_HEIGHT / 2}, 0, 6) && pictureBulge(picture, E2E_WIDTH / 4) >= 3 &&
	       pictureBulge(picture, 3 * E2E_WIDTH / 4) >= 3;
}

bool showsPlainViews(const CWindowPicture& picture)
{
	const int left = pictureBulge(picture, E2E_WIDTH / 4), right = pictureBulge(picture, 3 * E2E_WIDTH / 4);
	return picture.near({E2E_WIDTH / 2, 40}, E2E_BACKGROUND) && left > -1000 && abs(left) <= 1 &&
	       right > -1000 && abs(right) <= 1;
}

//! Watches the X server for the headset detection box and answers it with real input.
class CDetectionBox
{
public:
	explicit CDetectionBox(const std::string& display) : Display(display)
	{
		for (int attempt = 0; attempt < 50 && !Connection; ++attempt)
			if (!(Connection = XOpenDisplay(display.c_str())))
				usleep(20000);
		Previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
		if (Connection)
			XSelectInput(Connection, DefaultRootWindow(Connection), SubstructureNotifyMask);
	}
	~CDetectionBox()
	{
		XSetErrorHandler(Previous);
		if (Connection)
			XCloseDisplay(Connection);
	}
	//! The box's window once it shows, other than the one given; 0 after timeoutMs.
	Window waitForBox(int timeoutMs, Window other = 0)
	{
		const long long deadline = monotonicMs() + timeoutMs;
		do
		{
			if (const Window box = findBox(); box && box != other)
				return box;
			usleep(20000);
		} while (Connection && monotonicMs() < deadline);
		return 0;
	}
	//! True once the box was unmapped or destroyed (seen from the server's notices), within timeoutMs.
	bool waitUntilGone(Window box, int timeoutMs)
	{
		const long long deadline = monotonicMs() + timeoutMs;
		do
		{
			if (readNotices(box))
				return true;
			usleep(5000);
		} while (monotonicMs() < deadline);
		return false;
	}
	//! Top-level windows of the player's stored 640 by 480 made so far, as the notices read tell.
	int playerWindowsMade()
	{
		readNotices(0);
		return PlayerWindows;
	}
	//! Focuses the box and presses a key on it.
	void press(Window box, const char* key)
	{
		XSetInputFocus(Connection, box, RevertToParent, CurrentTime);
		XSync(Connection, False);
		runXdotool(Display, {"key", key});
	}
	//! Clicks the middle of the row of buttons, where the middle button sits, once the box has
	//! drawn them; false when it has not within timeoutMs.
	bool clickMiddleButton(Window box, int timeoutMs)
	{
		const long long deadline = monotonicMs() + timeoutMs;
		do
		{
			int x = 0, y = 0;
			if (findMiddleButton(box, x, y))
			{
				runXdotool(Display, {"mousemove", "--window", std::to_string(box), std::to_string(x),
				                     std::to_string(y), "click", "1"});
				return true;
			}
			usleep(20000);
		} while (monotonicMs() < deadline);
		return false;
	}

private:
	//! A point inside the middle button, found in the box's picture: up the middle column from
	//! the bottom margin, the first change of colour is the button's frame. False while the box
	//! is mapped but not yet drawn, which shows as one colour all the way up.
	bool findMiddleButton(Window box, int& x, int& y)
	{
		XWindowAttributes attributes;
		if (!Connection || !XGetWindowAttributes(Connection, box, &attributes) || attributes.height < 16)
			return false;
		XImage* image = XGetImage(Connection, box, 0, 0, unsigned(attributes.width),
		                          unsigned(attributes.height), AllPlanes, ZPixmap);
		if (!image)
			return false;
		x = attributes.width / 2;
		const unsigned long margin = XGetPixel(image, x, attributes.height - 2);
		int frame = attributes.height - 2;
		while (frame > 0 && XGetPixel(image, x, frame) == margin)
			--frame;
		XDestroyImage(image);
		// The buttons sit in the bottom half; a frame found higher up is not theirs.
		if (frame < attributes.height / 2)
			return false;
		y = frame - 8;
		return true;
	}
	//! Reads the server's notices; true when one says the box went away.
	bool readNotices(Window box)
	{
		bool gone = false;
		while (Connection && XPending(Connection))
		{
			XEvent event;
			XNextEvent(Connection, &event);
			if (event.type == CreateNotify && event.xcreatewindow.width == 640 &&
			    event.xcreatewindow.height == 480)
				++PlayerWindows;
			if (box && ((event.type == DestroyNotify && event.xdestroywindow.window == box) ||
			            (event.type == UnmapNotify && event.xunmap.window == box)))
				gone = true;
		}
		return gone;
	}
	bool isBox(Window window)
	{
		XTextProperty name = {};
		// The box may name itself in UTF-8, which the plain name call does not return.
		const bool named = XGetWMName(Connection, window, &name) && name.value &&
		                   std::string(reinterpret_cast<const char*>(name.value), name.nitems) ==
		                       COculusRiftSupport::DETECTION_TITLE;
		if (name.value)
			XFree(name.value);
		return named;
	}
	Window findBox()
	{
		Window root, parent;
		Window* children = nullptr;
		unsigned count = 0;
		Window found = 0;
		if (!Connection ||
		    !XQueryTree(Connection, DefaultRootWindow(Connection), &root, &parent, &children, &count))
			return 0;
		for (unsigned i = 0; i < count && !found; ++i)
		{
			XWindowAttributes attributes;
			if (XGetWindowAttributes(Connection, children[i], &attributes) &&
			    attributes.map_state == IsViewable && isBox(children[i]))
				found = children[i];
		}
		if (children)
			XFree(children);
		return found;
	}

	std::string Display;
	::Display* Connection = nullptr;
	XErrorHandler Previous = nullptr;
	int PlayerWindows = 0;
};
} // namespace

TEST(HeadsetEndToEnd, APublishedProgramShowsBothEyesThroughTheLensAndF11ShowsThemPlain)
{
	CTemporaryDirectory directory;
	const std::string program = publishProgram(directory, "program", writeSquareDocument(1.4f));
	ASSERT_FALSE(program.empty());
	CPrivateDisplay server;
	ASSERT_TRUE(server.started());
	CPlayerProcess process(program, server.name(), directory.path("data"), directory.path("log"),
	                       {"-oculusrift"}, {{"ORVANE_HMD", "debug"}, {"ORVANE_HMD_RESOLUTION", "960x540"}});
	CPlayerWindow window(server.name(), E2E_WIDTH, E2E_HEIGHT);
	ASSERT_TRUE(window.connected());
	ASSERT_TRUE(window.waitForPicture(showsTheLens, 30000))
	    << window.describe({{480, 270}, {240, 270}}) << process.log();
	// F11 acts on release; the real key gives both.
	runXdotool(server.name(), {"key", "F11"});
	EXPECT_TRUE(window.waitForPicture(showsPlainViews, 15000))
	    << window.describe({{480, 40}, {240, 270}}) << process.log();
	runXdotool(server.name(), {"key", "F11"});
	EXPECT_TRUE(window.waitForPicture(showsTheLens, 15000)) << window.describe({{480, 270}}) << process.log();
	window.close();
	EXPECT_EQ(process.wait(15000), 0) << process.log();
}

TEST(HeadsetEndToEnd, AnOrientationFileTurnsBothViews)
{
	CTemporaryDirectory directory;
	const std::string program = publishProgram(directory, "program", writeSquareDocument(0.5f));
	ASSERT_FALSE(program.empty());
	directory.writeFile("head.txt", "# turned 25 degrees to the left from the start\n0 25 0 0\n");
	CPrivateDisplay server;
	CPlayerProcess process(program, server.name(), directory.path("data"), directory.path("log"),
	                       {"-oculusrift"},
	                       {{"ORVANE_HMD", "debug"},
	                        {"ORVANE_HMD_RESOLUTION", "960x540"},
	                        {"ORVANE_HMD_ORIENTATION", directory.path("head.txt")}});
	CPlayerWindow window(server.name(), E2E_WIDTH, E2E_HEIGHT);
	// Straight ahead the square sits on each lens centre (240 and 720); turned, well to the right
	// of it in both halves, and nothing is white at the lens centres.
	const auto turned = [](const CWindowPicture& picture)
	{
		for (const int lens : {E2E_WIDTH / 4, 3 * E2E_WIDTH / 4})
			if (isWhitePixel(picture, lens, E2E_HEIGHT / 2) ||
			    !isWhitePixel(picture, lens + 90, E2E_HEIGHT / 2))
				return false;
		return true;
	};
	EXPECT_TRUE(window.waitForPicture(turned, 30000))
	    << window.describe({{240, 270}, {330, 270}, {810, 270}}) << process.log();
	window.close();
	EXPECT_EQ(process.wait(15000), 0) << process.log();
}

TEST(HeadsetEndToEnd, WithoutAHeadsetTheBoxAsksAndEachAnswerDoesWhatItSays)
{
	CTemporaryDirectory directory;
	const std::string program = publishProgram(directory, "program", writeSquareDocument(0.5f));
	ASSERT_FALSE(program.empty());
	const std::vector<std::pair<std::string, std::string>> noHeadset = {{"ORVANE_HMD", ""}};
	{
		// Cancel (Escape) ends the program before any player window.
		CPrivateDisplay server;
		CPlayerProcess process(program, server.name(), directory.path("data"), directory.path("log"),
		                       {"-oculusrift"}, noHeadset);
		CDetectionBox box(server.name());
		CPlayerWindow window(server.name());
		const Window first = box.waitForBox(20000);
		ASSERT_NE(first, 0u) << process.log();
		// Try Again looks again, finds nothing and asks again.
		ASSERT_TRUE(box.clickMiddleButton(first, 10000)) << process.log();
		// A box made anew may get the same window id: it has to go away first.
		ASSERT_TRUE(box.waitUntilGone(first, 10000));
		const Window second = box.waitForBox(15000);
		ASSERT_NE(second, 0u) << process.log();
		box.press(second, "Escape");
		EXPECT_EQ(process.wait(15000), 0) << process.log();
		EXPECT_EQ(box.playerWindowsMade(), 0);
	}
	{
		// Continue (Return) runs in normal mode: the stored 640 by 480 window.
		CPrivateDisplay server;
		CPlayerProcess process(program, server.name(), directory.path("data"), directory.path("log"),
		                       {"-oculusrift"}, noHeadset);
		CDetectionBox box(server.name());
		CPlayerWindow window(server.name());
		const Window shown = box.waitForBox(20000);
		ASSERT_NE(shown, 0u) << process.log();
		box.press(shown, "Return");
		EXPECT_TRUE(window.waitForPicture(
		    [](const CWindowPicture& p) {
			    return p.near({320, 40}, E2E_BACKGROUND);
		    },
		    20000))
		    << window.describe({{320, 40}}) << process.log();
		EXPECT_GE(box.playerWindowsMade(), 1);
		window.close();
		EXPECT_EQ(process.wait(15000), 0) << process.log();
	}
	{
		// Without the switch nobody is asked.
		CPrivateDisplay server;
		CPlayerProcess process(program, server.name(), directory.path("data"), directory.path("log"), {},
		                       noHeadset);
		CDetectionBox box(server.name());
		CPlayerWindow window(server.name());
		EXPECT_TRUE(window.waitForPicture(
		    [](const CWindowPicture& p) {
			    return p.near({320, 40}, E2E_BACKGROUND);
		    },
		    20000))
		    << window.describe({{320, 40}}) << process.log();
		EXPECT_EQ(box.waitForBox(100), 0u);
		window.close();
		EXPECT_EQ(process.wait(15000), 0) << process.log();
	}
}
