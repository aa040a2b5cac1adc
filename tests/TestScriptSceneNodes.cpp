// The scene node functions of the script API, run as JavaScript by the player's own engine in a
// scene read from a document: finding and walking nodes, the valid-node test, properties, removal
// through the deletion queue, clones, animated meshes, line tests, cameras, physics and game
// characters, with their exact messages.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "engine/CVindelSkinnedMesh.h"
#include "engine/IVindelAnimatorExtras.h"
#include "engine/VindelBehaviourTypes.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/CVindelBillboardSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelDummyTransformationSceneNode.h"
#include "nodes/CVindelLightSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "physics/IPhysicsSimulation.h"
#include "scripting/CKavrinServices.h"
#include "behaviours/CVindelAnimatorGameAI.h"
#include "scripting/IVindelAICommandSupport.h"
#include "scripting/IVindelPhysicsVelocitySupport.h"
#include "tests/ScriptTestSupport.h"
#include "tests/TestScriptSceneNodesSupport.h"

using namespace irr;
using namespace scriptscenetest;

namespace
{
// Names a freshly made node and gives up the creation reference. The parent passed to the node's
// constructor already holds its own reference, so the returned pointer stays usable for chained
// calls as long as the node is in the tree. A node made without a parent would be deleted by the
// drop.
template <class T> T* named(T* node, const c8* name)
{
	node->setName(name);
	node->drop();
	return node;
}

//! root: "box" (a collidable cube of side 10 at the origin, id 20) with "boxChild" (21); "twin"
//! (22) with a child also named "twin" (23); "hidden" (an invisible billboard, 24); "lamp" (25);
//! "eye" (the active camera, 26, looking at the box from -Z) and "side" (a passive camera, 27).
void buildNodeScene(scene::ISceneManager* smgr)
{
	// The nodes join the root's child list in the order of their construction, and the test of
	// orvGetChildSceneNode counts on it: box is child 0 and twin is child 1.
	scene::ISceneNode* root = smgr->getRootSceneNode();
	CVindelMeshSceneNode* box = named(new CVindelMeshSceneNode(root, smgr, 20), "box");
	scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh(core::vector3df(10.f, 10.f, 10.f));
	box->setOwnedMesh(cube);
	// createCubeMesh hands its caller a reference, which is released here once the box has been
	// given the mesh. The local pointer is not used after this.
	cube->drop();
	named(new CVindelDummyTransformationSceneNode(box, smgr, 21), "boxChild");
	CVindelDummyTransformationSceneNode* twin =
	    named(new CVindelDummyTransformationSceneNode(root, smgr, 22), "twin");
	// Sharing the parent's name makes the lookup by name ambiguous on purpose. A depth first walk
	// meets the parent, 22, before the child, 23, so the Id it returns shows which way the tree
	// was searched.
	named(new CVindelDummyTransformationSceneNode(twin, smgr, 23), "twin");
	named(new CVindelBillboardSceneNode(root, smgr, 24), "hidden")->setVisible(false);
	named(new CVindelLightSceneNode(root, smgr, 25, core::vector3df(0.f, 50.f, 0.f)), "lamp");
	named(new CVindelCameraSceneNode(root, smgr, 26, core::vector3df(0.f, 0.f, -50.f), core::vector3df()),
	      "eye")
	    ->setActive(true);
	named(new CVindelCameraSceneNode(root, smgr, 27, core::vector3df(50.f, 0.f, 0.f), core::vector3df()),
	      "side");
}

//! A behaviour of a chosen type that notes restarts, velocities and character commands.
class CNotingBehaviour : public scene::ISceneNodeAnimator,
                         public IVindelAnimatorExtras,
                         public IVindelPhysicsVelocitySupport,
                         public IVindelAICommandSupport
{
public:
	// Keeps the type as a plain number, so that one class can stand for a collision response, a
	// timer, a rigid body or a game character, depending on the EVBT value passed in.
	explicit CNotingBehaviour(s32 type) : Type(type) {}
	// Leaves the node alone, so that a change of its position in a test comes from the script call
	// and not from this behaviour.
	void animateNode(scene::ISceneNode*, u32) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		// The cast lets the player's own behaviour types pass through the engine's enumeration,
		// which is how code that goes through a node's animators can tell them apart.
		return scene::ESCENE_NODE_ANIMATOR_TYPE(Type);
	}
	void restart() override { Notes.push_back("restart"); }
	void setPhysicsVelocity(const core::vector3df& velocity) override { Velocities.push_back(velocity); }
	// Restarts and all three character commands go into the same list, so comparing it checks
	// their order as well as their number.
	void cancelCommand(scene::ISceneNode* node) override { Notes.push_back("cancel " + name(node)); }
	void moveTo(scene::ISceneNode* node, const core::vector3df& point) override
	{
		// The note names the node only. The target goes into Points, so a test of a move has to
		// compare both lists.
		Notes.push_back("moveto " + name(node));
		Points.push_back(point);
	}
	void attack(scene::ISceneNode* node, scene::ISceneNode* enemy) override
	{
		Notes.push_back("attack " + name(node) + " " + name(enemy));
	}

	s32 Type;
	std::vector<std::string> Notes;
	std::vector<core::vector3df> Velocities;
	std::vector<core::vector3df> Points;

private:
	// A null node is written as "none", so a command that arrives without its enemy shows up in
	// the notes instead of crashing the test.
	static std::string name(scene::ISceneNode* node) { return node ? node->getName() : "none"; }
};

//! Borrowed; a new noting behaviour of that type on node.
CNotingBehaviour* addNotingBehaviour(scene::ISceneNode* node, s32 type)
{
	// The node takes its own reference in addAnimator, after which the creation reference is
	// dropped. The returned pointer therefore lives only as long as the behaviour stays on the
	// node.
	CNotingBehaviour* behaviour = new CNotingBehaviour(type);
	node->addAnimator(behaviour);
	behaviour->drop();
	return behaviour;
}

