// The actions that change one node, over the null driver: visibility, position in every mode,
// rotation, scale, texture, animation ranges and overlay text with variables, with their records,
// attribute forms, clones and id remapping.
#include "tests/TestSceneActionsSupport.h"

#include <cmath>

#include "actions/COrvActionChangeSceneNodePosition.h"
#include "actions/COrvActionChangeSceneNodeRotation.h"
#include "actions/COrvActionChangeSceneNodeScale.h"
#include "actions/COrvActionChangeSceneNodeTexture.h"
#include "actions/COrvActionDoInTheFuture.h"
#include "actions/COrvActionMakeSceneNodeInvisible.h"
#include "actions/COrvActionSetOverlayText.h"
#include "actions/COrvActionSetSceneNodeAnimation.h"
#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindel2DMobileInputNode.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"

using namespace irr;
using namespace sceneactiontest;

namespace
{
// Builds single actions in code or decodes them from serialized records, runs them against nodes
// of a live scene and compares the node's state afterwards. The fixture's builders return an
// action with one reference: a test either passes it to run() and leaves it alone, or calls
// execute() itself and drops it at the end. Targets are mostly found by scene node id, so tests
// that loop over cases with one id remove each node before adding the next. Timed tests step the
// clock with frameAt(), whose times count on from a start at 1000 ms.
const f32 TOLERANCE = 0.001f;

//! A real 2D node of the type, under the root, with the id.
CVindel2DOverlayNode* addOverlay(scene::ISceneManager* smgr, s32 id, u32 type)
{
	// The mobile input class derives from the overlay class, so both fit the return type; a type
	// other than mobile input gives a plain overlay. The caller gets the creation reference and
	// drops it, after which the scene tree keeps the node alive.
	if (type == EVNT_2D_MOBILE_INPUT)
		return new CVindel2DMobileInputNode(smgr->getRootSceneNode(), smgr, id, smgr->getGUIEnvironment(), nullptr);
	return new CVindel2DOverlayNode(smgr->getRootSceneNode(), smgr, id, smgr->getGUIEnvironment(), nullptr);
}

//! A node with a chosen number of materials.
class CMaterialNode : public scene::ISceneNode
{
public:
	// Fills the node with default materials so that tests can tell which of them an action
	// touched. The root is its parent, so the node outlives the creator's drop().
	CMaterialNode(scene::ISceneManager* smgr, s32 id, u32 count)
	    : ISceneNode(smgr->getRootSceneNode(), smgr, id)
	{
		for (u32 i = 0; i < count; ++i)
			Materials.push_back(video::SMaterial());
	}
	void render() override {}
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	u32 getMaterialCount() const override { return Materials.size(); }
	// Indexes without a range check of its own, so the caller must compare with getMaterialCount()
	// first. The texture test relies on that by asking for indices 3 and -1 on a node of three
	// materials.
	video::SMaterial& getMaterial(u32 index) override { return Materials[index]; }

	core::aabbox3df Box;
	core::array<video::SMaterial> Materials;
};

// Compares each axis separately and without aborting, so one failure can report several axes.
// Failures are located in this helper and not in the calling test, which is why table-driven
// callers pass a label.
void expectNear(const core::vector3df& actual, const core::vector3df& expected, const char* what = "")
{
	EXPECT_NEAR(actual.X, expected.X, TOLERANCE) << what;
	EXPECT_NEAR(actual.Y, expected.Y, TOLERANCE) << what;
	EXPECT_NEAR(actual.Z, expected.Z, TOLERANCE) << what;
}

class SceneActions : public SceneActionTest
{
protected:
	// Leaves Relative, MaxPosition, Animated and TimeMs at the action's defaults; a test sets
	// those on the returned object before it runs. The caller owns the reference.
	COrvActionChangeSceneNodePosition* position(s32 mode, const core::vector3df& vector, s32 targetId)
	{
		COrvActionChangeSceneNodePosition* action = new COrvActionChangeSceneNodePosition();
		action->PositionMode = mode;
		action->Vector = vector;
		action->Target.SceneNodeId = targetId;
		return action;
	}

	COrvActionChangeSceneNodeRotation* rotation(s32 mode, const core::vector3df& vector, s32 targetId)
	{
		COrvActionChangeSceneNodeRotation* action = new COrvActionChangeSceneNodeRotation();
		action->RotationMode = mode;
		action->Vector = vector;
		action->Target.SceneNodeId = targetId;
		return action;
	}

	video::ITexture* addTexture(const c8* name)
	{
		// The name is what a serialized texture record is resolved by. The driver owns the
		// texture, so tests do not drop it.
		return Device->getVideoDriver()->addTexture(core::dimension2du(4, 4), name);
	}

