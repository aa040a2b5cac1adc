// The click and mouse-over triggers and the pick test they share.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <string>
#include <vector>

#include "actions/COrvActionHandler.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "behaviours/CVindelAnimatorOnMouseMove.h"
#include "behaviours/IVindelHotspotPickSupport.h"
#include "behaviours/IVindelOverlayPickSupport.h"
#include "behaviours/VindelBehaviourOperations.h"
#include "behaviours/VindelNodePicking.h"
#include "engine/CVindelSceneContext.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelNodeTypes.h"
#include "engine/VindelTriangleSelectors.h"
#include "tests/TestActionsSupport.h"

using namespace irr;

namespace
{
// The null device is created at this size, and CENTRE is derived from it as (320, 240).
const s32 SCREEN_WIDTH = 640;
const s32 SCREEN_HEIGHT = 480;

// The scene context is attached with this clock. Real is the one reading that changes: animate()
// writes it before each frame, so a test picks the exact millisecond at which a trigger checks.
class CTestClock : public ITimer
{
public:
	u32 getRealTime() const override { return Real; }
	RealTimeDate getRealTimeAndDate() const override { return RealTimeDate(); }
	u32 getTime() const override { return 0; }
	void setTime(u32) override {}
	void stop() override {}
	void start() override {}
	void setSpeed(f32) override {}
	f32 getSpeed() const override { return 1.f; }
	bool isStopped() const override { return true; }
	void tick() override {}
	u32 Real = 1000;
};

//! A cursor the test moves.
class CTestCursor : public gui::ICursorControl
{
public:
	void setVisible(bool) override {}
	bool isVisible() const override { return true; }
	void setPosition(const core::position2d<f32>&) override {}
	void setPosition(f32, f32) override {}
	// Only the integer overloads move the cursor; the relative ones are ignored. Tests may also
	// write Position directly, since getPosition() hands out that same member.
	void setPosition(const core::position2d<s32>& position) override { Position = position; }
	void setPosition(s32 x, s32 y) override { Position.set(x, y); }
	const core::position2d<s32>& getPosition() override { return Position; }
	core::position2d<f32> getRelativePosition() override { return core::position2d<f32>(0.f, 0.f); }
	void setReferenceRect(core::rect<s32>*) override {}
	core::position2di Position;
};

//! A 2D node with the hit rectangle of an overlay or a hotspot.
class CFlatNode : public scene::ISceneNode, public IVindelOverlayPickSupport, public IVindelHotspotPickSupport
{
public:
	// The root takes the node as a child, but the reference from new still belongs to the test,
	// which has to drop it. The type is passed in so that one class can stand for an overlay, a
	// mobile input or a hotspot.
	CFlatNode(scene::ISceneManager* smgr, u32 type) : ISceneNode(smgr->getRootSceneNode(), smgr), Type(type)
	{
	}
	void render() override {}
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	scene::ESCENE_NODE_TYPE getType() const override { return scene::ESCENE_NODE_TYPE(Type); }
	// Rect is returned only for toScreen false. A pick test asking with true would get an empty
	// rectangle at the origin and miss all the overlay and mobile points expected to hit.
	core::recti computeRect(bool toScreen) override { return toScreen ? core::recti(0, 0, 0, 0) : Rect; }
	core::position2di getScreenPosition(scene::ICameraSceneNode*) override { return ScreenPosition; }
	bool getScreenRect(scene::ICameraSceneNode*, core::recti& rect) override
	{
		// Both coordinates must hold the marker. The rectangle is then left unwritten, so a caller
		// may use it only after a true result.
		if (ScreenPosition.X == OFF_SCREEN && ScreenPosition.Y == OFF_SCREEN)
			return false;
		// The position is the centre, not the upper left corner: (50, 60) with size 20 by 10 gives
		// 40 to 60 across and 55 to 65 down. The halves are integer divisions, so an odd size
		// loses a pixel: width 5 reaches 2 to each side.
		rect = core::recti(ScreenPosition.X - Size.Width / 2, ScreenPosition.Y - Size.Height / 2,
		                   ScreenPosition.X + Size.Width / 2, ScreenPosition.Y + Size.Height / 2);
		return true;
	}

