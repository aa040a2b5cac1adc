// Behaviours described for orvane-pack: built by their classes from their attribute names, stored
// in the document, read back by the player's reader and shown by orvane-inspect.
#include <gtest/gtest.h>

#include "behaviours/CVindelAnimatorCameraFPS.h"
#include "behaviours/CVindelAnimatorCollisionResponse.h"
#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "tests/TestPackSupport.h"

using namespace irr;
using namespace packtest;

namespace
{
// One behaviour gives its type as a class name and the other as the number 103, so both spellings
// go through the packer. The values reappear in the getter checks and, formatted, in the inspector
// strings of the test below, so a change here must be made in both places.
const char* const DESCRIPTION = R"({
  "scenes": [{"name": "Main", "nodes": [
    {"type": "vcam", "Name": "eyes", "Active": true, "behaviours": [
      {"type": "CVindelAnimatorCameraFPS", "MoveSpeed": 0.25, "RotateSpeed": 120, "JumpSpeed": 2.5,
       "MaxVerticalAngle": 70, "CanFly": false, "LookOnlyWhenMouseDown": true, "SmoothMoving": true,
       "MsToSlowDown": 180},
      {"type": 103, "Size": [4, 10, 4], "RelativePosition": [0, 8, 0], "AffectedByGravity": false,
       "EnableInclination": true}
    ]}
  ]}]
})";
} // namespace

TEST(PackBehaviours, DescribedBehavioursComeBackFromTheDocumentAndTheInspector)
{
	CPackWorkspace work;
	const SToolRun run = work.pack(DESCRIPTION);
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	CLoadedDocument loaded(work.path("out.vdoc"));
	ASSERT_EQ(loaded.result(), CVindelDocument::LOAD_OK);
	CVindelDocument* document = loaded.document();
	scene::ISceneNode* eyes = document->getScene(0)->getSceneManager()->getSceneNodeFromName("eyes");
	ASSERT_NE(eyes, nullptr);
	// The exact count also rules out an extra behaviour, and it makes the dereference of begin()
	// on the next line valid.
	ASSERT_EQ(eyes->getAnimators().size(), 2u);
	// The lookups by type further down would succeed in either order, so the sequence is checked
	// here.
	EXPECT_EQ(s32((*eyes->getAnimators().begin())->getType()), EVBT_CAMERA_FPS) << "in the order described";

	// A missing behaviour and one of another class both end as null after the cast, so the
	// assertion below covers both.
	auto* fps = dynamic_cast<CVindelAnimatorCameraFPS*>(getAnimatorOfType(eyes, EVBT_CAMERA_FPS));
	ASSERT_NE(fps, nullptr);
	EXPECT_FLOAT_EQ(fps->getMoveSpeed(), 0.25f);
	EXPECT_FLOAT_EQ(fps->getRotateSpeed(), 120.f);
	EXPECT_FLOAT_EQ(fps->getJumpSpeed(), 2.5f);
	EXPECT_FLOAT_EQ(fps->getMaxVerticalAngle(), 70.f);
	// CanFly is read back through getVerticalMovement(). SmoothMoving has no getter check here;
	// the inspector's settings line is what covers it.
	EXPECT_FALSE(fps->getVerticalMovement());
	EXPECT_TRUE(fps->getLookOnlyWhenMouseDown());
	EXPECT_EQ(fps->getMsToSlowDown(), 180u);

	auto* response =
	    dynamic_cast<CVindelAnimatorCollisionResponse*>(getAnimatorOfType(eyes, EVBT_COLLISION_RESPONSE));
	ASSERT_NE(response, nullptr);
	// Size arrives as the radius unhalved, so [4, 10, 4] stays (4, 10, 4), and RelativePosition
	// becomes the translation with its sign kept.
	EXPECT_EQ(response->getEllipsoidRadius(), core::vector3df(4.f, 10.f, 4.f));
	EXPECT_EQ(response->getEllipsoidTranslation(), core::vector3df(0.f, 8.f, 0.f));
	EXPECT_FALSE(response->getAffectedByGravity());
	EXPECT_TRUE(response->getEnableInclination());

	const SToolRun inspect = runTool(ORVANE_BINARY_DIR "/orvane-inspect", {work.path("out.vdoc")});
	EXPECT_EQ(inspect.ExitCode, 0) << inspect.Out;
	// Each string is searched for on its own, so neither their order nor their adjacency is
	// checked. Floats must appear with six decimals, as 0.250000 for 0.25.
	for (const char* line :
	     {"behaviour 104 CVindelAnimatorCameraFPS",
	      "settings: MoveSpeed 0.250000, RotateSpeed 120.000000, JumpSpeed 2.500000, MaxVerticalAngle "
	      "70.000000, "
	      "CanFly false, LookOnlyWhenMouseDown true, SmoothMoving true, MsToSlowDown 180",
	      "behaviour 103 CVindelAnimatorCollisionResponse",
	      "settings: Size 4.000000, 10.000000, 4.000000, RelativePosition 0.000000, 8.000000, 0.000000, "
	      "AffectedByGravity false, EnableInclination true"})
		EXPECT_NE(inspect.Out.find(line), std::string::npos) << line << "\n" << inspect.Out;
}
