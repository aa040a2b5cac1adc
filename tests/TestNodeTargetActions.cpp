// What every action with one target node does alike, whatever else it does: clones of its own,
// and nothing at all when the target cannot be found.

#include "tests/TestSceneActionsSupport.h"

#include <sstream>
#include <typeinfo>

#include "actions/COrvActionChangeSceneNodePosition.h"
#include "actions/COrvActionChangeSceneNodeRotation.h"
#include "actions/COrvActionChangeSceneNodeScale.h"
#include "actions/COrvActionChangeSceneNodeTexture.h"
#include "actions/COrvActionCloneSceneNode.h"
#include "actions/COrvActionDeleteSceneNode.h"
#include "actions/COrvActionMakeSceneNodeInvisible.h"
#include "actions/COrvActionPlayMovie.h"
#include "actions/COrvActionSetCameraTarget.h"
#include "actions/COrvActionSetOverlayText.h"
#include "actions/COrvActionSetSceneNodeAnimation.h"
#include "engine/CVindelSkinnedMesh.h"
#include "nodes/CVindel2DOverlayNode.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"

using namespace irr;
using namespace sceneactiontest;

namespace
{
// The ids differ so that a change to the wrong node can be told from a change to the right one:
// the second test has the target, the current node and a node outside the tree at the same time.
const s32 TARGET_ID = 42;
const s32 CURRENT_ID = 43;
const s32 REMOVED_ID = 44;

class NodeTargetActions : public SceneActionTest
{
protected:
	// The fixture is passed in because cases() is static and its lambdas capture nothing. The
	// returned node is held by its parent alone, so whoever needs it after remove() has to grab it
	// first.
	typedef std::function<scene::ISceneNode*(NodeTargetActions&, scene::ISceneNode* parent, s32 id)>
	    FNodeMaker;

	//! One type: settings away from its defaults aimed at TARGET_ID, and the kind of node it
	//! changes (none for an action that works without its target).
	struct SCase
	{
		// Passed to createActionByType and later expected from the clone's getType(). Set casts to
		// a fixed class without a check, so the number and that class have to be changed together.
		s32 Type;
		std::function<void(NodeTargetActions&, COrvNodeTargetAction*)> Set;
		FNodeMaker AddTarget;
	};

	static scene::ISceneNode* addEmpty(NodeTargetActions& test, scene::ISceneNode* parent, s32 id)
	{
		return test.Smgr->addEmptySceneNode(parent, id);
	}

