// The actions that change the scene graph and the player's view of it, over the null driver:
// cloning with new ids, remapped behaviours and own collision selectors, delayed deletion,
// restarting behaviours, cameras, targets and scene requests, with their records and attributes.
#include "tests/TestSceneActionsSupport.h"

#include <algorithm>

#include "actions/COrvActionChangeSceneNodePosition.h"
#include "actions/COrvActionCloneSceneNode.h"
#include "actions/COrvActionDeleteSceneNode.h"
#include "actions/COrvActionMakeSceneNodeInvisible.h"
#include "actions/COrvActionReloadScene.h"
#include "actions/COrvActionRestartBehaviors.h"
#include "actions/COrvActionSetActiveCamera.h"
#include "actions/COrvActionSetCameraTarget.h"
#include "actions/COrvActionSwitchToScene.h"
#include "actions/OrvActionAttributes.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "engine/VindelTriangleSelectors.h"
#include "nodes/CVindelCameraSceneNode.h"

using namespace irr;
using namespace sceneactiontest;

namespace
{
// An absolute bound for each component. Positions and targets here come from float sums and
// interpolation over time, so an exact comparison could fail on rounding alone.
const f32 TOLERANCE = 0.001f;

// Uses the non-fatal EXPECT, so one call reports each component that is off and a loop over cases
// runs on to its end. The text in what tells which case failed.
void expectNear(const core::vector3df& actual, const core::vector3df& expected, const char* what = "")
{
	EXPECT_NEAR(actual.X, expected.X, TOLERANCE) << what;
	EXPECT_NEAR(actual.Y, expected.Y, TOLERANCE) << what;
	EXPECT_NEAR(actual.Z, expected.Z, TOLERANCE) << what;
}

//! A node whose copies have their second and third children swapped, as a node class that
//! rebuilds its children in another order would.
class CSwappingNode : public scene::ISceneNode
{
public:
	CSwappingNode(scene::ISceneNode* parent, scene::ISceneManager* smgr, s32 id)
	    : ISceneNode(parent, smgr, id)
	{
	}
	void render() override {}
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	// cloneMembers clones the children in their order, then the second one is moved to the end:
	// children A, B, C give a copy with A, C, B. With fewer than three children the order stays.
	// Either newParent or Parent has to exist, because the parent's reference is what keeps the
	// copy alive after its drop.
	scene::ISceneNode* clone(scene::ISceneNode* newParent = 0, scene::ISceneManager* newManager = 0) override
	{
		CSwappingNode* copy = new CSwappingNode(newParent ? newParent : Parent, SceneManager, ID);
		copy->cloneMembers(this, newManager);
		if (copy->Children.size() >= 3)
		{
			scene::ISceneNode* second = *(copy->Children.begin() + 1);
			// removeChild gives up the parent's reference, which may be the last one. This extra
			// reference keeps the child alive until addChild has taken a new one.
			second->grab();
			copy->removeChild(second);
			copy->addChild(second);
			second->drop();
		}
		// The new parent holds the copy from here on, so the caller gets a borrowed pointer and
		// must not drop it.
		copy->drop();
		return copy;
	}
	core::aabbox3df Box;
};

//! A list holding one visibility action aimed at each id.
IOrvActionHandler* createListAimingAt(std::initializer_list<s32> ids)
{
	// Returned with the reference from new, so the caller owns the list and drops it once
	// something else holds it.
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	for (s32 id : ids)
	{
		COrvActionMakeSceneNodeInvisible* hide = new COrvActionMakeSceneNodeInvisible();
		hide->Target.SceneNodeId = id;
		list->addAction(hide);
		hide->drop();
	}
	return list;
}

// The cast is unchecked: the entry at index must exist and be a visibility action, as in the lists
// of createListAimingAt. Tests use it to see whether an id inside a behaviour's list was
// rewritten.
s32 aimOf(IOrvActionHandler* list, s32 index)
{
	return static_cast<COrvActionMakeSceneNodeInvisible*>(list->getAction(index))->Target.SceneNodeId;
}

// The helpers build one action, set its fields and pass it to run(); none of them drops the action
// afterwards. Their effects are then read from the scene, from Log, or from Context and Control.
class LifecycleActions : public SceneActionTest
{
protected:
	//! Adds a behaviour holding a list aimed at ids; borrowed.
	CListBehaviour* addListBehaviour(scene::ISceneNode* node, std::initializer_list<s32> ids,
	                                 const char* label)
	{
		IOrvActionHandler* list = createListAimingAt(ids);
		CListBehaviour* behaviour = new CListBehaviour(list, &Log, label);
		// The behaviour holds the list and the node holds the behaviour, so both local references
		// can go. The returned pointer stays good as long as the node keeps the behaviour.
		list->drop();
		node->addAnimator(behaviour);
		behaviour->drop();
		return behaviour;
	}