	u32 Type;
	core::aabbox3df Box;
	core::recti Rect;
	core::position2di ScreenPosition;
	core::dimension2di Size;
};

//! A static mesh node ("vmsh") over a mesh, as the pick test sees one.
class CMeshNode : public scene::IMeshSceneNode
{
public:
	CMeshNode(scene::ISceneManager* smgr, scene::IMesh* mesh, const core::vector3df& position)
	    : IMeshSceneNode(smgr->getRootSceneNode(), smgr, -1, position), Mesh(mesh)
	{
		// The node holds its own reference, dropped in the destructor, so tests can release the
		// mesh as soon as the node exists.
		Mesh->grab();
		updateAbsolutePosition();
	}
	~CMeshNode() override { Mesh->drop(); }
	void render() override {}
	const core::aabbox3df& getBoundingBox() const override { return Mesh->getBoundingBox(); }
	scene::ESCENE_NODE_TYPE getType() const override { return scene::ESCENE_NODE_TYPE(EVNT_MESH); }
	// Ignoring the call keeps Mesh the same for the node's whole life, so the destructor drops
	// exactly the mesh that the constructor grabbed.
	void setMesh(scene::IMesh*) override {}
	scene::IMesh* getMesh() override { return Mesh; }
	scene::IShadowVolumeSceneNode* addShadowVolumeSceneNode(const scene::IMesh*, s32, bool, f32) override
	{
		return nullptr;
	}
	void setReadOnlyMaterials(bool) override {}
	bool isReadOnlyMaterials() const override { return false; }

private:
	scene::IMesh* Mesh;
};

//! Hides the node with its target id when it runs: it follows its target through a clone.
class CHideAction : public IOrvAction
{
public:
	explicit CHideAction(s32 targetId) : TargetId(targetId) {}
	s32 getType() const override { return 0; }
	// The clone takes the current TargetId and shares nothing with this object, so remapping one
	// of them leaves the other alone.
	IOrvAction* createClone() override { return new CHideAction(TargetId); }
	void execute(scene::ISceneNode*, scene::ISceneManager* sceneManager) override
	{
		// The target is looked up by id at the time of running, so the action holds no node
		// pointer that could dangle. With no node of that id nothing happens.
		if (scene::ISceneNode* target = sceneManager->getSceneNodeFromId(TargetId))
			target->setVisible(false);
	}
	void serializeAttributes(io::IAttributes*, scene::ISceneManager*) override {}
	void deserializeAttributes(io::IAttributes*, scene::ISceneManager*) override {}
	void remapReferencedNodeId(s32 oldId, s32 newId) override
	{
		// Only a matching id is replaced: remapping 20 to 30 turns a target of 20 into 30 and
		// leaves a target of 7 as it is.
		if (TargetId == oldId)
			TargetId = newId;
	}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}
	s32 TargetId;
};