	//! A skinned mesh of frames 0 to 40 at 25 frames per second, with two named ranges.
	CVindelAnimatedMeshSceneNode* addWalker(s32 id)
	{
		// The joint exists only to give the mesh a time line: its keys at frames 0 and 40 set the
		// length that the ranges below must fit in.
		CVindelSkinnedMesh* mesh = CVindelSkinnedMesh::create(Smgr);
		scene::ISkinnedMesh::SJoint* joint = mesh->addJoint(nullptr);
		mesh->addPositionKey(joint)->frame = 0.f;
		scene::ISkinnedMesh::SPositionKey* last = mesh->addPositionKey(joint);
		last->frame = 40.f;
		last->position = core::vector3df(40.f, 0.f, 0.f);
		mesh->setAnimationSpeed(25.f);
		SVindelAnimationRange walk;
		walk.Name = "Walk";
		// The fractions are chosen to tell truncation from rounding: 10.7 must become frame 10,
		// where rounding would give 11, and 20.2 becomes 20.
		walk.FirstFrame = 10.7f;
		walk.LastFrame = 20.2f;
		walk.FramesPerSecond = 30.f;
		mesh->addAnimationRange(walk);
		SVindelAnimationRange idle;
		// FramesPerSecond is left at its default here, which makes this the range without a speed
		// of its own.
		idle.Name = "Idle";
		idle.FirstFrame = 30.f;
		idle.LastFrame = 35.f;
		mesh->addAnimationRange(idle);
		// Frames a document may hold that no whole frame number can.
		SVindelAnimationRange broken;
		broken.Name = "Broken";
		// Neither value converts to an integer with a defined result in C++: one is not a number
		// and the other is far beyond 32 bits. An action has to test the range before it casts.
		broken.FirstFrame = std::nanf("");
		broken.LastFrame = 1e30f;
		mesh->addAnimationRange(broken);
		// Comes after the keys and ranges are in place, since finalizing prepares the mesh from
		// what it holds at that point.
		mesh->finalize();
		CVindelAnimatedMeshSceneNode* node =
		    new CVindelAnimatedMeshSceneNode(Smgr->getRootSceneNode(), Smgr, id);
		node->setMesh(mesh);
		// The node holds its own reference to the mesh and the root holds the node, so both
		// creation references can go and the returned pointer stays valid while the node is in the
		// scene.
		mesh->drop();
		node->drop();
		return node;
	}

	void playAnimation(const c8* name, bool loop, s32 targetId)
	{
		COrvActionSetSceneNodeAnimation* action = new COrvActionSetSceneNodeAnimation();
		action->AnimationName = name;
		action->Loop = loop;
		action->Target.SceneNodeId = targetId;
		run(action);
	}

	void setOverlayText(const c8* text, s32 targetId)
	{
		COrvActionSetOverlayText* action = new COrvActionSetOverlayText();
		action->Text = text;
		action->Target.SceneNodeId = targetId;
		run(action);
	}
};
} // namespace

// Decodes the same body under type 0 and type 21 and executes each action twice. The second run is
// what separates toggling from setting: mode 2 on a visible node gives hidden, then visible, while
// mode 0 gives hidden both times.
TEST_F(SceneActions, VisibilityModesActTheSameUnderBothTypeNumbers)
{
	struct SCase
	{
		s32 Mode;
		bool Initial;
		bool AfterOnce;
		bool AfterTwice;
	};
	// Mode 0 hides, 1 shows and 2 inverts; 7 is an unknown mode and must leave either starting
	// state as it was.
	const SCase cases[] = {{0, true, false, false}, {1, false, true, true}, {2, true, false, true},
	                       {2, false, true, false}, {7, true, true, true},  {7, false, false, false}};
	scene::ISceneNode* node = addNode(42);
	for (s32 type : {0, 21})
	{
		for (const SCase& c : cases)
		{
			IOrvAction* action = readActionRecord(type,
			                                      [&](CVindelSerializer& w)
			                                      {
				                                      w.writeS32(c.Mode);
				                                      w.writeS32(42);
				                                      w.writeBool(false);
				                                      w.writeS32(0);
			                                      });
			ASSERT_NE(action, nullptr);
			// The decoded action has to keep the number it was read under, or a record of type 21
			// would be written back as type 0.
			EXPECT_EQ(action->getType(), type);
			// The node is shared by all cases, so its state is reset before each pair of runs.
			node->setVisible(c.Initial);
			action->execute(Smgr->getRootSceneNode(), Smgr);
			EXPECT_EQ(node->isVisible(), c.AfterOnce) << "type " << type << " mode " << c.Mode;
			action->execute(Smgr->getRootSceneNode(), Smgr);
			EXPECT_EQ(node->isVisible(), c.AfterTwice) << "type " << type << " mode " << c.Mode;
			action->drop();
		}
	}
}

// Gives the two candidate nodes different ids so that each step shows which one was hit. The steps
// build on one another: the target is first unset, then unknown, then node 42, then the current
// node.
TEST_F(SceneActions, TargetsAreTheCurrentNodeOrTheNodeOfTheIdAndOtherwiseNothing)
{
	scene::ISceneNode* named = addNode(42);
	scene::ISceneNode* current = addNode(43);
	COrvActionMakeSceneNodeInvisible* hide = new COrvActionMakeSceneNodeInvisible();
	hide->VisibilityMode = 0;

	// With an untouched target neither the current node nor a named one may change; id 77 then
	// covers an id that no node has.
	hide->execute(current, Smgr);
	hide->Target.SceneNodeId = 77;
	hide->execute(current, Smgr);
	EXPECT_TRUE(named->isVisible());
	EXPECT_TRUE(current->isVisible());

	hide->Target.SceneNodeId = 42;
	// Id 42 exists, yet nothing may happen when either the current node or the scene manager is
	// null. Both arguments are needed even if the target is found by id alone.
	hide->execute(nullptr, Smgr);
	hide->execute(current, nullptr);
	EXPECT_TRUE(named->isVisible());
	hide->execute(current, Smgr);
	EXPECT_FALSE(named->isVisible());
	EXPECT_TRUE(current->isVisible());

	// The id is still 42 at this point, so hiding the current node shows that the flag takes
	// precedence over the id.
	hide->Target.UseCurrentNode = true;
	hide->execute(current, Smgr);
	EXPECT_FALSE(current->isVisible());
	hide->drop();
}