//! A node with attributes of kinds the script API does not convert.
class CAreaNode : public scene::ISceneNode
{
public:
	// The fixed id 40 lies outside the 20 to 27 used by the built scene, so lookups by id stay
	// unambiguous.
	CAreaNode(scene::ISceneNode* parent, scene::ISceneManager* smgr) : ISceneNode(parent, smgr, 40) {}
	void render() override {}
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override
	{
		// The base class writes the ordinary attributes first, so this node still has its name and
		// the other usual properties. The rectangle and the dimension are added after them.
		ISceneNode::serializeAttributes(out, options);
		out->addRect("Area", core::rect<s32>(1, 2, 3, 4));
		out->addDimension2d("Extent", core::dimension2du(5, 6));
	}
	core::aabbox3df Box;
};

// Adds the node scene and a typed form of evaluate to the shared fixture. A test calls
// startNodeScene first, because the script calls and the node lookups need the running player and
// its scene.
class ScriptSceneNodes : public ScriptSceneTest
{
protected:
	// The scene is built, written as a document and then started from it. The nodes a test sees
	// are thus the ones read back, and have to be looked up by name or id instead of being kept
	// from the builder.
	void startNodeScene() { start(writeSceneDocument(&buildNodeScene)); }
	//! "kind value" of what the expression gives.
	std::string describe(const std::string& expression)
	{
		// The inner function takes the value as a parameter, so the expression runs once although
		// both its type and its text are used. The number 22 gives "number 22", no result gives
		// "undefined undefined", and an empty text gives "string " with the space left at the end.
		return evaluate("(function(v) { return typeof v + ' ' + v; })(" + expression + ")");
	}
};
} // namespace

TEST_F(ScriptSceneNodes, NodesAreFoundByNameIdAndPositionInTheTree)
{
	startNodeScene();
	const std::pair<const c8*, const c8*> cases[] = {
	    // A name used twice gives the first node met depth first from the root.
	    {"orvGetSceneNodeProperty(orvGetSceneNodeFromName('twin'), 'Id')", "number 22"},
	    {"orvGetSceneNodeFromName('nobody')", "undefined undefined"},
	    {"orvGetSceneNodeFromName()", "undefined undefined"},
	    {"orvGetSceneNodeProperty(orvGetSceneNodeFromId(24), 'Name')", "string hidden"},
	    {"orvGetSceneNodeFromId(999)", "undefined undefined"},
	    {"orvGetSceneNodeFromId()", "undefined undefined"},
	    {"orvGetSceneNodeChildCount(orvGetSceneNodeFromName('box'))", "number 1"},
	    {"orvGetSceneNodeProperty(orvGetChildSceneNode(orvGetRootSceneNode(), 1), 'Name')", "string twin"},
	    {"orvGetSceneNodeProperty(orvGetChildSceneNode(orvGetSceneNodeFromName('twin'), 0), 'Id')",
	     "number 23"},
	    // Two lookups of one node give two wrapper objects.
	    {"orvGetSceneNodeFromName('box') == orvGetSceneNodeFromName('box')", "boolean false"},
	    {"orvGetSceneNodeType(orvGetSceneNodeFromName('box'))", "string "},
	};
	for (const auto& c : cases)
		EXPECT_EQ(describe(c.first), c.second) << c.first;
	// The root's children in list order, then the engine's names for its own node types.
	EXPECT_EQ(evaluate("orvGetSceneNodeChildCount(orvGetRootSceneNode())"),
	          std::to_string(scene()->getRootSceneNode()->getChildren().size()));
	// Added only after the children were counted. A null parent means the root, so this plain
	// engine node becomes one more child there, and its type has the name "empty" where the box
	// above has an empty one.
	scene()->addEmptySceneNode(nullptr, 41)->setName("stock");
	EXPECT_EQ(describe("orvGetSceneNodeType(orvGetSceneNodeFromName('stock'))"), "string empty");
	// Lookups that find nothing, or are called without an argument, answer undefined silently.
	// takeLog hands over the messages since its last call, so checking here also clears the way
	// for the two expected below.
	EXPECT_EQ(takeLog(), std::vector<std::string>());

	// An index equal to the child count, or below zero, is refused.
	EXPECT_EQ(describe("orvGetChildSceneNode(orvGetSceneNodeFromName('box'), 1)"), "undefined undefined");
	// The box has one child, so 0 is its only valid index. This case and the one before it each
	// log one message, which makes the two equal entries compared next.
	EXPECT_EQ(describe("orvGetChildSceneNode(orvGetSceneNodeFromName('box'), -1)"), "undefined undefined");
	EXPECT_EQ(takeLog(), std::vector<std::string>(2, "Could not get child, provided index is invalid."));
}

