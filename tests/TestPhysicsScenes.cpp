// Rigid physics bodies in a running player: the world made on the first showing, stepped each
// frame, bodies that follow their nodes, impact actions, deletion, clones, scripts and reloads.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <cmath>

#include "actions/COrvActionHandler.h"
#include "behaviours/CVindelAnimatorRigidPhysicsBody.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelBillboardSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "physics/CBulletPhysicsSimulation.h"
#include "physics/IBody.h"
#include "tests/TestActionsSupport.h"
#include "tests/TestScriptSceneNodesSupport.h"

using namespace irr;
using scriptscenetest::ScriptSceneTest;
using scriptscenetest::writeSceneDocument;

namespace
{
// Checks rigid bodies through the whole player rather than through the simulation alone. A test
// builds nodes in a callback, they are written into a document, and the player loads that
// document; pointers taken inside the callback are therefore not the nodes that play, and tests
// look theirs up by name afterwards. The static world exists as soon as the scene has started, but
// a node's body appears only with its first frame. From then on frames of 16 ms move the clock,
// the world simulates ten times that, and the results are read back from node positions, the body
// count, ray tests and the log.
const u32 FRAME_MS = 16;

// Gives up the creator's reference, so the node must already hang under a parent that keeps it
// alive. The returned pointer is borrowed and ends with the node.
template <class T> T* named(T* node, const c8* name)
{
	node->setName(name);
	node->drop();
	return node;
}

//! A collidable block of the given edge lengths.
CVindelMeshSceneNode* addBlock(scene::ISceneManager* smgr, scene::ISceneNode* parent, const c8* name,
                               const core::vector3df& position, const core::vector3df& edges)
{
	// The node is placed relative to its parent, and its origin is the centre of the block: an
	// edge of 10 resting on y = 0 means a height of 5.
	CVindelMeshSceneNode* node = named(new CVindelMeshSceneNode(parent, smgr, -1, position), name);
	scene::IMesh* mesh = smgr->getGeometryCreator()->createCubeMesh(edges);
	node->setOwnedMesh(mesh);
	// Gives back only the reference from createCubeMesh; the node keeps its own.
	mesh->drop();
	return node;
}

//! A floor whose top is at y = 0.
void addFloor(scene::ISceneManager* smgr)
{
	addBlock(smgr, smgr->getRootSceneNode(), "floor", core::vector3df(0.f, -1.f, 0.f),
	         core::vector3df(1000.f, 2.f, 1000.f));
}

// The size belongs to the body and is independent of the node's mesh, so a caller with other edges
// has to pass both. The node owns the animator after the call, and the returned pointer is only
// for further settings.
CVindelAnimatorRigidPhysicsBody* addBody(scene::ISceneNode* node,
                                         s32 type = CVindelAnimatorRigidPhysicsBody::EBT_BOX,
                                         const core::vector3df& size = core::vector3df(10.f, 10.f, 10.f))
{
	CVindelAnimatorRigidPhysicsBody* body = new CVindelAnimatorRigidPhysicsBody(node->getSceneManager());
	body->setBodyType(type);
	body->setSize(size);
	node->addAnimator(body);
	body->drop();
	return body;
}

//! A box node of edge 10 with a rigid body.
scene::ISceneNode* addFallingBox(scene::ISceneManager* smgr, const c8* name, const core::vector3df& position)
{
	scene::ISceneNode* box =
	    addBlock(smgr, smgr->getRootSceneNode(), name, position, core::vector3df(10.f, 10.f, 10.f));
	addBody(box);
	return box;
}

void addCamera(scene::ISceneManager* smgr)
{
	named(new CVindelCameraSceneNode(smgr->getRootSceneNode(), smgr, -1, core::vector3df(0.f, 50.f, -200.f),
	                                 core::vector3df()),
	      "eye")
	    ->setActive(true);
}

bool isFinite(const core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// Adds a running clock and lookups by name to the script scene fixture. The lookups ask the scene
// afresh on each call, so they stay right after a deletion or reload, while a pointer kept by a
// test may not.
class PhysicsScenes : public ScriptSceneTest
{
protected:
	// With physics false the same scene is played without a world, so world() returns null.
	void startScene(const std::function<void(scene::ISceneManager*)>& build, bool physics = true)
	{
		start(writeSceneDocument(
		    [&](scene::ISceneManager* smgr)
		    {
			    addCamera(smgr);
			    build(smgr);
		    },
		    physics));
		// Set after the start, so the first call of frames() plays at 1016 ms.
		Time = 1000;
	}
	// Each frame adds 16 ms of clock time, which is 0.16 s of simulated time: 60 frames are 9.6 s,
	// enough to fall from a height of 300 and settle.
	void frames(u32 count)
	{
		for (u32 i = 0; i < count; ++i)
		{
			Time += FRAME_MS;
			frameAt(Time);
		}
	}
	physics::CBulletPhysicsSimulation* world() const
	{
		return dynamic_cast<physics::CBulletPhysicsSimulation*>(Player->getPhysicsWorld());
	}
	// Gives null when the node has no rigid body animator. A result that is not null says nothing
	// about the simulated body, which getBody() returns and which may still be missing.
	CVindelAnimatorRigidPhysicsBody* bodyOf(const c8* name) const
	{
		return dynamic_cast<CVindelAnimatorRigidPhysicsBody*>(
		    getAnimatorOfType(node(name), EVBT_RIGID_PHYSICS_BODY));
	}
	f32 height(const c8* name) const { return node(name)->getPosition().Y; }
	// Only queues the node. It is still in the scene until a later frame works through the queue,
	// so run frames before checking that it is gone.
	void deleteNode(const c8* name) { CVindelSceneContext::get(scene())->addToDeletionQueue(node(name), 0); }

	u32 Time = 1000;
};
} // namespace

TEST_F(PhysicsScenes, ANodeFallsWithItsBodyUnderTheScenesGravityAndRestsOnTheFloor)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloor(smgr);
		    addFallingBox(smgr, "box", core::vector3df(0.f, 300.f, 0.f));
	    });
	ASSERT_NE(world(), nullptr);
	// The scene keeps gravity as a positive pull and the world as a signed Y value, hence the
	// minus. A tolerance of zero asks for equality.
	EXPECT_NEAR(world()->getGravity(), -CVindelSceneContext::get(scene())->getGravity(), 0.f);
	EXPECT_TRUE(world()->hasStaticBody());
	// The first frame makes the body; the second steps from virtual time 0, which the substep cap
	// turns into 1/6 s; every frame after it simulates 0.16 s.
	frames(1);
	EXPECT_EQ(height("box"), 300.f);
	EXPECT_EQ(world()->getBodyCount(), 1);
	for (u32 frame = 0; frame < 20; ++frame)
	{
		frames(1);
		// The fall is half of gravity 10 times the time squared. For frame 0 that is 1/6 s and a
		// height of 300 - 5/36, about 299.86; for frame 19 it is about 3.21 s and 248.6. The
		// tolerance grows with time because stepwise integration runs ahead of the exact curve by
		// an amount proportional to the time fallen.
		const f32 seconds = 1.f / 6.f + 0.16f * f32(frame);
		EXPECT_NEAR(height("box"), 300.f - 5.f * seconds * seconds, 0.2f * seconds + 0.05f)
		    << "frame " << frame;
	}
	frames(60);
	EXPECT_NEAR(height("box"), 5.f, 0.1f);
	// Flat on the floor, whichever way it turned about the vertical.
	core::matrix4 turn;
	// The angles can't be compared directly, since a box at rest may have any turn about Y.
	// Turning the up vector and taking the absolute Y also accepts a box lying on its head; 0.999
	// allows a tilt of about 2.5 degrees.
	turn.setRotationDegrees(node("box")->getRotation());
	core::vector3df up(0.f, 1.f, 0.f);
	turn.rotateVect(up);
	EXPECT_GT(fabsf(up.Y), 0.999f) << "rotation " << node("box")->getRotation().X << " "
	                               << node("box")->getRotation().Y << " " << node("box")->getRotation().Z;
}

