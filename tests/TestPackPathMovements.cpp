// Paths and the fly-circle, follow-path and animate-textures behaviours through the real
// orvane-pack: described with the classes' attribute names, loaded back through CVindelDocument
// and shown by orvane-inspect; descriptions they cannot take are refused at their place.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <string>

#include "behaviours/CVindelAnimatorAnimateTextures.h"
#include "behaviours/CVindelAnimatorFlyCircle.h"
#include "behaviours/CVindelAnimatorFollowPath.h"
#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "nodes/CVindelPathSceneNode.h"
#include "tests/TestPackSupport.h"

using namespace irr;
using namespace packtest;

namespace
{
// The follow-path names the path and the camera that come after it in the scene.
const char* const DESCRIPTION = R"json({
  "files": [{"kind": "texture", "file": "red.png"}, {"kind": "texture", "file": "green.png"}],
  "scenes": [{"name": "Main", "nodes": [
    {"type": "vcam", "Name": "Main camera", "Active": true},
    {"type": "vbll", "Name": "rider", "behaviours": [
      {"type": "CVindelAnimatorFollowPath", "PathToFollow": "Track", "TimeNeeded(ms)": 3000,
       "LookIntoMovementDirection": true, "AdditionalRotation": [0, 90, 0], "TimeDisplacement": -200,
       "WhenEndReached": "Switch To Camera", "Camera": "Overview"},
      {"type": 109, "TimePerFrame": 250, "Change which material": "Change all materials of node",
       "Texture": ["#red.png", "#green.png", "#red.png"]}]},
    {"type": "vbll", "Name": "circler", "behaviours": [
      {"type": 102, "Center": [0, 5, 0], "Radius": 8, "Speed": 0.002, "Direction": [1, 0, 0]}]},
    {"type": "vpth", "Name": "Track", "Id": 40, "Position": [0, 1, 0], "Tightness": 0.25, "IsClosedCircle": false,
     "points": [[0, 0, 0], [10, 0, 0], [20, 5, 0], [30, 5, 5]]},
    {"type": "CVindelCameraSceneNode", "Name": "Overview", "Position": [0, 50, 0]}
  ]}]
})json";

// GoogleTest builds a new fixture object for each test, so the tests share no workspace, device or
// document. The refusal test never loads a document and leaves Document null.
class PackPathMovements : public testing::Test
{
protected:
	// Only the two pictures listed in DESCRIPTION are written. The device is made here for the
	// test that loads the packed document.
	void SetUp() override
	{
		Work.writePng("red.png", 2, 2, video::SColor(0xFFFF0000));
		Work.writePng("green.png", 2, 2, video::SColor(0xFF00FF00));
		Device = createLoadingDevice();
	}

	// Runs after a failed assertion as well, so Document may still be null. The document was
	// created on the device and is therefore dropped before it.
	void TearDown() override
	{
		if (Document)
			Document->drop();
		Device->drop();
	}

	// Looks in the first scene only and needs a loaded Document. An unknown name gives null, which
	// callers catch through their assertions.
	scene::ISceneNode* node(const c8* name) const
	{
		return Document->getScene(0)->getSceneManager()->getSceneNodeFromName(name);
	}

	CPackWorkspace Work;
	IrrlichtDevice* Device = nullptr;
	// Holds the reference that new gives; a test only sets it, and TearDown releases it.
	CVindelDocument* Document = nullptr;
};

//! The description with one node's text replaced, for the refusals.
std::string replaced(const std::string& from, const std::string& to)
{
	// Begins with the unchanged DESCRIPTION on each call, so the refusal cases are independent of
	// one another.
	return replacedOnce(DESCRIPTION, from, to);
}
} // namespace

