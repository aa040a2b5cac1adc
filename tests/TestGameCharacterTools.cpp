// Game characters and shoot actions through the tools: described to orvane-pack by their attribute
// names, with action lists nested in behaviours and actions, read back from the packed document,
// and printed by orvane-inspect.
#include <gtest/gtest.h>

#include "actions/COrvActionShoot.h"
#include "actions/IOrvActionHandler.h"
#include "behaviours/CVindelAnimatorGameAI.h"
#include "document/CVindel3DScene.h"
#include "document/CVindelDocument.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "tests/TestPackSupport.h"

#include <string>

using namespace irr;
using namespace packtest;

namespace
{
// The scene shared by the first two tests. Behaviours and actions are typed by number or by class
// name: 113 is the game AI and 13 the shoot action. Nodes refer to each other by name, such as
// "beat" and "round", and the packed document must hold their ids, 40 and 30. Actions nest as
// well, with an impact list inside the shot inside the attack list.
const char* const DESCRIPTION = R"({
  "scenes": [{"name": "Main", "nodes": [
    {"type": "vpth", "Name": "beat", "Id": 40, "points": [[0, 0, 0], [20, 0, 0]]},
    {"type": "vdyt", "Name": "round", "Id": 30, "Visible": false},
    {"type": "vcam", "Name": "eye", "Id": 10, "Active": true,
     "behaviours": [
       {"type": 113, "Mode": "This is the Player", "Tags": "player", "AttacksActorsWithTags": "", "Health": 300},
       {"type": "CVindelAnimatorOnKeyPress", "Key": "F", "Action": [
         {"type": "COrvActionShoot", "Damage": 25, "WeaponRange": 400}]}]},
    {"type": "vdyt", "Name": "grunt", "Id": 20,
     "behaviours": [{"type": "CVindelAnimatorGameAI", "Mode": "Walk along a Path", "PathToFollow": "beat",
                     "PatrolWaitTimeMs": 700, "MovementSpeed": 30, "ActivationRadius": 250,
                     "AttacksActorsWithTags": "player", "Health": 40, "CanFly": true,
                     "ActionOnAttack": [{"type": 13, "Bullet": "Use a scene node clone as bullet",
                                         "Which SceneNode as Bullet": "round", "BulletSpeed": 0.5,
                                         "WeaponRange": 120, "Damage": 5,
                                         "ActionOnImpact": [{"type": "COrvActionMakeSceneNodeInvisible"}]}],
                     "ActionOnDie": [{"type": "COrvActionMakeSceneNodeInvisible"}]}]}
  ]}]
})";

// Each test gets its own workspace, so the out.vdoc of one test is never read by another.
class GameCharacterTools : public testing::Test
{
protected:
	CPackWorkspace Work;
};
} // namespace

TEST_F(GameCharacterTools, PackedCharactersAndTheirShotsComeBackWithEverySetting)
{
	const SToolRun run = Work.pack(DESCRIPTION);
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	// The packed file is loaded with the player's own document class, so the checks cover what the
	// player would see and not just what the packer wrote.
	CLoadedDocument loaded(Work.path("out.vdoc"));
	ASSERT_EQ(loaded.result(), CVindelDocument::LOAD_OK);
	CVindelDocument* document = loaded.document();
	scene::ISceneManager* smgr = document->getScene(0)->getSceneManager();

	// The lookup goes by type number and returns a general animator. The cast gives null if the
	// loader built a different class for that number.
	CVindelAnimatorGameAI* grunt =
	    dynamic_cast<CVindelAnimatorGameAI*>(getAnimatorOfType(smgr->getSceneNodeFromId(20), EVBT_GAME_AI));
	ASSERT_NE(grunt, nullptr);
	EXPECT_EQ(grunt->getMode(), CVindelAnimatorGameAI::EM_WALK_ALONG_PATH);
	// The description names the path "beat"; the packer turned that into the id of the node with
	// this name.
	EXPECT_EQ(grunt->getPathToFollow(), 40);
	EXPECT_EQ(grunt->getPatrolWaitTime(), 700);
	EXPECT_EQ(grunt->getMovementSpeed(), 30.f);
	EXPECT_EQ(grunt->getActivationRadius(), 250.f);
	EXPECT_EQ(grunt->getAttacksActorsWithTags(), "player");
	EXPECT_EQ(grunt->getHealth(), 40);
	EXPECT_TRUE(grunt->getCanFly());
	// No such value is set on the behaviour itself. The 120 comes from the WeaponRange of the
	// shoot action in its attack list.
	EXPECT_EQ(grunt->getAttackRange(), 120.f);
	COrvActionShoot* bullet = dynamic_cast<COrvActionShoot*>(grunt->findActionByType(EOAT_SHOOT));
	ASSERT_NE(bullet, nullptr);
	EXPECT_EQ(bullet->BulletMode, COrvActionShoot::EBM_BULLET);
	// The node "round" named as bullet comes back as its id, 30.
	EXPECT_EQ(bullet->BulletNodeId, 30);
	EXPECT_EQ(bullet->BulletSpeed, 0.5f);
	EXPECT_EQ(bullet->Damage, 5);
	ASSERT_NE(bullet->getImpactActions(), nullptr);
	EXPECT_EQ(bullet->getImpactActions()->getActionCount(), 1);
	ASSERT_NE(grunt->getList(CVindelAnimatorGameAI::EL_DIE), nullptr);
	EXPECT_EQ(grunt->getList(CVindelAnimatorGameAI::EL_DIE)->getActionCount(), 1);

	scene::ISceneNode* eye = smgr->getSceneNodeFromId(10);
	CVindelAnimatorGameAI* player =
	    dynamic_cast<CVindelAnimatorGameAI*>(getAnimatorOfType(eye, EVBT_GAME_AI));
	ASSERT_NE(player, nullptr);
	EXPECT_EQ(player->getMode(), CVindelAnimatorGameAI::EM_PLAYER);
	EXPECT_EQ(player->getHealth(), 300);
	// The key trigger is reached through the common extras interface, which is enough to search
	// its action list without knowing its class.
	IVindelAnimatorExtras* trigger = getAnimatorExtras(getAnimatorOfType(eye, EVBT_ON_KEY_PRESS));
	ASSERT_NE(trigger, nullptr);
	COrvActionShoot* direct = dynamic_cast<COrvActionShoot*>(trigger->findActionByType(EOAT_SHOOT));
	ASSERT_NE(direct, nullptr);
	// This shot has no "Bullet" entry, so it gets the direct mode, unlike the grunt's shot, which
	// clones a node.
	EXPECT_EQ(direct->BulletMode, COrvActionShoot::EBM_DIRECT);
	EXPECT_EQ(direct->Damage, 25);
	EXPECT_EQ(direct->WeaponRange, 400.f);
	// The description names no shooter, and -1 stands for that.
	EXPECT_EQ(direct->ShooterNodeId, -1);
}