TEST_F(ScriptSceneNodes, WrongCountsAndInvalidNodesGiveTheirMessagesAndNoResult)
{
	startNodeScene();
	// An empty object is the simplest invalid node: it can be passed like a wrapper but has no
	// scene node behind it. The three variables keep the calls in the table short.
	ASSERT_TRUE(
	    run("var box = orvGetSceneNodeFromName('box'); var root = orvGetRootSceneNode(); var bad = {};"));
	// Too many arguments are refused like too few. For orvSetSceneNodeProperty, three arguments
	// give one value and five give three numbers, so the call with four falls between the two and
	// counts as wrong.
	const std::pair<const c8*, const c8*> cases[] = {
	    {"orvGetSceneNodeChildCount()", "Could not get child count, wrong amount of parameters."},
	    {"orvGetSceneNodeChildCount(bad)", "Could not get child count, provided scene node is invalid."},
	    {"orvGetChildSceneNode(root)", "Could not get child, wrong amount of parameters."},
	    {"orvGetChildSceneNode(bad, 0)", "Could not get child, provided scene node is invalid."},
	    {"orvSetSceneNodeParent(box)", "Could not change parent, wrong amount of parameters."},
	    {"orvSetSceneNodeParent(bad, root)", "Could not change parent, provided scene node is invalid."},
	    {"orvSetSceneNodeParent(box, bad)", "Could not change parent, provided scene node is invalid."},
	    {"orvRemoveSceneNode()", "Could not remove node, wrong amount of parameters."},
	    {"orvRemoveSceneNode(bad)", "Could not remove node, provided scene node is invalid."},
	    {"orvGetSceneNodeType(box, 1)", "Could not get scene node type, wrong amount of parameters."},
	    {"orvGetSceneNodeType(bad)", "Could not get scene node type, provided scene node is invalid."},
	    {"orvGetSceneNodeProperty(box)", "Could get property, wrong amount of parameters."},
	    {"orvGetSceneNodeProperty(bad, 'Name')", "Could not get property, provided scene node is invalid."},
	    {"orvSetSceneNodeProperty(box, 'Name')", "Could not set property, wrong amount of parameters."},
	    {"orvSetSceneNodeProperty(box, 'Position', 1, 2)",
	     "Could not set property, wrong amount of parameters."},
	    {"orvSetSceneNodeProperty(bad, 'Name', 'x')",
	     "Could not set property, provided scene node is invalid."},
	    {"orvSetSceneNodePositionWithoutCollision(box, 1, 2)",
	     "Could not set property, wrong amount of parameters."},
	    {"orvSetSceneNodePositionWithoutCollision(bad, 1, 2, 3)",
	     "Could not set property, provided scene node is invalid."},
	    {"orvSetSceneNodeAnimation(box)", "Could not set animation, wrong amount of parameters."},
	    {"orvSetSceneNodeAnimationLoop(box, true, 1)",
	     "Could not set animation, wrong amount of parameters."},
	    {"orvSetSceneNodeAnimationSpeed()", "Could not set animation, wrong amount of parameters."},
	    {"orvSetSceneNodeAnimation(bad, 'All')", "Could not set animation, provided scene node is invalid."},
	    {"orvSetSceneNodeAnimationLoop(bad, true)",
	     "Could not set animation, provided scene node is invalid."},
	    {"orvSetSceneNodeAnimationSpeed(bad, 5)", "Could not set animation, provided scene node is invalid."},
	};
	for (const auto& c : cases)
	{
		// The expected result is picked by a part of the function's name.
		// "orvGetSceneNodeChildCount(bad)" contains "ChildCount" and must give "number 0", while
		// "orvSetSceneNodeProperty(box, 'Name')" matches neither part and must give nothing.
		const std::string call = c.first;
		// The child count answers 0 after its errors, the property getter false; the rest nothing.
		const std::string expected = call.find("ChildCount") != std::string::npos ? "number 0"
		                             : call.find("GetSceneNodeProperty") != std::string::npos
		                                 ? "boolean false"
		                                 : "undefined undefined";
		EXPECT_EQ(describe(call), expected) << call;
		// The list must hold exactly one entry, so a call that reported both a wrong count and an
		// invalid node would fail here.
		EXPECT_EQ(takeLog(), std::vector<std::string>{c.second}) << c.first;
	}
	// The refused calls named the box as the node to move, rename or remove, so its parent and
	// name are checked for having stayed as they were.
	EXPECT_EQ(node("box")->getParent(), scene()->getRootSceneNode());
	EXPECT_STREQ(node("box")->getName(), "box");
}

TEST_F(ScriptSceneNodes, OnlyNodesOfTheCurrentSceneTreeAreValid)
{
	startNodeScene();
	IScriptEngine* engine = Player->getScriptEngine();
	// A node of another scene manager, reached while the engine looked at that scene.
	scene::ISceneManager* other = Player->getDevice()->getSceneManager();
	// If both were the same manager, the node made below would belong to the current scene and the
	// test would prove nothing.
	ASSERT_NE(other, scene());
	other->addEmptySceneNode(nullptr, 30)->setName("foreign");
	// The lookup searches the scene the engine is set to, so the engine has to point at the other
	// manager while the wrapper is made. It is set back before the checks, which is what turns the
	// node into a foreign one.
	engine->setSceneManager(other);
	ASSERT_TRUE(run("var foreign = orvGetSceneNodeFromName('foreign');"));
	engine->setSceneManager(scene());
	// A node removed from the tree but still alive, held here.
	scene::ISceneNode* detached = node("boxChild");
	// remove() makes the parent give up its reference, which could delete the node. The extra
	// reference keeps it alive, so the wrapper points to a real node that is merely outside the
	// tree. The drop at the end of the test balances it.
	detached->grab();
	// The wrapper has to be made before the removal, since a lookup by name no longer finds the
	// node once it has left the tree.
	ASSERT_TRUE(run("var detached = orvGetSceneNodeFromName('boxChild');"));
	detached->remove();
	// A camera wrapper without a camera.
	scene::ICameraSceneNode* camera = scene()->getActiveCamera();
	// The camera stays in the tree while it is not active, so the pointer kept above is still good
	// when it is put back two lines further on.
	scene()->setActiveCamera(nullptr);
	ASSERT_TRUE(run("var noCamera = orvGetActiveCamera();"));
	scene()->setActiveCamera(camera);
	ASSERT_EQ(takeLog(), std::vector<std::string>());

	// The plain values belong to the same rule. Even 'box', the name of an existing node, is no
	// node itself.
	for (const c8* wrapper : {"foreign", "detached", "noCamera", "undefined", "null", "5", "'box'"})
	{
		// None of these nodes has children, so 0 would also be an honest count. Only the message
		// checked next shows that the node was refused.
		EXPECT_EQ(evaluate(std::string("orvGetSceneNodeChildCount(") + wrapper + ")"), "0") << wrapper;
		EXPECT_EQ(takeLog(),
		          std::vector<std::string>{"Could not get child count, provided scene node is invalid."})
		    << wrapper;
	}
	// The foreign node is still alive in its own manager, so it was refused for its scene and not
	// because it had been deleted.
	EXPECT_EQ(other->getSceneNodeFromName("foreign")->getChildren().size(), 0u);
	detached->drop();
}