	// The settings serve both tests: a value equal to the default would hide a clone that loses
	// it, and an effect that describe() cannot show would fail the last check of the second test.
	static std::vector<SCase> cases()
	{
		return {
		    {0,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     { static_cast<COrvActionMakeSceneNodeInvisible*>(a)->VisibilityMode = 0; },
		     &addEmpty},
		    {21,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     { static_cast<COrvActionMakeSceneNodeInvisible*>(a)->VisibilityMode = 0; },
		     &addEmpty},
		    {1,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     {
			     // Relative names a node that only the second test creates; in the first the id
			     // merely has to survive cloning. The 300 ms lie well inside the 1000 ms the
			     // second test lets pass before it looks.
			     COrvActionChangeSceneNodePosition* p = static_cast<COrvActionChangeSceneNodePosition*>(a);
			     p->Vector = core::vector3df(5.f, 6.f, 7.f);
			     p->MaxPosition = core::vector3df(8.f, 9.f, 10.f);
			     p->Relative.SceneNodeId = CURRENT_ID;
			     p->TimeMs = 300;
		     },
		     &addEmpty},
		    {2,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     {
			     COrvActionChangeSceneNodeRotation* r = static_cast<COrvActionChangeSceneNodeRotation*>(a);
			     r->Vector = core::vector3df(0.f, 90.f, 0.f);
			     r->TimeMs = 300;
		     },
		     &addEmpty},
		    {3,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     { static_cast<COrvActionChangeSceneNodeScale*>(a)->Vector = core::vector3df(2.f, 3.f, 4.f); },
		     &addEmpty},
		    {4,
		     [](NodeTargetActions& test, COrvNodeTargetAction* a)
		     {
			     // The driver owns the texture, so nothing is dropped here. The target is a cube
			     // because describe() lists textures by material, and an empty node has none.
			     static_cast<COrvActionChangeSceneNodeTexture*>(a)->setTexture(
			         test.Device->getVideoDriver()->addTexture(core::dimension2du(4, 4), "paint"));
		     },
		     [](NodeTargetActions& test, scene::ISceneNode* parent, s32 id) -> scene::ISceneNode*
		     { return test.Smgr->addCubeSceneNode(10.f, parent, id); }},
		    {9,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     {
			     COrvActionSetSceneNodeAnimation* s = static_cast<COrvActionSetSceneNodeAnimation*>(a);
			     s->AnimationName = COrvActionSetSceneNodeAnimation::NO_ANIMATION;
			     s->Loop = true;
		     },
		     [](NodeTargetActions& test, scene::ISceneNode* parent, s32 id) -> scene::ISceneNode*
		     { return test.addSkinned(parent, id); }},
		    {15,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     { static_cast<COrvActionSetOverlayText*>(a)->Text = "shown"; },
		     [](NodeTargetActions& test, scene::ISceneNode* parent, s32 id) -> scene::ISceneNode*
		     {
			     // The constructor hangs the node under parent, which takes a reference, so after
			     // the drop() the parent is the owner.
			     CVindel2DOverlayNode* overlay =
			         new CVindel2DOverlayNode(parent, test.Smgr, id, test.Smgr->getGUIEnvironment(), nullptr);
			     overlay->drop();
			     return overlay;
		     }},
		    {12,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     {
			     COrvActionSetCameraTarget* c = static_cast<COrvActionSetCameraTarget*>(a);
			     c->Vector = core::vector3df(1.f, 2.f, 3.f);
			     c->Relative.UseCurrentNode = true;
			     c->TimeMs = 300;
		     },
		     [](NodeTargetActions& test, scene::ISceneNode* parent, s32 id) -> scene::ISceneNode*
		     {
			     // The camera starts out looking at (0, 0, 9), and the last argument keeps it from
			     // becoming the active camera.
			     return test.Smgr->addCameraSceneNode(parent, core::vector3df(),
			                                          core::vector3df(0.f, 0.f, 9.f), id, false);
		     }},
		    {18, [](NodeTargetActions&, COrvNodeTargetAction*) {},
		     [](NodeTargetActions& test, scene::ISceneNode* parent, s32 id) -> scene::ISceneNode*
		     {
			     // The behaviour gets the fixture's Log and its node's id as text. describeScene()
			     // prints both the animator count and the Log, so a change to either shows.
			     scene::ISceneNode* node = addEmpty(test, parent, id);
			     CListBehaviour* behaviour = new CListBehaviour(nullptr, &test.Log, std::to_string(id));
			     node->addAnimator(behaviour);
			     behaviour->drop();
			     return node;
		     }},
		    {22,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     {
			     // The list is dropped once set, which leaves the action as its holder.
			     // attributesOf() leaves such lists out, since a clone's copy has another address.
			     COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
			     static_cast<COrvActionCloneSceneNode*>(a)->setCloneActions(list);
			     list->drop();
		     },
		     &addEmpty},
		    {23,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     { static_cast<COrvActionDeleteSceneNode*>(a)->DelayMs = 0; },
		     &addEmpty},
		    {25,
		     [](NodeTargetActions&, COrvNodeTargetAction* a)
		     {
			     // With no node maker the second test skips this type, so only its cloning is
			     // checked.
			     COrvActionPlayMovie* m = static_cast<COrvActionPlayMovie*>(a);
			     m->VideoFileName = "intro.mkv";
			     m->Looped = true;
			     m->MaterialIndex = 1;
			     COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
			     m->setErrorActions(list);
			     list->drop();
		     },
		     nullptr},
		};
	}