	// Gives null both when the node has no animator of type 111 and when that animator is of
	// another class, so tests assert on the result before they read the list of a copy.
	static CListBehaviour* listBehaviourOf(scene::ISceneNode* node)
	{
		return dynamic_cast<CListBehaviour*>(getAnimatorOfType(node, 111));
	}

	//! The child of parent that is not known; none when there is not exactly one.
	static scene::ISceneNode* newChild(scene::ISceneNode* parent,
	                                   std::initializer_list<scene::ISceneNode*> known)
	{
		scene::ISceneNode* found = nullptr;
		for (scene::ISceneNode* child : parent->getChildren())
		{
			// Nodes are told apart by pointer and not by id, since the ids of the copies are the
			// very thing under test.
			if (std::find(known.begin(), known.end(), child) != known.end())
				continue;
			// A second unknown child ends the search with null, so a clone that made two copies
			// fails the caller's ASSERT_NE just like one that made none.
			if (found)
				return nullptr;
			found = child;
		}
		return found;
	}

	// There is no bounds check, and index has to be below the number of children. Callers assert
	// the size of the child list first.
	static scene::ISceneNode* childAt(scene::ISceneNode* parent, u32 index)
	{
		return *(parent->getChildren().begin() + index);
	}

	// The caller keeps its own reference to cloneActions and drops it itself. With the default
	// null the node is cloned and no list runs for the copy.
	void cloneNode(s32 id, IOrvActionHandler* cloneActions = nullptr)
	{
		COrvActionCloneSceneNode* clone = new COrvActionCloneSceneNode();
		clone->Target.SceneNodeId = id;
		clone->setCloneActions(cloneActions);
		run(clone);
	}

	// This only queues the deletion. The node stays in the scene until a later frame, so a test
	// has to call frameAt() with a time past the delay before it checks that the node is gone.
	void deleteNode(s32 id, s32 delayMs, scene::ISceneNode* current = nullptr)
	{
		COrvActionDeleteSceneNode* deletion = new COrvActionDeleteSceneNode();
		deletion->Target.SceneNodeId = id;
		deletion->DelayMs = delayMs;
		run(deletion, current);
	}

	// The root node keeps the camera after the drop, so the result is borrowed.
	CVindelCameraSceneNode* addCamera(s32 id, const core::vector3df& position, const core::vector3df& target)
	{
		CVindelCameraSceneNode* camera =
		    new CVindelCameraSceneNode(Smgr->getRootSceneNode(), Smgr, id, position, target);
		camera->drop();
		return camera;
	}

	// Mode 0 takes vector as the target itself, mode 1 adds it to the camera's position and mode 2
	// adds it to the position of the node relativeId. timeMs matters when animated is set.
	void aimCamera(s32 cameraId, s32 mode, const core::vector3df& vector, bool animated = false,
	               s32 timeMs = 1000, s32 relativeId = -1)
	{
		COrvActionSetCameraTarget* aim = new COrvActionSetCameraTarget();
		aim->Target.SceneNodeId = cameraId;
		aim->TargetMode = mode;
		aim->Vector = vector;
		aim->Animated = animated;
		aim->TimeMs = timeMs;
		aim->Relative.SceneNodeId = relativeId;
		run(aim);
	}
};
} // namespace

