// The model-viewer camera, the keyboard-controlled character and the third-person camera stepped at
// chosen virtual times over the null driver, with input posted as engine events: orbits, poles,
// sliding and zoom; walking, turning, running, jumps, animation ranges and acceleration;
// following in the three modes, walls, followed nodes that go; records, attributes and clones.
#include "tests/TestSceneActionsSupport.h"

#include <cmath>
#include <limits>

#include "behaviours/CVindelAnimator3rdPersonCamera.h"
#include "behaviours/CVindelAnimatorCameraModelViewer.h"
#include "behaviours/CVindelAnimatorKeyboardControlled.h"
#include "behaviours/VindelBehaviourOperations.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace sceneactiontest;

namespace
{
// An absolute margin, used alike for positions, degrees and animation speeds. The acceleration
// test compares speeds with 1e-6 instead, because they start at 0.005, just five times this
// margin.
const f32 TOLERANCE = 0.001f;
// Written into records to show that a field which is not finite is read past without replacing the
// default.
const f32 NOT_A_NUMBER = std::numeric_limits<f32>::quiet_NaN();

// Compares axis by axis, so a point may be off by the tolerance on each axis at once. The checks
// do not end the test, which lets one run report a wrong axis together with later failures.
void expectNear(const core::vector3df& actual, const core::vector3df& expected, const char* what = "")
{
	EXPECT_NEAR(actual.X, expected.X, TOLERANCE) << what;
	EXPECT_NEAR(actual.Y, expected.Y, TOLERANCE) << what;
	EXPECT_NEAR(actual.Z, expected.Z, TOLERANCE) << what;
}

//! A cursor the test places in relative window coordinates; recentring is counted.
class CTestCursor : public gui::ICursorControl
{
public:
	void setVisible(bool) override {}
	bool isVisible() const override { return true; }
	// Both relative overloads end in the counting one below, so a recentring is counted whichever
	// of them is called.
	void setPosition(const core::position2d<f32>& position) override { setPosition(position.X, position.Y); }
	// Counts placements made through the cursor interface. The tests move the mouse by writing
	// Relative directly, which leaves Placed alone, so Placed tells what the behaviour itself did.
	void setPosition(f32 x, f32 y) override
	{
		Relative.set(x, y);
		++Placed;
	}
	// Pixel positions are ignored: they neither move Relative nor count as a placement.
	void setPosition(const core::position2d<s32>&) override {}
	void setPosition(s32, s32) override {}
	const core::position2d<s32>& getPosition() override { return Pixels; }
	core::position2d<f32> getRelativePosition() override { return Relative; }
	void setReferenceRect(core::rect<s32>*) override {}

	// Starts in the window's middle, where a behaviour that steers by the distance from the middle
	// sees no movement.
	core::position2df Relative = core::position2df(0.5f, 0.5f);
	core::position2di Pixels;
	u32 Placed = 0;
};

//! Collision response as the character sees it: a falling flag and the jumps asked for.
class CTestCollisionResponse : public scene::ISceneNodeAnimatorCollisionResponse
{
public:
	// Leaves the node where it is, so movement seen in the jump test comes from the controller
	// alone.
	void animateNode(scene::ISceneNode*, u32) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return new CTestCollisionResponse();
	}
	// The engine's enum has no entry for the program's own behaviour types, hence the cast. The
	// number must be the real collision response's, so that a search of a node's animators by type
	// finds this one.
	scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_COLLISION_RESPONSE);
	}
	bool isFalling() const override { return Falling; }
	// Notes the speed without starting a fall. A test that wants the character in the air
	// afterwards has to set Falling itself.
	void jump(f32 jumpSpeed) override { Jumps.push_back(jumpSpeed); }
	void setEllipsoidRadius(const core::vector3df&) override {}
	core::vector3df getEllipsoidRadius() const override { return core::vector3df(); }
	void setGravity(const core::vector3df&) override {}
	core::vector3df getGravity() const override { return core::vector3df(); }
	void setAnimateTarget(bool) override {}
	bool getAnimateTarget() const override { return false; }
	void setEllipsoidTranslation(const core::vector3df&) override {}
	core::vector3df getEllipsoidTranslation() const override { return core::vector3df(); }
	void setWorld(scene::ITriangleSelector*) override {}
	scene::ITriangleSelector* getWorld() const override { return nullptr; }
	void setTargetNode(scene::ISceneNode*) override {}
	scene::ISceneNode* getTargetNode() const override { return nullptr; }
	bool collisionOccurred() const override { return false; }
	const core::vector3df& getCollisionPoint() const override { return Zero; }
	const core::triangle3df& getCollisionTriangle() const override { return Triangle; }
	const core::vector3df& getCollisionResultPosition() const override { return Zero; }
	scene::ISceneNode* getCollisionNode() const override { return nullptr; }
	void setCollisionCallback(scene::ICollisionCallback*) override {}

	bool Falling = false;
	std::vector<f32> Jumps;
	// Zero and Triangle exist because the collision getters return references, which need an
	// object that outlives the call.
	core::vector3df Zero;
	core::triangle3df Triangle;
};

//! A node with a box, so that it has a height and a selector of its own.
class CBoxNode : public scene::ISceneNode
{
public:
	// The parent takes its own reference to the new node, so the tests drop theirs straight after
	// construction and go on using the pointer while the node stays in the scene.
	CBoxNode(scene::ISceneManager* smgr, s32 id, const core::vector3df& position, const core::aabbox3df& box)
	    : ISceneNode(smgr->getRootSceneNode(), smgr, id, position), Box(box)
	{
		// Brings the absolute transformation up to date at once; otherwise it would not show the
		// given position until the scene's first frame, too late for code that asks before then.
		updateAbsolutePosition();
	}
	void render() override {}
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	core::aabbox3df Box;
};

// The fields are filled by hand because the union inside SEvent has no initial values. Shift
// travels as a flag of the key press, so a run is asked for by pressing a movement key with shift
// set, without a separate shift key event.
SEvent keyEvent(EKEY_CODE key, bool down, bool shift = false)
{
	SEvent event;
	event.EventType = EET_KEY_INPUT_EVENT;
	event.KeyInput.Key = key;
	event.KeyInput.PressedDown = down;
	event.KeyInput.Shift = shift;
	event.KeyInput.Control = false;
	event.KeyInput.Char = 0;
	return event;
}

// The pixel position stays 0: the tests give the mouse position through the test cursor, which has
// to be moved before the event is sent. The wheel value matters for wheel events alone.
SEvent mouseEvent(EMOUSE_INPUT_EVENT kind, f32 wheel = 0.f)
{
	SEvent event;
	event.EventType = EET_MOUSE_INPUT_EVENT;
	event.MouseInput.Event = kind;
	event.MouseInput.X = 0;
	event.MouseInput.Y = 0;
	event.MouseInput.Wheel = wheel;
	event.MouseInput.ButtonStates = 0;
	event.MouseInput.Shift = false;
	event.MouseInput.Control = false;
	return event;
}

// Leaves out the height, so for a target at the origin it is the distance from the vertical axis
// through it, which shrinks to 0 at a pole.
f32 horizontalDistance(const core::vector3df& a, const core::vector3df& b)
{
	return f32(core::vector2df(a.X - b.X, a.Z - b.Z).getLength());
}

// Shared ground for the three behaviours. The base class supplies the scene, the event context and
// frameAt, which steps the scene at a chosen virtual time in milliseconds. Times have to rise
// within a test, since the behaviours work from the difference between frames.
class ControllerBehaviours : public SceneActionTest
{
protected:
	void SetUp() override
	{
		// The base goes first because it creates the scene that the rest of the fixture relies on.
		SceneActionTest::SetUp();
		registerVindelSystemTypes();
		Cursor = new CTestCursor();
	}
	void TearDown() override
	{
		// Gives back the reference that new handed to the fixture in SetUp.
		Cursor->drop();
		SceneActionTest::TearDown();
	}

	//! The scene's active camera at position looking at target; borrowed.
	CVindelCameraSceneNode* addCamera(const core::vector3df& position, const core::vector3df& target,
	                                  s32 id = 30, bool active = true)
	{
		// The root node holds the camera after the drop below, so the returned pointer is good
		// until the camera is removed or the scene cleared.
		CVindelCameraSceneNode* camera =
		    new CVindelCameraSceneNode(Smgr->getRootSceneNode(), Smgr, id, position, target);
		camera->updateAbsolutePosition();
		// An inactive camera is wanted by the tests where a behaviour must not steer its camera,
		// or where the camera is there to be cloned.
		if (active)
			Smgr->setActiveCamera(camera);
		camera->drop();
		return camera;
	}