TEST_F(PhysicsScenes, ShapesFollowTheirTypeSizeAndTheNodesScale)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloor(smgr);
		    scene::ISceneNode* root = smgr->getRootSceneNode();
		    addBody(addBlock(smgr, root, "ball", core::vector3df(0.f, 8.f, 0.f),
		                     core::vector3df(10.f, 10.f, 10.f)),
		            CVindelAnimatorRigidPhysicsBody::EBT_SPHERE);
		    scene::ISceneNode* scaled = addBlock(smgr, root, "scaled", core::vector3df(40.f, 12.f, 0.f),
		                                         core::vector3df(10.f, 10.f, 10.f));
		    // The body size stays at 10 and the scale doubles it, so this box rests at 10 instead
		    // of 5.
		    scaled->setScale(core::vector3df(2.f, 2.f, 2.f));
		    addBody(scaled);
		    addBody(addBlock(smgr, root, "drum", core::vector3df(80.f, 12.f, 0.f),
		                     core::vector3df(10.f, 20.f, 10.f)),
		            CVindelAnimatorRigidPhysicsBody::EBT_CYLINDER, core::vector3df(10.f, 20.f, 0.f));
		    addBody(addBlock(smgr, root, "pill", core::vector3df(120.f, 17.f, 0.f),
		                     core::vector3df(10.f, 30.f, 10.f)),
		            CVindelAnimatorRigidPhysicsBody::EBT_CAPSULE, core::vector3df(10.f, 20.f, 0.f));
		    // A node without a mesh gets a body all the same.
		    addBody(named(new CVindelBillboardSceneNode(root, smgr, -1), "sprite"));
		    // The billboard body uses the default size of 10, so it starts 2 above its resting
		    // height.
		    smgr->getSceneNodeFromName("sprite")->setPosition(core::vector3df(160.f, 7.f, 0.f));
	    });
	frames(90);
	// Resting heights of the centres above the floor at 0. X is the full width: the ball of 10
	// rests at 5. Y is the full height of the cylinder, 20 / 2 = 10, but for the capsule it is
	// only the part between the round caps: 20 / 2 + 10 / 2 = 15.
	const std::pair<const c8*, f32> resting[] = {
	    {"ball", 5.f}, {"scaled", 10.f}, {"drum", 10.f}, {"pill", 15.f}, {"sprite", 5.f}};
	for (const auto& expected : resting)
		EXPECT_NEAR(height(expected.first), expected.second, 0.15f) << expected.first;
	// The floor is static geometry and is not counted among the bodies.
	EXPECT_EQ(world()->getBodyCount(), 5);
}