TEST_F(LifecycleActions, CloningAnInvisibleNodeGivesAVisibleCopyWhoseBehavioursFollowTheCopiedNodes)
{
	// A parent of its own for the source, so that after cloning it holds just the source and the
	// copy and newChild can find the copy without knowing its id.
	scene::ISceneNode* holder = addNode(-1);
	scene::ISceneNode* source = addNode(1234, core::vector3df(1.f, 2.f, 3.f), holder);
	source->setName("crate");
	source->setVisible(false);
	scene::ISceneNode* child = addNode(1235, core::vector3df(), source);
	// Three kinds of reference in one list: the cloned node itself, a node below it, and 77, which
	// is not part of the cloned subtree and so must come through unchanged.
	addListBehaviour(source, {1234, 1235, 77}, "source");
	CRecordingAction* withClone = new CRecordingAction(16, &Log, "with clone");
	COrvActionHandler* cloneActions = new COrvActionHandler(nullptr, nullptr);
	cloneActions->addAction(withClone);
	withClone->drop();

	cloneNode(1234, cloneActions);

	scene::ISceneNode* copy = newChild(holder, {source});
	ASSERT_NE(copy, nullptr);
	EXPECT_TRUE(copy->isVisible());
	EXPECT_FALSE(source->isVisible());
	EXPECT_STREQ(copy->getName(), "crate");
	expectNear(copy->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	// The exact new id is left open. What counts is that it is at least 10 and differs from the
	// source's; the child's copy must also differ from its new parent.
	EXPECT_GE(copy->getID(), 10);
	EXPECT_NE(copy->getID(), 1234);
	ASSERT_EQ(copy->getChildren().size(), 1u);
	scene::ISceneNode* childCopy = childAt(copy, 0);
	EXPECT_GE(childCopy->getID(), 10);
	EXPECT_NE(childCopy->getID(), 1235);
	EXPECT_NE(childCopy->getID(), copy->getID());
	// Looking up the old id still finds the original child. Had the copy kept 1235, two nodes
	// would answer to one id and references by id would be ambiguous.
	EXPECT_EQ(Smgr->getSceneNodeFromId(1235), child);

	// The copy's behaviour aims at the copies; the source's keeps its own ids.
	CListBehaviour* copied = listBehaviourOf(copy);
	ASSERT_NE(copied, nullptr);
	EXPECT_EQ(aimOf(copied->List, 0), copy->getID());
	EXPECT_EQ(aimOf(copied->List, 1), childCopy->getID());
	EXPECT_EQ(aimOf(copied->List, 2), 77);
	CListBehaviour* original = listBehaviourOf(source);
	EXPECT_EQ(aimOf(original->List, 0), 1234);
	EXPECT_EQ(aimOf(original->List, 1), 1235);

	// The list for the clone ran once with the copy as its current node.
	EXPECT_EQ(Log, std::vector<std::string>({"with clone"}));
	EXPECT_EQ(withClone->LastCurrentNode, copy);
	// Dropped last because withClone gave up its own reference above and lives through this list.
	// An earlier drop could leave LastCurrentNode to be read from a destroyed action.
	cloneActions->drop();
}

TEST_F(LifecycleActions, TheCopyCollidesWithItsOwnSelectorInTheWorldSelector)
{
	scene::IMesh* cube = Smgr->getGeometryCreator()->createCubeMesh();
	scene::IMeshSceneNode* source = Smgr->addMeshSceneNode(cube, nullptr, 40);
	cube->drop();
	// The last argument is the terrain flag. It is true for the source and false for the part
	// below it, so the checks on the copies show that each takes the flag of its own original.
	scene::ITriangleSelector* selector = createVindelTriangleSelector(Smgr, source->getMesh(), source, true);
	source->setTriangleSelector(selector);
	IVindelMetaTriangleSelector* world = createVindelMetaTriangleSelector();
	// Only the source's selector joins the world; those of the part and of the bare node stay out.
	// The count is therefore 1 before the clone and 2 after it.
	world->addTriangleSelector(selector);
	selector->drop();
	Context->setWorldSelector(world);
	// The pointer is used until the end of the test although its reference goes here, so Context
	// has to hold the world selector.
	world->drop();
	scene::IMeshSceneNode* part = Smgr->addMeshSceneNode(source->getMesh(), source, 42);
	scene::ITriangleSelector* partSelector = createVindelTriangleSelector(Smgr, part->getMesh(), part, false);
	part->setTriangleSelector(partSelector);
	partSelector->drop();
	scene::ISceneNode* bare = addNode(41);
	scene::ITriangleSelector* boxSelector =
	    createVindelBoundingBoxTriangleSelector(bare, core::aabbox3df(-1, -1, -1, 1, 1, 1), false);
	bare->setTriangleSelector(boxSelector);
	boxSelector->drop();

	cloneNode(40);
	scene::ISceneNode* copy = newChild(Smgr->getRootSceneNode(), {source, bare});
	ASSERT_NE(copy, nullptr);
	scene::ITriangleSelector* own = copy->getTriangleSelector();
	ASSERT_NE(own, nullptr);
	EXPECT_NE(own, selector);
	EXPECT_EQ(own->getTriangleCount(), selector->getTriangleCount());
	// A selector shared with the source, or built for it, would name the source here, and a hit on
	// the copy would be reported as a hit on the original.
	EXPECT_EQ(own->getSceneNodeForTriangle(0), copy);
	EXPECT_TRUE(isTerrainTriangleSelector(own));
	ASSERT_EQ(world->getSelectorCount(), 2u);
	EXPECT_EQ(world->getSelector(1), own);
	// The part below the copy answers for itself when picked, but stays out of the world, which a
	// deletion of the copy would not clean of it.
	ASSERT_EQ(copy->getChildren().size(), 1u);
	scene::ITriangleSelector* partOwn = childAt(copy, 0)->getTriangleSelector();
	ASSERT_NE(partOwn, nullptr);
	EXPECT_NE(partOwn, partSelector);
	EXPECT_EQ(partOwn->getSceneNodeForTriangle(0), childAt(copy, 0));
	EXPECT_FALSE(isTerrainTriangleSelector(partOwn));
	EXPECT_EQ(part->getTriangleSelector(), partSelector);

	// Deleting the copy takes its selector out of the world again.
	deleteNode(copy->getID(), 0);
	// The fixture's clock starts at 1000, so 1100 is past the deletion time of an action with no
	// delay.
	frameAt(1100);
	EXPECT_EQ(world->getSelectorCount(), 1u);
	EXPECT_EQ(source->getTriangleSelector(), selector);

	// A node of a kind whose geometry the clone cannot rebuild keeps no selector rather than the
	// source's, which would answer with the source node.
	cloneNode(41);
	// The same list of known nodes works again because the first copy has been deleted. If it were
	// still under the root there would be two unknown children and the result would be null.
	scene::ISceneNode* bareCopy = newChild(Smgr->getRootSceneNode(), {source, bare});
	ASSERT_NE(bareCopy, nullptr);
	EXPECT_EQ(bareCopy->getTriangleSelector(), nullptr);
	EXPECT_EQ(world->getSelectorCount(), 1u);
}

// The id walk pairs the children of source and copy by position. The source has 101, 102, 103 and
// the copy 101, 103, 102. The first pair matches and its copy gets a new id; the second pairs a
// plain node with a dummy transformation, so the walk stops there and the third pair is not
// reached.
TEST_F(LifecycleActions, AReorderedSubtreeStopsTheIdWalkAtTheFirstTypeMismatch)
{
	CSwappingNode* source = new CSwappingNode(Smgr->getRootSceneNode(), Smgr, 100);
	source->drop();
	addNode(101, core::vector3df(), source);
	addNode(102, core::vector3df(), source);
	// The third child needs a type unlike the second's, or the swap would go unnoticed and each id
	// would be given to the wrong copy.
	Smgr->addDummyTransformationSceneNode(source, 103);
	addListBehaviour(source, {101, 102, 103}, "source");

	cloneNode(100);
	scene::ISceneNode* copy = newChild(Smgr->getRootSceneNode(), {source});
	ASSERT_NE(copy, nullptr);
	ASSERT_EQ(copy->getChildren().size(), 3u);
	scene::ISceneNode* first = childAt(copy, 0);
	scene::ISceneNode* movedUp = childAt(copy, 1);
	scene::ISceneNode* movedDown = childAt(copy, 2);
	ASSERT_EQ(movedUp->getType(), scene::ESNT_DUMMY_TRANSFORMATION);
	EXPECT_GE(first->getID(), 10);
	EXPECT_NE(first->getID(), 101);
	// Both moved nodes keep the ids they were cloned with, since the walk ended before it gave
	// them new ones.
	EXPECT_EQ(movedUp->getID(), 103);
	EXPECT_EQ(movedDown->getID(), 102);

	CListBehaviour* copied = listBehaviourOf(copy);
	ASSERT_NE(copied, nullptr);
	EXPECT_EQ(aimOf(copied->List, 0), first->getID());
	// An id that got no replacement is not rewritten in the copied behaviour either, so the
	// references to 102 and 103 stay as they were.
	EXPECT_EQ(aimOf(copied->List, 1), 102);
	EXPECT_EQ(aimOf(copied->List, 2), 103);
}

// Takes one clone action through its record, remapping, createClone and attributes, looking each
// time at what happens to the nested list.
TEST_F(LifecycleActions, CloneRecordsCarryTheirListWhichClonesCopyAndRemappingLeavesAlone)
{
	std::vector<u8> record;
	IOrvAction* read = readActionRecord(
	    22,
	    [](CVindelSerializer& w)
	    {
		    w.writeS32(50);
		    w.writeBool(false);
		    w.writeS32(0);
		    // This field says whether a list chunk follows: 1 here, and 0 in the bare record
		    // further down, which reads back with a null list.
		    w.writeS32(1);
		    w.beginChunk(EVCT_ACTION_LIST);
		    w.beginChunk(EVCT_ACTION);
		    w.writeS32(0);
		    w.writeS32(0);
		    // The nested action aims at 50 too, the same id as the clone's own target. That way
		    // one remap call can show that the target changes and the nested list does not.
		    w.writeS32(50);
		    w.writeBool(false);
		    w.writeS32(0);
		    w.endChunk();
		    w.endChunk();
	    },
	    &record);
	COrvActionCloneSceneNode* clone = dynamic_cast<COrvActionCloneSceneNode*>(read);
	ASSERT_NE(clone, nullptr);
	EXPECT_EQ(clone->Target.SceneNodeId, 50);
	ASSERT_NE(clone->getCloneActions(), nullptr);
	ASSERT_EQ(clone->getCloneActions()->getActionCount(), 1);
	// Written again, the action must give the same bytes, nested chunks included.
	EXPECT_EQ(recordOf(clone), record);

	clone->remapReferencedNodeId(50, 60);
	EXPECT_EQ(clone->Target.SceneNodeId, 60);
	EXPECT_EQ(aimOf(clone->getCloneActions(), 0), 50);

	COrvActionCloneSceneNode* copy = static_cast<COrvActionCloneSceneNode*>(clone->createClone());
	ASSERT_NE(copy->getCloneActions(), nullptr);
	// createClone gives the copy a list object of its own, so changing the list of one action does
	// not reach the other.
	EXPECT_NE(copy->getCloneActions(), clone->getCloneActions());
	EXPECT_EQ(copy->getCloneActions()->getActionCount(), 1);
	EXPECT_EQ(copy->Target.SceneNodeId, 60);

	io::IAttributes* attributes = createAttributes();
	clone->serializeAttributes(attributes, Smgr);
	COrvActionCloneSceneNode* fromAttributes = new COrvActionCloneSceneNode();
	fromAttributes->deserializeAttributes(attributes, Smgr);
	// Attributes pass on the list itself and not a copy, so here both actions share one object,
	// unlike after createClone.
	EXPECT_EQ(fromAttributes->getCloneActions(), clone->getCloneActions());
	attributes->drop();
	fromAttributes->drop();
	copy->drop();
	// This also releases the object that read points to; both names stand for the same action and
	// the same single reference.
	clone->drop();

	IOrvAction* bare = readActionRecord(22,
	                                    [](CVindelSerializer& w)
	                                    {
		                                    w.writeS32(51);
		                                    w.writeBool(true);
		                                    w.writeS32(0);
		                                    w.writeS32(0);
	                                    });
	ASSERT_NE(bare, nullptr);
	EXPECT_EQ(static_cast<COrvActionCloneSceneNode*>(bare)->getCloneActions(), nullptr);
	EXPECT_TRUE(static_cast<COrvActionCloneSceneNode*>(bare)->Target.UseCurrentNode);
	bare->drop();
}

TEST_F(LifecycleActions, ADeletedNodeStaysForTheRestOfItsListAndGoesAtTheEndOfTheNextFrame)
{
	scene::ISceneNode* node = addNode(50);
	addListBehaviour(node, {}, "node");
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	COrvActionDeleteSceneNode* deletion = new COrvActionDeleteSceneNode();
	// The target is taken from the node given to execute() and not from an id.
	deletion->Target.UseCurrentNode = true;
	list->addAction(deletion);
	deletion->drop();
	CRecordingAction* sound = new CRecordingAction(5, &Log, "sound");
	bool foundAfterDelete = false;
	// Runs while the list is still executing, right after the deletion action, and records whether
	// the node can still be found by id. The captured locals outlive the list, which is dropped
	// within this test.
	sound->OnRun = [&]() { foundAfterDelete = Smgr->getSceneNodeFromId(50) == node; };
	list->addAction(sound);
	sound->drop();

	list->execute(node, Smgr);
	list->drop();
	EXPECT_TRUE(foundAfterDelete);
	EXPECT_EQ(Log, std::vector<std::string>({"sound"}));
	frame();
	EXPECT_EQ(Smgr->getSceneNodeFromId(50), node) << "the clock did not move within the frame";
	frameAt(1016);
	EXPECT_EQ(Smgr->getSceneNodeFromId(50), nullptr);
	EXPECT_EQ(Log, std::vector<std::string>({"sound", "node deleted"}));

	addNode(51);
	deleteNode(51, 1000);
	// The clock stands at 1016 when the deletion is queued, so with a delay of 1000 it falls due
	// at 2016. A frame at exactly 2016 still keeps the node; it goes once the time is past that,
	// at 2017.
	frameAt(2016);
	EXPECT_NE(Smgr->getSceneNodeFromId(51), nullptr);
	frameAt(2017);
	EXPECT_EQ(Smgr->getSceneNodeFromId(51), nullptr);
}

TEST_F(LifecycleActions, TwoDeletesOfOneNodeHoldTwoReferencesAndDeleteItOnce)
{
	scene::ISceneNode* node = addNode(50);
	addListBehaviour(node, {}, "node");
	// The test's own reference keeps the node alive after its deletion, so that its parent and
	// reference count can still be read.
	node->grab();
	const s32 references = node->getReferenceCount();
	deleteNode(50, 0);
	deleteNode(50, 0);
	EXPECT_EQ(Context->getDeletionQueueSize(), 2u);
	// Each queued deletion holds a reference of its own. Without the second one, the first entry
	// could destroy the node and leave the other with a dangling pointer.
	EXPECT_EQ(node->getReferenceCount(), references + 2);
	frameAt(1016);
	EXPECT_EQ(Context->getDeletionQueueSize(), 0u);
	EXPECT_EQ(node->getParent(), nullptr);
	// The queue's two references and the parent's are gone, which leaves the one taken by the
	// test. The behaviour also logs a single deletion, so the second entry did nothing more to the
	// node.
	EXPECT_EQ(node->getReferenceCount(), 1);
	EXPECT_EQ(Log, std::vector<std::string>({"node deleted"}));
	node->drop();

	// The root is the scene itself: deleting "the current node" of a list run for it does nothing.
	deleteNode(-1, 0, Smgr->getRootSceneNode());
	COrvActionDeleteSceneNode* current = new COrvActionDeleteSceneNode();
	current->Target.UseCurrentNode = true;
	run(current, Smgr->getRootSceneNode());
	EXPECT_EQ(Context->getDeletionQueueSize(), 0u);
}

TEST_F(LifecycleActions, RestartingReachesTheNodesBehavioursInOrderButNotItsChildren)
{
	scene::ISceneNode* node = addNode(50);
	addListBehaviour(node, {}, "first");
	addListBehaviour(node, {}, "second");
	// The child has the same kind of behaviour, so a restart that went down the tree would add
	// "child restart" to the log. Comparing the whole log also fixes the order and shows that each
	// behaviour restarts once.
	addListBehaviour(addNode(51, core::vector3df(), node), {}, "child");
	COrvActionRestartBehaviors* restart = new COrvActionRestartBehaviors();
	restart->Target.SceneNodeId = 50;
	run(restart);
	EXPECT_EQ(Log, std::vector<std::string>({"first restart", "second restart"}));
}

TEST_F(LifecycleActions, OnlyCamerasAreHandedToThePlayerAsTheNextActiveCamera)
{
	CVindelCameraSceneNode* camera = addCamera(60, core::vector3df(), core::vector3df(0.f, 0.f, 1.f));
	// A plain Irrlicht camera, to show that any camera node will do and not just the document's
	// own class. The last argument keeps it from becoming active when it is created.
	scene::ICameraSceneNode* stock =
	    Smgr->addCameraSceneNode(nullptr, core::vector3df(), core::vector3df(), 61, false);
	addNode(62);
	// The ids to be refused come first: 62 is no camera, and -1 and 99 name none. The two cameras
	// must then still arrive, in this order, with nothing before them.
	for (s32 id : {62, -1, 99, 60, 61})
	{
		COrvActionSetActiveCamera* choose = new COrvActionSetActiveCamera();
		choose->SceneNodeId = id;
		run(choose);
	}
	EXPECT_EQ(Control->Cameras, std::vector<scene::ICameraSceneNode*>({camera, stock}));
	EXPECT_NE(Smgr->getActiveCamera(), camera) << "the switch is the player's, after the frame";
}

TEST_F(LifecycleActions, CameraTargetsAreSetFromTheCameraOrAnotherNodeAndAnimatedOnTheTarget)
{
	CVindelCameraSceneNode* camera =
	    addCamera(60, core::vector3df(1.f, 2.f, 3.f), core::vector3df(9.f, 9.f, 9.f));
	addNode(61, core::vector3df(5.f, 0.f, 0.f));
	struct SCase
	{
		const char* Name;
		s32 Mode;
		core::vector3df Vector;
		s32 RelativeId;
		core::vector3df Expected;
	};
	// Worked through: mode 1 adds (0, 0, 10) to the camera at (1, 2, 3) and gives (1, 2, 13); mode
	// 2 adds (0, 1, 0) to node 61 at (5, 0, 0) and gives (5, 1, 0). A missing relative node or an
	// unknown mode leaves the target at (9, 9, 9).
	const SCase cases[] = {
	    {"fixed", 0, core::vector3df(0.f, 0.f, 10.f), -1, core::vector3df(0.f, 0.f, 10.f)},
	    {"from the camera", 1, core::vector3df(0.f, 0.f, 10.f), -1, core::vector3df(1.f, 2.f, 13.f)},
	    {"relative", 2, core::vector3df(0.f, 1.f, 0.f), 61, core::vector3df(5.f, 1.f, 0.f)},
	    {"relative missing", 2, core::vector3df(0.f, 1.f, 0.f), 99, core::vector3df(9.f, 9.f, 9.f)},
	    {"unknown mode", 7, core::vector3df(0.f, 1.f, 0.f), -1, core::vector3df(9.f, 9.f, 9.f)}};
	for (const SCase& c : cases)
	{
		// Reset before each case, so that a result left by the case before cannot pass for this
		// one, and an unchanged target can be recognised.
		camera->setTarget(core::vector3df(9.f, 9.f, 9.f));
		aimCamera(60, c.Mode, c.Vector, false, 1000, c.RelativeId);
		expectNear(camera->getTarget(), c.Expected, c.Name);
	}

	// With no time to spread the move over, the target is set at once and no animator is added.
	aimCamera(60, 0, core::vector3df(0.f, 0.f, 20.f), true, 0);
	expectNear(camera->getTarget(), core::vector3df(0.f, 0.f, 20.f), "animated without time");
	EXPECT_TRUE(camera->getAnimators().empty());

	aimCamera(60, 0, core::vector3df(0.f, 10.f, 20.f), true, 1000);
	ASSERT_NE(getAnimatorOfType(camera, EVBT_FLY_STRAIGHT), nullptr);
	// The move began at 1000 and lasts 1000 ms, so at 1500 half of the way from Y 0 to Y 10 is
	// done and the target is at 5.
	frameAt(1500);
	expectNear(camera->getTarget(), core::vector3df(0.f, 5.f, 20.f), "half way");
	expectNear(camera->getPosition(), core::vector3df(1.f, 2.f, 3.f), "the camera itself stays");
	frameAt(2000);
	expectNear(camera->getTarget(), core::vector3df(0.f, 10.f, 20.f), "arrived");
	// The animator has to leave the camera on arrival, or it would go on writing the target in
	// later frames.
	EXPECT_EQ(getAnimatorOfType(camera, EVBT_FLY_STRAIGHT), nullptr);

	// Node 62 has no target to aim. The action must leave it alone and not give it a fly animator,
	// which would move the node itself.
	scene::ISceneNode* plain = addNode(62);
	aimCamera(62, 0, core::vector3df(1.f, 1.f, 1.f), true, 1000);
	EXPECT_TRUE(plain->getAnimators().empty());
}

TEST_F(LifecycleActions, SceneRequestsGoToThePlayerByName)
{
	COrvActionSwitchToScene* toMenu = new COrvActionSwitchToScene();
	toMenu->SceneName = "Menu";
	run(toMenu);
	// The scene name is left at its default. No request must reach the player for it, which is why
	// Requests holds two entries after three actions.
	COrvActionReloadScene* reloadNothing = new COrvActionReloadScene();
	run(reloadNothing);
	COrvActionReloadScene* reloadLevel = new COrvActionReloadScene();
	reloadLevel->SceneName = "Level 1";
	run(reloadLevel);
	EXPECT_EQ(Control->Requests, std::vector<std::string>({"switch Menu", "reload Level 1"}));

	io::IAttributes* attributes = createAttributes();
	COrvActionSwitchToScene* named = new COrvActionSwitchToScene();
	named->SceneName = "Outside";
	named->serializeAttributes(attributes, Smgr);
	COrvActionReloadScene* reread = new COrvActionReloadScene();
	// Attributes written by a switch action are read by a reload action, so both must store the
	// scene under the same attribute name.
	reread->deserializeAttributes(attributes, Smgr);
	EXPECT_EQ(reread->SceneName, "Outside");
	reread->drop();
	named->drop();
	attributes->drop();
}

// Each case gives a record type, a function that writes its fields and a check on the action read
// from them. expectRecordsWrittenBack then compares what the action writes with the bytes it was
// read from.
TEST_F(LifecycleActions, RecordsReadAsDocumentsStoreThemAndWriteBackTheSame)
{
	const std::vector<SRecordCase> cases = {
	    {23,
	     [](CVindelSerializer& w)
	     {
		     w.writeS32(70);
		     w.writeBool(true);
		     w.writeS32(1500);
		     w.writeS32(0);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionDeleteSceneNode* d = dynamic_cast<COrvActionDeleteSceneNode*>(a);
		     ASSERT_NE(d, nullptr);
		     EXPECT_EQ(d->Target.SceneNodeId, 70);
		     EXPECT_TRUE(d->Target.UseCurrentNode);
		     EXPECT_EQ(d->DelayMs, 1500);
	     }},
	    {18,
	     [](CVindelSerializer& w)
	     {
		     w.writeS32(71);
		     w.writeBool(false);
		     w.writeS32(0);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionRestartBehaviors* r = dynamic_cast<COrvActionRestartBehaviors*>(a);
		     ASSERT_NE(r, nullptr);
		     EXPECT_EQ(r->Target.SceneNodeId, 71);
	     }},
	    {11,
	     [](CVindelSerializer& w)
	     {
		     // Unlike the records with a Target, this one has no flag for the current node: the id
		     // is followed directly by the closing number.
		     w.writeS32(72);
		     w.writeS32(0);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionSetActiveCamera* c = dynamic_cast<COrvActionSetActiveCamera*>(a);
		     ASSERT_NE(c, nullptr);
		     EXPECT_EQ(c->SceneNodeId, 72);
	     }},
	    {12,
	     [](CVindelSerializer& w)
	     {
		     w.writeS32(2);
		     w.writeS32(73);
		     w.writeBool(false);
		     w.writeVector3(core::vector3df(1.f, 2.f, 3.f));
		     // For the relative node the flag comes before the id, the reverse of the order used
		     // for the target just above. Swapping them would misread both.
		     w.writeBool(true);
		     w.writeS32(74);
		     w.writeS32(1);
		     w.writeS32(400);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionSetCameraTarget* t = dynamic_cast<COrvActionSetCameraTarget*>(a);
		     ASSERT_NE(t, nullptr);
		     EXPECT_EQ(t->TargetMode, 2);
		     EXPECT_EQ(t->Target.SceneNodeId, 73);
		     EXPECT_EQ(t->Vector, core::vector3df(1.f, 2.f, 3.f));
		     EXPECT_TRUE(t->Relative.UseCurrentNode);
		     EXPECT_EQ(t->Relative.SceneNodeId, 74);
		     EXPECT_TRUE(t->Animated);
		     EXPECT_EQ(t->TimeMs, 400);
	     }},
	    {12,
	     [](CVindelSerializer& w)
	     {
		     w.writeS32(0);
		     w.writeS32(73);
		     w.writeBool(false);
		     w.writeVector3(core::vector3df(1.f, 2.f, 3.f));
		     w.writeBool(false);
		     w.writeS32(-1);
		     // With 0 here the record ends and has no time field, so TimeMs keeps its default of
		     // 1000. Writing has to leave the time out as well, or the bytes would differ.
		     w.writeS32(0);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionSetCameraTarget* t = dynamic_cast<COrvActionSetCameraTarget*>(a);
		     ASSERT_NE(t, nullptr);
		     EXPECT_FALSE(t->Animated);
		     EXPECT_EQ(t->TimeMs, 1000);
	     }},
	    {10,
	     [](CVindelSerializer& w)
	     {
		     w.writeString("Second");
		     w.writeS32(0);
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionSwitchToScene* s = dynamic_cast<COrvActionSwitchToScene*>(a);
		     ASSERT_NE(s, nullptr);
		     EXPECT_EQ(s->SceneName, "Second");
	     }},
	    {20,
	     [](CVindelSerializer& w)
	     {
		     // Here the number comes before the name, while the record for switching scenes has
		     // the name first. The two layouts cannot share one reading order.
		     w.writeS32(0);
		     w.writeString("First");
	     },
	     [](IOrvAction* a)
	     {
		     COrvActionReloadScene* r = dynamic_cast<COrvActionReloadScene*>(a);
		     ASSERT_NE(r, nullptr);
		     EXPECT_EQ(r->SceneName, "First");
	     }}};
	// An ASSERT inside a check leaves only that lambda. This wrapper makes such a failure end the
	// test too.
	ASSERT_NO_FATAL_FAILURE(expectRecordsWrittenBack(cases, true));
}

TEST_F(LifecycleActions, RemappingFollowsEveryNodeReference)
{
	COrvActionSetCameraTarget* aim = new COrvActionSetCameraTarget();
	aim->Target.SceneNodeId = 20;
	// Both references hold the same id, so a single call has to change the two of them.
	aim->Relative.SceneNodeId = 20;
	aim->remapReferencedNodeId(20, 30);
	EXPECT_EQ(aim->Target.SceneNodeId, 30);
	EXPECT_EQ(aim->Relative.SceneNodeId, 30);
	// These actions never go through run(), so the test drops each of them itself.
	aim->drop();
	COrvActionSetActiveCamera* choose = new COrvActionSetActiveCamera();
	choose->SceneNodeId = 20;
	choose->remapReferencedNodeId(20, 31);
	EXPECT_EQ(choose->SceneNodeId, 31);
	choose->drop();
	COrvActionDeleteSceneNode* deletion = new COrvActionDeleteSceneNode();
	deletion->Target.SceneNodeId = 20;
	deletion->remapReferencedNodeId(20, 32);
	EXPECT_EQ(deletion->Target.SceneNodeId, 32);
	deletion->drop();
}
