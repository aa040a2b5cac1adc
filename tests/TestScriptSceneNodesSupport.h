#ifndef TEST_SCRIPT_SCENE_NODES_SUPPORT_H_INCLUDED
#define TEST_SCRIPT_SCENE_NODES_SUPPORT_H_INCLUDED

#include <gtest/gtest.h>

#include <irrlicht.h>
#include <functional>
#include <string>
#include <vector>

#include "player/CPlayer.h"
#include "tests/PlayerTestSupport.h"

namespace scriptscenetest
{

//! Notes every log line of the device, then hands each event on to the player.
class CLogTap : public irr::IEventReceiver
{
public:
	explicit CLogTap(irr::IEventReceiver* next) : Next(next) {}
	bool OnEvent(const irr::SEvent& event) override;
	std::vector<std::string> Lines;

private:
	irr::IEventReceiver* Next;
};

//! A document of one 3D scene "Main", the start scene, holding the nodes build adds to a scratch
//! scene manager, written through the node classes' own records. With physics the document's
//! settings switch the rigid-body world on.
std::vector<irr::u8> writeSceneDocument(const std::function<void(irr::scene::ISceneManager*)>& build,
                                        bool physics = false, irr::u32 background = 0xFF000040);

//! A player with its real script engine on a document, on a stopped virtual clock; scripts run in
//! the document's scene and every log line is kept.
class ScriptSceneTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	//! Starts the player on the document with the driver in a window of the given size.
	void start(const std::vector<irr::u8>& document, irr::video::E_DRIVER_TYPE driver = irr::video::EDT_NULL,
	           irr::u32 width = 160, irr::u32 height = 120);
	bool run(const std::string& code);
	//! The script's text for an expression; "<none>" when the evaluation failed.
	std::string evaluate(const std::string& expression);
	//! The log lines since the last call.
	std::vector<std::string> takeLog();
	//! One frame of the player at the virtual time timeMs.
	void frameAt(irr::u32 timeMs);

	irr::scene::ISceneManager* scene() const { return Player->getCurrentSceneManager(); }
	//! Borrowed; the first node of that name in the shown scene, or none.
	irr::scene::ISceneNode* node(const irr::c8* name) const;

	CTemporaryDirectory Directory;
	CPlayer* Player = nullptr;
	CLogTap* Log = nullptr;
};

//! The picture of the last frame before it was presented.
class CFrameKeeper : public IPlayerFrameObserver
{
public:
	~CFrameKeeper() override;
	void onFrameReady(irr::video::IVideoDriver* driver) override;
	irr::video::IImage* Picture = nullptr;
};

//! Within tolerance per channel of expected.
testing::AssertionResult pixelNear(irr::video::IImage* image, irr::s32 x, irr::s32 y,
                                   irr::video::SColor expected, irr::u32 tolerance = 24);

} // namespace scriptscenetest

#endif