TEST_F(ScriptSceneNodes, ARemovedNodeStaysUntilTheEndOfTheNextFrameAndItsWrapperIsThenRefused)
{
	startNodeScene();
	// Sets the virtual clock to a known time before the removal, so that the next drawing can be
	// made at exactly the time the node was queued.
	frameAt(1000);
	ASSERT_TRUE(run("var gone = orvGetSceneNodeFromName('box'); orvRemoveSceneNode(gone);"));
	// Still there for the rest of the script and through a drawing at the same virtual time.
	EXPECT_EQ(describe("orvGetSceneNodeChildCount(orvGetSceneNodeFromName('box'))"), "number 1");
	// The clock has not moved since the removal, so this drawing must leave the node and its child
	// in place.
	frameAt(1000);
	EXPECT_NE(node("box"), nullptr);
	EXPECT_EQ(node("boxChild")->getParent(), node("box"));
	// Gone at the end of the first drawing after the clock moved, with its subtree.
	frameAt(1016);
	EXPECT_EQ(node("box"), nullptr);
	EXPECT_EQ(node("boxChild"), nullptr);
	EXPECT_EQ(describe("orvGetSceneNodeFromName('box')"), "undefined undefined");
	EXPECT_EQ(takeLog(), std::vector<std::string>());
	// The script variable outlives its node. Functions given such a wrapper must notice that the
	// node is gone and refuse it with the usual message for an invalid one.
	EXPECT_EQ(describe("orvGetSceneNodeChildCount(gone)"), "number 0");
	EXPECT_EQ(describe("orvRemoveSceneNode(gone)"), "undefined undefined");
	EXPECT_EQ(takeLog(),
	          (std::vector<std::string>{"Could not get child count, provided scene node is invalid.",
	                                    "Could not remove node, provided scene node is invalid."}));

	// The root is the scene itself and stays.
	ASSERT_TRUE(run("orvRemoveSceneNode(orvGetRootSceneNode());"));
	// Moves the clock on and draws once, which gives the deletion queue its chance to act on the
	// root.
	frameAt(1100);
	EXPECT_EQ(describe("orvGetSceneNodeChildCount(orvGetRootSceneNode()) > 0"), "boolean true");
	EXPECT_NE(node("eye"), nullptr);
}

TEST_F(ScriptSceneNodes, ParentsChangeOnlyToNodesOutsideTheMovedSubtree)
{
	startNodeScene();
	// This valid move also prepares the first refused one: hidden is now the parent of boxChild
	// and can no longer go below it.
	ASSERT_TRUE(run(
	    "orvSetSceneNodeParent(orvGetSceneNodeFromName('boxChild'), orvGetSceneNodeFromName('hidden'));"));
	EXPECT_EQ(node("boxChild")->getParent(), node("hidden"));
	EXPECT_EQ(takeLog(), std::vector<std::string>());
	// Below itself or its own child the node would leave the tree as a cycle.
	for (const c8* code :
	     {"orvSetSceneNodeParent(orvGetSceneNodeFromName('hidden'), orvGetSceneNodeFromName('boxChild'));",
	      "orvSetSceneNodeParent(orvGetSceneNodeFromName('hidden'), orvGetSceneNodeFromName('hidden'));",
	      "orvSetSceneNodeParent(orvGetRootSceneNode(), orvGetSceneNodeFromName('box'));"})
	{
		ASSERT_TRUE(run(code));
		EXPECT_EQ(takeLog(),
		          std::vector<std::string>{"Could not change parent, provided scene node is invalid."})
		    << code;
	}
	// Each refusal must come before the tree is touched, so both nodes still hang directly below
	// the root.
	EXPECT_EQ(node("hidden")->getParent(), scene()->getRootSceneNode());
	EXPECT_EQ(node("box")->getParent(), scene()->getRootSceneNode());
}

TEST_F(ScriptSceneNodes, PropertiesAreReadByTheirAttributeKind)
{
	startNodeScene();
	// Added directly to the running scene after the start, so this test class never has to be
	// written to a document or read from one.
	CAreaNode* area = new CAreaNode(scene()->getRootSceneNode(), scene());
	area->setName("area");
	area->drop();
	// The engine's own billboard has the 8-bit colours.
	scene()
	    ->addBillboardSceneNode(nullptr, core::dimension2df(4.f, 4.f), core::vector3df(), 43)
	    ->setName("board");
	// These numbers have exact float values, so the text of the vector is "(1.5, -2, 3)" without
	// rounding digits.
	node("box")->setPosition(core::vector3df(1.5f, -2.f, 3.f));
	struct SCase
	{
		const c8* Node;
		const c8* Property;
		const c8* Result;
	};
	// The two colour kinds keep their own ranges: white is (1, 1, 1) on the lamp and (255, 255,
	// 255) on the board. A rectangle or a dimension exists but cannot be converted, which gives
	// false without a message.
	const SCase cases[] = {
	    {"box", "Name", "string box"},
	    {"box", "Id", "number 20"},
	    {"box", "Position", "object (1.5, -2, 3)"},
	    {"hidden", "Visible", "boolean false"},
	    {"box", "Collision", "boolean true"},
	    {"eye", "FarPlane", "number 3000"},
	    {"lamp", "Color", "object (1, 1, 1)"},
	    {"board", "Shade_Top", "object (255, 255, 255)"},
	    {"area", "Area", "boolean false"},
	    {"area", "Extent", "boolean false"},
	};
	for (const SCase& c : cases)
		EXPECT_EQ(describe(std::string("orvGetSceneNodeProperty(orvGetSceneNodeFromName('") + c.Node +
		                   "'), '" + c.Property + "')"),
		          c.Result)
		    << c.Node << " " << c.Property;
	EXPECT_EQ(
	    describe("orvGetSceneNodeProperty(orvGetSceneNodeFromName('box'), 'Position') instanceof vector3d"),
	    "boolean true");
	EXPECT_EQ(takeLog(), std::vector<std::string>());

	// The result is false, the same as for a kind that is not converted. The message is the only
	// sign that the name is unknown, so a script cannot tell the two apart by the value.
	EXPECT_EQ(describe("orvGetSceneNodeProperty(orvGetSceneNodeFromName('box'), 'Nope')"), "boolean false");
	EXPECT_EQ(takeLog(), std::vector<std::string>{"Property does not exist: Nope"});
}

