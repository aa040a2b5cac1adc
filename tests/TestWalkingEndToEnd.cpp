// A published program walked with real X keys: its first-person camera with collision response
// falls onto a floor and stays there, jumps and lands, and walks up to a wall that stops it about
// the ellipsoid's radius short. The project script writes the camera's position every frame.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "behaviours/CVindelAnimatorCameraFPS.h"
#include "behaviours/CVindelAnimatorCollisionResponse.h"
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
const u32 BACKGROUND = 0x202060;
const u32 FLOOR = 0x30A030;
const u32 WALL = 0xC03030;
const s32 CAMERA_ID = 10;
const f32 WALL_FACE = 49.f;
const f32 RADIUS_Z = 6.f;
//! Radius 12 plus translation 3 above the floor's top at 0.
const f32 STANDING_Y = 15.f;

//! Writes "x y z;" of the camera on every frame.
std::string projectScript(const std::string& positionPath)
{
	return "var positionPath = " + std::string(CExtensionScriptCode::quote(positionPath.c_str()).c_str()) +
	       ";\n"
	       "orvRegisterOnFrameEvent(function() {\n"
	       "  var p = orvGetSceneNodeProperty(orvGetSceneNodeFromId(" +
	       std::to_string(CAMERA_ID) +
	       "), 'Position');\n"
	       "  orvWriteFileContent(positionPath, p.x + ' ' + p.y + ' ' + p.z + ';');\n"
	       "});\n";
}

//! The camera in the air looking along +Z, a floor and, ahead, a wall.
void addNodes(scene::ISceneManager* smgr)
{
	CVindelCameraSceneNode* camera =
	    new CVindelCameraSceneNode(smgr->getRootSceneNode(), smgr, CAMERA_ID, core::vector3df(0.f, 40.f, 0.f),
	                               core::vector3df(0.f, 40.f, 100.f));
	camera->setActive(true);
	// Turning only while dragging: the pointer that gives the window focus must not turn it.
	CVindelAnimatorCameraFPS* fps = new CVindelAnimatorCameraFPS(nullptr, smgr);
	fps->setVerticalMovement(false);
	fps->setLookOnlyWhenMouseDown(true);
	camera->addAnimator(fps);
	fps->drop();
	CVindelAnimatorCollisionResponse* response = new CVindelAnimatorCollisionResponse(smgr);
	camera->addAnimator(response);
	response->drop();
	camera->drop();
	vindeltest::addUnlitCube(smgr, -1, core::vector3df(0.f, -1.f, 0.f), core::vector3df(400.f, 2.f, 400.f),
	                         FLOOR);
	vindeltest::addUnlitCube(smgr, -1, core::vector3df(0.f, 50.f, WALL_FACE + 1.f),
	                         core::vector3df(400.f, 100.f, 2.f), WALL);
}

//! A floor and, ahead along +Z, a wall; the camera starts in the air looking at the wall.
std::vector<u8> writeDocument(const std::string& positionPath)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	vindeltest::writeProjectScript(writer, projectScript(positionPath));
	vindeltest::writeNodeScene(writer, "Main", 0xFF000000 | BACKGROUND, addNodes);
	return vindeltest::finishDocument(writer);
}

//! The camera position the script wrote last; false while the file is missing or half written.
bool readPosition(const std::string& path, core::vector3df& position)
{
	const std::vector<u8> bytes = readFileBytes(path);
	const std::string text(bytes.begin(), bytes.end());
	if (text.empty() || text.back() != ';')
		return false;
	return std::sscanf(text.c_str(), "%f %f %f;", &position.X, &position.Y, &position.Z) == 3;
}