	//! Adds behaviour to node and gives up the creator's reference; borrowed.
	template <class T> T* attach(scene::ISceneNode* node, T* behaviour)
	{
		// addAnimator takes a reference of its own, so the drop after it leaves the node keeping
		// the behaviour alive. In the other order the drop would delete a behaviour just made with
		// new.
		node->addAnimator(behaviour);
		behaviour->drop();
		return behaviour;
	}

	//! A behaviour of type made by the factory and read from the record fields writes; the caller
	//! drops it.
	template <class T> T* readBehaviour(s32 type, const std::function<void(CVindelSerializer&)>& fields)
	{
		// The cast gives null both for a type the factory does not make and for an object of
		// another class. The expectation does not leave the function, so the null check after it
		// is needed before the record is read.
		T* behaviour = dynamic_cast<T*>(CVindelBehaviourFactory::createBehaviour(type, Smgr, Cursor));
		EXPECT_NE(behaviour, nullptr);
		if (!behaviour)
			return nullptr;
		CVindelSerializer writer;
		fields(writer);
		CVindelDeserializer* reader = createReader(writer);
		behaviour->readRecord(reader);
		// Reading has to use up exactly the bytes that fields wrote: a field read too few leaves
		// the reader short of the end. This catches a changed record layout even where the values
		// happen to look right.
		EXPECT_TRUE(reader->isAtEnd());
		EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
		reader->drop();
		return behaviour;
	}

	//! The behaviour's record read back into a new one of the same type; the caller drops it.
	template <class T> T* roundTrip(T* behaviour)
	{
		// The record goes into a first writer, and its bytes are then copied unchanged as the
		// fields of readBehaviour. The copy so passes the same end and broken-chunk checks as a
		// record written by hand.
		CVindelSerializer writer;
		behaviour->writeRecord(&writer);
		return readBehaviour<T>(s32(behaviour->getType()), [&](CVindelSerializer& w)
		                        { w.writeBytes(writer.getData(), writer.getSize()); });
	}

	// Goes through the context's normal dispatch, so a behaviour hears it once it is registered
	// there. Tests that need a behaviour's own answer to an event call its OnEvent instead.
	void post(const SEvent& event) { Context->postEventFromUser(event); }
	// A key counts as held until its release is posted, over as many frames as lie between, so a
	// test must post the release before it tries another movement.
	void key(EKEY_CODE code, bool down, bool shift = false) { post(keyEvent(code, down, shift)); }

	//! A skinned mesh of 50 frames with the named ranges; the caller drops it.
	CVindelSkinnedMesh* createRangedMesh(const std::vector<SVindelAnimationRange>& ranges)
	{
		// Two position keys on a single joint, at frames 0 and 50, are enough to give the mesh its
		// length; no geometry is needed to see which frames a node plays.
		CVindelSkinnedMesh* mesh = CVindelSkinnedMesh::create(Smgr);
		scene::ISkinnedMesh::SJoint* joint = mesh->addJoint(nullptr);
		for (f32 frame : {0.f, 50.f})
		{
			scene::ISkinnedMesh::SPositionKey* key = mesh->addPositionKey(joint);
			key->frame = frame;
			key->position = core::vector3df(frame, 0.f, 0.f);
		}
		// Finalizing works out the mesh's animation from its keys, so it has to follow them. The
		// named ranges are added to the finished mesh.
		mesh->finalize();
		for (const SVindelAnimationRange& range : ranges)
			mesh->addAnimationRange(range);
		return mesh;
	}

	//! A "vanm" character playing a mesh with stand, walk, run and jump ranges whose names differ
	//! from the controller's in letter case; borrowed.
	CVindelAnimatedMeshSceneNode* addRangedCharacter(s32 id = 20)
	{
		CVindelAnimatedMeshSceneNode* node =
		    new CVindelAnimatedMeshSceneNode(Smgr->getRootSceneNode(), Smgr, id);
		// The ranges do not overlap and each has its own speed, so start frame, end frame and
		// speed together show which one is playing.
		CVindelSkinnedMesh* mesh = createRangedMesh({{"Stand", 0.f, 10.f, 5.f},
		                                             {"WALK", 11.f, 20.f, 20.f},
		                                             {"Run", 21.f, 30.f, 40.f},
		                                             {"jump", 31.f, 40.f, 10.f}});
		// After the two drops the node holds the mesh and the scene holds the node.
		node->setMesh(mesh);
		mesh->drop();
		node->drop();
		return node;
	}

	CVindelAnimatorKeyboardControlled* addController(scene::ISceneNode* node)
	{
		// Made by the factory, as a loaded document would get it; the static cast relies on the
		// type number asked for. The names set below differ from the mesh's in letter case, for
		// example RUN against Run.
		CVindelAnimatorKeyboardControlled* controller = attach(
		    node, static_cast<CVindelAnimatorKeyboardControlled*>(
		              CVindelBehaviourFactory::createBehaviour(EVBT_KEYBOARD_CONTROLLED, Smgr, Cursor)));
		controller->setAnimationName(CVindelAnimatorKeyboardControlled::EAK_STAND, "stand");
		controller->setAnimationName(CVindelAnimatorKeyboardControlled::EAK_WALK, "Walk");
		controller->setAnimationName(CVindelAnimatorKeyboardControlled::EAK_RUN, "RUN");
		controller->setAnimationName(CVindelAnimatorKeyboardControlled::EAK_JUMP, "Jump");
		return controller;
	}

	// The id is all that is set here. The node behind it is looked up in a later frame, so
	// getFollowedNode may still be null when this returns.
	CVindelAnimator3rdPersonCamera* addFollower(scene::ISceneNode* camera, s32 followedId)
	{
		CVindelAnimator3rdPersonCamera* follower = attach(camera, new CVindelAnimator3rdPersonCamera(Smgr));
		follower->setFollowedNodeId(followedId);
		return follower;
	}

	// Made anew for every test. Behaviours created through the fixture share it, and tests write
	// its Relative field to move the mouse.
	CTestCursor* Cursor = nullptr;
};

// Checks the four settings that starting a range changes. A range played backwards keeps its first
// and last frame and shows in the negative speed.
void expectLoop(scene::IAnimatedMeshSceneNode* node, s32 first, s32 last, f32 speed, bool looping,
                const char* what)
{
	EXPECT_EQ(node->getStartFrame(), first) << what;
	EXPECT_EQ(node->getEndFrame(), last) << what;
	EXPECT_NEAR(node->getAnimationSpeed(), speed, TOLERANCE) << what;
	EXPECT_EQ(node->getLoopMode(), looping) << what;
}
} // namespace

// ---- model-viewer camera ---------------------------------------------------------------------

TEST_F(ControllerBehaviours, AModelViewerDragOrbitsAtItsRadiusAndSlidesOnAfterTheButtonIsUp)
{
	CVindelCameraSceneNode* camera = addCamera(core::vector3df(0.f, 0.f, -100.f), core::vector3df());
	attach(camera, new CVindelAnimatorCameraModelViewer(Smgr, Cursor));
	// This first frame gives the behaviour a time to measure from, so that the next one at 1016
	// covers 16 ms.
	frameAt(1000);
	expectNear(camera->getPosition(), core::vector3df(0.f, 0.f, -100.f), "no input, no move");

	EXPECT_TRUE(Context->postEventFromUser(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN)));
	// The cursor moves before the event because the event itself carries no useful position.
	Cursor->Relative.set(0.6f, 0.5f);
	post(mouseEvent(EMIE_MOUSE_MOVED));
	frameAt(1016);
	const core::vector3df dragged = camera->getPosition();
	// Dragging right swings the camera to the left round the target: 16 ms at 0.1 * 640 * 300 / 50000.
	EXPECT_LT(dragged.X, -5.f);
	// The rate above is 0.384 a ms, so 16 ms make 6.144 sideways. Moving straight sideways by that
	// would leave the camera about 100.19 from the target; 100 shows that it is brought back onto
	// its orbit.
	EXPECT_NEAR(dragged.getLength(), 100.f, TOLERANCE);
	EXPECT_NEAR(dragged.Y, 0.f, TOLERANCE);

	post(mouseEvent(EMIE_LMOUSE_LEFT_UP));
	f32 lastX = dragged.X;
	u32 slidingFrames = 0;
	for (u32 t = 1032; t <= 2000; t += 16)
	{
		frameAt(t);
		const core::vector3df pos = camera->getPosition();
		EXPECT_NEAR(pos.getLength(), 100.f, TOLERANCE) << t;
		// The tolerance allows frames in which the slide has all but stopped, while a swing back
		// to the right would fail.
		EXPECT_LE(pos.X, lastX + TOLERANCE) << "sliding keeps the drag's direction";
		// Counts frames with a visible move. Of the 61 frames from 1032 to 1992, at least two and
		// at most 29 may have one, so the slide must outlast the release yet end within about half
		// a second.
		if (pos.X < lastX - TOLERANCE)
			++slidingFrames;
		lastX = pos.X;
	}
	EXPECT_GT(slidingFrames, 1u);
	EXPECT_LT(slidingFrames, 30u) << "the slide fades out";
	EXPECT_EQ(Cursor->Placed, 0u) << "a drag camera leaves the cursor where it is";
}

