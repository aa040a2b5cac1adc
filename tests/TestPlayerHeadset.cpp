// How start-up, the loop and input treat the headset mode, through a headset layer made for tests.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "player/CPlayer.h"
#include "player/IOrvHeadsetSupport.h"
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
	EXPECT_EQ(SRecordingPlatform::Messages[0],
		"|The 3D hardware in this system doesn't seem to be capable of rendering for the Oculus Rift, sorry.");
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