// Every test gets a fresh device, scene, clock, context, camera and cursor. World stays null until
// a test needs one, either by assigning it or through addToWorld(), and TearDown releases it.
class TriggerPicking : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The null driver opens no window and draws nothing, but scene nodes, cameras and
		// collision queries work as usual, which is all that picking needs.
		Device = createDevice(video::EDT_NULL, core::dimension2du(SCREEN_WIDTH, SCREEN_HEIGHT));
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		Clock = new CTestClock();
		Context = CVindelSceneContext::attach(Smgr, Clock);
		// A camera added this way becomes the active one. The scene owns it, so the fixture never
		// drops it.
		Camera = Smgr->addCameraSceneNode();
		placeCamera(core::vector3df(0, 0, -50), core::vector3df(0, 0, 0));
		Cursor = new CTestCursor();
	}
	void TearDown() override
	{
		if (World)
			World->drop();
		Cursor->drop();
		// The context goes before the device, because it is attached to a scene manager that ends
		// with the device.
		Context->detach();
		Context->drop();
		Clock->drop();
		Device->drop();
	}

	// Has to be called again after each change of viewpoint: setting the position and target alone
	// would leave rays and screen coordinates on the previous view.
	void placeCamera(const core::vector3df& position, const core::vector3df& target)
	{
		Camera->setPosition(position);
		Camera->setTarget(target);
		Camera->updateAbsolutePosition();
		// The view and its frustum, which rays are cast through, are made when the camera renders.
		Camera->render();
	}
	// Returns a list with one recording action that writes its label to Log. The caller owns the
	// returned reference and drops it once a trigger has taken the list.
	IOrvActionHandler* createList(const std::string& label)
	{
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		CRecordingAction* action = new CRecordingAction(16, &Log, label);
		list->addAction(action);
		action->drop();
		return list;
	}
	// The node keeps the trigger alive after the local reference is dropped, so the returned
	// pointer is borrowed and good only while the animator stays on the node.
	CVindelAnimatorOnClick* addClick(scene::ISceneNode* node, const std::string& label = "click")
	{
		CVindelAnimatorOnClick* click = new CVindelAnimatorOnClick(Smgr);
		IOrvActionHandler* list = createList(label);
		click->setAction(list);
		list->drop();
		node->addAnimator(click);
		click->drop();
		return click;
	}
	// Entering and leaving write different labels, so Log shows which of the two fired and in what
	// order. As with addClick(), the returned pointer is borrowed from the node.
	CVindelAnimatorOnMouseMove* addMouseMove(scene::ISceneNode* node)
	{
		CVindelAnimatorOnMouseMove* hover = new CVindelAnimatorOnMouseMove(Smgr, Cursor);
		IOrvActionHandler* enter = createList("enter");
		IOrvActionHandler* leave = createList("leave");
		hover->setEnterAction(enter);
		hover->setLeaveAction(leave);
		enter->drop();
		leave->drop();
		node->addAnimator(hover);
		hover->drop();
		return hover;
	}
	void animate(u32 realTime)
	{
		// The clock is set first because the animators run inside OnAnimate. The scene time passed
		// on is 0 in each frame, so only the clock moves forward between two calls.
		Clock->Real = realTime;
		Smgr->getRootSceneNode()->OnAnimate(0);
	}
	// Sends just the release of the left button, with no press before it, through the scene
	// context rather than the device. A trigger therefore hears it only if it is registered with
	// that context.
	void click(s32 x, s32 y)
	{
		SEvent event;
		event.EventType = EET_MOUSE_INPUT_EVENT;
		event.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
		event.MouseInput.X = x;
		event.MouseInput.Y = y;
		event.MouseInput.Wheel = 0.f;
		event.MouseInput.ButtonStates = 0;
		event.MouseInput.Shift = event.MouseInput.Control = false;
		CVindelSceneContext::postSceneEvent(Smgr, event);
	}
	scene::IMesh* createCubeMesh(f32 edge)
	{
		// The cube is centred on its origin, so an edge of 10 reaches from -5 to 5 on each axis.
		// The caller owns the mesh and drops it.
		return Smgr->getGeometryCreator()->createCubeMesh(core::vector3df(edge, edge, edge));
	}
	//! A collidable slab across the view at z, in the world selector.
	void addWall(f32 z)
	{
		// The slab is 1 thick and centred, so a wall at z = 0 has its front face at z = -0.5.
		scene::IMesh* mesh = Smgr->getGeometryCreator()->createCubeMesh(core::vector3df(40.f, 40.f, 1.f));
		CMeshNode* wall = new CMeshNode(Smgr, mesh, core::vector3df(0, 0, z));
		mesh->drop();
		addToWorld(wall);
		// The scene root still holds the wall, which stays until the scene is emptied or
		// destroyed.
		wall->drop();
	}
	void addToWorld(scene::IMeshSceneNode* node)
	{
		// The first collidable node creates the world and later ones join it. A test that has
		// already assigned World gets its geometry added to that one.
		if (!World)
			World = createVindelMetaTriangleSelector();
		scene::ITriangleSelector* selector = createVindelTriangleSelector(Smgr, node->getMesh(), node, false);
		World->addTriangleSelector(selector);
		node->setTriangleSelector(selector);
		// The selector lives on through the reference that the node took, so the one from its
		// creation is released here.
		selector->drop();
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	CTestClock* Clock = nullptr;
	CVindelSceneContext* Context = nullptr;
	scene::ICameraSceneNode* Camera = nullptr;
	CTestCursor* Cursor = nullptr;
	IVindelMetaTriangleSelector* World = nullptr;
	// Recording actions are given the address of this vector, so it has to outlive them. Being a
	// fixture member, it is destroyed after TearDown has released the scene.
	std::vector<std::string> Log;
};

// The camera looks straight at its target, so whatever lies on the line between them appears at
// this pixel.
const core::position2di CENTRE(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2);
} // namespace