// Pushes the camera against the upper pole for much longer than it takes to get there, then pulls
// it back. The limit has to stop the climb without locking the camera in place.
TEST_F(ControllerBehaviours, AModelViewerNeverPassesOverAPoleAndComesBackFromNearIt)
{
	CVindelCameraSceneNode* camera = addCamera(core::vector3df(0.f, 0.f, -100.f), core::vector3df());
	CVindelAnimatorCameraModelViewer* viewer =
	    attach(camera, new CVindelAnimatorCameraModelViewer(Smgr, Cursor));
	// With sliding off, a frame's movement comes from that frame's drag and not from what is left
	// of the one before.
	viewer->setSlideAfterMovementEnd(false);
	frameAt(1000);
	//! One frame of a drag from the window's middle down (positive) or up by offset.
	u32 t = 1000;
	// The press comes while the cursor is in the middle and the move follows before the frame, so
	// the frame sees the full offset. No release is posted in this test: after the first call the
	// button simply stays down.
	auto drag = [&](f32 offset)
	{
		Cursor->Relative.set(0.5f, 0.5f);
		post(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN));
		Cursor->Relative.set(0.5f, 0.5f + offset);
		// Advances the shared clock, so both loops below run on in steps of 16 ms.
		frameAt(t += 16);
	};
	// Dragging down pushes the camera up, 9.2 units a frame, far more than a half turn in all.
	for (u32 i = 0; i < 40; ++i)
	{
		// The offset gives 0.2 * 480 * 300 / 50000 = 0.576 a ms, or 9.2 in 16 ms. From the height
		// of the target to the pole is a quarter circle of about 157, covered in some 17 frames;
		// the remaining ones press against the limit.
		drag(0.2f);
		const core::vector3df pos = camera->getPosition();
		// At radius 100, a horizontal distance of 10 is an angle of about 5.7 degrees from the
		// pole. Closer than that, the direction round the axis would become unreliable.
		EXPECT_GT(horizontalDistance(pos, core::vector3df()), 10.f) << i;
		// Going over the top would carry the camera to positive Z, and its height alone would not
		// show that.
		EXPECT_LT(pos.Z, 0.f) << "the camera stays on its side of the axis " << i;
		EXPECT_NEAR(pos.getLength(), 100.f, TOLERANCE);
	}
	const f32 top = camera->getPosition().Y;
	EXPECT_GT(top, 90.f) << "it went up as far as the pole allows";
	// Near the pole, dragging up still brings it back down.
	f32 last = top;
	for (u32 i = 0; i < 10; ++i)
	{
		drag(-0.2f);
		// Strictly lower after each frame: a limit that refused all movement near the pole would
		// leave the height unchanged and fail here.
		EXPECT_LT(camera->getPosition().Y, last) << i;
		last = camera->getPosition().Y;
	}
	EXPECT_LT(last, top - 1.f);
}

// Calls OnEvent directly, because the answer is what counts: true means the camera keeps the
// event, false lets it go on to others.
TEST_F(ControllerBehaviours, AModelViewerPassesClicksOnTakesDragsAndZoomsOnlyWhenAllowed)
{
	CVindelCameraSceneNode* camera = addCamera(core::vector3df(0.f, 0.f, -100.f), core::vector3df());
	CVindelAnimatorCameraModelViewer* viewer =
	    attach(camera, new CVindelAnimatorCameraModelViewer(Smgr, Cursor));
	// A click without moving reaches the click triggers; a release after a drag is the camera's.
	EXPECT_TRUE(viewer->OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN)));
	EXPECT_FALSE(viewer->OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN))) << "already down";
	// The cursor has not moved since the press, so this was a click and the release is passed on.
	// The same release is kept four lines below, after the move to 0.6, 0.6.
	EXPECT_FALSE(viewer->OnEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP)));
	viewer->OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN));
	Cursor->Relative.set(0.6f, 0.6f);
	EXPECT_TRUE(viewer->OnEvent(mouseEvent(EMIE_MOUSE_MOVED)));
	EXPECT_TRUE(viewer->OnEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP)));
	EXPECT_FALSE(viewer->OnEvent(keyEvent(KEY_KEY_W, true)));

	EXPECT_FALSE(viewer->OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, -5.f))) << "zooming is off";
	// The refused wheel event must leave the target at its default as well, not merely return
	// false.
	EXPECT_FLOAT_EQ(viewer->getZoomTarget(), 90.f);
	viewer->setAllowZooming(true);
	EXPECT_TRUE(viewer->OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, -10.f)));
	// A wheel value of -10 takes 16 off, from 90 to 74. At that rate the next event of -100 would
	// take off 160 and end at -86, which is why a lower limit is needed.
	EXPECT_FLOAT_EQ(viewer->getZoomTarget(), 74.f);
	viewer->OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, -100.f));
	EXPECT_FLOAT_EQ(viewer->getZoomTarget(), 20.f) << "held at MinZoom";
	// The camera holds its angle in radians while the zoom target is in degrees, hence the
	// conversions here and in the loop.
	camera->setFOV(60.f * core::DEGTORAD);
	f32 last = 60.f;
	for (u32 t = 1000; t < 3000; t += 16)
	{
		frameAt(t);
		const f32 fov = camera->getFOV() * core::RADTODEG;
		// The view may pause but must not widen on its way from 60 to 20 in the 125 frames.
		EXPECT_LE(fov, last + TOLERANCE);
		last = fov;
	}
	EXPECT_NEAR(last, 20.f, 1.6f) << "the view narrows to the zoom target";
}

// Without a button to mark the start of a drag, the cursor's distance from the window's middle is
// the steering, so the cursor has to be put back there after it is read.
TEST_F(ControllerBehaviours, AModelViewerSteeredByTheCursorRecentresItAndCanKeepItsHeight)
{
	CVindelCameraSceneNode* camera = addCamera(core::vector3df(0.f, 20.f, -100.f), core::vector3df());
	CVindelAnimatorCameraModelViewer* viewer =
	    attach(camera, new CVindelAnimatorCameraModelViewer(Smgr, Cursor));
	viewer->setLookOnlyWhenMouseDown(false);
	viewer->setSlideAfterMovementEnd(false);
	viewer->setNoVerticalMovement(true);
	// Half of the distance the camera starts at, which is about 102, so the last check can tell
	// the set radius from the starting distance.
	viewer->setRadius(50.f);
	frameAt(1000);
	EXPECT_EQ(Cursor->Placed, 1u) << "an active camera starts with the cursor in the middle";
	// Moved up as well as sideways: the vertical part would change the height if vertical movement
	// were allowed.
	Cursor->Relative.set(0.55f, 0.4f);
	frameAt(1016);
	// Had the cursor stayed at 0.55, the same offset would turn the camera again in every later
	// frame. Once recentred, the frames below steer no further.
	EXPECT_EQ(Cursor->Placed, 2u);
	EXPECT_EQ(Cursor->Relative, core::position2df(0.5f, 0.5f));
	EXPECT_GT(std::fabs(camera->getPosition().X), 10.f) << "steered sideways";
	// The height first taken is kept: the orbit settles back to it.
	for (u32 t = 1032; t < 1500; t += 16)
		frameAt(t);
	// Height and radius hold together: at height 20 and distance 50 the horizontal distance is the
	// root of 2500 - 400, about 45.8.
	EXPECT_NEAR(camera->getPosition().Y, 20.f, 0.01f);
	EXPECT_NEAR(camera->getPosition().getLength(), 50.f, TOLERANCE) << "at the camera's radius";
}