//! Positions read every 20 ms for ms milliseconds.
std::vector<core::vector3df> watch(const std::string& path, int ms)
{
	std::vector<core::vector3df> seen;
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
	while (std::chrono::steady_clock::now() < end)
	{
		core::vector3df position;
		if (readPosition(path, position))
			seen.push_back(position);
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return seen;
}

//! Watches until a whole second of positions stays within 0.05 on every axis; the last second
//! seen, empty when that did not happen within timeoutMs.
std::vector<core::vector3df> waitUntilStill(const std::string& path, int timeoutMs)
{
	for (int waited = 0; waited < timeoutMs; waited += 1000)
	{
		const std::vector<core::vector3df> second = watch(path, 1000);
		if (second.size() < 5)
			continue;
		core::aabbox3df box(second.front());
		for (const core::vector3df& p : second)
			box.addInternalPoint(p);
		const core::vector3df extent = box.getExtent();
		if (extent.X < 0.05f && extent.Y < 0.05f && extent.Z < 0.05f)
			return second;
	}
	return {};
}

std::string describe(const std::vector<core::vector3df>& positions)
{
	std::string text;
	for (const core::vector3df& p : positions)
		text += std::to_string(p.X) + " " + std::to_string(p.Y) + " " + std::to_string(p.Z) + "\n";
	return text;
}

bool wallAhead(const CWindowPicture& picture)
{
	return picture.near({320, 200}, WALL, 24);
}
} // namespace

TEST(WalkingEndToEnd, TheCameraFallsOntoTheFloorJumpsAndWalksUpToTheWall)
{
	CTemporaryDirectory directory;
	const std::string positionPath = directory.path("position.txt");
	const std::string program = publishProgram(directory, "walker", writeDocument(positionPath));
	ASSERT_FALSE(program.empty());
	CPrivateDisplay server;
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	CPlayerProcess process(program, server.name(), directory.path("data"), directory.path("log"));
	ASSERT_TRUE(process.started());
	CPlayerWindow window(server.name());
	ASSERT_TRUE(window.connected());
	ASSERT_TRUE(window.waitForPicture(wallAhead, 20000)) << window.describe({{320, 200}}) << process.log();

	// Gravity brings it down onto the floor, where it stays without sinking or shaking.
	const std::vector<core::vector3df> standing = waitUntilStill(positionPath, 15000);
	ASSERT_FALSE(standing.empty()) << "the camera never came to rest\n" << process.log();
	for (const core::vector3df& p : standing)
	{
		EXPECT_NEAR(p.Y, STANDING_Y, 0.3f);
		EXPECT_NEAR(p.Z, 0.f, 0.01f);
	}

	// A jump rises well above the floor and lands on it again.
	ASSERT_EQ(runXdotool(server.name(), {"keydown", "space"}), 0);
	std::vector<core::vector3df> jump = watch(positionPath, 150);
	ASSERT_EQ(runXdotool(server.name(), {"keyup", "space"}), 0);
	const std::vector<core::vector3df> rest = watch(positionPath, 2500);
	jump.insert(jump.end(), rest.begin(), rest.end());
	f32 highest = 0.f;
	for (const core::vector3df& p : jump)
		highest = core::max_(highest, p.Y);
	EXPECT_GT(highest, STANDING_Y + 10.f) << describe(jump);
	const std::vector<core::vector3df> landed = waitUntilStill(positionPath, 10000);
	ASSERT_FALSE(landed.empty()) << describe(jump);
	EXPECT_NEAR(landed.back().Y, STANDING_Y, 0.3f);

	// Holding the forward key walks to the wall, which stops the camera its radius short.
	ASSERT_EQ(runXdotool(server.name(), {"keydown", "Up"}), 0);
	const std::vector<core::vector3df> walking = watch(positionPath, 1500);
	const std::vector<core::vector3df> stopped = waitUntilStill(positionPath, 10000);
	ASSERT_EQ(runXdotool(server.name(), {"keyup", "Up"}), 0);
	ASSERT_FALSE(stopped.empty()) << describe(walking);
	for (const core::vector3df& p : walking)
		EXPECT_LT(p.Z, WALL_FACE - RADIUS_Z + 0.1f) << describe(walking);
	EXPECT_NEAR(stopped.back().Z, WALL_FACE - RADIUS_Z, 0.3f) << describe(walking);
	EXPECT_NEAR(stopped.back().X, 0.f, 0.01f);
	EXPECT_NEAR(stopped.back().Y, STANDING_Y, 0.3f);

	window.close();
	EXPECT_EQ(process.wait(10000), 0) << process.log();
}
