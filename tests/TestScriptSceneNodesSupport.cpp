/*
 * Builds a scene document in memory, runs a player on it and lets scripts and pixel checks probe
 * the result. The bytes from writeSceneDocument go into start, which wraps them in a program file,
 * creates the player and puts the log tap in front of it as the device's event receiver. After
 * that the clock is stopped, and frameAt sets the time before it draws. start has to come before
 * run, evaluate, takeLog, frameAt and node, because these use Player or Log without a null check.
 */
#include "tests/TestScriptSceneNodesSupport.h"

#include <cstdlib>

#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "format/SVindelPublishingSettings.h"
#include "player/BackBufferCapture.h"
#include "scripting/ScriptEngineFactories.h"
#include "tests/DocumentTestSupport.h"
#include "tests/ScriptTestSupport.h"

using namespace irr;

namespace scriptscenetest
{

bool CLogTap::OnEvent(const SEvent& event)
{
	// A null text is kept as an empty line, since a std::string can't be built from a null
	// pointer.
	if (event.EventType == EET_LOG_TEXT_EVENT)
		Lines.push_back(event.LogEvent.Text ? event.LogEvent.Text : "");
	return Next ? Next->OnEvent(event) : false;
}

std::vector<u8> writeSceneDocument(const std::function<void(scene::ISceneManager*)>& build, bool physics,
                                   u32 background)
{
	// The null driver is enough here: the nodes are needed only long enough to write their
	// records.
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* scratch = device->getSceneManager();
	build(scratch);
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	if (physics)
	{
		SVindelPublishingSettings settings;
		settings.Application[6] = SVindelPublishingSettings::APPLICATION_FLAG_PHYSICS;
		settings.writeRecord(&writer);
	}
	vindeltest::beginScene(writer, 0, "Main", background);
	CVindelNodeRecordWriter(&writer).writeNodeTree(scratch);
	// Closes the scene before the start-scene record is written, so that record belongs to the
	// document; the second endChunk closes the document.
	writer.endChunk();
	vindeltest::writeStartScene(writer, 0);
	writer.endChunk();
	device->drop();
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}

void ScriptSceneTest::SetUp()
{
	SRecordingPlatform::reset();
	RecordedCalls.clear();
}

void ScriptSceneTest::TearDown()
{
	// Takes the tap out of the chain before it is deleted. Player is null when a test never called
	// start.
	if (Player && Player->getDevice())
		Player->getDevice()->setEventReceiver(Player);
	delete Player;
	delete Log;
	SRecordingPlatform::reset();
	RecordedCalls.clear();
}

void ScriptSceneTest::start(const std::vector<u8>& document, video::E_DRIVER_TYPE driver, u32 width,
                            u32 height)
{
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	// Must equal the length of the 64 filler bytes handed to makeProgramBytes below.
	settings.ArchiveOffset = 64;
	settings.ArchiveSize = u32(document.size());
	settings.WindowWidth = s32(width);
	settings.WindowHeight = s32(height);
	const std::string program = Directory.path("program");
	ASSERT_TRUE(writeFileBytes(program, makeProgramBytes(std::vector<u8>(64, 0), document, settings)));
	// Set before the player is constructed, because the constructor already creates the device.
	SRecordingPlatform::DriverToCreate = driver;
	SPlayerPlatform platform = SRecordingPlatform::get();
	platform.createScriptEngine = &createPlayerScriptEngine;
	SPlayerStartOptions options;
	// No console: its window would cover the pictures; the tap keeps every line.
	options.DebugMode = false;
	Player = new CPlayer(options, platform, program.c_str());
	ASSERT_NE(Player->getDevice(), nullptr);
	ASSERT_NE(Player->getScriptEngine(), nullptr);
	ASSERT_NE(scene(), nullptr);
	Log = new CLogTap(Player);
	Player->getDevice()->setEventReceiver(Log);
	Player->getDevice()->getTimer()->stop();
	Player->getDevice()->getTimer()->setTime(1000);
	registerRecorder(Player->getScriptEngine());
}

bool ScriptSceneTest::run(const std::string& code)
{
	return Player->getScriptEngine()->executeCode(code.c_str(), "test");
}

std::string ScriptSceneTest::evaluate(const std::string& expression)
{
	RecordedCalls.clear();
	if (!run("record(String(" + expression + "));") || RecordedCalls.size() != 1)
		return "<none>";
	return RecordedCalls[0][0].String;
}

std::vector<std::string> ScriptSceneTest::takeLog()
{
	std::vector<std::string> lines;
	lines.swap(Log->Lines);
	return lines;
}

void ScriptSceneTest::frameAt(u32 timeMs)
{
	Player->getDevice()->getTimer()->setTime(timeMs);
	Player->drawFrame();
}

scene::ISceneNode* ScriptSceneTest::node(const c8* name) const
{
	return scene()->getSceneNodeFromName(name);
}

CFrameKeeper::~CFrameKeeper()
{
	if (Picture)
		Picture->drop();
}

void CFrameKeeper::onFrameReady(video::IVideoDriver* driver)
{
	// Releases the previous frame's picture, so a pointer taken from Picture lasts only until the
	// next frame unless the caller grabs it.
	if (Picture)
		Picture->drop();
	Picture = createBackBufferImage(driver);
}

testing::AssertionResult pixelNear(video::IImage* image, s32 x, s32 y, video::SColor expected, u32 tolerance)
{
	if (!image)
		return testing::AssertionFailure() << "no picture";
	const video::SColor got = image->getPixel(u32(x), u32(y));
	// The channels are unsigned, so they are made signed before subtracting: 100 against 120 gives
	// -20, which passes a tolerance of 24. Alpha isn't compared.
	const s32 differences[3] = {s32(got.getRed()) - s32(expected.getRed()),
	                            s32(got.getGreen()) - s32(expected.getGreen()),
	                            s32(got.getBlue()) - s32(expected.getBlue())};
	for (s32 difference : differences)
		if (u32(std::abs(difference)) > tolerance)
			return testing::AssertionFailure()
			       << "pixel " << x << "," << y << " is " << got.getRed() << "," << got.getGreen() << ","
			       << got.getBlue() << ", expected " << expected.getRed() << "," << expected.getGreen() << ","
			       << expected.getBlue();
	return testing::AssertionSuccess();
}

} // namespace scriptscenetest