TEST_F(ControllerBehaviours, ModelViewerRecordsAttributesAndClonesKeepEverySetting)
{
	CVindelAnimatorCameraModelViewer* viewer =
	    readBehaviour<CVindelAnimatorCameraModelViewer>(EVBT_CAMERA_MODEL_VIEWER,
	                                                    [](CVindelSerializer& w)
	                                                    {
		                                                    // The fields follow in the record's fixed order:
		                                                    // radius, rotate speed, no vertical movement, flags,
		                                                    // smallest zoom, largest zoom, zoom speed. There is
		                                                    // no sliding speed among them, and the record is
		                                                    // still read to its exact end.
		                                                    w.writeF32(40.f);
		                                                    w.writeF32(NOT_A_NUMBER);
		                                                    w.writeBool(true);
		                                                    // As the checks below show, this value switches
		                                                    // zooming on and leaves both
		                                                    // look-only-when-mouse-down and sliding off.
		                                                    w.writeU32(4);
		                                                    w.writeF32(30.f);
		                                                    w.writeF32(60.f);
		                                                    w.writeF32(2.f);
	                                                    });
	EXPECT_FLOAT_EQ(viewer->getRadius(), 40.f);
	EXPECT_FLOAT_EQ(viewer->getRotateSpeed(), 300.f) << "a number that is not finite keeps the default";
	EXPECT_TRUE(viewer->getNoVerticalMovement());
	EXPECT_FALSE(viewer->getLookOnlyWhenMouseDown());
	EXPECT_FALSE(viewer->getSlideAfterMovementEnd());
	EXPECT_TRUE(viewer->getAllowZooming());
	EXPECT_FLOAT_EQ(viewer->getMinZoom(), 30.f);
	EXPECT_FLOAT_EQ(viewer->getMaxZoom(), 60.f);
	EXPECT_FLOAT_EQ(viewer->getZoomSpeed(), 2.f);

	io::IAttributes* attributes = createAttributes();
	viewer->serializeAttributes(attributes);
	// The attribute says the opposite of the behaviour's own flag, so it is inverted on the way
	// out and again on the way in.
	EXPECT_FALSE(attributes->getAttributeAsBool("VerticalMovementAllowed"));
	EXPECT_FALSE(attributes->existsAttribute("SlidingSpeed")) << "written only when sliding";
	EXPECT_TRUE(attributes->existsAttribute("MinZoom"));
	// Cleared so that just the three attributes added next are present, which lets the radius show
	// what a missing one does.
	attributes->clear();
	attributes->addBool("SlideAfterMovementEnd", true);
	attributes->addFloat("SlidingSpeed", 250.f);
	attributes->addBool("VerticalMovementAllowed", true);
	viewer->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_TRUE(viewer->getSlideAfterMovementEnd());
	EXPECT_FLOAT_EQ(viewer->getSlidingSpeed(), 250.f);
	EXPECT_FALSE(viewer->getNoVerticalMovement());
	EXPECT_FLOAT_EQ(viewer->getRadius(), 40.f) << "absent attributes change nothing";

	// Sliding is on by now, so the record written here has to carry the sliding speed of 250 that
	// the first record did without. Both copies belong to the test and are dropped in the loop.
	CVindelAnimatorCameraModelViewer* copies[] = {
	    roundTrip(viewer), static_cast<CVindelAnimatorCameraModelViewer*>(viewer->createClone(nullptr))};
	for (CVindelAnimatorCameraModelViewer* copy : copies)
	{
		EXPECT_FLOAT_EQ(copy->getRadius(), 40.f);
		EXPECT_FLOAT_EQ(copy->getSlidingSpeed(), 250.f);
		EXPECT_TRUE(copy->getAllowZooming());
		EXPECT_FLOAT_EQ(copy->getMaxZoom(), 60.f);
		EXPECT_FALSE(copy->getLookOnlyWhenMouseDown());
		copy->drop();
	}
	// This behaviour was not attached to a node, so the test holds it and must give it up itself.
	viewer->drop();
}

// ---- keyboard-controlled character ------------------------------------------------------------

TEST_F(ControllerBehaviours, AKeyboardCharacterWalksTurnsRunsAndSteps250MsAtMostAfterAPause)
{
	// A plain node without a mesh: movement must not depend on there being an animation to play.
	scene::ISceneNode* character = addNode(20);
	CVindelAnimatorKeyboardControlled* controller = addController(character);
	// The first frame registers the controller for events and sets its starting time. Keys are
	// pressed after it, and the frame at 1100 then covers 100 ms: 0.1 * 100 = 10.
	frameAt(1000);
	EXPECT_TRUE(Context->isEventAnimatorRegistered(controller)) << "it listens from its first frame";

	key(KEY_UP, true);
	frameAt(1100);
	expectNear(character->getPosition(), core::vector3df(0.f, 0.f, 10.f), "0.1 a ms forward");
	key(KEY_UP, false);
	key(KEY_KEY_D, true);
	frameAt(1200);
	EXPECT_NEAR(character->getRotation().Y, 30.f, TOLERANCE) << "300 degrees a second";
	key(KEY_KEY_D, false);
	expectNear(character->getPosition(), core::vector3df(0.f, 0.f, 10.f), "turning only");

	key(KEY_KEY_W, true, true);
	frameAt(1300);
	// The part walked since the turn. Its heading is taken with atan2 of X and Z because a
	// rotation of 0 faces +Z.
	const core::vector3df run = character->getPosition() - core::vector3df(0.f, 0.f, 10.f);
	EXPECT_NEAR(run.getLength(), 20.f, TOLERANCE) << "shift runs at RunSpeed";
	EXPECT_NEAR(std::atan2(run.X, run.Z) * core::RADTODEG, 30.f, 0.01f) << "along the new heading";
	// The release carries no shift but still ends the run, since it is the key code that is let
	// go.
	key(KEY_KEY_W, false);

	// The "movementspeed" node variable reaches the character through its move speed.
	IVindelMoveSpeedSupport* speed =
	    dynamic_cast<IVindelMoveSpeedSupport*>(getAnimatorOfType(character, EVBT_KEYBOARD_CONTROLLED));
	// The same object seen through its interface. This check ends the test on failure because the
	// pointer is used right after it.
	ASSERT_EQ(speed, controller);
	speed->setMoveSpeed(0.2f);
	key(KEY_DOWN, true);
	frameAt(1400);
	key(KEY_DOWN, false);
	EXPECT_NEAR((character->getPosition() - core::vector3df(0.f, 0.f, 10.f)).getLength(), 0.f, TOLERANCE)
	    << "20 back at 0.2 a ms: where the run began";
	speed->setMoveSpeed(0.1f);

	// A frame after a long pause moves no more than 250 ms would.
	key(KEY_DOWN, true);
	// The down key stays pressed over a gap of 7600 ms. Uncapped, 0.1 a ms would carry the
	// character 760 back; the cap of 250 ms makes it 25.
	const core::vector3df before = character->getPosition();
	frameAt(9000);
	EXPECT_NEAR((character->getPosition() - before).getLength(), 25.f, TOLERANCE);
}

