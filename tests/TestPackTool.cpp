// orvane-pack run as a process on real files: its command line, and descriptions that are wrong
// in one place each, which must be refused with one message naming the place, leaving no output.
#include <gtest/gtest.h>

#include "document/CVindelNodeFactory.h"
#include "engine/VindelNodeTypes.h"
#include "fuzz/CVindelSampleDocuments.h"
#include "nodes/VindelTypeRegistration.h"
#include "tests/TestPackSupport.h"

#include <string>
#include <vector>

using namespace irr;
using namespace packtest;

namespace
{
const std::string PREVIOUS_DOCUMENT = "the document of an earlier run";
const char* const DEMO_CHARACTER = ORVANE_SOURCE_DIR "/examples/demo/assets/hero.b3d";

struct SBadDescription
{
	const char* Name;
	std::string Json;
	const char* Expected;
};

std::string describeScene(const std::string& nodes, const std::string& rest = "")
{
	return R"({"files": [{"kind": "texture", "file": "red.png"}], "scenes": [{"name": "Main", "nodes": [)" +
	       nodes + "]}]" + rest + "}";
}

std::vector<SBadDescription> badDescriptions()
{
	return {
	    {"syntax", R"({"scenes": [})", "parse error at line 1, column 13"},
	    {"not an object", "[1]", "a scene description is one JSON object"},
	    {"key given twice",
	     R"({"scenes": [{"nodes": [{"type": "vdyt"}, {"type": "vdyt", "Name": "a", "Name": "b"}]}]})",
	     "scenes[0].nodes[1].Name: is given twice in the same object"},
	    {"top-level typo", R"({"scene": []})", "scene.json: scene: unknown key (known here: settings,"},
	    {"no scenes", R"({"scenes": []})", "scenes: a document needs at least one scene"},
	    {"node without type", describeScene(R"({"Name": "x"})"),
	     "scenes[0].nodes[0]: needs \"type\", one of vmsh"},
	    {"unknown type", describeScene(R"({"type": "vxyz"})"),
	     "scenes[0].nodes[0].type: \"vxyz\" is no node type"},
	    {"unknown attribute", describeScene(R"({"type": "vdyt"}, {"type": "vlgh", "Colour": "#FFFFFFFF"})"),
	     "scenes[0].nodes[1].Colour: CVindelLightSceneNode has no attribute of that name here (its "
	     "attributes: "
	     "Name, Id, Position"},
	    {"wrong kind", describeScene(R"({"type": "vdyt", "Position": "up"})"),
	     "scenes[0].nodes[0].Position: must be an array of 3 numbers, not the string \"up\""},
	    {"vector element", describeScene(R"({"type": "vdyt", "Scale": [1, "a", 1]})"),
	     "scenes[0].nodes[0].Scale[1]: must be a number, not the string \"a\""},
	    {"enumeration literal", describeScene(R"({"type": "vlgh", "LightType": "Laser"})"),
	     "scenes[0].nodes[0].LightType: must be one of \"Point\", \"Spot\", \"Directional\", not \"Laser\""},
	    {"unknown behaviour type", describeScene(R"({"type": "vdyt", "behaviours": [{"type": 99}]})"),
	     "scenes[0].nodes[0].behaviours[0].type: is no behaviour type this player builds; it builds 100"},
	    {"unknown behaviour attribute",
	     describeScene(R"({"type": "vcam", "behaviours": [{"type": "CVindelAnimatorCameraFPS", "Speed": 1}]})"),
	     "scenes[0].nodes[0].behaviours[0].Speed: CVindelAnimatorCameraFPS has no attribute of that name here (its "
	     "attributes: \"MoveSpeed\", \"RotateSpeed\""},
	    {"behaviour attribute kind",
	     describeScene(R"({"type": "vdyt", "behaviours": [{"type": 103, "Size": [1, 2]}]})"),
	     "scenes[0].nodes[0].behaviours[0].Size: must be an array of 3 numbers"},
	    {"lower-case behaviour key", describeScene(R"({"type": "vdyt", "behaviours": [{"type": 103, "size": 1}]})"),
	     "scenes[0].nodes[0].behaviours[0].size: unknown key; a behaviour has \"type\" and its attributes"},
	    {"nested child",
	     describeScene(R"({"type": "vdyt", "children": [{"type": "vdyt"}, {"type": "vdyt", "Visible": 1}]})"),
	     "scenes[0].nodes[0].children[1].Visible: must be true or false, not the number 1"},
	    {"node key typo", describeScene(R"({"type": "vdyt", "child": []})"),
	     "scenes[0].nodes[0].child: unknown key"},
	    {"missing mesh file", describeScene(R"({"type": "vmsh", "Mesh": "missing.obj"})"),
	     "scenes[0].nodes[0].Mesh: \"missing.obj\" cannot be loaded as a mesh"},
	    {"animation the mesh lacks",
	     R"({"meshes": [{"file": "hero.b3d", "name": "#hero", "animations": [{"name": "walk", "first": 0, "last": 30}]}],
	         "scenes": [{"nodes": [{"type": "vanm", "Mesh": "#hero", "Animation": "dance"}]}]})",
	     "scenes[0].nodes[0].Animation: must be one of \"walk\", "},
	    {"id given twice",
	     describeScene(R"({"type": "vdyt", "Id": 12, "children": [{"type": "vlgh", "Id": 12}]})"),
	     "scenes[0].nodes[0].children[0].Id: another node of this scene has the id 12"},
	    {"undeclared animated mesh", describeScene(R"({"type": "vanm", "Mesh": "#hero"})"),
	     "scenes[0].nodes[0].Mesh: no animated mesh named \"#hero\" is declared under \"meshes\""},
	    {"texture not embedded",
	     describeScene(R"({"type": "vbll", "materials": [{"Texture1": "#nothing"}]})"),
	     "scenes[0].nodes[0].materials[0].Texture1: no texture named \"#nothing\" is embedded"},
	    {"too many materials", describeScene(R"({"type": "vbll", "materials": [{}, {}]})"),
	     "scenes[0].nodes[0].materials: has 2 entries, but CVindelBillboardSceneNode has 1 materials here"},
	    {"material attribute", describeScene(R"({"type": "vbll", "materials": [{"Shine": 3}]})"),
	     "scenes[0].nodes[0].materials[0].Shine: is no material attribute (they are: Type, Ambient,"},
	    {"sky box face missing",
	     describeScene(
	         R"({"type": "vsky", "faces": {"left": "#red.png", "front": "#red.png", "right": "#red.png",
	               "back": "#red.png", "top": "#red.png"}})"),
	     "scenes[0].nodes[0].faces: needs all six faces"},
	    {"not an image", R"({"files": [{"kind": "texture", "file": "notimage.png"}], "scenes": [{}]})",
	     "files[0]: \"#notimage.png\" is not an image the engine decodes"},
	    {"corrupt image", R"({"files": [{"kind": "texture", "file": "corrupt.png"}], "scenes": [{}]})",
	     "files[0]: \"#corrupt.png\" is not an image the engine decodes"},
	    {"undecoded image format",
	     R"({"files": [{"kind": "texture", "file": "picture.pcx"}], "scenes": [{}]})",
	     "files[0]: \"#picture.pcx\" is in an image format the player does not decode"},
	    {"not a sound", R"({"files": [{"kind": "sound", "file": "notimage.png"}], "scenes": [{}]})",
	     "files[0]: \"#notimage.png\" is not a sound the player decodes"},
	    {"missing file", R"({"files": [{"kind": "texture", "file": "gone.png"}], "scenes": [{}]})",
	     "files[0].file: \"gone.png\" cannot be opened: No such file or directory"},
	    {"unknown kind", R"({"files": [{"kind": "movie", "file": "red.png"}], "scenes": [{}]})",
	     "files[0].kind: must be \"texture\", \"sound\" or \"script\", not \"movie\""},
	    {"name taken",
	     R"({"files": [{"kind": "texture", "file": "red.png"}, {"kind": "sound", "file": "beep.wav",
	                     "name": "#red.png"}], "scenes": [{}]})",
	     "files[1]: the entry name \"#red.png\" is already taken"},
	    {"script with a zero byte", R"({"files": [{"kind": "script", "file": "zero.js"}], "scenes": [{}]})",
	     "files[0]: \"#zero.js\" holds a zero byte; a script must be text"},
	    {"range beyond the frames",
	     R"({"meshes": [{"file": "hero.b3d", "animations": [{"name": "all", "first": 0, "last": 59}]}], "scenes": [{}]})",
	     "meshes[0].animations[0]: the frames must run from first to last within 0 to 58"},
	    {"range named twice",
	     R"({"meshes": [{"file": "hero.b3d", "animations": [{"name": "a", "first": 0, "last": 5},
	                    {"name": "a", "first": 6, "last": 9}]}], "scenes": [{}]})",
	     "meshes[0].animations[1].name: the mesh already has an animation named \"a\""},
	    {"start scene", R"({"scenes": [{}], "startScene": 3})",
	     "startScene: there is no scene 3 (there are 1)"},
	    {"start scene name", R"({"scenes": [{"name": "A"}], "startScene": "B"})",
	     "startScene: no scene is called \"B\""},
	    {"scene names", R"({"scenes": [{"name": "Main"}, {"name": "Main"}]})",
	     "scenes[1]: another scene is already called \"Main\""},
	    {"scene options", R"({"scenes": [{"options": [1, 2, 3]}]})", "scenes[0].options: must be the seven"},
	    {"fog", R"({"scenes": [{"fog": {"density": "thick"}}]})",
	     "scenes[0].fog.density: must be a number, not the string \"thick\""},
	    {"colour", R"({"scenes": [{"backgroundColor": "#12345"}]})",
	     "scenes[0].backgroundColor: must be a colour \"0xAARRGGBB\", \"#AARRGGBB\" or \"#RRGGBB\""},
	    {"settings", R"({"settings": {"showFrameRate": 1}, "scenes": [{}]})",
	     "settings.showFrameRate: must be true or false, not the number 1"},
	    {"project script", R"({"projectScript": "none.js", "scenes": [{}]})",
	     "projectScript: \"none.js\" cannot be opened"},
	    {"behaviour class this build lacks",
	     describeScene(R"({"type": "vdyt", "behaviours": [{"type": 99}]})"),
	     "scenes[0].nodes[0].behaviours[0].type: is no behaviour type this player builds; it builds 100"},
	    {"behaviour attribute depending on another",
	     describeScene(R"({"type": "vcam", "behaviours": [{"type": 105, "MinZoom": 30}]})"),
	     "scenes[0].nodes[0].behaviours[0].MinZoom: CVindelAnimatorCameraModelViewer has no attribute of "
	     "that "
	     "name here (its attributes: \"RotateSpeed\""},
	    {"behaviour key", describeScene(R"({"type": "vcam", "behaviours": [{"type": 114, "mode": 1}]})"),
	     "scenes[0].nodes[0].behaviours[0].mode: unknown key"},
	    {"follow mode",
	     describeScene(R"({"type": "vcam", "behaviours": [{"type": 114, "FollowMode": "behind"}]})"),
	     "FollowMode: must be one of \"Fixed, don't move\", \"Follow from behind\""},
	    {"animation of the character's mesh",
	     describeScene(
	         R"({"type": "vanm", "Mesh": "#hero", "behaviours": [{"type": 115, "WalkAnimation": "Walk"},
	                   {"type": "CVindelAnimatorKeyboardControlled", "WalkAnimation": "run"}]})",
	         R"(, "meshes": [{"file": "hero.b3d", "name": "#hero",
	                      "animations": [{"name": "walk", "first": 0, "last": 30}]}])"),
	     "scenes[0].nodes[0].behaviours[1].WalkAnimation: the node's mesh has no animation named \"run\""},
	    {"animation without a mesh",
	     describeScene(R"({"type": "vdyt", "behaviours": [{"type": 115, "RunAnimation": "run"}]})"),
	     "RunAnimation: only a vanm node whose mesh is declared under \"meshes\" has named animations"},
	};
}