TEST_F(TriggerPicking, FlatNodesAreHitInsideTheirRectangleBordersIncluded)
{
	CFlatNode* overlay = new CFlatNode(Smgr, EVNT_2D_OVERLAY);
	// The right and lower borders count as inside: x = 228 with y = 164 hits, while x = 229 or y =
	// 165 misses.
	overlay->Rect = core::recti(100, 100, 228, 164);
	CFlatNode* mobile = new CFlatNode(Smgr, EVNT_2D_MOBILE_INPUT);
	mobile->Rect = core::recti(10, 10, 20, 20);
	CFlatNode* hotspot = new CFlatNode(Smgr, EVNT_HOTSPOT);
	hotspot->ScreenPosition = core::position2di(50, 60);
	// The case (70, 70) guards the centring: were the position taken as the upper left corner, the
	// rectangle would run from (50, 60) to (70, 70) and that point would hit.
	hotspot->Size = core::dimension2di(20, 10);
	struct SCase
	{
		CFlatNode* Node;
		s32 X, Y;
		bool Hit;
	} cases[] = {{overlay, 100, 100, true}, {overlay, 228, 164, true},  {overlay, 229, 164, false},
	             {overlay, 99, 130, false}, {overlay, 150, 165, false}, {mobile, 20, 10, true},
	             {mobile, 21, 10, false},   {hotspot, 40, 55, true},    {hotspot, 60, 65, true},
	             {hotspot, 61, 65, false},  {hotspot, 50, 66, false},   {hotspot, 39, 60, false},
	             {hotspot, 70, 70, false}};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
		EXPECT_EQ(isVindelNodeHit(Smgr, c.Node, core::position2di(c.X, c.Y), SVindelPickOptions()), c.Hit);
	}
	// A hotspot behind the camera is nowhere on the screen, not at its far corner.
	hotspot->ScreenPosition =
	    core::position2di(IVindelHotspotPickSupport::OFF_SCREEN, IVindelHotspotPickSupport::OFF_SCREEN);
	// The second point is 10 right of and 5 below the first, which is half the hotspot's size, so
	// a rectangle built around the first point would still contain it on its border.
	EXPECT_FALSE(isVindelNodeHit(Smgr, hotspot, core::position2di(-10000, -10000), SVindelPickOptions()));
	EXPECT_FALSE(isVindelNodeHit(Smgr, hotspot, core::position2di(-9990, -9995), SVindelPickOptions()));
	overlay->drop();
	mobile->drop();
	hotspot->drop();
}

TEST_F(TriggerPicking, AClickOnANodeBehindACollidableWallFiresOnlyWithoutOcclusion)
{
	// The target sits at z = 20 behind a wall at z = 0; the camera looks at both from z = -50.
	struct SCase
	{
		const char* Name;
		bool Mesh;
		bool BoxOnly;
		bool Wall;
		bool Occlusion;
		bool Fires;
	} cases[] = {
	    {"triangles, wall, occlusion", true, false, true, true, false},
	    {"triangles, wall, no occlusion", true, false, true, false, true},
	    {"triangles, no wall, occlusion", true, false, false, true, true},
	    {"box only, wall, occlusion", true, true, true, true, false},
	    {"box only, wall, no occlusion", true, true, true, false, true},
	    {"other node, wall, occlusion", false, false, true, true, false},
	    {"other node, wall, no occlusion", false, false, true, false, true},
	    {"other node, no wall, occlusion", false, false, false, true, true},
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Emptying the root removes the previous case's nodes and its camera too, which is why
		// another camera is added and placed below.
		Smgr->getRootSceneNode()->removeAll();
		if (World)
			World->drop();
		// A new world per case keeps the last wall out of it. In the cases without a wall it holds
		// at most the target itself, and the trigger is still given a world to test against.
		World = createVindelMetaTriangleSelector();
		Camera = Smgr->addCameraSceneNode();
		placeCamera(core::vector3df(0, 0, -50), core::vector3df(0, 0, 0));
		Log.clear();
		// On the centre ray the wall's front is at z = -0.5, 49.5 from the camera, and the
		// target's front at z = 15, 65 away, so the wall is met first.
		if (c.Wall)
			addWall(0.f);
		scene::ISceneNode* target = nullptr;
		if (c.Mesh)
		{
			scene::IMesh* mesh = createCubeMesh(10.f);
			CMeshNode* meshNode = new CMeshNode(Smgr, mesh, core::vector3df(0, 0, 20));
			mesh->drop();
			// Collidable itself, as the scene's meshes usually are.
			addToWorld(meshNode);
			meshNode->drop();
			// The pointer stays good after the drop above because the root holds the node.
			target = meshNode;
		}
		else
		{
			// The engine's own cube node is not of the "vmsh" type and gets no selector here, so
			// it takes the pick test's path for other nodes. Its pointer is borrowed from the
			// scene and must not be dropped.
			target = Smgr->addCubeSceneNode(10.f, nullptr, -1, core::vector3df(0, 0, 20));
			target->updateAbsolutePosition();
		}
		CVindelAnimatorOnClick* trigger = addClick(target);
		trigger->setBoundingBoxTestOnly(c.BoxOnly);
		trigger->setNoClickWhenOccluded(c.Occlusion);
		trigger->setWorld(World);
		// The trigger registers for clicks when its node is animated. Without this frame even the
		// cases that should fire would record nothing.
		animate(1000);
		click(CENTRE.X, CENTRE.Y);
		EXPECT_EQ(Log.size(), c.Fires ? 1u : 0u);
		// Beside the target nothing is hit, with or without a wall.
		click(CENTRE.X + 200, CENTRE.Y);
		EXPECT_EQ(Log.size(), c.Fires ? 1u : 0u);
	}
}