TEST_F(ControllerBehaviours, AKeyboardCharacterPlaysItsRangesFoundInAnyLetterCase)
{
	CVindelAnimatedMeshSceneNode* character = addRangedCharacter();
	CVindelAnimatorKeyboardControlled* controller = addController(character);
	// Frames 0 to 40 match none of the named ranges, so starting the stand range on the first
	// frame would be seen.
	character->setFrameLoop(0, 40);
	frameAt(1000);
	expectLoop(character, 0, 40, 25.f, true, "standing with the mesh's loop is left alone");

	key(KEY_UP, true);
	frameAt(1016);
	expectLoop(character, 11, 20, 20.f, true, "walk");
	// Released and pressed again with shift between two frames. No frame sees the key up, so the
	// animation goes straight from walk to run.
	key(KEY_UP, false);
	key(KEY_UP, true, true);
	frameAt(1032);
	expectLoop(character, 21, 30, 40.f, true, "run");
	key(KEY_UP, false);
	key(KEY_DOWN, true);
	frameAt(1048);
	expectLoop(character, 11, 20, -20.f, true, "walking backwards plays walk reversed");
	key(KEY_DOWN, false);
	// Unlike the first frame, this one comes after a walk, so the stand range is started here in
	// place of the loop set by hand.
	frameAt(1064);
	expectLoop(character, 0, 10, 5.f, true, "stand once the keys are up");

	// A walk name the mesh does not have stops the animation at frame 0.
	controller->setAnimationName(CVindelAnimatorKeyboardControlled::EAK_WALK, "stroll");
	key(KEY_UP, true);
	frameAt(1080);
	// Start and end both at 0 with looping off hold the mesh still, rather than letting the
	// reversed or forward walk run on under a name that no longer matches.
	EXPECT_EQ(character->getStartFrame(), 0);
	EXPECT_EQ(character->getEndFrame(), 0);
	EXPECT_FALSE(character->getLoopMode());
	EXPECT_GT(character->getPosition().Z, 0.f) << "and the character still walks";

	// A mesh that is not skinned has no ranges to play: its node keeps its animation.
	CVindelAnimatedMeshSceneNode* statue =
	    new CVindelAnimatedMeshSceneNode(Smgr->getRootSceneNode(), Smgr, 21);
	scene::SMesh* frame = new scene::SMesh();
	scene::SAnimatedMesh* still = new scene::SAnimatedMesh(frame);
	frame->drop();
	statue->setMesh(still);
	still->drop();
	// Switched on so that a controller that stopped the animation, as it does for an unknown range
	// name, would be noticed.
	statue->setLoopMode(true);
	statue->drop();
	addController(statue);
	frameAt(1096);
	// The up key is still down for the first character, but the statue's controller did not listen
	// until the frame before, so it needs a press of its own.
	key(KEY_UP, true);
	frameAt(1112);
	EXPECT_TRUE(statue->getLoopMode());
	EXPECT_GT(statue->getPosition().Z, 0.f);
}

TEST_F(ControllerBehaviours, AKeyboardCharacterJumpsThroughItsCollisionResponseAndPausesAfterAJump)
{
	Context->setGravity(10.f);
	CVindelAnimatedMeshSceneNode* character = addRangedCharacter();
	// Attached to the same node as the controller, whose jumps must come through it: its Falling
	// flag decides whether a jump is possible and its list shows each one asked for.
	CTestCollisionResponse* response = attach(character, new CTestCollisionResponse());
	CVindelAnimatorKeyboardControlled* controller = addController(character);
	controller->setPauseAfterJump(true);
	frameAt(1000);
	key(KEY_SPACE, true);

	// JumpSpeed 0.2 under gravity 10: 0.2 / 10 * 2000 = 40 ms between jumps, counted from the first
	// frame too.
	struct SStep
	{
		u32 Time;
		bool Falling;
		size_t Jumps;
	};
	// The wait must be longer than 40 ms, not equal to it. At 1040 exactly 40 have passed since
	// 1000 and nothing happens; 1041 jumps. Then 1081 is again exactly 40 later and 1082 jumps. At
	// 1200 the wait is long over, but the character is falling, so the third jump comes at 1300.
	const SStep steps[] = {{1040, false, 0}, {1041, false, 1}, {1060, true, 1}, {1081, false, 1},
	                       {1082, false, 2}, {1200, true, 2},  {1300, false, 3}};
	for (const SStep& step : steps)
	{
		// Set before the frame because the controller asks for it while the frame runs.
		response->Falling = step.Falling;
		frameAt(step.Time);
		EXPECT_EQ(response->Jumps.size(), step.Jumps) << step.Time;
	}
	// Ends the test here if no jump was made, since the next line reads the first one.
	ASSERT_FALSE(response->Jumps.empty());
	EXPECT_FLOAT_EQ(response->Jumps[0], 0.2f);
	expectLoop(character, 31, 40, 10.f, false, "the jump plays once");

	key(KEY_SPACE, false);
	response->Falling = true;
	frameAt(1400);
	EXPECT_EQ(character->getStartFrame(), 31) << "a falling character keeps its jump";
	response->Falling = false;
	frameAt(1416);
	expectLoop(character, 0, 10, 5.f, true, "landed, it stands");

	// Without PauseAfterJump every frame on the ground may jump.
	controller->setPauseAfterJump(false);
	key(KEY_SPACE, true);
	frameAt(1417);
	// One millisecond after the last jump. With the pause still on, 1417 would have jumped, being
	// 117 ms after 1300, but 1418 would not, and the count would be 4.
	frameAt(1418);
	EXPECT_EQ(response->Jumps.size(), 5u);
}

TEST_F(ControllerBehaviours, AKeyboardCharacterWithoutItsCameraWaitsWhenAskedTo)
{
	scene::ISceneNode* character = addNode(20);
	// Here to be found by its id 21, as the node the camera follows at first.
	scene::ISceneNode* other = addNode(21);
	CVindelAnimatorKeyboardControlled* controller = addController(character);
	controller->setDisableWithoutActiveCamera(true);
	CVindelCameraSceneNode* camera = addCamera(core::vector3df(0.f, 5.f, -20.f), core::vector3df());
	CVindelAnimator3rdPersonCamera* follower = addFollower(camera, 21);
	frameAt(1000);
	key(KEY_UP, true);
	frameAt(1100);
	EXPECT_EQ(character->getPosition().Z, 0.f) << "the active camera follows another node";
	follower->setFollowedNode(character);
	// The waiting frame at 1100 did not use up its time, so this step covers 200 ms since 1000:
	// 0.1 * 200 = 20. After a wait of more than 250 ms it would be 25.
	frameAt(1200);
	EXPECT_NEAR(character->getPosition().Z, 20.f, TOLERANCE) << "the time waited counts, up to 250 ms";
	// The rule asks whether the active camera follows another node; with no active camera there is
	// nothing to hold the character back. This frame adds the usual 0.1 * 100 = 10.
	Smgr->setActiveCamera(nullptr);
	frameAt(1300);
	EXPECT_NEAR(character->getPosition().Z, 30.f, TOLERANCE) << "no active camera, no condition";
	(void)other;
}

// Each frame first changes the speed and then moves at the new speed for the whole frame, which is
// what the expected distances are built on. The change is MoveSpeed times the rate times the
// seconds passed.
TEST_F(ControllerBehaviours, AKeyboardCharacterAcceleratesAndCoastsToAStop)
{
	scene::ISceneNode* character = addNode(20);
	CVindelAnimatorKeyboardControlled* controller = addController(character);
	controller->setUseAcceleration(true);
	controller->setAcceleration(0.5f, 0.25f);
	frameAt(1000);
	key(KEY_UP, true);
	frameAt(1100);
	// 0.1 * 0.5 * 100 / 1000 units per ms after 100 ms, for those 100 ms.
	EXPECT_NEAR(controller->getCurrentSpeed(), 0.005f, 1e-6f);
	// The new speed of 0.005 held for 100 ms. Moving before the speed was raised would give 0
	// here.
	EXPECT_NEAR(character->getPosition().Z, 0.5f, TOLERANCE);
	for (u32 t = 1200; t <= 3000; t += 100)
		frameAt(t);
	// Twenty frames from 1100 to 3000, at 0.005 each, bring the speed to 0.1.
	EXPECT_NEAR(controller->getCurrentSpeed(), 0.1f, 1e-6f) << "capped at MoveSpeed";
	key(KEY_UP, false);
	const f32 released = character->getPosition().Z;
	frameAt(3100);
	EXPECT_NEAR(controller->getCurrentSpeed(), 0.0975f, 1e-6f);
	// Slowing takes 0.1 * 0.25 * 0.1 = 0.0025 off in 100 ms, leaving 0.0975, and 0.0975 * 100 is
	// 9.75.
	EXPECT_NEAR(character->getPosition().Z - released, 9.75f, TOLERANCE) << "coasting on";
	for (u32 t = 3200; t <= 8000; t += 100)
		frameAt(t);
	// At 0.0025 a frame, the rest of the speed is gone after 39 of these 49 frames. The check is
	// for exactly 0: the speed must neither pass below it and walk the character backwards nor
	// leave a small remainder.
	EXPECT_EQ(controller->getCurrentSpeed(), 0.f);
	const f32 stopped = character->getPosition().Z;
	frameAt(8100);
	EXPECT_EQ(character->getPosition().Z, stopped);
}

