// The controller behaviours through the tools: described to orvane-pack by their attribute names,
// read back from the packed document with every setting, and printed field by field by
// orvane-inspect.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "behaviours/CVindelAnimator3rdPersonCamera.h"
#include "behaviours/CVindelAnimatorCameraModelViewer.h"
#include "behaviours/CVindelAnimatorKeyboardControlled.h"
#include "document/CVindel3DScene.h"
#include "document/CVindelDocument.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "tests/TestPackSupport.h"

#include <string>

using namespace irr;
using namespace packtest;
using json = nlohmann::json;

namespace
{
// ORVANE_SOURCE_DIR has to expand to a string literal, because the two adjacent literals are
// joined at compile time.
const char* const DEMO_CHARACTER = ORVANE_SOURCE_DIR "/examples/demo/assets/hero.b3d";

// Serves both as the input to the packer and as the table of expected values, so each behaviour
// key must be spelled exactly like the attribute it sets. The inspect test repeats these values as
// printed text, so a number changed here has to be changed there too.
const char* const DESCRIPTION = R"({
  "meshes": [{"file": "hero.b3d", "name": "#hero",
              "animations": [{"name": "Stand", "first": 0, "last": 10}, {"name": "Walk", "first": 11, "last": 30}]}],
  "scenes": [{"name": "Main", "nodes": [
    {"type": "vanm", "Name": "hero", "Id": 20, "Mesh": "#hero",
     "behaviours": [{"type": "CVindelAnimatorKeyboardControlled", "MoveSpeed": 0.05, "RunSpeed": 0.3,
                     "RotateSpeed": 120, "JumpSpeed": 0.4, "StandAnimation": "stand", "WalkAnimation": "Walk",
                     "AdditionalRotationForLooking": [0, 90, 0], "DisableWithoutActiveCamera": true,
                     "UseAcceleration": true, "AccelerationSpeed": 0.5, "DecelerationSpeed": 0.25,
                     "PauseAfterJump": true}]},
    {"type": "vcam", "Name": "follower", "Id": 10, "Position": [0, 10, -30], "Active": true,
     "behaviours": [{"type": 114, "Object to Follow": 20, "FollowMode": "Follow from behind",
                     "FollowSmoothingSpeed": 5, "AdditionalRotationForLooking": [0, 10, 0], "TargetHeight": 2,
                     "CollideWithWorld": false}]},
    {"type": "vcam", "Name": "viewer", "Id": 11,
     "behaviours": [{"type": "CVindelAnimatorCameraModelViewer", "Radius": 40, "RotateSpeed": 200,
                     "VerticalMovementAllowed": false, "LookOnlyWhenMouseDown": false, "SlidingSpeed": 300,
                     "AllowZooming": true, "MinZoom": 30, "MaxZoom": 80, "ZoomSpeed": 2}]}
  ]}]
})";

//! The behaviour's attributes hold what the description gave, name by name.
void expectAttributes(IrrlichtDevice* device, scene::ISceneNodeAnimator* behaviour, const json& description)
{
	// Starts empty, so a name found in it later can only have been written by the behaviour
	// itself.
	io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes(device->getVideoDriver());
	behaviour->serializeAttributes(attributes);
	// Walks the description, not the attributes: a setting the behaviour writes but the
	// description leaves out, such as SlideAfterMovementEnd, is not compared here.
	for (const auto& item : description.items())
	{
		const c8* name = item.key().c_str();
		SCOPED_TRACE(name);
		// The type selects the behaviour class and may be a name or a number such as 114; it is
		// not compared as a setting.
		if (item.key() == "type")
			continue;
		// Irrlicht's getters return a default for a missing name, so without this check an absent
		// CollideWithWorld would pass as the expected false.
		ASSERT_TRUE(attributes->existsAttribute(name));
		const json& value = item.value();
		// The JSON kind picks the getter. Integers go through the float branch as well, so the
		// followed id 20 is compared as 20.0. What is left is taken to be an array of three
		// numbers.
		if (value.is_boolean())
			EXPECT_EQ(attributes->getAttributeAsBool(name), value.get<bool>());
		else if (value.is_string())
			EXPECT_EQ(attributes->getAttributeAsString(name), value.get<std::string>().c_str());
		else if (value.is_number())
			EXPECT_NEAR(attributes->getAttributeAsFloat(name), value.get<f32>(), 1e-5f);
		else
			EXPECT_TRUE(attributes->getAttributeAsVector3d(name).equals(
			    core::vector3df(value[0].get<f32>(), value[1].get<f32>(), value[2].get<f32>())));
	}
	attributes->drop();
}