// Runs each mode on a fresh node at (1, 2, 3) with node 20 at (10, 0, 0) as the current node.
// Relative placement adds the vector to the other node's position: (10, 0, 0) plus (0, 1, 0) gives
// (10, 1, 0), and the target's own start does not count. A missing relative node, a missing impact
// or an unknown mode leaves the start position.
TEST_F(SceneActions, PositionModesPlaceTheTarget)
{
	scene::ISceneNode* relative = addNode(20, core::vector3df(10.f, 0.f, 0.f));
	struct SCase
	{
		const char* Name;
		s32 Mode;
		core::vector3df Vector;
		s32 RelativeId;
		bool RelativeIsCurrent;
		core::vector3df Expected;
	};
	const core::vector3df start(1.f, 2.f, 3.f);
	const SCase cases[] = {
	    {"fixed", 0, core::vector3df(5.f, 5.f, 5.f), -1, false, core::vector3df(5.f, 5.f, 5.f)},
	    {"by vector", 1, core::vector3df(1.f, 1.f, 1.f), -1, false, core::vector3df(2.f, 3.f, 4.f)},
	    {"relative", 2, core::vector3df(0.f, 1.f, 0.f), 20, false, core::vector3df(10.f, 1.f, 0.f)},
	    {"relative to current", 2, core::vector3df(0.f, 1.f, 0.f), -1, true, core::vector3df(10.f, 1.f, 0.f)},
	    {"relative missing", 2, core::vector3df(0.f, 1.f, 0.f), 99, false, start},
	    {"forward", 3, core::vector3df(0.f, 0.f, 7.f), -1, false, core::vector3df(8.f, 2.f, 3.f)},
	    {"impact before any hit", 5, core::vector3df(0.f, 1.f, 0.f), -1, false, start},
	    {"unknown mode", 9, core::vector3df(5.f, 5.f, 5.f), -1, false, start}};
	for (const SCase& c : cases)
	{
		scene::ISceneNode* node = addNode(30, start);
		COrvActionChangeSceneNodePosition* action = position(c.Mode, c.Vector, 30);
		action->Relative.SceneNodeId = c.RelativeId;
		action->Relative.UseCurrentNode = c.RelativeIsCurrent;
		// The relative node is passed as the current node, which only matters to the case that
		// sets UseCurrentNode; the target itself is always found by id 30.
		run(action, relative);
		expectNear(node->getPosition(), c.Expected, c.Name);
		// Frees id 30. Otherwise the lookup in the next case could find this node instead of the
		// new one.
		node->remove();
	}
}

// In mode 3 the vector gives only a distance, its length; the direction comes from the node. (0,
// 3, 4) therefore moves 5 units, and (5, 0, 0) also moves 5.
TEST_F(SceneActions, MovingForwardFollowsTheRotationOrADocumentCamerasView)
{
	scene::ISceneNode* turned = addNode(30);
	turned->setRotation(core::vector3df(0.f, 90.f, 0.f));
	// setRotation() changes the relative rotation only, and no frame is run here that would
	// refresh the absolute transformation.
	turned->updateAbsolutePosition();
	run(position(3, core::vector3df(0.f, 3.f, 4.f), 30));
	// Turned by 90 degrees about Y, the node's +X points along -Z.
	expectNear(turned->getPosition(), core::vector3df(0.f, 0.f, -5.f), "turned node");

	// Looks from the origin straight up at (0, 10, 0), so a move of 5 along the view ends at (0,
	// 5, 0), while a move along +X would show that the rotation was used instead.
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(
	    Smgr->getRootSceneNode(), Smgr, 31, core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 10.f, 0.f));
	camera->drop();
	run(position(3, core::vector3df(5.f, 0.f, 0.f), 31));
	expectNear(camera->getPosition(), core::vector3df(0.f, 5.f, 0.f), "document camera");

	// The engine's own camera is no "vcam": it goes by its rotation like any node.
	scene::ICameraSceneNode* stock = Smgr->addCameraSceneNode(nullptr, core::vector3df(0.f, 0.f, 0.f),
	                                                          core::vector3df(0.f, 10.f, 0.f), 32, false);
	// Same position and target as the camera above, so only the node type can explain the
	// different direction: an unrotated node points along +X.
	stock->updateAbsolutePosition();
	run(position(3, core::vector3df(5.f, 0.f, 0.f), 32));
	expectNear(stock->getPosition(), core::vector3df(5.f, 0.f, 0.f), "engine camera");
}

// Draws 400 positions and checks three things: that each lies within the area, that it falls on
// the grid, and that the draws together reach close to both ends.
TEST_F(SceneActions, RandomPositionsLieInTheAreaInThousandthsOfItsExtent)
{
	scene::ISceneNode* node = addNode(30);
	core::vector3df lowest(100.f, 100.f, 100.f);
	core::vector3df highest(-100.f, -100.f, -100.f);
	for (int i = 0; i < 400; ++i)
	{
		// The corners are mixed on purpose: on X and Z the first corner is the larger one, 10
		// against 0, and on Y the smaller, 0 against 5. The action must accept the corners in
		// either order on each axis.
		COrvActionChangeSceneNodePosition* action = position(4, core::vector3df(10.f, 0.f, 10.f), 30);
		action->MaxPosition = core::vector3df(0.f, 5.f, 0.f);
		run(action);
		const core::vector3df p = node->getPosition();
		ASSERT_GE(p.X, 0.f);
		// The upper bound is exclusive: with steps of 0 to 999 thousandths the largest X is 9.99.
		ASSERT_LT(p.X, 10.f);
		ASSERT_GE(p.Y, 0.f);
		ASSERT_LT(p.Y, 5.f);
		ASSERT_GE(p.Z, 0.f);
		ASSERT_LT(p.Z, 10.f);
		// Steps of a thousandth of each extent.
		EXPECT_NEAR(p.X * 100.f, std::round(p.X * 100.f), 0.01f);
		// Y spans 5, so a step is 0.005 and 200 steps make one unit; X spans 10, with steps of
		// 0.01 and the factor 100.
		EXPECT_NEAR(p.Y * 200.f, std::round(p.Y * 200.f), 0.01f);
		lowest.set(core::min_(lowest.X, p.X), core::min_(lowest.Y, p.Y), core::min_(lowest.Z, p.Z));
		highest.set(core::max_(highest.X, p.X), core::max_(highest.Y, p.Y), core::max_(highest.Z, p.Z));
	}
	// With even draws the chance that 400 of them all miss the lowest tenth is 0.9 to the power of
	// 400, below 1e-18, so these bounds do not fail by bad luck.
	EXPECT_LT(lowest.X, 1.f);
	EXPECT_GT(highest.X, 9.f);
	EXPECT_LT(lowest.Y, 0.5f);
	EXPECT_GT(highest.Y, 4.5f);
	EXPECT_GT(highest.Z, 9.f);
}

