// Published programs packed from scene descriptions, steered with real X input: a mouse dragged
// with xdotool orbits a model-viewer camera, keys held down walk and turn a skinned character
// that a third-person camera follows. The project script writes what every frame showed to a file.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "scripting/CExtensionScriptCode.h"
#include "tests/InteractivityTestSupport.h"
#include "tests/PlayerTestSupport.h"
#include "tests/TestPackSupport.h"

using namespace irr;
using namespace packtest;

namespace
{
const char* const DEMO_CHARACTER = ORVANE_SOURCE_DIR "/examples/demo/assets/hero.b3d";

//! The numbers and words the project script last wrote, by name.
struct SReport
{
	std::vector<std::string> Names;
	std::vector<std::string> Values;

	bool has(const std::string& name) const { return index(name) >= 0; }
	double number(const std::string& name) const
	{
		const int i = index(name);
		return i < 0 ? 0.0 : std::stod(Values[size_t(i)]);
	}
	std::string word(const std::string& name) const
	{
		const int i = index(name);
		return i < 0 ? "" : Values[size_t(i)];
	}
	int index(const std::string& name) const
	{
		for (size_t i = 0; i < Names.size(); ++i)
			if (Names[i] == name)
				return int(i);
		return -1;
	}
	std::string text;
};

//! "name=value" pairs separated by spaces, as the scripts write them.
SReport parseReport(const std::string& text)
{
	SReport report;
	report.text = text;
	std::istringstream in(text);
	std::string pair;
	while (in >> pair)
	{
		const size_t equals = pair.find('=');
		if (equals == std::string::npos)
			continue;
		report.Names.push_back(pair.substr(0, equals));
		report.Values.push_back(pair.substr(equals + 1));
	}
	return report;
}

//! A published program and its window on a private X server, with the file its script writes.
class CSteeredProgram
{
public:
	CSteeredProgram(const std::string& program, const CTemporaryDirectory& directory,
	                const std::string& report)
	    : ReportPath(report), Process(program, Server.name(), directory.path("data"), directory.path("log")),
	      Window(Server.name())
	{
	}

	bool start()
	{
		return Server.started() && Process.started() && Window.connected() &&
		       Window.waitForPicture([](const CWindowPicture&) { return true; }, 20000);
	}

	//! Waits until the report satisfies check; the last report read.
	SReport waitFor(const std::function<bool(const SReport&)>& check, int timeoutMs = 15000)
	{
		SReport report;
		waitForFileText(
		    ReportPath,
		    [&](const std::string& text)
		    {
			    report = parseReport(text);
			    return report.has("frames") && check(report);
		    },
		    timeoutMs);
		return report;
	}

	int xdotool(const std::vector<std::string>& arguments) { return runXdotool(Server.name(), arguments); }
	std::string window() const { return std::to_string(Window.id()); }
	std::string log() const { return Process.log(); }

	int close()
	{
		Window.close();
		return Process.wait(10000);
	}

private:
	std::string ReportPath;
	CPrivateDisplay Server;
	CPlayerProcess Process;
	CPlayerWindow Window;
};

//! The project script: every frame, fields() (a script expression of a string) is written to the
//! report after "frames=N ".
std::string reportingScript(const std::string& reportPath, const std::string& setup,
                            const std::string& fields)
{
	return "var reportPath = " + std::string(CExtensionScriptCode::quote(reportPath.c_str()).c_str()) +
	       ";\n" + "var frames = 0;\n" + setup +
	       "orvRegisterOnFrameEvent(function() {\n"
	       "  frames++;\n"
	       "  orvWriteFileContent(reportPath, 'frames=' + frames + ' ' + (" +
	       fields +
	       "));\n"
	       "});\n";
}

//! Packs description (with the script and the demo character beside it) and publishes it; the
//! program's path, or "" after a failure reported to the test.
std::string packAndPublish(const CTemporaryDirectory& directory, const CPackWorkspace& work,
                           const std::string& description, const std::string& script)
{
	work.write("main.js", script);
	work.write("hero.b3d", readFileText(DEMO_CHARACTER));
	const SToolRun run = work.pack(description);
	EXPECT_EQ(run.ExitCode, 0) << run.Err;
	const std::vector<u8> document = readFileBytes(work.path("out.vdoc"));
	const std::string program = directory.path("program");
	if (run.ExitCode != 0 || document.empty() || !publishProgram(program, document))
		return "";
	return program;
}

// The camera orbits the origin at radius 100, starting in front of it (at -Z). The script keeps
// the extremes over every frame: the radius, the distance from the vertical axis, Z and Y.
const char* const VIEWER_SCENE = R"({
  "projectScript": "main.js",
  "scenes": [{"name": "Main", "nodes": [
    {"type": "vcam", "Id": 10, "Position": [0, 0, -100], "Target": [0, 0, 0], "Active": true,
     "behaviours": [{"type": "CVindelAnimatorCameraModelViewer", "Radius": 100}]}
  ]}]
})";