TEST_F(PackPathMovements, PathsAndMovementsComeBackAsDescribedAndTheInspectorShowsThem)
{
	const SToolRun run = Work.pack(DESCRIPTION);
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	// Stored in the fixture before loading, so it is released even when the load fails and the
	// assertion leaves the test.
	Document = new CVindelDocument(Device, nullptr);
	io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(Work.path("out.vdoc").c_str());
	ASSERT_EQ(Document->load(file, nullptr), CVindelDocument::LOAD_OK);
	// createAndOpenFile hands its reference to the caller. The checks that follow use the document
	// after the file has been let go.
	file->drop();

	CVindelPathSceneNode* path = dynamic_cast<CVindelPathSceneNode*>(node("Track"));
	ASSERT_NE(path, nullptr);
	EXPECT_EQ(path->getID(), 40);
	EXPECT_EQ(path->getTightness(), 0.25f);
	ASSERT_EQ(path->getPoints().size(), 4u);
	// Index 3 is the fourth point, which the inspector numbers from one and prints as "point 4".
	EXPECT_EQ(path->getPoints()[3], core::vector3df(30.f, 5.f, 5.f));
	// The box spans the points in the node's own space: x from 0 to 30, y and z from 0 to 5. The
	// node's Position of (0, 1, 0) is not part of it.
	EXPECT_EQ(path->getBoundingBox(), core::aabbox3df(0.f, 0.f, 0.f, 30.f, 5.f, 5.f));

	scene::ISceneNode* rider = node("rider");
	ASSERT_NE(rider, nullptr);
	// The rider carries two behaviours, so each is fetched by its type and not by its place in the
	// list.
	CVindelAnimatorFollowPath* follow =
	    dynamic_cast<CVindelAnimatorFollowPath*>(getAnimatorOfType(rider, EVBT_FOLLOW_PATH));
	ASSERT_NE(follow, nullptr);
	EXPECT_EQ(follow->getPathToFollow(), core::stringc("Track"));
	EXPECT_EQ(follow->getTimeNeeded(), 3000);
	EXPECT_TRUE(follow->getLookIntoMovementDirection());
	EXPECT_EQ(follow->getAdditionalRotation(), core::vector3df(0.f, 90.f, 0.f));
	EXPECT_EQ(follow->getTimeDisplacement(), -200);
	// The choice is described by its text and comes back as the enum value, printed below as 2.
	EXPECT_EQ(follow->getWhenEndReached(), CVindelAnimatorFollowPath::EEM_SWITCH_TO_CAMERA);
	EXPECT_EQ(follow->getCamera(), core::stringc("Overview"));

	CVindelAnimatorAnimateTextures* frames =
	    dynamic_cast<CVindelAnimatorAnimateTextures*>(getAnimatorOfType(rider, EVBT_ANIMATE_TEXTURES));
	ASSERT_NE(frames, nullptr);
	EXPECT_EQ(frames->getTimePerFrame(), 250);
	EXPECT_EQ(frames->getWhichMaterials(), CVindelAnimatorAnimateTextures::EM_ALL);
	ASSERT_EQ(frames->getTextures().size(), 3u);
	// Checked before the comparison below, because two textures that both failed to load would be
	// equal as null pointers.
	ASSERT_NE(frames->getTextures()[0], nullptr);
	// The list names "#red.png" first and last. Equal pointers show that both entries use one
	// texture object and that the order red, green, red was kept.
	EXPECT_EQ(frames->getTextures()[0], frames->getTextures()[2]);
	EXPECT_NE(frames->getTextures()[0], frames->getTextures()[1]);

	CVindelAnimatorFlyCircle* circle =
	    dynamic_cast<CVindelAnimatorFlyCircle*>(getAnimatorOfType(node("circler"), EVBT_FLY_CIRCLE));
	ASSERT_NE(circle, nullptr);
	EXPECT_EQ(circle->getCenter(), core::vector3df(0.f, 5.f, 0.f));
	EXPECT_EQ(circle->getRadius(), 8.f);
	// Compared without a tolerance: the value has to come back as the same f32 that 0.002 rounds
	// to.
	EXPECT_EQ(circle->getSpeed(), 0.002f);
	EXPECT_EQ(circle->getDirection(), core::vector3df(1.f, 0.f, 0.f));

	const SToolRun inspect = runTool(ORVANE_BINARY_DIR "/orvane-inspect", {Work.path("out.vdoc")});
	EXPECT_EQ(inspect.ExitCode, 0) << inspect.Out;
	// "OnlyMoveWhenCameraActive yes" and "Loop yes" are not in the description, so these entries
	// also pin defaults. Textures are numbered from one here, which makes "#green.png" texture 2.
	// The three behaviours are two on the rider and one on the circler.
	const char* const lines[] = {
	    "node \"vpth\" CVindelPathSceneNode, id 40, name \"Track\"",
	    "path node data: Tightness 0.25, IsClosedCircle no, 4 points",
	    "point 4 (30, 5, 5)",
	    "behaviour 106 CVindelAnimatorFollowPath",
	    "PathToFollow \"Track\", TimeNeeded(ms) 3000, TimeDisplacement -200",
	    "LookIntoMovementDirection yes, AdditionalRotation (0, 90, 0), OnlyMoveWhenCameraActive yes",
	    "WhenEndReached 2 Switch To Camera, Camera \"Overview\"",
	    "behaviour 109 CVindelAnimatorAnimateTextures",
	    "TimePerFrame 250, Loop yes, Change which material 0 Change all materials of node, Material Index to "
	    "change 0, 3 textures",
	    "texture 2 \"#green.png\"",
	    "Center (0, 5, 0), Direction (1, 0, 0), Radius 8, Speed 0.002",
	    "summary: 1 scenes, 5 nodes, 3 behaviours, 0 actions, 0 unknown chunks, 0 broken chunks",
	};
	for (const char* line : lines)
		EXPECT_NE(inspect.Out.find(line), std::string::npos) << line << "\n" << inspect.Out;
}