// The first run needs a scene manager that has no impact stored yet, so it must come before the
// attribute is set.
TEST_F(SceneActions, ImpactPositionsNeedABulletToHaveHit)
{
	scene::ISceneNode* node = addNode(30, core::vector3df(1.f, 2.f, 3.f));
	run(position(5, core::vector3df(0.f, 1.f, 0.f), 30));
	expectNear(node->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	// The impact point is a parameter of the scene manager and not of a node, so writing it
	// directly has the effect of a hit. The action adds its vector to it: (4, 0, 4) plus (0, 1, 0)
	// gives (4, 1, 4).
	Smgr->getParameters()->setAttribute(CVindelAnimatorFlyStraight::IMPACT_PARAMETER,
	                                    core::vector3df(4.f, 0.f, 4.f));
	run(position(5, core::vector3df(0.f, 1.f, 0.f), 30));
	expectNear(node->getPosition(), core::vector3df(4.f, 1.f, 4.f));
}

// A zero time must not leave an animator behind; a real time must create one that removes itself
// on arrival without taking the node along.
TEST_F(SceneActions, AnimatedMovesFlyStraightAndWithoutTimeJumpAtOnce)
{
	scene::ISceneNode* node = addNode(30);
	COrvActionChangeSceneNodePosition* instant = position(0, core::vector3df(9.f, 0.f, 0.f), 30);
	instant->Animated = true;
	instant->TimeMs = 0;
	run(instant);
	expectNear(node->getPosition(), core::vector3df(9.f, 0.f, 0.f));
	EXPECT_TRUE(node->getAnimators().empty());

	// Mode 1 works from the position the instant move left, so the flight goes from (9, 0, 0) to
	// (9, 0, 10).
	COrvActionChangeSceneNodePosition* move = position(1, core::vector3df(0.f, 0.f, 10.f), 30);
	move->Animated = true;
	move->TimeMs = 500;
	run(move);
	expectNear(node->getPosition(), core::vector3df(9.f, 0.f, 0.f), "not moved before the next frame");
	ASSERT_NE(getAnimatorOfType(node, EVBT_FLY_STRAIGHT), nullptr);
	// The flight began at 1000 ms and lasts 500, so 250 ms make half the way: Z is 5.
	frameAt(1250);
	expectNear(node->getPosition(), core::vector3df(9.f, 0.f, 5.f), "half way");
	frameAt(1500);
	expectNear(node->getPosition(), core::vector3df(9.f, 0.f, 10.f), "arrived");
	EXPECT_EQ(getAnimatorOfType(node, EVBT_FLY_STRAIGHT), nullptr);
	frameAt(1600);
	// A later frame is run to give a delayed removal the chance to show: the end of the flight
	// must neither queue the node for deletion nor delete it.
	EXPECT_EQ(Context->getDeletionQueueSize(), 0u);
	EXPECT_EQ(Smgr->getSceneNodeFromId(30), node);
}

// The steps share one node, and each expected value depends on the one before. An unknown mode
// resets the rotation to zero here, unlike position and scale, where it changes nothing.
TEST_F(SceneActions, RotationsTurnAtOnceOrWithinTheirTime)
{
	scene::ISceneNode* node = addNode(30);
	node->setRotation(core::vector3df(10.f, 0.f, 0.f));
	run(rotation(1, core::vector3df(5.f, 0.f, 0.f), 30));
	expectNear(node->getRotation(), core::vector3df(15.f, 0.f, 0.f), "by the rotation");
	run(rotation(0, core::vector3df(0.f, 20.f, 0.f), 30));
	expectNear(node->getRotation(), core::vector3df(0.f, 20.f, 0.f), "absolute");
	run(rotation(4, core::vector3df(5.f, 5.f, 5.f), 30));
	expectNear(node->getRotation(), core::vector3df(0.f, 0.f, 0.f), "unknown mode");

	// Without time an animated turn happens at once instead of leaving a turn that never ends.
	COrvActionChangeSceneNodeRotation* instant = rotation(0, core::vector3df(0.f, 30.f, 0.f), 30);
	instant->Animated = true;
	instant->TimeMs = 0;
	run(instant);
	expectNear(node->getRotation(), core::vector3df(0.f, 30.f, 0.f), "animated without time");
	EXPECT_TRUE(node->getAnimators().empty());

	// Starts from the 30 degrees set above and adds 60: after 500 of 1000 ms the node is at 60, at
	// the end at 90.
	COrvActionChangeSceneNodeRotation* turn = rotation(1, core::vector3df(0.f, 60.f, 0.f), 30);
	turn->Animated = true;
	turn->TimeMs = 1000;
	run(turn);
	ASSERT_NE(getAnimatorOfType(node, EVBT_ROTATION), nullptr);
	frameAt(1500);
	expectNear(node->getRotation(), core::vector3df(0.f, 60.f, 0.f), "half way");
	// One millisecond past the end at 2000 ms; by then the node has its exact final rotation and
	// the animator is gone.
	frameAt(2001);
	expectNear(node->getRotation(), core::vector3df(0.f, 90.f, 0.f), "done");
	EXPECT_EQ(getAnimatorOfType(node, EVBT_ROTATION), nullptr);
}

// Executes one action object repeatedly, which run() is not used for. Multiplying works on the
// node's current scale, so two runs give 1, 2, 4; setting ignores what was there.
TEST_F(SceneActions, ScaleIsSetOrMultipliedEachRun)
{
	scene::ISceneNode* node = addNode(30);
	COrvActionChangeSceneNodeScale* grow = new COrvActionChangeSceneNodeScale();
	grow->ScaleMode = 1;
	grow->Vector = core::vector3df(2.f, 2.f, 2.f);
	grow->Target.SceneNodeId = 30;
	grow->execute(node, Smgr);
	grow->execute(node, Smgr);
	expectNear(node->getScale(), core::vector3df(4.f, 4.f, 4.f), "twice doubled");
	grow->ScaleMode = 0;
	grow->Vector = core::vector3df(1.f, 3.f, 0.5f);
	grow->execute(node, Smgr);
	expectNear(node->getScale(), core::vector3df(1.f, 3.f, 0.5f), "absolute");
	grow->ScaleMode = 2;
	grow->Vector = core::vector3df(9.f, 9.f, 9.f);
	grow->execute(node, Smgr);
	expectNear(node->getScale(), core::vector3df(1.f, 3.f, 0.5f), "unknown mode");
	grow->drop();
}

// TextureMode is left at its default for the first run, which must reach all three materials. Mode
// 1 then changes a single one.
TEST_F(SceneActions, TexturesGoOnTheFirstLayerOfAllMaterialsOrOfOneInRange)
{
	CMaterialNode* node = new CMaterialNode(Smgr, 30, 3);
	node->drop();
	video::ITexture* first = addTexture("first");
	video::ITexture* second = addTexture("second");
	COrvActionChangeSceneNodeTexture* action = new COrvActionChangeSceneNodeTexture();
	action->Target.SceneNodeId = 30;
	action->setTexture(first);
	action->execute(node, Smgr);
	for (u32 i = 0; i < 3; ++i)
		EXPECT_EQ(node->getMaterial(i).getTexture(0), first);

	action->setTexture(second);
	action->TextureMode = 1;
	// The two indices outside the range come first, so a wrong write by either would still be
	// visible in the checks on materials 0 and 2.
	for (s32 index : {3, -1, 1})
	{
		action->MaterialIndex = index;
		action->execute(node, Smgr);
	}
	EXPECT_EQ(node->getMaterial(0).getTexture(0), first);
	EXPECT_EQ(node->getMaterial(1).getTexture(0), second);
	EXPECT_EQ(node->getMaterial(2).getTexture(0), first);
	EXPECT_EQ(node->getMaterial(1).getTexture(1), nullptr);

	action->TextureMode = 0;
	// A null texture is a valid setting that clears the layer, not a request to skip the node.
	action->setTexture(nullptr);
	action->execute(node, Smgr);
	EXPECT_EQ(node->getMaterial(2).getTexture(0), nullptr);
	action->drop();
}

// Mode 1 with index 5 would miss on a node that goes by its materials. That the image still
// changes shows that overlays are handled before mode and index are looked at.
TEST_F(SceneActions, OverlayAndMobileInputNodesTakeTheTextureAsTheirImageInAnyMode)
{
	video::ITexture* picture = addTexture("picture");
	for (u32 type : {u32(EVNT_2D_OVERLAY), u32(EVNT_2D_MOBILE_INPUT)})
	{
		CVindel2DOverlayNode* overlay = addOverlay(Smgr, 30, type);
		overlay->setName("hud");
		overlay->drop();
		COrvActionChangeSceneNodeTexture* action = new COrvActionChangeSceneNodeTexture();
		action->Target.SceneNodeId = 30;
		action->TextureMode = 1;
		action->MaterialIndex = 5;
		action->setTexture(picture);
		action->execute(overlay, Smgr);
		EXPECT_EQ(overlay->getImage(), picture);
		// Setting the image must leave the node's name alone.
		EXPECT_STREQ(overlay->getName(), "hud");
		action->setTexture(nullptr);
		action->execute(overlay, Smgr);
		EXPECT_EQ(overlay->getImage(), nullptr);
		action->drop();
		// Both rounds use id 30, so the first overlay has to leave before the second is added.
		overlay->remove();
	}
}

// Plays one animation after another on the same node, so the order matters: what a call leaves
// unchanged is judged against the call before it. Names are matched without regard to case, as
// "walk" and "NONE" show.
TEST_F(SceneActions, AnimationsPlayNamedRangesAllFramesOrNone)
{
	CVindelAnimatedMeshSceneNode* node = addWalker(30);
	// A speed that no range has, so the 30 seen next can only come from the range.
	node->setAnimationSpeed(10.f);

	playAnimation("walk", true, 30);
	EXPECT_EQ(node->getStartFrame(), 10);
	EXPECT_EQ(node->getEndFrame(), 20);
	EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 30.f);
	EXPECT_TRUE(node->getLoopMode());

	// A range without a speed keeps the node's.
	playAnimation("Idle", false, 30);
	EXPECT_EQ(node->getStartFrame(), 30);
	EXPECT_EQ(node->getEndFrame(), 35);
	EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 30.f);
	EXPECT_FALSE(node->getLoopMode());

	// The whole range, which the node clamps to the mesh's last frame.
	const s32 lastFrame = s32(node->getMesh()->getFrameCount()) - 1;
	// Makes sure the whole range ends later than "Idle" at 35; otherwise an unchanged end frame
	// could pass for the whole range.
	ASSERT_GT(lastFrame, 35);
	playAnimation("all", true, 30);
	EXPECT_EQ(node->getStartFrame(), 0);
	EXPECT_EQ(node->getEndFrame(), lastFrame);
	EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 25.f);
	EXPECT_TRUE(node->getLoopMode());

	// The mesh has no such range, so the call must change nothing. The loop flag proves it: false
	// was passed, but true from the previous call remains.
	playAnimation("Run", false, 30);
	EXPECT_EQ(node->getStartFrame(), 0);
	EXPECT_EQ(node->getEndFrame(), lastFrame);
	EXPECT_TRUE(node->getLoopMode());

	// A range of frames that are no whole numbers plays from the first frame to the last.
	playAnimation("Broken", true, 30);
	EXPECT_EQ(node->getStartFrame(), 0);
	EXPECT_EQ(node->getEndFrame(), lastFrame);

	playAnimation("NONE", false, 30);
	EXPECT_EQ(node->getStartFrame(), 0);
	EXPECT_EQ(node->getEndFrame(), 0);
	EXPECT_FALSE(node->getLoopMode());

	// Nodes that play no skinned mesh are left alone.
	scene::ISceneNode* plain = addNode(31);
	playAnimation("all", true, 31);
	EXPECT_TRUE(plain->getAnimators().empty());
}

