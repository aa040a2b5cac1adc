// The rigid physics body and the physics switch through the real orvane-pack, loaded back through
// CVindelDocument and shown by orvane-inspect.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <string>

#include "behaviours/CVindelAnimatorRigidPhysicsBody.h"
#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "tests/TestPackSupport.h"

using namespace irr;
using namespace packtest;

namespace
{
// The ball names its behaviour by class and sets most attributes; the crate uses the number 118
// and gives only a size, which leaves the rest to defaults.
const char* const DESCRIPTION = R"json({
  "settings": {"physics": true},
  "scenes": [{"name": "Main", "nodes": [
    {"type": "vcam", "Name": "Main camera", "Active": true},
    {"type": "vbll", "Name": "ball", "behaviours": [
      {"type": "CVindelAnimatorRigidPhysicsBody", "BodyType": "Sphere", "Radius": 6, "Density": 2,
       "AdditionalPosition": [0, 1, 0], "AdditionalRotation": [0, 0, 45], "DoActionOnImpact": true,
       "TriggerMaximalEveryMs": 250, "MinimalForceToTrigger": 1.5}]},
    {"type": "vbll", "Name": "crate", "behaviours": [{"type": 118, "Size": [4, 5, 6]}]}
  ]}]
})json";
} // namespace

TEST(PackPhysics, RigidBodiesAndThePhysicsSwitchComeBackAsDescribedAndTheInspectorShowsThem)
{
	CPackWorkspace work;
	const SToolRun run = work.pack(DESCRIPTION);
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	CLoadedDocument loaded(work.path("out.vdoc"));
	ASSERT_EQ(loaded.result(), CVindelDocument::LOAD_OK);
	CVindelDocument* document = loaded.document();
	// This comes from the "physics" key of the settings, not from the presence of bodies in the
	// scene.
	EXPECT_TRUE(document->getSettings().isPhysicsEnabled());
	scene::ISceneManager* smgr = document->getScene(0)->getSceneManager();
	CVindelAnimatorRigidPhysicsBody* ball = dynamic_cast<CVindelAnimatorRigidPhysicsBody*>(
	    getAnimatorOfType(smgr->getSceneNodeFromName("ball"), EVBT_RIGID_PHYSICS_BODY));
	ASSERT_NE(ball, nullptr);
	EXPECT_EQ(ball->getBodyType(), CVindelAnimatorRigidPhysicsBody::EBT_SPHERE);
	// A sphere's Radius is kept in the X of the size. Y and Z stay at their default of 10, so
	// Radius 6 reads back as (6, 10, 10).
	EXPECT_EQ(ball->getSize(), core::vector3df(6.f, 10.f, 10.f));
	EXPECT_EQ(ball->getDensity(), 2.f);
	EXPECT_EQ(ball->getAdditionalPosition(), core::vector3df(0.f, 1.f, 0.f));
	EXPECT_EQ(ball->getAdditionalRotation(), core::vector3df(0.f, 0.f, 45.f));
	EXPECT_TRUE(ball->getDoActionOnImpact());
	EXPECT_EQ(ball->getTriggerMaximalEveryMs(), 250);
	EXPECT_EQ(ball->getMinimalForceToTrigger(), 1.5f);
	CVindelAnimatorRigidPhysicsBody* crate = dynamic_cast<CVindelAnimatorRigidPhysicsBody*>(
	    getAnimatorOfType(smgr->getSceneNodeFromName("crate"), EVBT_RIGID_PHYSICS_BODY));
	ASSERT_NE(crate, nullptr);
	// The crate gives no BodyType, so box is the default being checked.
	EXPECT_EQ(crate->getBodyType(), CVindelAnimatorRigidPhysicsBody::EBT_BOX);
	EXPECT_EQ(crate->getSize(), core::vector3df(4.f, 5.f, 6.f));
	EXPECT_FALSE(crate->getDoActionOnImpact());

	const SToolRun inspect = runTool(ORVANE_BINARY_DIR "/orvane-inspect", {work.path("out.vdoc")});
	EXPECT_EQ(inspect.ExitCode, 0) << inspect.Out;
	// The ball shows "no action list" beside "DoActionOnImpact yes" because the switch is
	// described without any action. Density 1, 100 ms and force 3.2 in the crate's entries are
	// defaults, as its description sets none of them.
	const char* const lines[] = {
	    "(physics yes)",
	    "behaviour 118 CVindelAnimatorRigidPhysicsBody",
	    "BodyType 0 Sphere, Density 2, Size (6, 10, 10), AdditionalPosition (0, 1, 0), AdditionalRotation "
	    "(0, 0, 45)",
	    "DoActionOnImpact yes, no action list, TriggerMaximalEveryMs 250, MinimalForceToTrigger 1.5",
	    "BodyType 1 Box, Density 1, Size (4, 5, 6)",
	    "DoActionOnImpact no, no action list, TriggerMaximalEveryMs 100, MinimalForceToTrigger 3.2",
	};
	// EXPECT lets the loop go on, so one run reports all missing entries, each with the full
	// output.
	for (const char* line : lines)
		EXPECT_NE(inspect.Out.find(line), std::string::npos) << line << "\n" << inspect.Out;
}
