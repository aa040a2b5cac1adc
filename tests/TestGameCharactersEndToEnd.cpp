// A published program observed from outside: a grunt walks up to the player's camera, and each press
// of a key fires a shot from the camera that lowers its health. The project script writes the
// grunt's position and health every frame.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <cstdio>
#include <string>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionShoot.h"
#include "behaviours/CVindelAnimatorGameAI.h"
#include "behaviours/CVindelAnimatorOnKeyPress.h"
#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "scripting/CExtensionScriptCode.h"
#include "tests/DocumentTestSupport.h"
#include "tests/InteractivityTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
// Builds a one-scene document, publishes it as a program and runs that on a private X display,
// judging it by its window's pixels and by a state file. The document's script writes the grunt's
// z and health to that file; waitForState polls it, and readState turns each complete record into
// an SSeen. Input goes the other way, as real key presses sent with xdotool. The state path is
// baked into the script, so the temporary directory must exist before the document is written.
// Each press is sent only after the effect of the one before has been seen.
const u32 BACKGROUND = 0x203040;
const u32 GRUNT = 0xD02020;
const s32 GRUNT_ID = 20;

struct SSeen
{
	// Zero would already pass a check such as Z < 140, so a check may only run on values that were
	// really read; waitForState sees to that by calling readState first.
	f32 Z = 0.f;
	int Health = 0;
};

//! Writes "z health;" of the grunt on every frame.
std::string projectScript(const std::string& path)
{
	// The path goes through quote so that it arrives in the script as a string literal. The
	// closing semicolon of each record tells the reader that the record is complete.
	return "var statePath = " + std::string(CExtensionScriptCode::quote(path.c_str()).c_str()) +
	       ";\n"
	       "orvRegisterOnFrameEvent(function() {\n"
	       "  var p = orvGetSceneNodeProperty(orvGetSceneNodeFromId(" +
	       std::to_string(GRUNT_ID) +
	       "), 'Position');\n"
	       "  orvWriteFileContent(statePath, p.z + ' ' + orvGetOrvaneVariable('#grunt.health') + ';');\n"
	       "});\n";
}

//! A list of one shot; the caller drops it.
IOrvActionHandler* createShotList(s32 damage, f32 range)
{
	IOrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	COrvActionShoot* shoot = new COrvActionShoot();
	shoot->Damage = damage;
	shoot->WeaponRange = range;
	list->addAction(shoot);
	// The list holds its own reference after addAction, so the one from new is given up here.
	shoot->drop();
	return list;
}

void addCamera(scene::ISceneManager* smgr)
{
	// The camera looks along +z from the origin at height 10, and the grunt stands at the same
	// height on that axis. It therefore fills the middle of the picture, lies in the line of fire,
	// and its z is its distance from the camera.
	CVindelCameraSceneNode* camera =
	    new CVindelCameraSceneNode(smgr->getRootSceneNode(), smgr, 10, core::vector3df(0.f, 10.f, 0.f),
	                               core::vector3df(0.f, 10.f, 100.f));
	camera->setActive(true);
	CVindelAnimatorGameAI* player = new CVindelAnimatorGameAI(smgr);
	player->setMode(CVindelAnimatorGameAI::EM_PLAYER);
	player->setTags("player");
	player->setAttacksActorsWithTags("");
	camera->addAnimator(player);
	player->drop();
	CVindelAnimatorOnKeyPress* trigger = new CVindelAnimatorOnKeyPress(smgr);
	trigger->setKey(KEY_KEY_F);
	// The range of 1000 reaches well past the grunt's start at 150, and two hits of 25 take its
	// health from 100 to 75 and then 50.
	IOrvActionHandler* shot = createShotList(25, 1000.f);
	trigger->setAction(shot);
	shot->drop();
	camera->addAnimator(trigger);
	trigger->drop();
	camera->drop();
}

void addGrunt(scene::ISceneManager* smgr)
{
	CVindelMeshSceneNode* box = vindeltest::addUnlitCube(smgr, GRUNT_ID, core::vector3df(0.f, 10.f, 150.f),
	                                                     core::vector3df(10.f, 10.f, 10.f), GRUNT);
	box->setName("grunt");
	CVindelAnimatorGameAI* grunt = new CVindelAnimatorGameAI(smgr);
	grunt->setMode(CVindelAnimatorGameAI::EM_STAND_STILL);
	grunt->setTags("grunt");
	grunt->setAttacksActorsWithTags("player");
	// The radius of 300 takes in the camera 150 away, so the grunt need not be approached first.
	grunt->setActivationRadius(300.f);
	grunt->setMovementSpeed(15.f);
	IOrvActionHandler* attack = createShotList(1, 30.f);
	grunt->setList(CVindelAnimatorGameAI::EL_ATTACK, attack);
	attack->drop();
	box->addAnimator(grunt);
	grunt->drop();
}