// Covers the pure substitution first and then its use on a node. The text is resolved when the
// action runs, and the node keeps the result as plain text.
TEST_F(SceneActions, OverlayTextsSubstituteVariablesBetweenDollarSigns)
{
	setVariable("score", "15");
	setVariable("a", "1");
	setVariable("b", "2");
	setVariable("x", "3");
	setVariable("v", "$b$");
	struct SCase
	{
		const char* Text;
		const char* Expected;
	};
	// A pair of signs that encloses no known name does not use up its second sign, which may open
	// the next name. In "$nothing$score$" the first sign and "nothing" are copied, then "$score$"
	// is found, giving "$nothing15". The same rule lets "$x$" be found after the price "$5".
	const SCase cases[] = {{"Score: $score$", "Score: 15"},
	                       {"$a$$b$", "12"},
	                       {"costs $5, you have $x$ coins", "costs $5, you have 3 coins"},
	                       {"$missing$ stays", "$missing$ stays"},
	                       {"$nothing$score$", "$nothing15"},
	                       {"a lone $ sign", "a lone $ sign"},
	                       {"$v$ is not scanned again", "$b$ is not scanned again"},
	                       {"no signs at all", "no signs at all"}};
	for (const SCase& c : cases)
		EXPECT_EQ(COrvActionSetOverlayText::substituteVariables(c.Text, Control), c.Expected) << c.Text;
	// Without a source of variables the text comes back unchanged.
	EXPECT_EQ(COrvActionSetOverlayText::substituteVariables("$score$", nullptr), "$score$");

	CVindel2DOverlayNode* overlay = addOverlay(Smgr, 30, EVNT_2D_OVERLAY);
	overlay->drop();
	setOverlayText("Score: $score$ of $max$", 30);
	EXPECT_EQ(overlay->getText(), "Score: 15 of $max$");
	// A later change of the variable does not reach the overlay; the action has to run again for
	// that.
	setVariable("score", "16");
	EXPECT_EQ(overlay->getText(), "Score: 15 of $max$");
	setOverlayText("plain", 30);
	EXPECT_EQ(overlay->getText(), "plain");

	// Only the overlay type takes texts.
	CVindel2DOverlayNode* mobile = addOverlay(Smgr, 31, EVNT_2D_MOBILE_INPUT);
	// As this class derives from the overlay class, a cast alone would accept it; the node type
	// has to be compared.
	mobile->drop();
	setOverlayText("plain", 31);
	EXPECT_EQ(mobile->getText(), "");
}