TEST_F(PhysicsScenes, AnOffsetBodyLeavesItsNodeWhereTheDocumentPutsIt)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    scene::ISceneNode* post =
		        addBlock(smgr, smgr->getRootSceneNode(), "post", core::vector3df(50.f, 0.f, 0.f),
		                 core::vector3df(2.f, 2.f, 2.f));
		    post->setRotation(core::vector3df(0.f, 30.f, 0.f));
		    CVindelAnimatorRigidPhysicsBody* body = addBody(post);
		    // There is no floor in this scene, so a body with weight would drop and take its node
		    // along. Density 0 keeps it in place, and a node that moves could then only come from
		    // the offset being carried back wrongly.
		    body->setDensity(0.f);
		    body->setAdditionalPosition(core::vector3df(0.f, 20.f, 0.f));
		    // Both the node and the offset turn about Y alone, so the height of the body's top
		    // does not depend on the rotations.
		    body->setAdditionalRotation(core::vector3df(0.f, 15.f, 0.f));
	    });
	frames(10);
	// The offset has to be taken out again when the body's place is written to the node. Otherwise
	// the post would climb by 20 and turn by 15 degrees, once or in every frame.
	EXPECT_TRUE(node("post")->getPosition().equals(core::vector3df(50.f, 0.f, 0.f), 0.001f));
	EXPECT_TRUE(node("post")->getRotation().equals(core::vector3df(0.f, 30.f, 0.f), 0.01f));
	// The body itself stands 20 above its node: its top is at 25.
	core::vector3df hit;
	ASSERT_TRUE(world()->rayTest(core::vector3df(50.f, 100.f, 0.f), core::vector3df(50.f, -100.f, 0.f), hit));
	EXPECT_NEAR(hit.Y, 25.f, 0.001f);
}