// The numbers: the camera is 30 * sqrt(3), about 52, from the centre, and the near corner at (-5,
// -5, -5) about 43.3, so the ray meets the surface some 8.7 before the box centre.
TEST_F(TriggerPicking, ACollidableNodeSeenAlongItsDiagonalIsNotHiddenByItself)
{
	// Seen corner first, the ray to the box centre meets the node's own surface well before the
	// nearest point the box test allows for: the node must not count as its own occluder.
	placeCamera(core::vector3df(-30, -30, -30), core::vector3df(0, 0, 0));
	scene::IMesh* mesh = createCubeMesh(10.f);
	CMeshNode* node = new CMeshNode(Smgr, mesh, core::vector3df(0, 0, 0));
	mesh->drop();
	addToWorld(node);
	// Both ways of testing must spare the node itself, since each is followed by the same question
	// of whether the world hides it.
	for (bool boxOnly : {true, false})
	{
		SCOPED_TRACE(boxOnly ? "box" : "triangles");
		SVindelPickOptions options;
		options.BoundingBoxTestOnly = boxOnly;
		options.World = World;
		EXPECT_TRUE(isVindelNodeHit(Smgr, node, CENTRE, options));
	}
	// Another node in front of it still hides it.
	addWall(-10.f);
	// From here the wall's front at z = -10.5 comes before the node's front at z = -5. Ignoring
	// the node itself must not make the ray ignore the wall as well.
	placeCamera(core::vector3df(0, 0, -50), core::vector3df(0, 0, 0));
	SVindelPickOptions options;
	options.World = World;
	EXPECT_FALSE(isVindelNodeHit(Smgr, node, CENTRE, options));
	// The world is shared by all triggers of a scene. A node left marked as ignored after a pick
	// would stop hiding others in later ones.
	EXPECT_EQ(World->getNodeToIgnore(), nullptr);
	node->drop();
}

TEST_F(TriggerPicking, AMeshNodeIsHitOnItsTrianglesUnlessOnlyItsBoxIsTested)
{
	// A flat triangle fills only half of its box: a click on the empty half hits the box alone.
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	buffer->Vertices.push_back(video::S3DVertex(-10, -10, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0));
	buffer->Vertices.push_back(video::S3DVertex(10, -10, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0));
	buffer->Vertices.push_back(video::S3DVertex(-10, 10, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0));
	// The order 0, 2, 1 turns the face towards negative z, where the camera stands, in agreement
	// with the vertex normals.
	for (u16 i : {0, 2, 1})
		buffer->Indices.push_back(i);
	buffer->recalculateBoundingBox();
	scene::SMesh* mesh = new scene::SMesh();
	mesh->addMeshBuffer(buffer);
	buffer->drop();
	mesh->recalculateBoundingBox();
	// The recalculated box is flat, from z = 0 to z = 0. It is given some depth here, after the
	// recalculation, which would otherwise overwrite these values.
	mesh->BoundingBox.MinEdge.Z = -1.f;
	mesh->BoundingBox.MaxEdge.Z = 1.f;
	CMeshNode* node = new CMeshNode(Smgr, mesh, core::vector3df(0, 0, 0));
	mesh->drop();
	CVindelAnimatorOnClick* trigger = addClick(node);
	animate(1000);
	// The slanted edge runs along x + y = 0. The point (-5, -5) has the sum -10 and lies on the
	// triangle; (5, 5) has the sum 10 and lies beyond the edge, but still within the box of -10 to
	// 10.
	const core::vector2di filled = Smgr->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(
	    core::vector3df(-5, -5, 0), Camera);
	const core::vector2di empty = Smgr->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(
	    core::vector3df(5, 5, 0), Camera);
	click(filled.X, filled.Y);
	click(empty.X, empty.Y);
	EXPECT_EQ(Log.size(), 1u);
	// The selector made for the test stays with the node for later clicks.
	EXPECT_NE(node->getTriangleSelector(), nullptr);
	trigger->setBoundingBoxTestOnly(true);
	// The same pixel that missed the triangle a moment ago now counts, so the option takes effect
	// on a trigger that is already registered.
	click(empty.X, empty.Y);
	EXPECT_EQ(Log.size(), 2u);
	node->drop();
}