std::vector<u8> writeDocument(const std::string& statePath)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	vindeltest::writeProjectScript(writer, projectScript(statePath));
	vindeltest::writeNodeScene(writer, "Main", 0xFF000000 | BACKGROUND,
	                           [](scene::ISceneManager* smgr)
	                           {
		                           addCamera(smgr);
		                           addGrunt(smgr);
	                           });
	return vindeltest::finishDocument(writer);
}

//! The state in what the script wrote; false while that is missing or half written.
bool readState(const std::string& text, SSeen& seen)
{
	// sscanf counts only the two numbers and not the semicolon, so the last character is tested
	// separately. Without that, "149.5 10", cut off from "149.5 100;", would pass as a health of
	// 10.
	return !text.empty() && text.back() == ';' &&
	       std::sscanf(text.c_str(), "%f %d;", &seen.Z, &seen.Health) == 2;
}

//! Reads the state until check holds or timeoutMs have passed; the last state read.
bool waitForState(const std::string& path, const std::function<bool(const SSeen&)>& check, int timeoutMs,
                  SSeen& seen)
{
	// The lambda fills seen even when check then fails, so after a timeout the caller can print
	// the last state that was read.
	return waitForFileText(
	    path, [&](const std::string& text) { return readState(text, seen) && check(seen); }, timeoutMs);
}

std::string text(const SSeen& seen)
{
	return "z " + std::to_string(seen.Z) + ", health " + std::to_string(seen.Health);
}
} // namespace

TEST(GameCharactersEndToEnd, AGruntWalksUpToThePlayerAndAKeyShotLowersItsHealth)
{
	CTemporaryDirectory directory;
	const std::string statePath = directory.path("state.txt");
	const std::string program = publishProgram(directory, "shooter", writeDocument(statePath));
	ASSERT_FALSE(program.empty());
	// Locals are destroyed in reverse order, so the window connection and the process go before
	// the display they use, and the directory goes last.
	CPrivateDisplay server;
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	CPlayerProcess process(program, server.name(), directory.path("data"), directory.path("log"));
	ASSERT_TRUE(process.started());
	CPlayerWindow window(server.name());
	ASSERT_TRUE(window.connected());
	ASSERT_TRUE(window.waitForPicture(
	    [](const CWindowPicture& picture) {
		    return picture.near({320, 240}, GRUNT, 40);
	    },
	    20000))
	    << window.describe({{320, 240}}) << process.log();

	SSeen seen;
	ASSERT_TRUE(waitForState(
	    statePath, [](const SSeen& s) { return s.Z < 140.f; }, 15000, seen))
	    << text(seen) << process.log();
	// No key has been pressed yet, so this is the starting health, which addGrunt leaves at its
	// default.
	EXPECT_EQ(seen.Health, 100) << "walking up unharmed";
	const f32 before = seen.Z;

	ASSERT_EQ(runXdotool(server.name(), {"key", "f"}), 0);
	// Waiting for any change rather than for 75 lets a wrong damage show up as a wrong number
	// below instead of as a timeout.
	ASSERT_TRUE(waitForState(
	    statePath, [](const SSeen& s) { return s.Health != 100; }, 10000, seen))
	    << text(seen) << process.log();
	EXPECT_EQ(seen.Health, 75);
	ASSERT_EQ(runXdotool(server.name(), {"key", "f"}), 0);
	ASSERT_TRUE(waitForState(
	    statePath, [](const SSeen& s) { return s.Health != 75; }, 10000, seen))
	    << text(seen) << process.log();
	EXPECT_EQ(seen.Health, 50);
	EXPECT_LT(seen.Z, before) << "still walking towards the camera";

	// It stops close to the camera, and its health stays.
	ASSERT_TRUE(waitForState(
	    statePath, [](const SSeen& s) { return s.Z < 20.f; }, 20000, seen))
	    << text(seen);
	// The camera is at z 0, so a positive z means the grunt has not walked through it.
	EXPECT_GT(seen.Z, 0.f);
	EXPECT_EQ(seen.Health, 50);

	window.close();
	EXPECT_EQ(process.wait(10000), 0) << process.log();
}