TEST_F(PhysicsScenes, ImpactActionsRunAtMostOncePerIntervalForTheirNode)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloor(smgr);
		    addFallingBox(smgr, "slider", core::vector3df(0.f, 6.f, 0.f));
		    addFallingBox(smgr, "strong", core::vector3df(100.f, 6.f, 0.f));
	    });
	std::vector<std::string> log;
	std::vector<u32> times;
	// The second value is the least force that triggers. At 0 any touch counts; 1e9 is far above
	// what a box dropped by 1 unit produces, so "strong" must stay out of the shared log.
	const std::pair<const c8*, f32> bodies[] = {{"slider", 0.f}, {"strong", 1e9f}};
	CRecordingAction* actions[2] = {};
	for (u32 i = 0; i < 2; ++i)
	{
		CVindelAnimatorRigidPhysicsBody* body = bodyOf(bodies[i].first);
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		actions[i] = new CRecordingAction(16, &log, bodies[i].first);
		if (i == 0)
			actions[i]->OnRun = [&]() { times.push_back(Time); };
		list->addAction(actions[i]);
		// The list holds the action and the body holds the list, so the pointers in actions stay
		// usable after both drops for as long as the scene lives.
		actions[i]->drop();
		body->setAction(list);
		list->drop();
		body->setDoActionOnImpact(true);
		body->setTriggerMaximalEveryMs(50);
		body->setMinimalForceToTrigger(bodies[i].second);
	}
	// The slider is pushed along the floor every frame, so it stays in touch and awake.
	for (u32 i = 0; i < 40; ++i)
	{
		// In the first round no frame has run and there is no body to push yet.
		if (bodyOf("slider")->getBody())
			bodyOf("slider")->setPhysicsVelocity(core::vector3df(10.f, 0.f, 0.f));
		frames(1);
	}
	// With 16 ms frames, three frames are 48 ms and too short, so runs are at least four frames or
	// 64 ms apart. The 640 ms played leave room for about ten; five is a cautious lower bound.
	ASSERT_GE(times.size(), 5u);
	for (u32 i = 1; i < times.size(); ++i)
		EXPECT_GT(times[i] - times[i - 1], 50u);
	EXPECT_EQ(log, std::vector<std::string>(times.size(), "slider"));
	EXPECT_EQ(actions[0]->LastCurrentNode, node("slider"));
	// Shows that the pushes really moved the node: 10 units per second are at most 1.6 per frame,
	// before friction.
	EXPECT_GT(node("slider")->getPosition().X, 20.f);
}

TEST_F(PhysicsScenes, DeletedNodesLeaveTheWorldAndWhatRestedOnThemFalls)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloor(smgr);
		    addFallingBox(smgr, "lower", core::vector3df(0.f, 5.f, 0.f));
		    addFallingBox(smgr, "upper", core::vector3df(0.f, 15.f, 0.f));
		    // A shelf of static geometry below a node without geometry of its own.
		    scene::ISceneNode* holder =
		        named(new CVindelBillboardSceneNode(smgr->getRootSceneNode(), smgr, -1), "holder");
		    holder->setPosition(core::vector3df(100.f, 0.f, 0.f));
		    // Relative to the holder at y = 0, so the shelf's top is at 20 and a box of edge 10
		    // rests on it at 25.
		    addBlock(smgr, holder, "shelf", core::vector3df(0.f, 19.f, 0.f),
		             core::vector3df(40.f, 2.f, 40.f));
		    addFallingBox(smgr, "shelved", core::vector3df(100.f, 25.f, 0.f));
	    });
	// Long enough for the resting boxes to fall asleep in Bullet, so the later checks also show
	// that they are woken when their support goes.
	frames(60);
	EXPECT_NEAR(height("upper"), 15.f, 0.1f);
	EXPECT_NEAR(height("shelved"), 25.f, 0.1f);
	EXPECT_EQ(world()->getBodyCount(), 3);
	deleteNode("lower");
	// Deleting the holder takes its child, the shelf, along. The shelf's triangles must leave the
	// static geometry although the deleted node itself has none.
	deleteNode("holder");
	frames(2);
	EXPECT_EQ(node("lower"), nullptr);
	EXPECT_EQ(node("shelf"), nullptr);
	// "upper" and "shelved" remain; the shelf was static and never part of the count.
	EXPECT_EQ(world()->getBodyCount(), 2);
	frames(60);
	EXPECT_NEAR(height("upper"), 5.f, 0.1f);
	EXPECT_NEAR(height("shelved"), 5.f, 0.1f);
	// A rebuild after the deletion reads only the nodes that are left.
	ASSERT_TRUE(run("orvUpdatePhysicsGeometry();"));
	frames(10);
	EXPECT_NEAR(height("shelved"), 5.f, 0.1f);
}