TEST_F(TriggerPicking, WithoutAnActiveCameraNothingIsClicked)
{
	scene::ISceneNode* box = Smgr->addCubeSceneNode(200.f); // around the origin, where a null ray lies
	box->updateAbsolutePosition();
	addClick(box);
	animate(1000);
	// The camera is taken away only after the frame that registers the trigger, so the silence
	// comes from the missing camera and not from a trigger that does not listen yet.
	Smgr->setActiveCamera(nullptr);
	click(CENTRE.X, CENTRE.Y);
	EXPECT_TRUE(Log.empty());
}

TEST_F(TriggerPicking, OnlyTheReleaseOfTheLeftButtonClicks)
{
	scene::ISceneNode* box = Smgr->addCubeSceneNode(10.f);
	box->updateAbsolutePosition();
	CVindelAnimatorOnClick* trigger = addClick(box);
	click(CENTRE.X, CENTRE.Y);
	EXPECT_TRUE(Log.empty()); // not registered before its node was animated
	EXPECT_FALSE(trigger->isRegistered());
	animate(1000);
	EXPECT_TRUE(trigger->isRegistered());
	// A press, a release of the other button and a move, all over the box: only the kind of event
	// can be the reason for ignoring them. They go straight to the trigger so that its return
	// value can be checked too.
	for (EMOUSE_INPUT_EVENT kind : {EMIE_LMOUSE_PRESSED_DOWN, EMIE_RMOUSE_LEFT_UP, EMIE_MOUSE_MOVED})
	{
		SEvent event;
		event.EventType = EET_MOUSE_INPUT_EVENT;
		event.MouseInput.Event = kind;
		event.MouseInput.X = CENTRE.X;
		event.MouseInput.Y = CENTRE.Y;
		EXPECT_FALSE(trigger->OnEvent(event));
	}
	EXPECT_TRUE(Log.empty());
	click(CENTRE.X, CENTRE.Y);
	EXPECT_EQ(Log.size(), 1u);
	// In the authoring tool's viewport clicks do nothing.
	Smgr->getParameters()->setAttribute(CVindelSceneContext::EDITOR_PARAMETER, true);
	// The parameter was set while the trigger was already registered, so it has to be obeyed at
	// the click and not just when registering.
	click(CENTRE.X, CENTRE.Y);
	EXPECT_EQ(Log.size(), 1u);
}