// Each case pairs a type number and a writer of the raw fields with a check of the decoded action.
// The fields within a record differ in value where they can, so that two swapped fields are
// noticed.
TEST_F(SceneActions, RecordsReadAsDocumentsStoreThemAndWriteBackTheSame)
{
	// Must be registered before the records are read, because the texture record holds only the
	// name.
	video::ITexture* texture = addTexture("stone.png");
	const std::vector<SRecordCase> cases = {
	    {0,
	     [](CVindelSerializer& w)
	     {
		     w.writeS32(1);
		     w.writeS32(42);
		     w.writeBool(true);
		     w.writeS32(0);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionMakeSceneNodeInvisible* v = dynamic_cast<COrvActionMakeSceneNodeInvisible*>(a);
		     ASSERT_NE(v, nullptr);
		     EXPECT_EQ(v->VisibilityMode, 1);
		     EXPECT_EQ(v->Target.SceneNodeId, 42);
		     EXPECT_TRUE(v->Target.UseCurrentNode);
	     }},
	    {1,
	     [](CVindelSerializer& w)
	     {
		     // Field order: mode, target id, use-current flag, vector, second corner, relative
		     // flag, relative id, animated flag, time. The relative node stores its flag before
		     // its id, the reverse of the target.
		     w.writeS32(4);
		     w.writeS32(12);
		     w.writeBool(false);
		     w.writeVector3(core::vector3df(1.f, 2.f, 3.f));
		     w.writeVector3(core::vector3df(4.f, 5.f, 6.f));
		     w.writeBool(true);
		     w.writeS32(13);
		     w.writeS32(1);
		     w.writeS32(250);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionChangeSceneNodePosition* p = dynamic_cast<COrvActionChangeSceneNodePosition*>(a);
		     ASSERT_NE(p, nullptr);
		     EXPECT_EQ(p->PositionMode, 4);
		     EXPECT_EQ(p->Target.SceneNodeId, 12);
		     EXPECT_EQ(p->Vector, core::vector3df(1.f, 2.f, 3.f));
		     EXPECT_EQ(p->MaxPosition, core::vector3df(4.f, 5.f, 6.f));
		     EXPECT_TRUE(p->Relative.UseCurrentNode);
		     EXPECT_EQ(p->Relative.SceneNodeId, 13);
		     EXPECT_TRUE(p->Animated);
		     EXPECT_EQ(p->TimeMs, 250);
	     }},
	    {1,
	     [](CVindelSerializer& w)
	     {
		     // Two fields depend on others: the second corner is present for mode 4 but not for
		     // mode 2, and the time follows only a nonzero animated flag. The absent fields keep
		     // their defaults, a zero vector and 1000 ms.
		     w.writeS32(2);
		     w.writeS32(12);
		     w.writeBool(false);
		     w.writeVector3(core::vector3df(1.f, 2.f, 3.f));
		     w.writeBool(false);
		     w.writeS32(14);
		     w.writeS32(0);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionChangeSceneNodePosition* p = dynamic_cast<COrvActionChangeSceneNodePosition*>(a);
		     ASSERT_NE(p, nullptr);
		     EXPECT_EQ(p->MaxPosition, core::vector3df(0.f, 0.f, 0.f));
		     EXPECT_EQ(p->Relative.SceneNodeId, 14);
		     EXPECT_FALSE(p->Animated);
		     EXPECT_EQ(p->TimeMs, 1000);
	     }},
	    {2,
	     [](CVindelSerializer& w)
	     {
		     // Like the position record but without a second corner and a relative node; the time
		     // again follows the nonzero flag.
		     w.writeS32(1);
		     w.writeS32(15);
		     w.writeBool(false);
		     w.writeVector3(core::vector3df(0.f, 45.f, 0.f));
		     w.writeS32(1);
		     w.writeS32(300);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionChangeSceneNodeRotation* r = dynamic_cast<COrvActionChangeSceneNodeRotation*>(a);
		     ASSERT_NE(r, nullptr);
		     EXPECT_EQ(r->RotationMode, 1);
		     EXPECT_EQ(r->Target.SceneNodeId, 15);
		     EXPECT_EQ(r->Vector, core::vector3df(0.f, 45.f, 0.f));
		     EXPECT_TRUE(r->Animated);
		     EXPECT_EQ(r->TimeMs, 300);
	     }},
	    {3,
	     [](CVindelSerializer& w)
	     {
		     w.writeS32(1);
		     w.writeS32(16);
		     w.writeBool(true);
		     w.writeVector3(core::vector3df(2.f, 2.f, 2.f));
		     w.writeS32(0);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionChangeSceneNodeScale* s = dynamic_cast<COrvActionChangeSceneNodeScale*>(a);
		     ASSERT_NE(s, nullptr);
		     EXPECT_EQ(s->ScaleMode, 1);
		     EXPECT_TRUE(s->Target.UseCurrentNode);
		     EXPECT_EQ(s->Vector, core::vector3df(2.f, 2.f, 2.f));
	     }},
	    {4,
	     [](CVindelSerializer& w)
	     {
		     // The material index after the name belongs to mode 1; the mode 0 record further down
		     // goes without it.
		     w.writeS32(1);
		     w.writeS32(17);
		     w.writeBool(false);
		     w.writeString("stone.png");
		     w.writeS32(2);
		     w.writeS32(0);
	     },
	     [texture](IOrvAction* a)
	     {
		     COrvActionChangeSceneNodeTexture* t = dynamic_cast<COrvActionChangeSceneNodeTexture*>(a);
		     ASSERT_NE(t, nullptr);
		     EXPECT_EQ(t->TextureMode, 1);
		     EXPECT_EQ(t->getTexture(), texture);
		     EXPECT_EQ(t->MaterialIndex, 2);
	     }},
	    {9,
	     [](CVindelSerializer& w)
	     {
		     // This record has no mode in front. The first flag is the target's and the second is
		     // the loop flag, so they are given different values.
		     w.writeS32(18);
		     w.writeBool(false);
		     w.writeBool(true);
		     w.writeString("Walk");
		     w.writeS32(0);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionSetSceneNodeAnimation* n = dynamic_cast<COrvActionSetSceneNodeAnimation*>(a);
		     ASSERT_NE(n, nullptr);
		     EXPECT_EQ(n->Target.SceneNodeId, 18);
		     EXPECT_TRUE(n->Loop);
		     EXPECT_EQ(n->AnimationName, "Walk");
	     }},
	    {15,
	     [](CVindelSerializer& w)
	     {
		     w.writeS32(0);
		     w.writeS32(19);
		     w.writeBool(false);
		     w.writeString("Lives: $lives$");
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionSetOverlayText* o = dynamic_cast<COrvActionSetOverlayText*>(a);
		     ASSERT_NE(o, nullptr);
		     EXPECT_EQ(o->Target.SceneNodeId, 19);
		     EXPECT_EQ(o->Text, "Lives: $lives$");
	     }},
	    {21,
	     [](CVindelSerializer& w)
	     {
		     w.writeS32(2);
		     w.writeS32(20);
		     w.writeBool(false);
		     w.writeS32(0);
	     },
	     [](IOrvAction* a) { EXPECT_NE(dynamic_cast<COrvActionDoInTheFuture*>(a), nullptr); }}};
	// An ASSERT in a check only leaves that check, so the failure has to be passed on here to stop
	// the test.
	ASSERT_NO_FATAL_FAILURE(expectRecordsWrittenBack(cases, false));

	// A texture name that resolves to nothing leaves none.
	IOrvAction* unresolved = readActionRecord(4,
	                                          [](CVindelSerializer& w)
	                                          {
		                                          w.writeS32(0);
		                                          w.writeS32(17);
		                                          w.writeBool(false);
		                                          w.writeString("no-such-texture.png");
		                                          w.writeS32(0);
	                                          });
	ASSERT_NE(unresolved, nullptr);
	EXPECT_EQ(static_cast<COrvActionChangeSceneNodeTexture*>(unresolved)->getTexture(), nullptr);
	unresolved->drop();
}