TEST_F(PhysicsScenes, ScriptsCloneBodiesSetVelocitiesAndRebuildTheStaticGeometry)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloor(smgr);
		    addFallingBox(smgr, "box", core::vector3df(0.f, 5.f, 0.f));
	    });
	frames(30);
	ASSERT_TRUE(run("var copy = orvCloneSceneNode(orvGetSceneNodeFromName('box'));"
	                "orvSetSceneNodeProperty(copy, 'Name', 'copy');"
	                "orvSetSceneNodeProperty(copy, 'Position', new vector3d(50, 40, 0));"));
	// The clone gets its body in this frame, and it must be one of its own: a shared body would
	// tie both nodes to the same place.
	frames(1);
	EXPECT_EQ(world()->getBodyCount(), 2);
	EXPECT_NE(bodyOf("copy")->getBody(), bodyOf("box")->getBody());
	ASSERT_TRUE(run("orvSetPhysicsVelocity(orvGetSceneNodeFromName('box'), 0, 30, 0);"));
	frames(1);
	// 30 units per second over 0.16 s lift the box by about 4.7, from 5 to well above 6.
	EXPECT_GT(height("box"), 6.f);
	// The throw lasts about 6 s and the copy's fall from 40 less than 3 s, so both are at rest
	// after 9.6 s.
	frames(60);
	EXPECT_NEAR(height("copy"), 5.f, 0.1f);
	EXPECT_NEAR(height("box"), 5.f, 0.1f);
	// The floor moves down; the world sees it once the script asks.
	node("floor")->setPosition(core::vector3df(0.f, -21.f, 0.f));
	node("floor")->updateAbsolutePosition();
	// Nothing may change yet: the world keeps its own picture of the static geometry and does not
	// follow a moved node until it is rebuilt.
	frames(30);
	EXPECT_NEAR(height("box"), 5.f, 0.1f);
	ASSERT_TRUE(run("orvUpdatePhysicsGeometry();"));
	frames(60);
	// The floor's centre is at -21 and its top at -20, so a box of edge 10 rests at -15.
	EXPECT_NEAR(height("box"), -15.f, 0.1f);
	EXPECT_NEAR(height("copy"), -15.f, 0.1f);
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(PhysicsScenes, RestartAndReloadMakeFreshBodies)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloor(smgr);
		    addFallingBox(smgr, "box", core::vector3df(0.f, 50.f, 0.f));
	    });
	frames(60);
	EXPECT_NEAR(height("box"), 5.f, 0.1f);
	node("box")->setPosition(core::vector3df(0.f, 30.f, 0.f));
	// Discards the body at once but makes no new one; the next frame does that from the node's
	// place at that time. Without the restart the old body would put the node back to where it
	// lay.
	bodyOf("box")->restart();
	EXPECT_EQ(bodyOf("box")->getBody(), nullptr);
	EXPECT_EQ(world()->getBodyCount(), 0);
	frames(1);
	EXPECT_EQ(world()->getBodyCount(), 1);
	// The tolerance covers a step in this same frame, which would cost only about 0.14 of height.
	EXPECT_NEAR(height("box"), 30.f, 0.5f);
	frames(60);
	EXPECT_NEAR(height("box"), 5.f, 0.1f);

	physics::IPhysicsSimulation* before = Player->getPhysicsWorld();
	physics::IBody* old = bodyOf("box")->getBody();
	// Keeps the body alive past its world, so that its link to the simulation can still be read
	// after the reload.
	old->grab();
	Player->reloadScene("Main");
	ASSERT_NE(Player->getPhysicsWorld(), nullptr);
	EXPECT_NE(Player->getPhysicsWorld(), before);
	frames(1);
	// The old body has left its world, which has gone in turn.
	EXPECT_EQ(old->getSimulation(), nullptr);
	old->drop();
	// The exact starting height shows that the reload read the position from the document, and
	// that the first frame makes the body without moving the node.
	EXPECT_EQ(height("box"), 50.f);
	frames(60);
	EXPECT_NEAR(height("box"), 5.f, 0.1f);
}