TEST_F(ControllerBehaviours, KeyboardKeyMapsTakeTheFirstEntryOfAKeyAndMayBeEmpty)
{
	scene::ISceneNode* character = addNode(20);
	CVindelAnimatorKeyboardControlled* controller = addController(character);
	// One key given to three actions. The crouch entry is left out of the map, which makes moving
	// backward the first entry that X can match.
	const SKeyMap duplicates[] = {
	    {EKA_CROUCH, KEY_KEY_X}, {EKA_MOVE_BACKWARD, KEY_KEY_X}, {EKA_MOVE_FORWARD, KEY_KEY_X}};
	controller->setKeyMap(duplicates, 3);
	ASSERT_EQ(controller->getKeyMap().size(), 2u) << "crouching is no action here";
	frameAt(1000);
	key(KEY_KEY_X, true);
	frameAt(1100);
	EXPECT_NEAR(character->getPosition().Z, -10.f, TOLERANCE) << "the first entry of X wins";
	// Released while the map still knows the key, so that the character does not walk on after the
	// map is emptied.
	key(KEY_KEY_X, false);
	controller->setKeyMap(nullptr, 0);
	for (EKEY_CODE code : {KEY_UP, KEY_KEY_W, KEY_KEY_X, KEY_LEFT})
		key(code, true);
	// Keys from the replaced map and the usual movement keys are all held during this frame, and
	// neither position nor rotation may change.
	frameAt(1200);
	EXPECT_NEAR(character->getPosition().Z, -10.f, TOLERANCE) << "an empty map hears no key";
	EXPECT_EQ(character->getRotation().Y, 0.f);
}

TEST_F(ControllerBehaviours, KeyboardRecordsAttributesAndClonesKeepEverySettingButNotNumbersThatAreNotFinite)
{
	CVindelAnimatorKeyboardControlled* controller =
	    readBehaviour<CVindelAnimatorKeyboardControlled>(EVBT_KEYBOARD_CONTROLLED,
	                                                     [](CVindelSerializer& w)
	                                                     {
		                                                     w.writeU32(0);
		                                                     // The numbers follow in the order run, move, rotate
		                                                     // and jump speed. The second and fourth are not
		                                                     // finite and so leave the defaults of 0.1 and 0.2 in
		                                                     // place.
		                                                     w.writeF32(0.5f);
		                                                     w.writeF32(NOT_A_NUMBER);
		                                                     w.writeF32(90.f);
		                                                     w.writeF32(std::numeric_limits<f32>::infinity());
		                                                     w.writeVector3(core::vector3df(0.f, 180.f, 0.f));
		                                                     w.writeString("idle");
		                                                     w.writeString("walk");
		                                                     // The jump name comes before the run name in the
		                                                     // record, the reverse of the order in which
		                                                     // addController sets them.
		                                                     w.writeString("hop");
		                                                     w.writeString("dash");
		                                                     // Switches on all three options checked below:
		                                                     // waiting without the active camera, acceleration
		                                                     // and the pause after a jump. The acceleration and
		                                                     // deceleration rates follow it.
		                                                     w.writeU32(7);
		                                                     w.writeF32(0.3f);
		                                                     w.writeF32(0.4f);
	                                                     });
	EXPECT_FLOAT_EQ(controller->getRunSpeed(), 0.5f);
	EXPECT_FLOAT_EQ(controller->getMoveSpeed(), 0.1f);
	EXPECT_FLOAT_EQ(controller->getRotateSpeed(), 90.f);
	EXPECT_FLOAT_EQ(controller->getJumpSpeed(), 0.2f);
	EXPECT_EQ(controller->getAdditionalRotationForLooking(), core::vector3df(0.f, 180.f, 0.f));
	EXPECT_EQ(controller->getAnimationName(CVindelAnimatorKeyboardControlled::EAK_JUMP), "hop");
	EXPECT_EQ(controller->getAnimationName(CVindelAnimatorKeyboardControlled::EAK_RUN), "dash");
	EXPECT_TRUE(controller->getDisableWithoutActiveCamera());
	EXPECT_TRUE(controller->getUseAcceleration());
	EXPECT_TRUE(controller->getPauseAfterJump());
	EXPECT_FLOAT_EQ(controller->getAccelerationSpeed(), 0.3f);
	EXPECT_FLOAT_EQ(controller->getDecelerationSpeed(), 0.4f);

	// The loaded character walks finite steps, backwards to its looking rotation's front.
	scene::ISceneNode* character = addNode(20);
	// Attached without a drop, because the test goes on using its own reference and gives it up at
	// the end.
	character->addAnimator(controller);
	controller->setDisableWithoutActiveCamera(false);
	// Without acceleration the step is again 0.1 * 100 = 10. The 180 degrees added for looking
	// turn it round, so forward leads to -Z.
	controller->setUseAcceleration(false);
	frameAt(1000);
	key(KEY_UP, true);
	frameAt(1100);
	expectNear(character->getPosition(), core::vector3df(0.f, 0.f, -10.f), "turned round by 180");
	key(KEY_UP, false);

	io::IAttributes* attributes = createAttributes();
	controller->serializeAttributes(attributes);
	// With no ranges to choose from, the name is offered as free text. The test after next shows a
	// choice list for a node whose mesh has ranges.
	EXPECT_EQ(attributes->getAttributeType("WalkAnimation"), io::EAT_STRING) << "a node without ranges";
	EXPECT_FALSE(attributes->existsAttribute("AccelerationSpeed")) << "only with acceleration";
	attributes->clear();
	attributes->addBool("UseAcceleration", true);
	// Both rates are held between 0 and 1: 3 becomes 1 and -1 becomes 0.
	attributes->addFloat("AccelerationSpeed", 3.f);
	attributes->addFloat("DecelerationSpeed", -1.f);
	attributes->addString("StandAnimation", "rest");
	controller->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_FLOAT_EQ(controller->getAccelerationSpeed(), 1.f);
	EXPECT_FLOAT_EQ(controller->getDecelerationSpeed(), 0.f);
	EXPECT_EQ(controller->getAnimationName(CVindelAnimatorKeyboardControlled::EAK_STAND), "rest");

	// A map of one entry, unlike the default, to show which way of copying carries it along.
	const SKeyMap keys[] = {{EKA_JUMP_UP, KEY_KEY_J}};
	controller->setKeyMap(keys, 1);
	CVindelAnimatorKeyboardControlled* copies[] = {
	    roundTrip(controller),
	    static_cast<CVindelAnimatorKeyboardControlled*>(controller->createClone(character))};
	for (CVindelAnimatorKeyboardControlled* copy : copies)
	{
		EXPECT_FLOAT_EQ(copy->getRunSpeed(), 0.5f);
		EXPECT_EQ(copy->getAnimationName(CVindelAnimatorKeyboardControlled::EAK_STAND), "rest");
		EXPECT_TRUE(copy->getUseAcceleration());
		EXPECT_FLOAT_EQ(copy->getAccelerationSpeed(), 1.f);
		EXPECT_EQ(copy->getAdditionalRotationForLooking(), core::vector3df(0.f, 180.f, 0.f));
		EXPECT_FALSE(copy->isKeyDown(ECKA_MOVE_FORWARD));
	}
	// The copy read from a record has the map a new controller starts with, while the clone has
	// the single entry set above.
	EXPECT_EQ(copies[0]->getKeyMap().size(), 5u) << "records keep no key map";
	ASSERT_EQ(copies[1]->getKeyMap().size(), 1u) << "clones keep it";
	EXPECT_EQ(copies[1]->getKeyMap()[0].KeyCode, KEY_KEY_J);
	for (CVindelAnimatorKeyboardControlled* copy : copies)
		copy->drop();
	controller->drop();
}