	//! A new action of the type from the lists' factory with the case's settings; the caller drops it.
	COrvNodeTargetAction* createAction(const SCase& c)
	{
		// The list serves only as a factory and is dropped at once; the created action carries a
		// reference of its own for the caller.
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		IOrvAction* created = list->createActionByType(c.Type);
		list->drop();
		COrvNodeTargetAction* action = dynamic_cast<COrvNodeTargetAction*>(created);
		// EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
		// cannot stand in a function that returns one. The callers assert on the null result
		// instead.
		EXPECT_NE(action, nullptr) << "type " << c.Type;
		if (!action)
		{
			if (created)
				created->drop();
			return nullptr;
		}
		action->Target.SceneNodeId = TARGET_ID;
		c.Set(*this, action);
		return action;
	}

	scene::ISceneNode* addSkinned(scene::ISceneNode* parent, s32 id)
	{
		// The two keys give the animation its length, frames 0 to 20, so they have to be added
		// before finalize(). After the drops the node holds the mesh and parent holds the node.
		CVindelSkinnedMesh* mesh = CVindelSkinnedMesh::create(Smgr);
		scene::ISkinnedMesh::SJoint* joint = mesh->addJoint(nullptr);
		mesh->addPositionKey(joint)->frame = 0.f;
		mesh->addPositionKey(joint)->frame = 20.f;
		mesh->finalize();
		CVindelAnimatedMeshSceneNode* node = new CVindelAnimatedMeshSceneNode(parent, Smgr, id);
		node->setMesh(mesh);
		mesh->drop();
		node->drop();
		return node;
	}

	//! Every attribute but nested lists, which clones copy rather than share, as name=text lines.
	std::string attributesOf(IOrvAction* action)
	{
		// Each line ends in a line break, which lets the first test search for "=anchor\n" and
		// match the end of a value, not just a part of it.
		io::IAttributes* attributes = createAttributes();
		action->serializeAttributes(attributes, Smgr);
		std::string text;
		for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
			if (attributes->getAttributeType(i) != io::EAT_USER_POINTER)
				text += std::string(attributes->getAttributeName(i)) + "=" +
				        attributes->getAttributeAsString(i).c_str() + "\n";
		attributes->drop();
		return text;
	}

	//! What an action can change in node and below it, one line a node.
	void describe(scene::ISceneNode* node, std::ostringstream& out)
	{
		// Works down the tree by recursion. The child count and the line for each child make added
		// and deleted nodes visible, while the casts below add what only some kinds of node have.
		const core::vector3df p = node->getPosition(), r = node->getRotation(), s = node->getScale();
		out << node->getID() << (node->isVisible() ? " shown" : " hidden") << " p" << p.X << "," << p.Y << ","
		    << p.Z << " r" << r.X << "," << r.Y << "," << r.Z << " s" << s.X << "," << s.Y << "," << s.Z
		    << " animators " << node->getAnimators().size();
		for (u32 i = 0; i < node->getMaterialCount(); ++i)
			out << " texture " << node->getMaterial(i).getTexture(0);
		if (scene::ICameraSceneNode* camera = dynamic_cast<scene::ICameraSceneNode*>(node))
			out << " looks at " << camera->getTarget().X << "," << camera->getTarget().Y << ","
			    << camera->getTarget().Z;
		if (scene::IAnimatedMeshSceneNode* animated = dynamic_cast<scene::IAnimatedMeshSceneNode*>(node))
			out << " frames " << animated->getStartFrame() << "-" << animated->getEndFrame();
		if (CVindel2DOverlayNode* overlay = dynamic_cast<CVindel2DOverlayNode*>(node))
			out << " text " << overlay->getText().c_str();
		out << " children " << node->getChildren().size() << "\n";
		for (scene::ISceneNode* child : node->getChildren())
			describe(child, out);
	}

	std::string describeScene(scene::ISceneNode* removed)
	{
		// The removed node has no parent, so a walk from the root would miss a change to it; it is
		// described separately.
		std::ostringstream out;
		describe(Smgr->getRootSceneNode(), out);
		out << "removed: ";
		describe(removed, out);
		for (const std::string& line : Log)
			out << line << "\n";
		return out.str();
	}
};
} // namespace