TEST_F(PhysicsScenes, WithPhysicsOffNothingFalls)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    addFloor(smgr);
		    addFallingBox(smgr, "box", core::vector3df(0.f, 50.f, 0.f));
	    },
	    false);
	// These are 4.8 s of simulated time where the fall from 50 would take 3 s, so a box that did
	// fall would be noticed.
	frames(30);
	EXPECT_EQ(Player->getPhysicsWorld(), nullptr);
	EXPECT_EQ(height("box"), 50.f);
	// The animator is still on the node; only its body is missing.
	EXPECT_EQ(bodyOf("box")->getBody(), nullptr);
}

TEST_F(PhysicsScenes, UnusableBodiesAndGeometryFailAloneAndQuietly)
{
	startScene(
	    [](scene::ISceneManager* smgr)
	    {
		    scene::ISceneNode* root = smgr->getRootSceneNode();
		    // A collidable mesh without a single triangle.
		    CVindelMeshSceneNode* empty = named(new CVindelMeshSceneNode(root, smgr, -1), "empty");
		    scene::SMesh* mesh = new scene::SMesh();
		    // A buffer without vertices or indices adds no triangles to the static geometry.
		    scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
		    mesh->addMeshBuffer(buffer);
		    buffer->drop();
		    empty->setOwnedMesh(mesh);
		    mesh->drop();
		    addFallingBox(smgr, "nan", core::vector3df(0.f, 50.f, 0.f));
		    addFallingBox(smgr, "negative", core::vector3df(20.f, 50.f, 0.f));
		    addFallingBox(smgr, "good", core::vector3df(40.f, 50.f, 0.f));
		    CVindelAnimatorRigidPhysicsBody* nan = dynamic_cast<CVindelAnimatorRigidPhysicsBody*>(
		        getAnimatorOfType(smgr->getSceneNodeFromName("nan"), EVBT_RIGID_PHYSICS_BODY));
		    // Set while the scene is being built, so the value also passes through the written
		    // document before the player meets it.
		    nan->setSize(core::vector3df(std::nanf(""), 10.f, 10.f));
		    CVindelAnimatorRigidPhysicsBody* negative = dynamic_cast<CVindelAnimatorRigidPhysicsBody*>(
		        getAnimatorOfType(smgr->getSceneNodeFromName("negative"), EVBT_RIGID_PHYSICS_BODY));
		    negative->setDensity(-2.f);
	    });
	// The three boxes have meshes with triangles, yet there is no static body: a node with a rigid
	// body does not add its mesh to the static geometry.
	EXPECT_FALSE(world()->hasStaticBody());
	// Empties the log, so that only messages from the following frames are compared.
	takeLog();
	frames(40);
	const std::string refusal =
	    "Could not create a physics body: its place, size or mass is no usable number";
	// Two lines for two bad bodies over 40 frames: a refused body is reported once and not tried
	// again in every frame.
	EXPECT_EQ(takeLog(), std::vector<std::string>(2, refusal));
	EXPECT_EQ(world()->getBodyCount(), 1);
	EXPECT_EQ(height("nan"), 50.f);
	EXPECT_EQ(height("negative"), 50.f);
	// Without a floor the good box falls about 200 units in 6.4 s. That it moves and stays finite
	// shows that the refused neighbours left the world usable.
	EXPECT_LT(height("good"), 0.f);
	EXPECT_TRUE(isFinite(node("good")->getPosition()));
}