// Writes and reads each mode through named attributes. The one vector appears under a name that
// fits its meaning in the mode, and reading must find it again under any of the three names.
TEST_F(SceneActions, PositionAttributesNameTheVectorByModeAndReadBackWhole)
{
	// The node exists so that its id can be written as a name: the target attribute then reads
	// "anchor" and not "20".
	addNode(20)->setName("anchor");
	struct SCase
	{
		s32 Mode;
		const char* VectorName;
	};
	const SCase cases[] = {{0, "Position"}, {1, "Vector"},      {2, "Position"},
	                       {3, "Vector"},   {4, "MinPosition"}, {5, "Vector"}};
	for (const SCase& c : cases)
	{
		COrvActionChangeSceneNodePosition* action = position(c.Mode, core::vector3df(1.f, 2.f, 3.f), 20);
		action->MaxPosition = core::vector3df(4.f, 5.f, 6.f);
		action->Relative.SceneNodeId = 20;
		action->Animated = true;
		action->TimeMs = 700;
		io::IAttributes* attributes = createAttributes();
		action->serializeAttributes(attributes, Smgr);
		EXPECT_TRUE(attributes->existsAttribute(c.VectorName)) << c.Mode;
		EXPECT_EQ(attributes->existsAttribute("MaxPosition"), c.Mode == 4);
		EXPECT_EQ(attributes->existsAttribute("Relative to which SceneNode"), c.Mode == 2);
		EXPECT_EQ(attributes->getAttributeAsString("Change which SceneNode"), "anchor");

		COrvActionChangeSceneNodePosition* read = new COrvActionChangeSceneNodePosition();
		read->deserializeAttributes(attributes, Smgr);
		EXPECT_EQ(read->PositionMode, c.Mode);
		EXPECT_EQ(read->Vector, core::vector3df(1.f, 2.f, 3.f)) << c.Mode;
		EXPECT_TRUE(read->Animated);
		EXPECT_EQ(read->TimeMs, 700);
		read->drop();
		attributes->drop();
		action->drop();
	}

	// Attributes put together by hand, without a mode: with both names present "Vector" wins over
	// "Position", a negative time becomes 0, and a target that is a number in text form is taken
	// as the id.
	io::IAttributes* attributes = createAttributes();
	attributes->addVector3d("Position", core::vector3df(1.f, 1.f, 1.f));
	attributes->addVector3d("Vector", core::vector3df(2.f, 2.f, 2.f));
	attributes->addInt("Time to move (ms)", -5);
	attributes->addString("Change which SceneNode", "25");
	COrvActionChangeSceneNodePosition* read = new COrvActionChangeSceneNodePosition();
	read->deserializeAttributes(attributes, Smgr);
	EXPECT_EQ(read->Vector, core::vector3df(2.f, 2.f, 2.f));
	EXPECT_EQ(read->TimeMs, 0);
	EXPECT_EQ(read->Target.SceneNodeId, 25);
	read->drop();
	attributes->drop();
}