TEST_F(PackPathMovements, RefusesBehavioursAndPathsItCannotBuildAtTheirPlace)
{
	// Messages begin with the place of the mistake, counted from zero: nodes[2] is the circler and
	// nodes[1].behaviours[1] the texture animation. Without "WhenEndReached" the Camera attribute
	// is refused, as it is accepted only with a choice that uses it. Keys are case-sensitive, so
	// "Type" does not count as "type". The last From spans a line break and its indentation, so
	// reformatting DESCRIPTION means changing it too.
	const struct
	{
		const char* From;
		const char* To;
		const char* Message;
	} cases[] = {
	    {"\"type\": 102", "\"type\": 99",
	     "scenes[0].nodes[2].behaviours[0].type: is no behaviour type this player builds; it builds"},
	    {"\"type\": 102", "\"Type\": 102", "scenes[0].nodes[2].behaviours[0]: needs \"type\""},
	    {"\"Radius\": 8", "\"radius\": 8", "scenes[0].nodes[2].behaviours[0].radius: unknown key"},
	    {"\"Radius\": 8", "\"Radius\": \"big\"", "scenes[0].nodes[2].behaviours[0].Radius: must be"},
	    {"\"PathToFollow\": \"Track\"", "\"PathToFollow\": \"Elsewhere\"",
	     "scenes[0].nodes[1].behaviours[0].PathToFollow: must be one of \"\", \"Track\", not \"Elsewhere\""},
	    {"\"WhenEndReached\": \"Switch To Camera\", ", "",
	     "scenes[0].nodes[1].behaviours[0].Camera: CVindelAnimatorFollowPath has no attribute of that name "
	     "here"},
	    {"\"#green.png\"", "\"#blue.png\"",
	     "scenes[0].nodes[1].behaviours[1].Texture[1]: no texture named \"#blue.png\" is embedded"},
	    {"[30, 5, 5]", "[30, 5]", "scenes[0].nodes[3].points[3]: must be an array of 3 numbers"},
	    {"\"behaviours\": [\n      {\"type\": 102, \"Center\": [0, 5, 0], \"Radius\": 8, \"Speed\": 0.002, "
	     "\"Direction\": [1, 0, 0]}]",
	     "\"behaviours\": 5", "scenes[0].nodes[2].behaviours: must be an array"},
	};
	for (const auto& c : cases)
	{
		const SToolRun run = Work.pack(replaced(c.From, c.To));
		EXPECT_EQ(run.ExitCode, 1) << c.To;
		EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.To << "\n" << run.Err;
		// A refused description must leave no output behind. All cases share one workspace and
		// none succeeds, so a file found here was written by a pack that should have been refused.
		EXPECT_FALSE(Work.exists("out.vdoc")) << c.To;
	}
}