// Googletest builds a new fixture for each test, so each one packs into its own workspace and
// neither depends on the other having run.
class ControllerTools : public testing::Test
{
protected:
	// The name must match the mesh's "file" entry in the description, and the file must be there
	// before pack runs.
	void SetUp() override { Work.write("hero.b3d", readFileText(DEMO_CHARACTER)); }
	CPackWorkspace Work;
};
} // namespace

TEST_F(ControllerTools, PackedBehavioursComeBackWithEverySettingDescribed)
{
	const SToolRun run = Work.pack(DESCRIPTION);
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	CLoadedDocument loaded(Work.path("out.vdoc"));
	ASSERT_EQ(loaded.result(), CVindelDocument::LOAD_OK);
	IrrlichtDevice* device = loaded.device();
	CVindelDocument* document = loaded.document();
	scene::ISceneManager* smgr = document->getScene(0)->getSceneManager();
	const json description = json::parse(DESCRIPTION);
	// Runs parallel to the nodes of the description: entry i is the type of the first behaviour of
	// node i, so reordering the nodes means reordering this list.
	const s32 types[] = {EVBT_KEYBOARD_CONTROLLED, EVBT_THIRD_PERSON_CAMERA, EVBT_CAMERA_MODEL_VIEWER};
	for (u32 i = 0; i < 3; ++i)
	{
		const json& node = description["scenes"][0]["nodes"][i];
		SCOPED_TRACE(node["Name"].get<std::string>());
		// Looks the node up by name in the loaded scene, so the name has to survive packing too.
		scene::ISceneNodeAnimator* behaviour =
		    getAnimatorOfType(smgr->getSceneNodeFromName(node["Name"].get<std::string>().c_str()), types[i]);
		ASSERT_NE(behaviour, nullptr);
		expectAttributes(device, behaviour, node["behaviours"][0]);
	}
	CVindelAnimator3rdPersonCamera* follower = dynamic_cast<CVindelAnimator3rdPersonCamera*>(
	    getAnimatorOfType(smgr->getSceneNodeFromId(10), EVBT_THIRD_PERSON_CAMERA));
	ASSERT_NE(follower, nullptr);
	// The attribute comparison shows only that the number 20 came back; this shows that it was
	// resolved to the node itself. The hero stands before the camera in the description.
	EXPECT_EQ(follower->getFollowedNode(), smgr->getSceneNodeFromId(20))
	    << "the character was read before it";
}

TEST_F(ControllerTools, InspectPrintsEachControllersFields)
{
	// Stops here on failure, since the inspector reads the out.vdoc this call produces.
	ASSERT_EQ(Work.pack(DESCRIPTION).ExitCode, 0);
	const SToolRun run = runTool(ORVANE_BINARY_DIR "/orvane-inspect", {Work.path("out.vdoc")});
	EXPECT_EQ(run.ExitCode, 0) << run.Err;
	// Each entry is searched for in the whole output, so the order of the entries doesn't matter,
	// but field order, spacing and number format inside one must match exactly.
	// "SlideAfterMovementEnd yes" is not in the description, so it also pins a default.
	for (const char* expected :
	     {"behaviour 115 CVindelAnimatorKeyboardControlled",
	      "RunSpeed 0.3, MoveSpeed 0.05, RotateSpeed 120, JumpSpeed 0.4, AdditionalRotationForLooking (0, "
	      "90, 0), "
	      "StandAnimation \"stand\", WalkAnimation \"Walk\", JumpAnimation \"\", RunAnimation \"\", "
	      "DisableWithoutActiveCamera yes, UseAcceleration yes, PauseAfterJump yes, AccelerationSpeed 0.5, "
	      "DecelerationSpeed 0.25",
	      "behaviour 114 CVindelAnimator3rdPersonCamera",
	      "Object to Follow 20, AdditionalRotationForLooking (0, 10, 0), FollowMode \"Follow from behind\", "
	      "FollowSmoothingSpeed 5, TargetHeight 2, CollideWithWorld no",
	      "behaviour 105 CVindelAnimatorCameraModelViewer",
	      "Radius 40, RotateSpeed 200, VerticalMovementAllowed no, LookOnlyWhenMouseDown no, "
	      "SlideAfterMovementEnd yes, SlidingSpeed 300, AllowZooming yes, MinZoom 30, MaxZoom 80, ZoomSpeed "
	      "2",
	      "3 behaviours, 0 actions, 0 unknown chunks, 0 broken chunks"})
		EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
}