// Compares clones by their serialized records, so only fields that get into the record are
// covered. Mode 4 and Animated are chosen for that: other settings would leave out the second
// corner or the time.
TEST_F(SceneActions, ClonesCopyEverySettingAndShareTheTexture)
{
	COrvActionChangeSceneNodePosition* move = position(4, core::vector3df(1.f, 2.f, 3.f), 20);
	move->Target.UseCurrentNode = true;
	move->MaxPosition = core::vector3df(4.f, 5.f, 6.f);
	move->Relative.SceneNodeId = 21;
	move->Animated = true;
	move->TimeMs = 123;
	COrvActionChangeSceneNodePosition* moveClone =
	    static_cast<COrvActionChangeSceneNodePosition*>(move->createClone());
	EXPECT_EQ(recordOf(moveClone), recordOf(move));
	EXPECT_TRUE(moveClone->Target.UseCurrentNode);
	moveClone->drop();
	move->drop();

	video::ITexture* texture = addTexture("shared");
	COrvActionChangeSceneNodeTexture* paint = new COrvActionChangeSceneNodeTexture();
	paint->setTexture(texture);
	// Counted while the first action already holds the texture. If it is 2, the clone makes it 3
	// and dropping both actions leaves 1.
	const s32 references = texture->getReferenceCount();
	IOrvAction* paintClone = paint->createClone();
	EXPECT_EQ(static_cast<COrvActionChangeSceneNodeTexture*>(paintClone)->getTexture(), texture);
	EXPECT_EQ(texture->getReferenceCount(), references + 1);
	paint->drop();
	paintClone->drop();
	EXPECT_EQ(texture->getReferenceCount(), references - 1);
}

// One call must change both references when they hold the same id. Remapping 21 afterwards matches
// neither and leaves them alone.
TEST_F(SceneActions, RemappingFollowsTheTargetAndTheRelativeNode)
{
	COrvActionChangeSceneNodePosition* move = position(2, core::vector3df(), 20);
	move->Relative.SceneNodeId = 20;
	move->remapReferencedNodeId(20, 30);
	EXPECT_EQ(move->Target.SceneNodeId, 30);
	EXPECT_EQ(move->Relative.SceneNodeId, 30);
	move->remapReferencedNodeId(21, 40);
	EXPECT_EQ(move->Target.SceneNodeId, 30);
	move->drop();

	COrvActionSetOverlayText* text = new COrvActionSetOverlayText();
	text->Target.SceneNodeId = 20;
	text->remapReferencedNodeId(20, 31);
	EXPECT_EQ(text->Target.SceneNodeId, 31);
	text->drop();
}