TEST_F(TriggerPicking, TheCloneOfANodeWhoseClickHidesItHidesItselfWhenClicked)
{
	scene::ISceneNode* original = Smgr->addCubeSceneNode(10.f, nullptr, 20, core::vector3df(-20, 0, 0));
	CVindelAnimatorOnClick* trigger = new CVindelAnimatorOnClick(Smgr);
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	// The action names its own node's id, 20. An unmapped clone would therefore hide the original
	// when the copy is clicked, which the visibility checks below tell apart.
	CHideAction* hide = new CHideAction(20);
	list->addAction(hide);
	hide->drop();
	trigger->setAction(list);
	list->drop();
	original->addAnimator(trigger);
	trigger->drop();
	World = createVindelMetaTriangleSelector();
	// Set before cloning, because the copy takes its world from the original's trigger at that
	// moment.
	trigger->setWorld(World);

	scene::ISceneNode* copy = original->clone();
	ASSERT_NE(copy, nullptr);
	// The copy needs its own id before the remap, which is given just the two nodes and has to
	// find the old id 20 and the new id 30 on them.
	copy->setID(30);
	copy->setPosition(core::vector3df(20, 0, 0));
	remapClonedNodeIds(original, copy);
	original->updateAbsolutePosition();
	copy->updateAbsolutePosition();
	// The copy listens at once; the original from its first frame.
	CVindelAnimatorOnClick* copied = static_cast<CVindelAnimatorOnClick*>(*copy->getAnimators().begin());
	EXPECT_TRUE(copied->isRegistered());
	EXPECT_EQ(copied->getNode(), copy);
	// In the same scene the copy is hidden by the same walls as its original.
	EXPECT_EQ(copied->getWorld(), World);
	animate(1000);

	const core::vector2di onCopy = Smgr->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(
	    copy->getAbsolutePosition(), Camera);
	click(onCopy.X, onCopy.Y);
	EXPECT_FALSE(copy->isVisible());
	EXPECT_TRUE(original->isVisible());
	// The original's list was not touched by the remap.
	EXPECT_EQ(static_cast<CHideAction*>(trigger->getAction()->getAction(0))->TargetId, 20);
}

TEST_F(TriggerPicking, MouseOverNotesTheFirstStateSilentlyThenAlternatesAtMostEvery200Ms)
{
	scene::ISceneNode* box = Smgr->addCubeSceneNode(10.f);
	box->updateAbsolutePosition();
	CVindelAnimatorOnMouseMove* hover = addMouseMove(box);
	const core::position2di outside(10, 10);
	// A check runs only when more than 200 ms have passed since the last one. Here that is at
	// 1000, 1201, 1402, 1603, 1804 and 2005; the steps between them move the cursor without anyone
	// looking.
	struct SStep
	{
		u32 Time;
		bool Over;
		const char* Fired;
	} steps[] = {
	    {1000, true, ""},       // the first check only notes that the cursor is over the node
	    {1100, false, ""},      // too soon after the last check
	    {1200, false, ""},      // exactly 200 ms later: still too soon
	    {1201, false, "leave"}, //
	    {1300, true, ""},       //
	    {1350, false, ""},      // left again before the next check: nothing seen
	    {1402, false, ""},      // still outside: no second leave
	    {1603, true, "enter"},  //
	    {1804, true, ""},       // still over it: no second enter
	    {2005, false, "leave"}, //
	};
	for (const SStep& step : steps)
	{
		SCOPED_TRACE(step.Time);
		Log.clear();
		Cursor->Position = step.Over ? CENTRE : outside;
		animate(step.Time);
		// Log is cleared before each step, so this compares what that step alone fired: exactly
		// one label, or nothing where the table has an empty string.
		EXPECT_EQ(Log, step.Fired[0] ? std::vector<std::string>{step.Fired} : std::vector<std::string>{});
	}
	EXPECT_FALSE(hover->isInside());
	// This trigger reads the cursor while its node is animated, so it does not listen for events
	// as the click trigger does.
	EXPECT_FALSE(Context->isEventAnimatorRegistered(hover));
}

TEST_F(TriggerPicking, MouseOverStartsAfreshOnANewNodeAndItsCloneAlike)
{
	scene::ISceneNode* box = Smgr->addCubeSceneNode(10.f);
	box->updateAbsolutePosition();
	CVindelAnimatorOnMouseMove* hover = addMouseMove(box);
	// The original's silent first check finds the cursor outside, which makes the move to the
	// centre a real change for it.
	Cursor->Position = core::position2di(10, 10);
	animate(1000);
	Cursor->Position = CENTRE;
	// A copy of the node and its trigger starts with a silent check of its own.
	scene::ISceneNode* copy = box->clone();
	copy->updateAbsolutePosition();
	animate(1300);
	// At 1300 the original goes from outside to inside and fires. The copy lies in the same place
	// but makes its first check, so it notes the same state without adding a second entry.
	EXPECT_EQ(Log, (std::vector<std::string>{"enter"}));
	EXPECT_TRUE(hover->isInside());
	CVindelAnimatorOnMouseMove* copied =
	    static_cast<CVindelAnimatorOnMouseMove*>(*copy->getAnimators().begin());
	EXPECT_TRUE(copied->isInside());
	EXPECT_EQ(copied->getWorld(), nullptr);
}