const char* const VIEWER_SETUP =
    "var camera = orvGetSceneNodeFromId(10);\n"
    "var minR = 1e9, maxR = 0, minH = 1e9, maxZ = -1e9, maxY = -1e9;\n"
    "function track(p) {\n"
    "  var r = Math.sqrt(p.x * p.x + p.y * p.y + p.z * p.z);\n"
    "  var h = Math.sqrt(p.x * p.x + p.z * p.z);\n"
    "  minR = Math.min(minR, r); maxR = Math.max(maxR, r); minH = Math.min(minH, h);\n"
    "  maxZ = Math.max(maxZ, p.z); maxY = Math.max(maxY, p.y);\n"
    "}\n";

const char* const VIEWER_FIELDS =
    "(function() { var p = orvGetSceneNodeProperty(camera, 'Position'); track(p);"
    " return 'x=' + p.x + ' y=' + p.y + ' z=' + p.z + ' minR=' + minR + ' maxR=' + maxR +"
    " ' minH=' + minH + ' maxZ=' + maxZ + ' maxY=' + maxY; })()";

//! Presses the left button at (x, y), moves the pointer to (x + dx, y + dy) in steps with frames in
//! between, and lets go.
void drag(CSteeredProgram& program, int x, int y, int dx, int dy)
{
	std::vector<std::string> arguments = {
	    "mousemove", "--window", program.window(), std::to_string(x), std::to_string(y), "mousedown", "1"};
	const int steps = 12;
	for (int i = 1; i <= steps; ++i)
	{
		arguments.insert(arguments.end(),
		                 {"sleep", "0.04", "mousemove", "--window", program.window(),
		                  std::to_string(x + dx * i / steps), std::to_string(y + dy * i / steps)});
	}
	arguments.insert(arguments.end(), {"sleep", "0.04", "mouseup", "1"});
	EXPECT_EQ(program.xdotool(arguments), 0);
}
} // namespace

TEST(ControllersEndToEnd, AMouseDragOrbitsAModelViewerAtItsRadiusAndNeverOverThePole)
{
	if (access("/usr/bin/xdotool", X_OK) != 0)
		GTEST_SKIP() << "needs xdotool";
	CTemporaryDirectory directory;
	CPackWorkspace work;
	const std::string reportPath = directory.path("report.txt");
	const std::string program = packAndPublish(directory, work, VIEWER_SCENE,
	                                           reportingScript(reportPath, VIEWER_SETUP, VIEWER_FIELDS));
	ASSERT_FALSE(program.empty());
	CSteeredProgram player(program, directory, reportPath);
	ASSERT_TRUE(player.start()) << player.log();
	SReport report = player.waitFor([](const SReport& r) { return r.number("frames") > 5; });
	ASSERT_NEAR(report.number("z"), -100.0, 0.01) << report.text << player.log();

	// Dragging down again and again pushes the camera up towards the pole, and not past it.
	for (int i = 0; i < 8; ++i)
		drag(player, 320, 60, 0, 360);
	report = player.waitFor([](const SReport& r) { return r.number("maxY") > 90.0; });
	EXPECT_GT(report.number("maxY"), 90.0) << report.text;
	EXPECT_GE(report.number("minH"), 10.0 - 0.01) << "never nearer the axis than a tenth of the radius";
	EXPECT_LT(report.number("maxZ"), 0.0) << "it never tipped over to the other side";
	EXPECT_NEAR(report.number("minR"), 100.0, 0.01);
	EXPECT_NEAR(report.number("maxR"), 100.0, 0.01);

	// Dragging up brings it down again, slowly so near the pole, where the moves go almost along
	// the radius; dragging sideways swings it round the axis through the target.
	const double top = report.number("y");
	drag(player, 320, 400, 0, -300);
	report = player.waitFor([&](const SReport& r) { return r.number("y") < top - 0.5; });
	EXPECT_LT(report.number("y"), top - 0.5) << report.text;
	const double heading = std::atan2(report.number("x"), report.number("z"));
	drag(player, 100, 240, 400, 0);
	auto turned = [&](const SReport& r)
	{
		const double change = std::remainder(std::atan2(r.number("x"), r.number("z")) - heading, 2.0 * M_PI);
		return std::abs(change) * 180.0 / M_PI;
	};
	report = player.waitFor([&](const SReport& r) { return turned(r) > 20.0; });
	EXPECT_GT(turned(report), 20.0) << report.text;
	EXPECT_NEAR(report.number("minR"), 100.0, 0.01) << report.text;
	EXPECT_NEAR(report.number("maxR"), 100.0, 0.01) << report.text;
	EXPECT_GE(report.number("minH"), 10.0 - 0.01) << report.text;
	EXPECT_EQ(player.close(), 0) << player.log();
}