TEST_F(NodeTargetActions, ClonesAreActionsOfTheirOwnWithTheSameSettings)
{
	// One target serves all the cases, since nothing is executed in this test. Its name is what
	// the attribute text is later searched for.
	Smgr->addEmptySceneNode(nullptr, TARGET_ID)->setName("anchor");
	for (const SCase& c : cases())
	{
		COrvNodeTargetAction* action = createAction(c);
		ASSERT_NE(action, nullptr);
		const std::vector<u8> record = recordOf(action);
		const std::string attributes = attributesOf(action);
		// Two more references bring the count to 3. A clone that copied the counter along with the
		// fields would then start at 3 instead of 1.
		action->grab();
		action->grab();

		IOrvAction* clone = action->createClone();
		ASSERT_NE(clone, nullptr) << "type " << c.Type;
		EXPECT_EQ(clone->getReferenceCount(), 1) << "type " << c.Type;
		EXPECT_EQ(action->getReferenceCount(), 3) << "type " << c.Type;
		// Compares the exact classes: a clone made by a createClone() inherited from a base class
		// would fail here.
		EXPECT_TRUE(typeid(*clone) == typeid(*action)) << "type " << c.Type << ": " << typeid(*clone).name();
		EXPECT_EQ(clone->getType(), c.Type);

		// The clone outlives the original with nothing of it shared.
		action->drop();
		// Three drops match the creation and the two grabs, so the last one destroys the original
		// before the clone is compared with the saved record and text.
		action->drop();
		action->drop();
		EXPECT_EQ(recordOf(clone), record) << "type " << c.Type;
		EXPECT_EQ(attributesOf(clone), attributes) << "type " << c.Type;
		// Without this, two texts that both lack the target would pass as equal.
		EXPECT_NE(attributes.find("=anchor\n"), std::string::npos) << attributes;
		clone->drop();
	}
}

TEST_F(NodeTargetActions, WithoutItsTargetInTheSceneAnActionChangesNothing)
{
	for (const SCase& c : cases())
	{
		if (!c.AddTarget)
			continue;
		// Each case gets its own subtree, so removing the stage at the end clears the case away.
		scene::ISceneNode* stage = Smgr->addEmptySceneNode();
		scene::ISceneNode* current = Smgr->addEmptySceneNode(stage, CURRENT_ID);
		c.AddTarget(*this, stage, TARGET_ID);
		scene::ISceneNode* removed = c.AddTarget(*this, stage, REMOVED_ID);
		// The parent holds the only reference; without the grab, remove() would destroy the node.
		removed->grab();
		removed->remove();
		COrvNodeTargetAction* action = createAction(c);
		ASSERT_NE(action, nullptr);
		const std::string before = describeScene(removed);

		// The target is in the scene for these two calls, yet a missing current node or a missing
		// scene manager must be enough to stop the action.
		action->execute(nullptr, Smgr);
		action->execute(current, nullptr);
		// No node has id 77, and REMOVED_ID belongs to a node outside the tree. -1 is Irrlicht's
		// default id, which the stage itself has, so a literal search for it would find a node.
		for (s32 id : {77, REMOVED_ID, -1})
		{
			action->Target.SceneNodeId = id;
			action->execute(current, Smgr);
		}
		action->Target.UseCurrentNode = true;
		action->execute(nullptr, Smgr);
		// Later than any due deletion.
		frameAt(Device->getTimer()->getTime() + 1000);
		EXPECT_EQ(describeScene(removed), before) << "type " << c.Type;

		// The counter-check: the same action, aimed at a node that exists, has to alter the
		// description. Otherwise the equality above could hold merely because the effect is not
		// described.
		action->Target.SceneNodeId = TARGET_ID;
		action->Target.UseCurrentNode = false;
		action->execute(current, Smgr);
		frameAt(Device->getTimer()->getTime() + 1000);
		EXPECT_NE(describeScene(removed), before) << "type " << c.Type << " changes a target it finds";

		action->drop();
		removed->drop();
		stage->remove();
		Log.clear();
	}
}