TEST_F(GameCharacterTools, InspectPrintsTheCharactersFieldsAndItsActions)
{
	// Inspecting makes sense only with a packed file, so a failed pack ends the test here.
	ASSERT_EQ(Work.pack(DESCRIPTION).ExitCode, 0);
	const SToolRun run = runTool(ORVANE_BINARY_DIR "/orvane-inspect", {Work.path("out.vdoc")});
	EXPECT_EQ(run.ExitCode, 0) << run.Err;
	// Each text is searched on its own in the whole output, so the order of the lines and anything
	// printed between them are left open.
	for (const char* expected :
	     {"behaviour 113 CVindelAnimatorGameAI",
	      // The path is named by its node, which the report's reading of one record does not have.
	      "settings: Mode Walk along a Path, PatrolWaitTimeMs 700, PathToFollow ",
	      "Health 40, MovementSpeed 30.000000, Tags anyactor, AttacksActorsWithTags player, CanFly true, "
	      "ActivationRadius 250.000000",
	      "settings: Mode This is the Player, Health 300", "action 13 COrvActionShoot",
	      "action 0 COrvActionMakeSceneNodeInvisible"})
		EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
}

TEST_F(GameCharacterTools, BadActionDescriptionsAreRefusedWithOneMessageNamingThem)
{
	// Actions is placed as the value of ActionOnDie, and Message must appear in the tool's error
	// output. The messages give the full path to the fault, for example
	// behaviours[0].ActionOnDie[0].Speed. An unknown capitalised name is reported as a missing
	// attribute, a lower-case one as an unknown key.
	struct SCase
	{
		const char* Name;
		const char* Actions;
		const char* Message;
	} cases[] = {
	    {"no type", R"([{"Damage": 3}])", "behaviours[0].ActionOnDie[0]: needs \"type\", one of "},
	    {"unknown type", R"([{"type": "COrvActionTeleport"}])",
	     "behaviours[0].ActionOnDie[0].type: is no action type this player builds; it builds "},
	    {"unknown attribute", R"([{"type": 13, "Speed": 3}])",
	     "behaviours[0].ActionOnDie[0].Speed: COrvActionShoot has no attribute of that name here"},
	    {"not an array", R"({"type": 13})", "behaviours[0].ActionOnDie: must be an array"},
	    {"lower-case key", R"([{"type": 13, "damage": 3}])",
	     "behaviours[0].ActionOnDie[0].damage: unknown key"},
	};
	for (const SCase& c : cases)
	{
		// Adds the case name to any failure inside the loop, since all cases share the same
		// checks.
		SCOPED_TRACE(c.Name);
		// Wraps the case in the smallest description that reaches it: one scene, one node and one
		// game AI behaviour. The closing brackets after the actions end these levels from the
		// inside out.
		const std::string description =
		    std::string(R"({"scenes": [{"nodes": [{"type": "vdyt", "behaviours": [)") +
		    R"({"type": 113, "ActionOnDie": )" + c.Actions + "}]}]}]}";
		const SToolRun run = Work.pack(description);
		// Exit code 1 is the tool's orderly refusal; a crash would give a different value.
		EXPECT_EQ(run.ExitCode, 1);
		EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
	}
}