namespace
{
// The character's mesh has "Stand" and "Walk" ranges; the controller names them in other letter
// cases. The camera behind it follows from behind.
const char* const CHARACTER_SCENE = R"({
  "projectScript": "main.js",
  "meshes": [{"file": "hero.b3d", "name": "#hero",
              "animations": [{"name": "Stand", "first": 0, "last": 10}, {"name": "Walk", "first": 11, "last": 30}]}],
  "scenes": [{"name": "Main", "nodes": [
    {"type": "vanm", "Id": 20, "Mesh": "#hero",
     "behaviours": [{"type": 115, "WalkAnimation": "WALK", "StandAnimation": "stand", "MoveSpeed": 0.02}]},
    {"type": "vcam", "Id": 10, "Position": [0, 10, -30], "Target": [0, 5, 0], "Active": true,
     "behaviours": [{"type": 114, "Object to Follow": 20, "CollideWithWorld": false}]}
  ]}]
})";

const char* const CHARACTER_SETUP =
    "var hero = orvGetSceneNodeFromId(20);\n"
    "var camera = orvGetSceneNodeFromId(10);\n"
    "var seen = [];\n"
    "function note(animation) {\n"
    "  if (seen.length == 0 || seen[seen.length - 1] != animation) seen.push(animation);\n"
    "  return seen.join(',');\n"
    "}\n";

const char* const CHARACTER_FIELDS =
    "(function() { var p = orvGetSceneNodeProperty(hero, 'Position');"
    " var r = orvGetSceneNodeProperty(hero, 'Rotation');"
    " var c = orvGetSceneNodeProperty(camera, 'Position');"
    " var a = String(orvGetSceneNodeProperty(hero, 'Animation')).replace(/[ ,=]/g, '_');"
    " var d = Math.sqrt((c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y) + (c.z - p.z) * (c.z - p.z));"
    " return 'x=' + p.x + ' z=' + p.z + ' turn=' + r.y + ' cx=' + c.x + ' cz=' + c.z + ' distance=' + d +"
    " ' animation=' + a + ' seen=' + note(a); })()";
} // namespace

TEST(ControllersEndToEnd, HeldKeysWalkAndTurnACharacterThatAThirdPersonCameraFollows)
{
	if (access("/usr/bin/xdotool", X_OK) != 0)
		GTEST_SKIP() << "needs xdotool";
	CTemporaryDirectory directory;
	CPackWorkspace work;
	const std::string reportPath = directory.path("report.txt");
	const std::string program = packAndPublish(
	    directory, work, CHARACTER_SCENE, reportingScript(reportPath, CHARACTER_SETUP, CHARACTER_FIELDS));
	ASSERT_FALSE(program.empty());
	CSteeredProgram player(program, directory, reportPath);
	ASSERT_TRUE(player.start()) << player.log();
	SReport report = player.waitFor([](const SReport& r) { return r.number("frames") > 5; });
	ASSERT_TRUE(report.has("z")) << report.text << player.log();
	EXPECT_EQ(report.number("z"), 0.0);
	const double startDistance = report.number("distance");

	// Up held: the character walks along +Z playing its walk range.
	ASSERT_EQ(player.xdotool({"keydown", "Up"}), 0);
	report = player.waitFor([](const SReport& r) { return r.number("z") > 15.0; });
	EXPECT_GT(report.number("z"), 15.0) << report.text;
	EXPECT_EQ(report.word("animation"), "Walk") << report.text;
	ASSERT_EQ(player.xdotool({"keyup", "Up"}), 0);
	report = player.waitFor([](const SReport& r) { return r.word("animation") == "Stand"; });
	EXPECT_EQ(report.word("animation"), "Stand") << "standing again once the key is up: " << report.text;
	const double stoppedAt = report.number("z");
	report = player.waitFor([](const SReport& r) { return r.number("frames") > 0; });
	EXPECT_NEAR(report.number("z"), stoppedAt, 0.001) << "it stands still";
	EXPECT_NE(report.word("seen").find("Walk,Stand"), std::string::npos) << report.text;

	// The camera came along behind, at about the distance it started from.
	report = player.waitFor([&](const SReport& r)
	                        { return std::abs(r.number("distance") - startDistance) < 1.0; });
	EXPECT_GT(report.number("cz"), -30.0 + 10.0) << report.text;
	EXPECT_NEAR(report.number("distance"), startDistance, 1.0) << report.text;

	// Right held: the character turns; the camera swings round behind it.
	ASSERT_EQ(player.xdotool({"keydown", "Right"}), 0);
	report = player.waitFor([](const SReport& r) { return r.number("turn") > 60.0; });
	ASSERT_EQ(player.xdotool({"keyup", "Right"}), 0);
	EXPECT_GT(report.number("turn"), 60.0) << report.text;
	report = player.waitFor(
	    [&](const SReport& r)
	    { return r.number("cx") < -10.0 && std::abs(r.number("distance") - startDistance) < 1.0; });
	EXPECT_LT(report.number("cx"), -10.0)
	    << "behind a character facing +X the camera is at -X: " << report.text;
	EXPECT_NEAR(report.number("distance"), startDistance, 1.0) << report.text;
	EXPECT_NEAR(report.number("z"), stoppedAt, 0.001) << "turning only";
	EXPECT_EQ(player.close(), 0) << player.log();
}