class PackTool : public testing::Test
{
protected:
	void SetUp() override
	{
		Work.writePng("red.png", 4, 4, video::SColor(255, 255, 0, 0));
		Work.writeWav("beep.wav");
		Work.write("notimage.png", "this is text, not an image");
		// A PNG header its decoder fails on: the player would show a grey stand-in.
		const std::vector<u8> corrupt = CVindelSampleDocuments::createPngHeader(2, 2, 8, 6, 60);
		Work.write("corrupt.png", std::string(corrupt.begin(), corrupt.end()));
		Work.write("picture.pcx", std::string("\x0A\x05\x01\x08", 4) + std::string(124, '\0'));
		Work.write("zero.js", std::string("print(1);\0print(2);", 19));
		Work.write("hero.b3d", readFileText(DEMO_CHARACTER));
	}

	CPackWorkspace Work;
};

//! Lines the tool wrote itself, leaving out the engine's own log lines it passes on.
std::vector<std::string> toolLines(const std::string& err)
{
	std::vector<std::string> lines;
	std::size_t start = 0;
	while (start < err.size())
	{
		const std::size_t end = err.find('\n', start);
		const std::string line = err.substr(start, end - start);
		if (line.find("orvane-pack: engine:") != 0)
			lines.push_back(line);
		start = end == std::string::npos ? err.size() : end + 1;
	}
	return lines;
}
} // namespace