TEST_F(ControllerBehaviours, KeyboardAnimationNamesAreChoicesOfTheNodesRangesOnceTheNodeIsKnown)
{
	CVindelAnimatedMeshSceneNode* character = addRangedCharacter();
	CVindelAnimatorKeyboardControlled* controller = addController(character);
	// The choices come from the mesh of the node being steered, which the controller gets to know
	// in its first frame.
	frameAt(1000);
	io::IAttributes* attributes = createAttributes();
	controller->serializeAttributes(attributes);
	ASSERT_EQ(attributes->getAttributeType("RunAnimation"), io::EAT_ENUM);
	core::array<core::stringc> literals;
	attributes->getAttributeEnumerationLiteralsOfEnumeration("RunAnimation", literals);
	// An empty entry for no animation comes first and the mesh's four ranges follow in their own
	// order, spelled as in the mesh, so index 2 is WALK.
	ASSERT_EQ(literals.size(), 5u);
	EXPECT_EQ(literals[0], "");
	EXPECT_EQ(literals[2], "WALK");
	// The chosen value keeps the controller's spelling, RUN, although the matching entry in the
	// list is Run.
	EXPECT_EQ(attributes->getAttributeAsString("RunAnimation"), "RUN");
	attributes->drop();

	// Deleted for good, the node is steered no more and the scene's receivers let go.
	character->grab();
	// Called by hand while the node still exists. The extra reference taken before it keeps the
	// node alive through remove, until the last drop.
	controller->onSceneNodeDeleted();
	EXPECT_FALSE(Context->isEventAnimatorRegistered(controller));
	character->remove();
	character->drop();
}

// ---- third-person camera --------------------------------------------------------------------

TEST_F(ControllerBehaviours, AThirdPersonCameraFollowsFromBehindSmoothlyAndJumpsWhenFarBehind)
{
	CBoxNode* character =
	    new CBoxNode(Smgr, 20, core::vector3df(), core::aabbox3df(-1.f, 0.f, -1.f, 1.f, 4.f, 1.f));
	character->drop();
	CVindelCameraSceneNode* camera = addCamera(core::vector3df(0.f, 10.f, -30.f), core::vector3df());
	CVindelAnimator3rdPersonCamera* follower = addFollower(camera, 20);
	// The box is 4 high, so its middle at 2 plus this 1 makes the look-at height of 3.
	follower->setTargetHeight(1.f);
	frameAt(1000);
	EXPECT_EQ(follower->getFollowedNode(), character);
	// The offset runs from the camera to the character: (0, 0, 0) - (0, 10, -30). The first frame
	// records it, and later places are found by turning it with the character and taking it off
	// the character's position.
	expectNear(follower->getFollowOffset(), core::vector3df(0.f, -10.f, 30.f), "taken in the node's frame");
	frameAt(1016);
	expectNear(camera->getTarget(), core::vector3df(0.f, 3.f, 0.f),
	           "half the box's height, plus TargetHeight");
	expectNear(camera->getPosition(), core::vector3df(0.f, 10.f, -30.f), "in its place already");

	// Turned round, the character's back is at +Z: the camera swings there, a step each frame,
	// sqrt(distance) * dt / 1000 * 15 long.
	character->setRotation(core::vector3df(0.f, 180.f, 0.f));
	character->setPosition(core::vector3df(0.f, 0.f, -1.f));
	frameAt(1032);
	// Turned by 180 degrees the offset is (0, -10, -30), and the character at (0, 0, -1) minus
	// that gives this point.
	const core::vector3df destination(0.f, 10.f, 29.f);
	const f32 distance = f32((destination - core::vector3df(0.f, 10.f, -30.f)).getLength());
	// The offset is about 31.6 long, so gliding is allowed up to about 69.6, and the distance here
	// is 59.
	EXPECT_LE(distance, 2.2f * follower->getFollowOffset().getLength()) << "near enough to glide";
	// The root of 59 is about 7.68, which gives a step of about 1.84. The step shrinks with the
	// distance, so the camera slows down as it arrives.
	const f32 step = std::sqrt(distance) * 0.016f * 15.f;
	EXPECT_NEAR((camera->getPosition() - core::vector3df(0.f, 10.f, -30.f)).getLength(), step, TOLERANCE);
	for (u32 t = 1048; t < 5000; t += 16)
		frameAt(t);
	expectNear(camera->getPosition(), destination, "behind the character at last");

	// More than 2.2 offset lengths behind, it goes there at once.
	character->setPosition(core::vector3df(0.f, 0.f, -200.f));
	// The new place is 199 away from Z = 29, far beyond the limit of 69.6, and lies at -200 + 30 =
	// -170.
	frameAt(5016);
	expectNear(camera->getPosition(), core::vector3df(0.f, 10.f, -170.f), "jumped to its place");
}

TEST_F(ControllerBehaviours, ThirdPersonModesFixedAndFixedRotationAndAnInactiveCameraOnlyLook)
{
	struct SCase
	{
		s32 Mode;
		bool Active;
		core::vector3df Expected;
	};
	// The fixed camera stays put. With fixed rotation the camera takes over the move of 5 in one
	// frame, without gliding, and ignores the turn of 90 degrees. The inactive camera would have
	// to swing behind the character, but stays where it is.
	const SCase cases[] = {
	    {CVindelAnimator3rdPersonCamera::EFM_FIXED, true, core::vector3df(0.f, 10.f, -30.f)},
	    {CVindelAnimator3rdPersonCamera::EFM_FOLLOW_FIXED_ROTATION, true, core::vector3df(5.f, 10.f, -30.f)},
	    {CVindelAnimator3rdPersonCamera::EFM_FOLLOW_FROM_BEHIND, false, core::vector3df(0.f, 10.f, -30.f)},
	};
	for (const SCase& test : cases)
	{
		SCOPED_TRACE(test.Mode);
		// The cases use the same ids again, so the nodes of the case before must be gone or a
		// search by id could find them.
		Context->clearScene();
		scene::ISceneNode* character = addNode(20);
		CVindelCameraSceneNode* camera =
		    addCamera(core::vector3df(0.f, 10.f, -30.f), core::vector3df(), 30, test.Active);
		CVindelAnimator3rdPersonCamera* follower = addFollower(camera, 20);
		follower->setFollowMode(test.Mode);
		frameAt(1000);
		character->setPosition(core::vector3df(5.f, 0.f, 0.f));
		character->setRotation(core::vector3df(0.f, 90.f, 0.f));
		// Makes the new place visible to the camera in this frame, whichever of the two nodes is
		// animated first.
		character->updateAbsolutePosition();
		frameAt(1016);
		expectNear(camera->getPosition(), test.Expected);
		// An empty node's box is 2 high: the camera looks at its middle.
		expectNear(camera->getTarget(), core::vector3df(5.f, 1.f, 0.f), "it looks at the character");
	}
}

TEST_F(ControllerBehaviours, AThirdPersonCameraStopsShortOfTheWorldButNotOfItsOwnCharacter)
{
	// Its half height of 2 and the target height of -2 set below cancel out, so the look-at point
	// is at Y = 0, level with the camera, and the line between them runs along Z.
	CBoxNode* character =
	    new CBoxNode(Smgr, 20, core::vector3df(), core::aabbox3df(-2.f, -2.f, -2.f, 2.f, 2.f, 2.f));
	character->drop();
	// Two thick and centred on Z = -10, so it reaches from -11 to -9.
	CBoxNode* wall = new CBoxNode(Smgr, 21, core::vector3df(0.f, 0.f, -10.f),
	                              core::aabbox3df(-20.f, -20.f, -1.f, 20.f, 20.f, 1.f));
	wall->drop();
	IVindelMetaTriangleSelector* world = createVindelMetaTriangleSelector();
	// The character's own box is part of the world on purpose. Its rear face lies 2 behind the
	// look-at point, nearer than the camera's 5, and would stop the camera every time if it were
	// not ignored.
	for (scene::ISceneNode* node :
	     {static_cast<scene::ISceneNode*>(character), static_cast<scene::ISceneNode*>(wall)})
	{
		scene::ITriangleSelector* selector = Smgr->createTriangleSelectorFromBoundingBox(node);
		world->addTriangleSelector(selector);
		selector->drop();
	}
	CVindelCameraSceneNode* camera = addCamera(core::vector3df(0.f, 0.f, -5.f), core::vector3df());
	CVindelAnimator3rdPersonCamera* follower = addFollower(camera, 20);
	// The look-at point at the character's centre, inside its own box.
	follower->setTargetHeight(-2.f);
	follower->setWorld(world);
	world->drop();
	// In this test the camera reaches its place within the frame, so exact positions can be
	// checked after single steps.
	follower->setFollowSmoothingSpeed(0.f);
	// Records the offset of (0, 0, 5), so the camera belongs 5 behind the character in everything
	// that follows.
	frameAt(1000);
	// Walking away from the wall pulls the camera back through it: it stops a tenth of the
	// offset (0.5) in front of the wall's face at Z = -9.
	character->setPosition(core::vector3df(0.f, 0.f, 10.f));
	character->updateAbsolutePosition();
	frameAt(1016);
	expectNear(camera->getPosition(), core::vector3df(0.f, 0.f, 5.f), "no wall between yet");
	character->setPosition(core::vector3df(0.f, 0.f, 0.f));
	character->updateAbsolutePosition();
	frameAt(1032);
	EXPECT_NEAR(camera->getPosition().Z, -5.f, TOLERANCE);
	character->setPosition(core::vector3df(0.f, 0.f, -2.f));
	character->updateAbsolutePosition();
	frameAt(1048);
	// At -7 the camera is still clear of the face at -9.
	EXPECT_NEAR(camera->getPosition().Z, -7.f, TOLERANCE) << "the wall is still behind";
	character->setPosition(core::vector3df(0.f, 0.f, -5.f));
	character->updateAbsolutePosition();
	frameAt(1064);
	// Its place would be -10, inside the wall. The line meets the face at -9 and the camera stays
	// 0.5 before it.
	EXPECT_NEAR(camera->getPosition().Z, -8.5f, TOLERANCE) << "stopped in front of the wall";
	// The character is ignored just while the camera looks for obstacles. The world's selector can
	// serve others too, so the setting must be undone after the frame.
	EXPECT_EQ(getVindelMetaTriangleSelector(follower->getWorld())->getNodeToIgnore(), nullptr);

	follower->setCollideWithWorld(false);
	frameAt(1080);
	// The same position as before, now without the check: the camera goes to its full offset, into
	// the wall.
	EXPECT_NEAR(camera->getPosition().Z, -10.f, TOLERANCE);
}