TEST_F(TriggerPicking, MouseOverWithoutACursorControlDoesNothing)
{
	scene::ISceneNode* box = Smgr->addCubeSceneNode(10.f);
	box->updateAbsolutePosition();
	CVindelAnimatorOnMouseMove* hover = new CVindelAnimatorOnMouseMove(Smgr, nullptr);
	IOrvActionHandler* enter = createList("enter");
	hover->setEnterAction(enter);
	enter->drop();
	box->addAnimator(hover);
	hover->drop();
	// Steps of 300 ms exceed the 200 ms limit, so a check would be due in each of the seven frames
	// from 1000 to 2800.
	for (u32 time = 1000; time < 3000; time += 300)
		animate(time);
	EXPECT_TRUE(Log.empty());
	// The trigger did run and learn its node, so the empty log is not due to it never being
	// animated.
	EXPECT_EQ(hover->getNode(), box);
}

namespace
{
//! Puts a node's geometry into the world when it runs.
class CAddToWorldAction : public IOrvAction
{
public:
	// Both pointers are stored without taking a reference, and clones share them, so the test must
	// keep the world and the selector alive for as long as the action can run.
	CAddToWorldAction(IVindelMetaTriangleSelector* world, scene::ITriangleSelector* part)
	    : World(world), Part(part)
	{
	}
	s32 getType() const override { return 0; }
	IOrvAction* createClone() override { return new CAddToWorldAction(World, Part); }
	void execute(scene::ISceneNode*, scene::ISceneManager*) override { World->addTriangleSelector(Part); }
	void serializeAttributes(io::IAttributes*, scene::ISceneManager*) override {}
	void deserializeAttributes(io::IAttributes*, scene::ISceneManager*) override {}
	void remapReferencedNodeId(s32, s32) override {}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}
	IVindelMetaTriangleSelector* World;
	scene::ITriangleSelector* Part;
};
} // namespace

TEST_F(TriggerPicking, TriggersOfOneClickSeeTheWorldAsTheActionsBeforeThemLeftIt)
{
	// Two cubes on the line of sight, the near one at z = -20 and the far one at z = 20; the near
	// one's trigger, the first to hear the click, puts a wall at z = 5 into the empty world.
	World = createVindelMetaTriangleSelector();
	scene::IMesh* cube = createCubeMesh(10.f);
	// The near cube is created first, so a frame reaches its trigger first. Neither cube is added
	// to the world, so the near one does not hide the far one.
	CMeshNode* nearCube = new CMeshNode(Smgr, cube, core::vector3df(0, 0, -20));
	CMeshNode* farCube = new CMeshNode(Smgr, cube, core::vector3df(0, 0, 20));
	cube->drop();
	scene::IMesh* slab = Smgr->getGeometryCreator()->createCubeMesh(core::vector3df(40.f, 40.f, 1.f));
	CMeshNode* wall = new CMeshNode(Smgr, slab, core::vector3df(0, 0, 5));
	slab->drop();
	// The wall is in the scene but its geometry is not yet in the world. The test keeps this
	// reference until the end, as the selector is added, removed and added again.
	scene::ITriangleSelector* wallGeometry = createVindelTriangleSelector(Smgr, wall->getMesh(), wall, false);

	CVindelAnimatorOnClick* nearTrigger = addClick(nearCube, "near");
	CAddToWorldAction* addWall = new CAddToWorldAction(World, wallGeometry);
	// The near trigger's list now logs "near" and then adds the wall, all before the far trigger
	// tests the same click.
	nearTrigger->getAction()->addAction(addWall);
	addWall->drop();
	CVindelAnimatorOnClick* farTrigger = addClick(farCube, "far");
	nearTrigger->setWorld(World);
	farTrigger->setWorld(World);
	animate(1000);

	click(CENTRE.X, CENTRE.Y);
	EXPECT_EQ(Log, std::vector<std::string>({"near"})) << "the wall stands before the far cube by then";
	// Taken out again because the next click adds it once more. The far trigger then meets the
	// same wall as before, and only its switched-off occlusion lets it fire.
	World->removeTriangleSelector(wallGeometry);
	farTrigger->setNoClickWhenOccluded(false);
	click(CENTRE.X, CENTRE.Y);
	EXPECT_EQ(Log, std::vector<std::string>({"near", "near", "far"}));

	wallGeometry->drop();
	nearCube->drop();
	farCube->drop();
	wall->drop();
}