TEST_F(PackTool, RefusesEachBadEntryWithOneMessageNamingItAndWritesNothing)
{
	for (const SBadDescription& bad : badDescriptions())
	{
		SCOPED_TRACE(bad.Name);
		Work.write("out.vdoc", PREVIOUS_DOCUMENT);
		Work.write("scene.json", bad.Json);
		const std::vector<std::string> before = Work.list();
		const SToolRun run = runPack({Work.path("scene.json"), "-o", Work.path("out.vdoc")});
		EXPECT_EQ(run.ExitCode, 1);
		const std::vector<std::string> lines = toolLines(run.Err);
		ASSERT_EQ(lines.size(), 1u) << run.Err;
		EXPECT_NE(lines[0].find(bad.Expected), std::string::npos) << lines[0];
		EXPECT_EQ(lines[0].find("orvane-pack: " + Work.path("scene.json") + ": "), 0u) << lines[0];
		EXPECT_EQ(Work.read("out.vdoc"), PREVIOUS_DOCUMENT);
		EXPECT_EQ(Work.list(), before) << "a temporary file was left behind";
	}
}

TEST_F(PackTool, CommandLine)
{
	EXPECT_EQ(runPack({}).ExitCode, 2);
	EXPECT_EQ(runPack({Work.path("scene.json")}).ExitCode, 2);
	EXPECT_EQ(runPack({"-o", Work.path("out.vdoc")}).ExitCode, 2);
	EXPECT_EQ(runPack({"a.json", "b.json", "-o", "c"}).ExitCode, 2);
	const SToolRun help = runPack({"--help"});
	EXPECT_EQ(help.ExitCode, 0);
	EXPECT_EQ(help.Out.find("Usage: orvane-pack <scene.json> -o <document>"), 0u);
	const SToolRun missing = runPack({Work.path("absent.json"), "-o", Work.path("out.vdoc")});
	EXPECT_EQ(missing.ExitCode, 1);
	EXPECT_NE(missing.Err.find("absent.json\" cannot be opened"), std::string::npos) << missing.Err;
	Work.write("scene.json", R"({"scenes": [{}]})");
	const SToolRun noDirectory = runPack({Work.path("scene.json"), "-o", Work.path("no/such/dir/out.vdoc")});
	EXPECT_EQ(noDirectory.ExitCode, 1);
	EXPECT_NE(noDirectory.Err.find("orvane-pack: cannot write into \"" + Work.path("no/such/dir") + "\""),
	          std::string::npos)
	    << noDirectory.Err;
	EXPECT_FALSE(Work.exists("no"));
}

TEST_F(PackTool, WritesTheDocumentBesideARelativeOutputPathFromAnyDirectory)
{
	// Files are found beside the description, the output where the caller stands.
	Work.write("project/scene.json",
	           R"({"files": [{"kind": "texture", "file": "red.png"}], "scenes": [{}]})");
	Work.writePng("project/red.png", 2, 2, video::SColor(255, 255, 0, 0));
	const SToolRun run = runPack({"project/scene.json", "-o", "packed.vdoc"}, Work.path(""));
	EXPECT_EQ(run.ExitCode, 0) << run.Err;
	EXPECT_NE(run.Out.find("wrote packed.vdoc: 1 scenes, 0 nodes, 1 embedded files"), std::string::npos)
	    << run.Out;
	EXPECT_EQ(Work.read("packed.vdoc").compare(0, 4, "vndl"), 0);
}