TEST(RigidPhysicsBody, TheRecordAndTheAttributesKeepEverySetting)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* smgr = device->getSceneManager();
	CVindelAnimatorRigidPhysicsBody written(smgr);
	written.setBodyType(CVindelAnimatorRigidPhysicsBody::EBT_CAPSULE);
	written.setDensity(2.5f);
	written.setAdditionalPosition(core::vector3df(1.f, 2.f, 3.f));
	written.setAdditionalRotation(core::vector3df(4.f, 5.f, 6.f));
	written.setSize(core::vector3df(7.f, 8.f, 9.f));
	written.setDoActionOnImpact(true);
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	written.setAction(list);
	list->drop();
	written.setTriggerMaximalEveryMs(250);
	written.setMinimalForceToTrigger(0.5f);
	CVindelSerializer writer;
	written.writeRecord(&writer);
	// The file reads straight from the writer's buffer and, with the last argument false, does not
	// free it, so the writer must outlive the file.
	io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
	    const_cast<u8*>(writer.getData()), s32(writer.getSize()), "record", false);
	CVindelDeserializer* reader = new CVindelDeserializer(file, device, nullptr);
	CVindelAnimatorRigidPhysicsBody read(smgr);
	read.readRecord(reader);
	// The reader must stop exactly at the end of the record; a field too few or too many would
	// shift whatever follows it in a document.
	EXPECT_EQ(reader->getPosition(), long(writer.getSize()));
	reader->drop();
	file->drop();
	scene::ISceneNodeAnimator* clone = read.createClone(nullptr, smgr);
	CVindelAnimatorRigidPhysicsBody* copy = dynamic_cast<CVindelAnimatorRigidPhysicsBody*>(clone);
	ASSERT_NE(copy, nullptr);
	// The copy is made from the body that was read, so a setting lost in the record would show in
	// both and one lost in cloning only in the second.
	for (CVindelAnimatorRigidPhysicsBody* body : {&read, copy})
	{
		// The plain number pins the value of EBT_CAPSULE itself, which comparing with the
		// enumerator would not.
		EXPECT_EQ(body->getBodyType(), 3);
		EXPECT_EQ(body->getDensity(), 2.5f);
		EXPECT_EQ(body->getAdditionalPosition(), core::vector3df(1.f, 2.f, 3.f));
		EXPECT_EQ(body->getAdditionalRotation(), core::vector3df(4.f, 5.f, 6.f));
		EXPECT_EQ(body->getSize(), core::vector3df(7.f, 8.f, 9.f));
		EXPECT_TRUE(body->getDoActionOnImpact());
		ASSERT_NE(body->getAction(), nullptr);
		EXPECT_EQ(body->getTriggerMaximalEveryMs(), 250);
		EXPECT_EQ(body->getMinimalForceToTrigger(), 0.5f);
	}
	// The clone has an action handler of its own, so changing its actions leaves the original's
	// alone.
	EXPECT_NE(copy->getAction(), read.getAction());
	clone->drop();

	// The attributes name the sizes the body type reads.
	const std::pair<s32, std::vector<std::string>> cases[] = {
	    {0,
	     {"BodyType", "Density", "Radius", "AdditionalPosition", "AdditionalRotation", "DoActionOnImpact"}},
	    {1, {"BodyType", "Density", "Size", "AdditionalPosition", "AdditionalRotation", "DoActionOnImpact"}},
	    {2,
	     {"BodyType", "Density", "Radius", "Height", "AdditionalPosition", "AdditionalRotation",
	      "DoActionOnImpact"}},
	};
	// Comparing the whole list checks the order as well as the names. These bodies have impact
	// actions off, so the list ends at DoActionOnImpact; the trigger settings follow only when it
	// is on, as the capsule below shows.
	for (const auto& expected : cases)
	{
		CVindelAnimatorRigidPhysicsBody body(smgr);
		body.setBodyType(expected.first);
		io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes();
		body.serializeAttributes(attributes);
		std::vector<std::string> names;
		for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
			names.push_back(attributes->getAttributeName(s32(i)));
		EXPECT_EQ(names, expected.second) << expected.first;
		attributes->drop();
	}
	io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes();
	written.serializeAttributes(attributes);
	EXPECT_STREQ(attributes->getAttributeAsString("BodyType").c_str(), "Capsule");
	// Height is the Y of the size, here 8 from (7, 8, 9).
	EXPECT_EQ(attributes->getAttributeAsFloat("Height"), 8.f);
	EXPECT_EQ(attributes->getAttributeAsInt("TriggerMaximalEveryMs"), 250);
	CVindelAnimatorRigidPhysicsBody fromAttributes(smgr);
	attributes->setAttribute("Radius", 3.f);
	fromAttributes.deserializeAttributes(attributes);
	EXPECT_EQ(fromAttributes.getBodyType(), 3);
	// Radius sets X to 3 and Height sets Y to 8. A capsule has no attribute for Z, so the 9 is not
	// carried over and the new body keeps its default of 10.
	EXPECT_EQ(fromAttributes.getSize(), core::vector3df(3.f, 8.f, 10.f));
	EXPECT_EQ(fromAttributes.getMinimalForceToTrigger(), 0.5f);
	EXPECT_NE(fromAttributes.getAction(), nullptr);
	attributes->drop();
	device->drop();
}