TEST_F(ControllerBehaviours, AThirdPersonCameraWithoutANodeOrWhoseNodeWentDoesNothing)
{
	CVindelCameraSceneNode* camera =
	    addCamera(core::vector3df(0.f, 10.f, -30.f), core::vector3df(1.f, 2.f, 3.f));
	CVindelAnimator3rdPersonCamera* follower = addFollower(camera, -1);
	// A second follower on the same camera, with an id that no node has, next to one with no id at
	// all.
	CVindelAnimator3rdPersonCamera* missing = addFollower(camera, 77);
	frameAt(1000);
	// A second frame, because the first one just takes the offset when there is a node to follow.
	frameAt(1016);
	EXPECT_EQ(follower->getFollowedNode(), nullptr);
	EXPECT_EQ(missing->getFollowedNode(), nullptr);
	expectNear(camera->getPosition(), core::vector3df(0.f, 10.f, -30.f));
	expectNear(camera->getTarget(), core::vector3df(1.f, 2.f, 3.f));

	scene::ISceneNode* character = addNode(20, core::vector3df(0.f, 0.f, 5.f));
	follower->setFollowedNode(character);
	frameAt(1032);
	EXPECT_EQ(follower->getFollowedNode(), character);
	// The scene gives up its reference here, so the pointer is not used again. The follower has to
	// notice the removal in the next frame.
	character->remove();
	frameAt(1048);
	EXPECT_EQ(follower->getFollowedNode(), nullptr) << "a node taken out of the scene is let go";
	expectNear(camera->getTarget(), core::vector3df(0.f, 0.f, 5.f), "the last look stays");
}

TEST_F(ControllerBehaviours, ThirdPersonRecordsAttributesAndClonesFollowTheirNodesByIdAgain)
{
	scene::ISceneNode* group = addNode(40);
	// A child of the group, so that cloning the group below copies it along with the camera.
	scene::ISceneNode* character = addNode(20, core::vector3df(), group);
	CVindelAnimator3rdPersonCamera* follower =
	    readBehaviour<CVindelAnimator3rdPersonCamera>(EVBT_THIRD_PERSON_CAMERA,
	                                                  [](CVindelSerializer& w)
	                                                  {
		                                                  // The fields are, in order, the followed id, a
		                                                  // vector, the mode, the smoothing speed, the target
		                                                  // height and the flags. The smoothing speed is not
		                                                  // finite and keeps its default of 15.
		                                                  w.writeS32(20);
		                                                  w.writeVector3(core::vector3df(0.f, 90.f, 0.f));
		                                                  w.writeS32(2);
		                                                  w.writeF32(NOT_A_NUMBER);
		                                                  w.writeF32(1.5f);
		                                                  w.writeU32(0);
	                                                  });
	EXPECT_EQ(follower->getFollowedNode(), character) << "a node already read is followed at once";
	EXPECT_EQ(follower->getFollowMode(), 2);
	EXPECT_FLOAT_EQ(follower->getFollowSmoothingSpeed(), 15.f);
	EXPECT_FLOAT_EQ(follower->getTargetHeight(), 1.5f);
	EXPECT_FALSE(follower->getCollideWithWorld());

	io::IAttributes* attributes = createAttributes();
	follower->serializeAttributes(attributes);
	EXPECT_EQ(attributes->getAttributeAsInt("Object to Follow"), 20);
	EXPECT_EQ(attributes->getAttributeAsString("FollowMode"), "Follow from behind, fixed rotation");
	EXPECT_FALSE(attributes->existsAttribute("FollowSmoothingSpeed")) << "written only in mode 1";
	attributes->clear();
	// The text is also the beginning of the name of mode 2, so it has to be matched as a whole to
	// give mode 1.
	attributes->addEnum("FollowMode", "Follow from behind",
	                    CVindelAnimator3rdPersonCamera::FOLLOW_MODE_NAMES);
	attributes->addFloat("FollowSmoothingSpeed", 4.f);
	attributes->addInt("Object to Follow", 40);
	follower->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_EQ(follower->getFollowMode(), 1);
	EXPECT_FLOAT_EQ(follower->getFollowSmoothingSpeed(), 4.f);
	EXPECT_EQ(follower->getFollowedNodeId(), 40);
	// Attributes store the id and drop the node followed before, whereas reading a record looks
	// the node up at once, as the round trip below shows.
	EXPECT_EQ(follower->getFollowedNode(), nullptr) << "looked up in the next frame";
	CVindelAnimator3rdPersonCamera* copy = roundTrip(follower);
	EXPECT_EQ(copy->getFollowedNodeId(), 40);
	EXPECT_EQ(copy->getFollowedNode(), group);
	copy->drop();

	// A group holding camera and character, cloned: the copy's camera follows the copy's character.
	CVindelCameraSceneNode* camera =
	    addCamera(core::vector3df(0.f, 5.f, -10.f), core::vector3df(), 30, false);
	// Moves the camera from the root node into the group, next to the character.
	group->addChild(camera);
	follower->setFollowedNodeId(20);
	camera->addAnimator(follower);
	follower->drop();
	// One frame is needed for the original to find its node again under the id 20.
	frameAt(1000);
	EXPECT_EQ(follower->getFollowedNode(), character);
	scene::ISceneNode* groupCopy = group->clone();
	scene::ISceneNode* characterCopy = nullptr;
	scene::ISceneNode* cameraCopy = nullptr;
	// The conditional picks the pointer to assign: the character is the one plain empty node in
	// the group, so any other child is the camera.
	for (scene::ISceneNode* child : groupCopy->getChildren())
		(child->getType() == scene::ESNT_EMPTY ? characterCopy : cameraCopy) = child;
	ASSERT_NE(characterCopy, nullptr);
	ASSERT_NE(cameraCopy, nullptr);
	// The copies get ids of their own first. The remapping compares the two trees, and with the
	// old ids still in place 20 would be mapped to itself.
	groupCopy->setID(41);
	characterCopy->setID(21);
	cameraCopy->setID(31);
	remapClonedNodeIds(group, groupCopy);
	CVindelAnimator3rdPersonCamera* copied =
	    dynamic_cast<CVindelAnimator3rdPersonCamera*>(*cameraCopy->getAnimators().begin());
	ASSERT_NE(copied, nullptr);
	EXPECT_EQ(copied->getFollowedNodeId(), 21);
	frameAt(1016);
	// Remapping changes the stored id from 20 to 21; the node itself is found in this frame.
	EXPECT_EQ(copied->getFollowedNode(), characterCopy);
	EXPECT_EQ(follower->getFollowedNode(), character) << "the original is untouched";
}
