// A node that leaves its scene, by any of the ways content removes nodes, is refused by the script
// API and fires none of its triggers, while the scene's membership index answers the questions.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <algorithm>

#include "actions/COrvActionDeleteSceneNode.h"
#include "actions/COrvActionExecuteJavaScript.h"
#include "actions/COrvActionHandler.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "engine/CVindelSceneContext.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "tests/TestScriptSceneNodesSupport.h"

using namespace irr;
using namespace scriptscenetest;

namespace
{
// Each case runs one scenario: a document scene with a clickable cube is started, a script
// variable keeps a wrapper of the cube, and one click proves the trigger works. The cube is then
// removed in the way the parameter names, and the wrapper and the trigger are tried again after
// two more frames. A posted click reaches the trigger's action list, whose script raises the
// global "clicks", so that variable carries the count across the removal.
const c8* const INVALID = "Could not get child count, provided scene node is invalid.";

//! "box", a cube at the origin whose click trigger counts clicks in the script, and the active
//! camera "eye" looking at it from -Z.
void buildClickScene(scene::ISceneManager* smgr)
{
	scene::ISceneNode* root = smgr->getRootSceneNode();
	CVindelMeshSceneNode* box = new CVindelMeshSceneNode(root, smgr, 20);
	box->setName("box");
	// The creator hands over a reference, given up below once the node has the mesh; the action,
	// list, trigger and nodes are let go of in the same way.
	scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh(core::vector3df(10.f, 10.f, 10.f));
	box->setOwnedMesh(cube);
	cube->drop();
	COrvActionExecuteJavaScript* count = new COrvActionExecuteJavaScript();
	count->Code = "clicks = clicks + 1;";
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	list->addAction(count);
	count->drop();
	CVindelAnimatorOnClick* trigger = new CVindelAnimatorOnClick(smgr);
	trigger->setAction(list);
	list->drop();
	box->addAnimator(trigger);
	trigger->drop();
	box->drop();
	// From z = -50 the view axis meets the cube's front face at z = -5, so the middle of the
	// picture lies on the box.
	CVindelCameraSceneNode* eye =
	    new CVindelCameraSceneNode(root, smgr, 26, core::vector3df(0.f, 0.f, -50.f), core::vector3df());
	eye->setName("eye");
	eye->setActive(true);
	eye->drop();
}

enum ERemoval
{
	ER_DELETE_ACTION,
	ER_SCRIPT_REMOVAL,
	ER_RELOAD,
	ER_CLEAR
};

struct SRemoval
{
	ERemoval Removal;
	const c8* Name;
	//! Clicks counted after the removal: a reload brings a fresh box with a trigger of its own.
	s32 ClicksAfter;
};

const SRemoval REMOVALS[] = {{ER_DELETE_ACTION, "DeleteAction", 0},
                             {ER_SCRIPT_REMOVAL, "ScriptRemoval", 0},
                             {ER_RELOAD, "Reload", 1},
                             {ER_CLEAR, "Clear", 0}};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SRemoval.
void PrintTo(const SRemoval& removal, std::ostream* out)
{
	*out << removal.Name;
}

class SceneMembership : public ScriptSceneTest, public ::testing::WithParamInterface<SRemoval>
{
protected:
	void clickTheMiddle()
	{
		SEvent release;
		release.EventType = EET_MOUSE_INPUT_EVENT;
		release.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
		// Half of the 160 by 120 size the test passes to start(); the two must change together.
		release.MouseInput.X = 80;
		release.MouseInput.Y = 60;
		release.MouseInput.Wheel = 0.f;
		release.MouseInput.ButtonStates = 0;
		release.MouseInput.Shift = false;
		release.MouseInput.Control = false;
		CVindelSceneContext::postSceneEvent(scene(), release);
	}

	bool logged(const std::vector<std::string>& lines, const c8* line)
	{
		// Compares whole lines, so a line that merely contains the text does not count.
		return std::find(lines.begin(), lines.end(), line) != lines.end();
	}

	void remove(ERemoval removal)
	{
		switch (removal)
		{
		case ER_DELETE_ACTION:
		{
			COrvActionDeleteSceneNode* action = new COrvActionDeleteSceneNode();
			action->Target.UseCurrentNode = true;
			action->execute(node("box"), scene());
			action->drop();
			break;
		}
		case ER_SCRIPT_REMOVAL:
			// Needs the script variable the test set before; a failed assertion leaves only this
			// helper, not the test.
			ASSERT_TRUE(run("orvRemoveSceneNode(saved);"));
			break;
		case ER_RELOAD:
			Player->reloadScene("Main");
			break;
		case ER_CLEAR:
			CVindelSceneContext::get(scene())->clearScene();
			break;
		}
	}
};

TEST_P(SceneMembership, ARemovedNodeIsRefusedAndItsTriggerFiresNoMore)
{
	start(writeSceneDocument(&buildClickScene), video::EDT_NULL, 160, 120);
	ASSERT_TRUE(run("var clicks = 0; var saved = orvGetSceneNodeFromName('box');"));
	frameAt(1000);
	clickTheMiddle();
	ASSERT_EQ(evaluate("clicks"), "1") << "the box is clicked before it goes";
	EXPECT_EQ(evaluate("orvGetSceneNodeChildCount(saved)"), "0");
	EXPECT_FALSE(logged(takeLog(), INVALID));

	remove(GetParam().Removal);
	// Deletions can wait for a drawing, so frames pass before the checks.
	frameAt(1016);
	frameAt(1032);

	// The result is ignored because the refusal shows in the log.
	evaluate("orvGetSceneNodeChildCount(saved)");
	EXPECT_TRUE(logged(takeLog(), INVALID)) << "the wrapper of the removed box is refused";
	clickTheMiddle();
	// Clicks stay at 1 + 0 = 1, but reach 1 + 1 = 2 after a reload.
	EXPECT_EQ(evaluate("clicks"), std::to_string(1 + GetParam().ClicksAfter));
}

// The returned name becomes part of the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Paths, SceneMembership, ::testing::ValuesIn(REMOVALS),
                         [](const ::testing::TestParamInfo<SRemoval>& info) { return info.param.Name; });
} // namespace