TEST_F(ScriptSceneNodes, PropertiesAreWrittenFromThreeNumbersOrFromTheTextOfTheValue)
{
	startNodeScene();
	ASSERT_TRUE(run("var box = orvGetSceneNodeFromName('box');"
	                "orvSetSceneNodeProperty(box, 'Position', 1, 2, 3);"));
	EXPECT_EQ(node("box")->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	// One vector object goes through its text form.
	ASSERT_TRUE(run("orvSetSceneNodeProperty(box, 'Rotation', new vector3d(10, 20, 30));"));
	EXPECT_EQ(node("box")->getRotation(), core::vector3df(10.f, 20.f, 30.f));
	// The boolean is passed on as the text "false", which has to be read back as false and not as
	// true for being a text that is not empty.
	ASSERT_TRUE(run("orvSetSceneNodeProperty(box, 'Visible', false);"));
	EXPECT_FALSE(node("box")->isVisible());
	// Three numbers for a kind that is no vector or colour: the first one's text.
	ASSERT_TRUE(run("orvSetSceneNodeProperty(box, 'Name', 7, 8, 9);"));
	// The box is now called "7", so from here on it is looked up by its id. The script's variable
	// still works, because it holds the node and not the name.
	EXPECT_STREQ(scene()->getSceneNodeFromId(20)->getName(), "7");
	// Colours from three numbers: float colours divide by 255, 8-bit colours keep the low byte.
	scene()
	    ->addBillboardSceneNode(nullptr, core::dimension2df(4.f, 4.f), core::vector3df(), 43)
	    ->setName("board");
	// For the lamp, 255, 0 and 51 become 1, 0 and 51 / 255 = 0.2. For the board, 300 keeps its low
	// byte, 300 - 256 = 44, while 20 and 30 fit as they are.
	ASSERT_TRUE(run("orvSetSceneNodeProperty(orvGetSceneNodeFromName('lamp'), 'Color', 255, 0, 51);"
	                "orvSetSceneNodeProperty(orvGetSceneNodeFromName('board'), 'Shade_Top', 300, 20, 30);"));
	const video::SColorf diffuse =
	    static_cast<scene::ILightSceneNode*>(node("lamp"))->getLightData().DiffuseColor;
	EXPECT_FLOAT_EQ(diffuse.r, 1.f);
	EXPECT_FLOAT_EQ(diffuse.g, 0.f);
	EXPECT_FLOAT_EQ(diffuse.b, 0.2f);
	// The script gives no alpha, so the colour has to come out opaque: 1 here and 255 in the 8-bit
	// colour below.
	EXPECT_FLOAT_EQ(diffuse.a, 1.f);
	video::SColor top, bottom;
	static_cast<scene::IBillboardSceneNode*>(node("board"))->getColor(top, bottom);
	EXPECT_EQ(top, video::SColor(255, 44, 20, 30));
	// Every other attribute is applied again unchanged.
	EXPECT_EQ(scene()->getSceneNodeFromId(20)->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_EQ(takeLog(), std::vector<std::string>());

	ASSERT_TRUE(run("orvSetSceneNodeProperty(box, 'Nope', 1);"));
	EXPECT_EQ(takeLog(), std::vector<std::string>{"Property does not exist: Nope"});
}

TEST_F(ScriptSceneNodes, APositionSetWithoutCollisionRestartsOnlyTheCollisionResponses)
{
	startNodeScene();
	scene::ISceneNode* box = node("box");
	CNotingBehaviour* response = addNotingBehaviour(box, EVBT_COLLISION_RESPONSE);
	CNotingBehaviour* timer = addNotingBehaviour(box, EVBT_TIMER);
	// The second response comes after the timer, so the test fails if the search for behaviours
	// stops at the first match.
	CNotingBehaviour* second = addNotingBehaviour(box, EVBT_COLLISION_RESPONSE);
	ASSERT_TRUE(run("orvSetSceneNodePositionWithoutCollision(orvGetSceneNodeFromName('box'), 4, 5, 6);"));
	EXPECT_EQ(response->Notes, std::vector<std::string>{"restart"});
	EXPECT_EQ(second->Notes, std::vector<std::string>{"restart"});
	EXPECT_EQ(timer->Notes, std::vector<std::string>());
	EXPECT_EQ(box->getPosition(), core::vector3df(4.f, 5.f, 6.f));
	// No frame is drawn in between, so the call itself has to bring the absolute position up to
	// date.
	EXPECT_EQ(box->getAbsolutePosition(), core::vector3df(4.f, 5.f, 6.f));
}

TEST_F(ScriptSceneNodes, ClonesGetNewIdsAndKeepTheVisibilityOfTheirSource)
{
	startNodeScene();
	// Empties the recorded calls first, so that indexes 0 and 1 below belong to this script's two
	// calls.
	RecordedCalls.clear();
	ASSERT_TRUE(
	    run("var copy = orvCloneSceneNode(orvGetSceneNodeFromName('hidden'));"
	        "record(orvGetSceneNodeProperty(copy, 'Id'), orvGetSceneNodeProperty(copy, 'Visible'),"
	        "      orvGetSceneNodeProperty(copy, 'Name'));"
	        "var boxCopy = orvCloneSceneNode(orvGetSceneNodeFromName('box'));"
	        "record(orvGetSceneNodeProperty(boxCopy, 'Id'), orvGetSceneNodeProperty(boxCopy, 'Visible'),"
	        "      orvGetSceneNodeProperty(orvGetChildSceneNode(boxCopy, 0), 'Id'));"));
	ASSERT_EQ(RecordedCalls.size(), 2u);
	// The recorded values keep the order of the arguments: id, visibility, then name. The new id
	// is not fixed, so it is checked only for being at least 10 and different from the source's
	// 24.
	const s32 hiddenCopyId = RecordedCalls[0][0].Int;
	EXPECT_GE(hiddenCopyId, 10);
	EXPECT_NE(hiddenCopyId, 24);
	EXPECT_FALSE(RecordedCalls[0][1].Bool);
	EXPECT_EQ(RecordedCalls[0][2].String, "hidden");
	scene::ISceneNode* copy = scene()->getSceneNodeFromId(hiddenCopyId);
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, node("hidden"));
	// A copy is placed beside its source, below the same parent.
	EXPECT_EQ(copy->getParent(), scene()->getRootSceneNode());
	EXPECT_FALSE(copy->isVisible());
	// A visible source gives a visible copy; its subtree gets new ids too.
	EXPECT_TRUE(RecordedCalls[1][1].Bool);
	// Positions 0 and 2 hold the ids of the copied box and of its copied child. Position 1 is the
	// visibility checked above.
	for (u32 i : {0u, 2u})
	{
		EXPECT_GE(RecordedCalls[1][i].Int, 10);
		EXPECT_NE(RecordedCalls[1][i].Int, 20);
		EXPECT_NE(RecordedCalls[1][i].Int, 21);
	}

	// Invalid nodes and the root, which has no parent to copy into, give nothing.
	for (const c8* source : {"{}", "orvGetRootSceneNode()", ""})
		EXPECT_EQ(describe(std::string("orvCloneSceneNode(") + source + ")"), "undefined undefined")
		    << source;
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

namespace
{
//! A skinned mesh of 30 frames at 25 frames per second with the ranges "Walk" (10 to 20 at 15) and
//! "Wave" (2.7 to 8.9 at the mesh's own speed).
CVindelSkinnedMesh* createWalkerMesh(scene::ISceneManager* smgr)
{
	// The caller owns the mesh returned at the end and must drop it after handing it to a node.
	CVindelSkinnedMesh* mesh = CVindelSkinnedMesh::create(smgr);
	scene::SSkinMeshBuffer* buffer = mesh->addMeshBuffer();
	buffer->Vertices_Standard.push_back(
	    video::S3DVertex(0, 0, 0, 0, 0, -1, video::SColor(255, 255, 255, 255), 0, 0));
	buffer->Vertices_Standard.push_back(
	    video::S3DVertex(1, 0, 0, 0, 0, -1, video::SColor(255, 255, 255, 255), 0, 0));
	buffer->Vertices_Standard.push_back(
	    video::S3DVertex(0, 1, 0, 0, 0, -1, video::SColor(255, 255, 255, 255), 0, 0));
	for (u16 index : {0, 1, 2})
		buffer->Indices.push_back(index);
	// The joint's two position keys, at frames 0 and 30, are what gives the single triangle an
	// animation of that length.
	scene::ISkinnedMesh::SJoint* joint = mesh->addJoint();
	for (f32 frame : {0.f, 30.f})
	{
		scene::ISkinnedMesh::SPositionKey* key = mesh->addPositionKey(joint);
		key->frame = frame;
		key->position.set(frame, 0.f, 0.f);
	}
	mesh->setAnimationSpeed(25.f);
	// Comes after the keys, because finalizing works out the length of the animation from them.
	// The named ranges are added to the finished mesh.
	mesh->finalize();
	SVindelAnimationRange walk;
	walk.Name = "Walk";
	walk.FirstFrame = 10.f;
	walk.LastFrame = 20.f;
	walk.FramesPerSecond = 15.f;
	mesh->addAnimationRange(walk);
	// The speed is left at its default on purpose. That marks a range without a speed of its own.
	SVindelAnimationRange wave;
	wave.Name = "Wave";
	wave.FirstFrame = 2.7f;
	wave.LastFrame = 8.9f;
	mesh->addAnimationRange(wave);
	return mesh;
}
} // namespace

TEST_F(ScriptSceneNodes, AnimationsAreChosenByRangeNameIgnoringCaseOrAsAllOrNone)
{
	startNodeScene();
	CVindelSkinnedMesh* mesh = createWalkerMesh(scene());
	CVindelAnimatedMeshSceneNode* walker =
	    new CVindelAnimatedMeshSceneNode(scene()->getRootSceneNode(), scene(), 31);
	walker->drop();
	walker->setName("walker");
	walker->setMesh(mesh);
	mesh->drop();
	// Looping is switched off first, so that a range selection that turned it on again would be
	// noticed in the loop below.
	walker->setLoopMode(false);
	// Read before any range is chosen, because choosing one moves the node's end frame. It must be
	// above 20, or "all" could not be told from the end of "Walk".
	const s32 wholeEnd = walker->getEndFrame();
	ASSERT_GT(wholeEnd, 20);
	ASSERT_TRUE(run("var walker = orvGetSceneNodeFromName('walker');"));

	struct SCase
	{
		const c8* Name;
		s32 Start, End;
		f32 Speed;
	};
	// The cases build on each other. "Wave" shows 15 because "Walk" set it just before, where the
	// mesh's own speed would be 25. "all" brings back 25, and "NONE" and "Run" leave that speed as
	// it is.
	const SCase cases[] = {
	    {"wALK", 10, 20, 15.f},
	    // A range without a speed keeps the current one; frames are truncated.
	    {"Wave", 2, 8, 15.f},
	    {"all", 0, wholeEnd, 25.f},
	    {"NONE", 0, 0, 25.f},
	    // Unknown names change nothing.
	    {"Run", 0, 0, 25.f},
	};
	for (const SCase& c : cases)
	{
		ASSERT_TRUE(run(std::string("orvSetSceneNodeAnimation(walker, '") + c.Name + "');"));
		EXPECT_EQ(walker->getStartFrame(), c.Start) << c.Name;
		EXPECT_EQ(walker->getEndFrame(), c.End) << c.Name;
		EXPECT_FLOAT_EQ(walker->getAnimationSpeed(), c.Speed) << c.Name;
		// The loop mode is not touched.
		EXPECT_FALSE(walker->getLoopMode()) << c.Name;
	}
	ASSERT_TRUE(
	    run("orvSetSceneNodeAnimationLoop(walker, true); orvSetSceneNodeAnimationSpeed(walker, 12.5);"));
	EXPECT_TRUE(walker->getLoopMode());
	EXPECT_FLOAT_EQ(walker->getAnimationSpeed(), 12.5f);

	// Other valid nodes are ignored without a message.
	ASSERT_TRUE(run("var box = orvGetSceneNodeFromName('box'); orvSetSceneNodeAnimation(box, 'All');"
	                "orvSetSceneNodeAnimationLoop(box, true); orvSetSceneNodeAnimationSpeed(box, 3);"));
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptSceneNodes, LinesAreTestedAgainstBoundingBoxesAndTheWorld)
{
	startNodeScene();
	// The cube reaches from -5 to 5 on each axis, so a line at height 0 crosses it and one at
	// height 50 passes above. The world line comes from -Z and meets the near face first, at z =
	// -5. One missing coordinate gives no result.
	const std::pair<const c8*, const c8*> cases[] = {
	    {"orvDoesLineCollideWithBoundingBoxOfSceneNode(box, -20, 0, 0, 20, 0, 0)", "boolean true"},
	    {"orvDoesLineCollideWithBoundingBoxOfSceneNode(box, -20, 50, 0, 20, 50, 0)", "boolean false"},
	    {"orvDoesLineCollideWithBoundingBoxOfSceneNode(box, -20, 0, 0, 20, 0)", "undefined undefined"},
	    {"orvDoesLineCollideWithBoundingBoxOfSceneNode({}, -20, 0, 0, 20, 0, 0)", "undefined undefined"},
	    {"orvGetCollisionPointOfWorldWithLine(0, 0, -100, 0, 0, 100)", "object (0, 0, -5)"},
	    {"orvGetCollisionPointOfWorldWithLine(0, 50, -100, 0, 50, 100)", "undefined undefined"},
	    {"orvGetCollisionPointOfWorldWithLine(0, 0, -100, 0, 0)", "undefined undefined"},
	};
	ASSERT_TRUE(run("var box = orvGetSceneNodeFromName('box');"));
	for (const auto& c : cases)
		EXPECT_EQ(describe(c.first), c.second) << c.first;
	// The transformed box: where the node is now counts.
	node("box")->setPosition(core::vector3df(0.f, 50.f, 0.f));
	// The line test uses the absolute transformation, which setPosition alone does not change.
	// Without a frame in between it has to be updated by hand, and then the answers for heights 0
	// and 50 are the reverse of those in the table.
	node("box")->updateAbsolutePosition();
	EXPECT_EQ(describe("orvDoesLineCollideWithBoundingBoxOfSceneNode(box, -20, 50, 0, 20, 50, 0)"),
	          "boolean true");
	EXPECT_EQ(describe("orvDoesLineCollideWithBoundingBoxOfSceneNode(box, -20, 0, 0, 20, 0, 0)"),
	          "boolean false");
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptSceneNodes, TheActiveCameraChangesAtOnceAndOnlyToCameras)
{
	startNodeScene();
	ASSERT_EQ(scene()->getActiveCamera(), node("eye"));
	EXPECT_EQ(evaluate("orvGetSceneNodeProperty(orvGetActiveCamera(), 'Name')"), "eye");
	ASSERT_TRUE(run("orvSetActiveCamera(orvGetSceneNodeFromName('side'));"));
	EXPECT_EQ(scene()->getActiveCamera(), node("side"));
	// A node that is no camera, an object that is no node and a call without arguments all leave
	// the camera set before, and none of them logs a message.
	for (const c8* other : {"orvGetSceneNodeFromName('box')", "{}", ""})
	{
		ASSERT_TRUE(run(std::string("orvSetActiveCamera(") + other + ");"));
		EXPECT_EQ(scene()->getActiveCamera(), node("side")) << other;
	}
	// The engine's own camera type counts too.
	scene::ICameraSceneNode* stock =
	    scene()->addCameraSceneNode(nullptr, core::vector3df(), core::vector3df(), 42, false);
	// The camera was added with false for making it active, so it is the script call that has to
	// switch to it.
	ASSERT_TRUE(run("orvSetActiveCamera(orvGetSceneNodeFromId(42));"));
	EXPECT_EQ(scene()->getActiveCamera(), stock);
	EXPECT_EQ(takeLog(), std::vector<std::string>());

	// Without an active camera the answer is an object every node function refuses.
	scene()->setActiveCamera(nullptr);
	// The expression itself gives the text "object", and describe puts the type of that text in
	// front, hence "string object".
	EXPECT_EQ(describe("typeof orvGetActiveCamera()"), "string object");
	EXPECT_EQ(describe("orvGetSceneNodeProperty(orvGetActiveCamera(), 'Name')"), "boolean false");
	EXPECT_EQ(takeLog(), std::vector<std::string>{"Could not get property, provided scene node is invalid."});
}

TEST_F(ScriptSceneNodes, VelocitiesReachTheNodesCollisionResponseAndRigidBody)
{
	startNodeScene();
	// The box carries both kinds of behaviour and the lamp only the rigid body, so the test covers
	// one call reaching two receivers as well as a single receiver.
	CNotingBehaviour* response = addNotingBehaviour(node("box"), EVBT_COLLISION_RESPONSE);
	CNotingBehaviour* body = addNotingBehaviour(node("box"), EVBT_RIGID_PHYSICS_BODY);
	CNotingBehaviour* lampBody = addNotingBehaviour(node("lamp"), EVBT_RIGID_PHYSICS_BODY);
	ASSERT_TRUE(run("orvSetPhysicsVelocity(orvGetSceneNodeFromName('box'), 1, 2.5, -3);"
	                "orvSetPhysicsVelocity(orvGetSceneNodeFromName('lamp'), 4, 5, 6);"
	                // Ignored: a node without either behaviour, wrong counts, invalid nodes.
	                "orvSetPhysicsVelocity(orvGetSceneNodeFromName('eye'), 1, 1, 1);"
	                "orvSetPhysicsVelocity(orvGetSceneNodeFromName('box'), 1, 1);"
	                "orvSetPhysicsVelocity({}, 1, 1, 1);"));
	// Each list must hold exactly one velocity. The ignored call on the box with two numbers would
	// otherwise have added a second.
	EXPECT_EQ(response->Velocities, std::vector<core::vector3df>{core::vector3df(1.f, 2.5f, -3.f)});
	EXPECT_EQ(body->Velocities, std::vector<core::vector3df>{core::vector3df(1.f, 2.5f, -3.f)});
	EXPECT_EQ(lampBody->Velocities, std::vector<core::vector3df>{core::vector3df(4.f, 5.f, 6.f)});
	// Without a physics world there is no geometry to rebuild.
	ASSERT_TRUE(run("orvUpdatePhysicsGeometry();"));
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

namespace
{
//! A physics world that notes the rebuilds of its static geometry.
class CNotingPhysicsWorld : public irr::physics::IPhysicsSimulation
{
public:
	~CNotingPhysicsWorld() override
	{
		if (Geometry)
			Geometry->drop();
	}
	void step() override {}
	void setStaticGeometry(scene::IMetaTriangleSelector* selector) override
	{
		// The new selector is grabbed before the old one is dropped. In the other order, setting
		// the same selector again could delete it while it is still needed.
		if (selector)
			selector->grab();
		if (Geometry)
			Geometry->drop();
		Geometry = selector;
	}
	scene::IMetaTriangleSelector* getStaticGeometry() override { return Geometry; }
	void updateStaticGeometry(const core::vector3df& offset, f32 extent) override
	{
		Updates.push_back(std::make_pair(offset, extent));
	}
	void handleDeletedSceneNode(scene::ITriangleSelector*, scene::ISceneNode*) override {}
	physics::IBody* createBody(s32, const core::vector3df&, const core::vector3df&, const core::vector3df&, f32,
	                           bool) override
	{
		// This world has no bodies: it creates none, counts 0 and hits nothing with a ray. Only
		// the rebuilds of the geometry are recorded.
		return nullptr;
	}
	s32 getBodyCount() const override { return 0; }
	void removeBody(physics::IBody*) override {}
	physics::IBody* getBody(s32) override { return nullptr; }
	s32 getEngineType() const override { return 0; }
	bool rayTest(const core::vector3df&, const core::vector3df&, core::vector3df&) override { return false; }

	// Holds a reference of its own, or null until a selector is set. The destructor gives it up.
	scene::IMetaTriangleSelector* Geometry = nullptr;
	std::vector<std::pair<core::vector3df, f32>> Updates;
	// The factory is a plain function pointer and cannot carry data of the test, so the world it
	// made last is left here. The pointer is borrowed and must not be used after the world is
	// gone.
	static CNotingPhysicsWorld* Last;
};
CNotingPhysicsWorld* CNotingPhysicsWorld::Last = nullptr;

irr::physics::IPhysicsSimulation* createNotingPhysicsWorld(IrrlichtDevice*, f32)
{
	CNotingPhysicsWorld::Last = new CNotingPhysicsWorld();
	return CNotingPhysicsWorld::Last;
}
} // namespace

TEST_F(ScriptSceneNodes, TheStaticGeometryOfThePhysicsWorldIsRebuiltOverTheWholeWorld)
{
	kavrin::SKavrinFactories& factories = kavrin::CKavrinServices::factories();
	irr::physics::IPhysicsSimulation* (*previous)(IrrlichtDevice*, f32) = factories.createPhysicsWorld;
	// Has to be in place before the start, which is when the player makes its physics world.
	factories.createPhysicsWorld = &createNotingPhysicsWorld;
	CNotingPhysicsWorld::Last = nullptr;
	start(writeSceneDocument(&buildNodeScene, true));
	// Put back right after the start and before the first assertion, because a failed assertion
	// leaves the test at once and later tests would then get the noting world.
	factories.createPhysicsWorld = previous;
	ASSERT_NE(CNotingPhysicsWorld::Last, nullptr);
	ASSERT_EQ(Player->getPhysicsWorld(), CNotingPhysicsWorld::Last);
	// The argument of the second call is ignored, so both calls must ask for the same rebuild.
	ASSERT_TRUE(run("orvUpdatePhysicsGeometry(); orvUpdatePhysicsGeometry('ignored');"));
	// Two equal entries, each with a zero offset and an extent of 1000000. The exact count also
	// shows that starting the scene did not ask for a rebuild through this method.
	const std::vector<std::pair<core::vector3df, f32>> expected(2,
	                                                            std::make_pair(core::vector3df(), 1000000.f));
	EXPECT_EQ(CNotingPhysicsWorld::Last->Updates, expected);
}

TEST_F(ScriptSceneNodes, GameCharactersTakeCancelMoveToAndAttackCommands)
{
	startNodeScene();
	CNotingBehaviour* character = addNotingBehaviour(node("box"), EVBT_GAME_AI);
	// All commands run in one script, the accepted ones first. Whatever an ignored one did would
	// show as an extra note after the third.
	ASSERT_TRUE(run("var box = orvGetSceneNodeFromName('box');"
	                "orvAICommand(box, 'cancel');"
	                "orvAICommand(box, 'moveto', new vector3d(10, 0, -20));"
	                "orvAICommand(box, 'attack', orvGetSceneNodeFromName('lamp'));"
	                // Ignored: an invalid enemy, unknown or differently cased commands, too few arguments.
	                "orvAICommand(box, 'attack', {});"
	                "orvAICommand(box, 'Cancel');"
	                "orvAICommand(box, 'jump', 1);"
	                "orvAICommand(box);"
	                // A node without a game character behaviour, and an invalid node.
	                "orvAICommand(orvGetSceneNodeFromName('lamp'), 'cancel');"
	                "orvAICommand({}, 'cancel');"));
	EXPECT_EQ(character->Notes, (std::vector<std::string>{"cancel box", "moveto box", "attack box lamp"}));
	EXPECT_EQ(character->Points, std::vector<core::vector3df>{core::vector3df(10.f, 0.f, -20.f)});
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptSceneNodes, TheGameCharacterBehaviourWalksAndAttacksOnCommand)
{
	startNodeScene();
	scene::ISceneNode* box = node("box");
	// The real behaviour takes the place of the noting one here, so the commands are checked by
	// their effect on its state and target.
	CVindelAnimatorGameAI* character = new CVindelAnimatorGameAI(box->getSceneManager());
	character->setMode(CVindelAnimatorGameAI::EM_PLAYER);
	box->addAnimator(character);
	character->drop();
	ASSERT_TRUE(run("var box = orvGetSceneNodeFromName('box');"
	                "orvAICommand(box, 'moveto', new vector3d(10, 0, -20));"));
	// The state is read without drawing a frame, so the command has to change it at once and not
	// at the next animation step.
	EXPECT_EQ(character->getState(), CVindelAnimatorGameAI::ES_MOVING);
	EXPECT_EQ(character->getTargetPoint(), core::vector3df(10.f, 0.f, -20.f));
	ASSERT_TRUE(run("orvAICommand(box, 'attack', orvGetSceneNodeFromName('lamp'));"));
	EXPECT_EQ(character->getState(), CVindelAnimatorGameAI::ES_ATTACKING);
	// The target of an attack is where the enemy stands, and it replaces the point of the earlier
	// move.
	EXPECT_EQ(character->getTargetPoint(), node("lamp")->getAbsolutePosition());
	ASSERT_TRUE(run("orvAICommand(box, 'cancel');"));
	// Cancelling must also end an attack in progress, as the character is still attacking the lamp
	// when the command arrives.
	EXPECT_EQ(character->getState(), CVindelAnimatorGameAI::ES_IDLE);
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}
