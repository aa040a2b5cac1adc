// The first-person camera stepped at chosen virtual times with engine events over the null driver:
// keys and key maps, mouse look and its pitch limit, looking only while the button is down, flying
// or walking level, jumps through the collision response, drifting, odd times and targets, bad
// values, records, attributes and clones.
#include "tests/WalkingTestSupport.h"

#include <ICursorControl.h>

#include <cmath>
#include <limits>

#include "behaviours/CVindelAnimatorCameraFPS.h"
#include "behaviours/CVindelAnimatorCollisionResponse.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace walkingtest;

namespace
{
//! A cursor the test places; the camera's recentring puts it back at the middle.
class CTestCursor : public gui::ICursorControl
{
public:
	void setVisible(bool visible) override { Visible = visible; }
	bool isVisible() const override { return Visible; }
	void setPosition(const core::position2d<f32>& pos) override { Relative = pos; }
	void setPosition(f32 x, f32 y) override { Relative.set(x, y); }
	// Both pixel setters end in the fractions of a 640 by 480 screen, so 320, 240 is stored as
	// 0.5, 0.5. Relative is the one position kept.
	void setPosition(const core::position2d<s32>& pos) override { setPosition(pos.X, pos.Y); }
	void setPosition(s32 x, s32 y) override { Relative.set(f32(x) / 640.f, f32(y) / 480.f); }
	const core::position2d<s32>& getPosition() override
	{
		// The result is a reference, so the pixels are worked out into a member on each call, and
		// a later call overwrites them.
		Pixels.set(s32(Relative.X * 640.f), s32(Relative.Y * 480.f));
		return Pixels;
	}
	core::position2d<f32> getRelativePosition() override { return Relative; }
	void setReferenceRect(core::rect<s32>*) override {}

	bool Visible = true;
	// Starts off the middle, so that a test can tell whether the camera has recentred it.
	core::position2df Relative = core::position2df(0.2f, 0.9f);
	core::position2d<s32> Pixels;
};

// Input is posted through key, mouse and moveCursor, and frames then advances the clock so that
// the animators act on it. The results are read from the camera's position and from view. A frame
// lasts 16 ms, so the default speed of 0.1 makes a step of 1.6 units.
class CameraFPS : public WalkingTest
{
protected:
	void SetUp() override
	{
		WalkingTest::SetUp();
		Cursor = new CTestCursor();
		// Looking along +Z at a level height gives a pitch and yaw of 0, so forward shows as +Z
		// and right as +X.
		Camera =
		    new CVindelCameraSceneNode(Smgr->getRootSceneNode(), Smgr, 10, core::vector3df(0.f, 15.f, 0.f),
		                               core::vector3df(0.f, 15.f, 100.f));
		// The root node keeps the camera alive and the camera keeps the animator, so both
		// references made by new are given up in this function. Only the cursor's is held until
		// TearDown.
		Camera->drop();
		Smgr->setActiveCamera(Camera);
		Fps = new CVindelAnimatorCameraFPS(Cursor, Smgr);
		Camera->addAnimator(Fps);
		Fps->drop();
		Camera->setInputReceiverEnabled(true);
	}
	void TearDown() override
	{
		Cursor->drop();
		WalkingTest::TearDown();
	}

	// Returns whether the event was taken; false means that it is left for others.
	bool key(EKEY_CODE code, bool down)
	{
		SEvent event;
		event.EventType = EET_KEY_INPUT_EVENT;
		event.KeyInput.Key = code;
		event.KeyInput.PressedDown = down;
		event.KeyInput.Char = 0;
		event.KeyInput.Shift = false;
		event.KeyInput.Control = false;
		return Context->postEventFromUser(event);
	}
	bool mouse(EMOUSE_INPUT_EVENT kind)
	{
		SEvent event;
		event.EventType = EET_MOUSE_INPUT_EVENT;
		event.MouseInput.Event = kind;
		event.MouseInput.X = s32(Cursor->Relative.X * 640.f);
		event.MouseInput.Y = s32(Cursor->Relative.Y * 480.f);
		event.MouseInput.Wheel = 0.f;
		event.MouseInput.ButtonStates = 0;
		event.MouseInput.Shift = false;
		event.MouseInput.Control = false;
		return Context->postEventFromUser(event);
	}
	void moveCursor(f32 x, f32 y)
	{
		// The cursor is placed before the event is posted, because mouse() takes the event's
		// pixels from it. The view turns only on the next frame.
		Cursor->Relative.set(x, y);
		mouse(EMIE_MOUSE_MOVED);
	}
	//! Pitch (down positive, up negative) and yaw of the view, in degrees.
	core::vector2df view() const
	{
		// The pitch comes back between 0 and 360, so looking up by 45 degrees arrives as 315 and
		// is turned into -45.
		core::vector3df angles = (Camera->getTarget() - Camera->getPosition()).getHorizontalAngle();
		return core::vector2df(angles.X > 180.f ? angles.X - 360.f : angles.X, angles.Y);
	}

	CTestCursor* Cursor = nullptr;
	CVindelCameraSceneNode* Camera = nullptr;
	CVindelAnimatorCameraFPS* Fps = nullptr;
};
} // namespace

TEST_F(CameraFPS, DefaultKeysWalkAndStrafeByMoveSpeedAndAreNeverTaken)
{
	// A centred cursor keeps the mouse from turning the view, which would bend the steps measured
	// below.
	Cursor->Relative.set(0.5f, 0.5f);
	frames(1);
	struct SCase
	{
		EKEY_CODE Key;
		core::vector3df Step;
	} cases[] = {{KEY_UP, core::vector3df(0.f, 0.f, 1.6f)},    {KEY_KEY_W, core::vector3df(0.f, 0.f, 1.6f)},
	             {KEY_DOWN, core::vector3df(0.f, 0.f, -1.6f)}, {KEY_KEY_S, core::vector3df(0.f, 0.f, -1.6f)},
	             {KEY_LEFT, core::vector3df(-1.6f, 0.f, 0.f)}, {KEY_KEY_A, core::vector3df(-1.6f, 0.f, 0.f)},
	             {KEY_RIGHT, core::vector3df(1.6f, 0.f, 0.f)}, {KEY_KEY_D, core::vector3df(1.6f, 0.f, 0.f)},
	             {KEY_KEY_Q, core::vector3df(0.f, 0.f, 0.f)}};
	for (const SCase& c : cases)
	{
		const core::vector3df before = Camera->getPosition();
		EXPECT_FALSE(key(c.Key, true));
		frames(1);
		EXPECT_FALSE(key(c.Key, false));
		// A second frame after the release would reveal any drift: the whole move must still be a
		// single step of 1.6.
		frames(1);
		const core::vector3df moved = Camera->getPosition() - before;
		EXPECT_TRUE(moved.equals(c.Step, 0.001f))
		    << c.Key << ": " << moved.X << " " << moved.Y << " " << moved.Z;
		EXPECT_NEAR(view().X, 0.f, 0.001f);
		EXPECT_NEAR(view().Y, 0.f, 0.001f);
	}
}

TEST_F(CameraFPS, KeyMapsTakeTheFirstEntryOfAKeyAndAnEmptyMapWalksNowhere)
{
	Cursor->Relative.set(0.5f, 0.5f);
	// W appears twice with opposite actions. The later entry is dropped, leaving two, and the
	// first one makes W walk backward to -1.6.
	SKeyMap map[] = {{EKA_MOVE_BACKWARD, KEY_KEY_W}, {EKA_MOVE_FORWARD, KEY_KEY_W}, {EKA_CROUCH, KEY_KEY_C}};
	Fps->setKeyMap(map, 3);
	ASSERT_EQ(Fps->getKeyMap().size(), 2u);
	frames(1);
	key(KEY_KEY_W, true);
	frames(1);
	key(KEY_KEY_W, false);
	EXPECT_NEAR(Camera->getPosition().Z, -1.6f, 0.001f);
	Fps->setKeyMap(nullptr, 0);
	// With the empty map even the default keys do nothing, so three frames with both held leave Z
	// where it was.
	key(KEY_UP, true);
	key(KEY_KEY_W, true);
	frames(3);
	EXPECT_NEAR(Camera->getPosition().Z, -1.6f, 0.001f);
}

TEST_F(CameraFPS, TheMouseTurnsTheViewAndThePitchStopsAtMaxVerticalAngle)
{
	// The cursor starts at 0.2, 0.9. If centring it counted as a mouse movement, the yaw checked
	// below would not be exactly 30.
	frames(1);
	EXPECT_EQ(Cursor->Relative, core::position2df(0.5f, 0.5f)) << "the first frame centres the cursor";
	// A tenth of the screen away from the middle turns the view by 30 degrees.
	moveCursor(0.6f, 0.5f);
	frames(1);
	EXPECT_NEAR(view().Y, 30.f, 0.01f);
	EXPECT_EQ(Cursor->Relative, core::position2df(0.5f, 0.5f));
	// 30 degrees a frame: down to the limit and no further, then up to it.
	for (int i = 0; i < 6; ++i)
	{
		// Three frames would reach 90 and are held at 88; the other three must not push past it.
		moveCursor(0.5f, 0.6f);
		frames(1);
	}
	EXPECT_NEAR(view().X, 88.f, 0.01f);
	for (int i = 0; i < 12; ++i)
	{
		// From 88 upward, five frames lead to -62 and the sixth would give -92, so it stops at
		// -88. The remaining six must stay there.
		moveCursor(0.5f, 0.4f);
		frames(1);
	}
	EXPECT_NEAR(view().X, -88.f, 0.01f);
	Fps->setMaxVerticalAngle(45.f);
	// The view lies outside the new limit of 45, and the next turn brings it back inside, to -45,
	// although this movement is only 15 degrees.
	moveCursor(0.5f, 0.45f);
	frames(1);
	EXPECT_NEAR(view().X, -45.f, 0.01f);
}

TEST_F(CameraFPS, LookingOnlyWhileTheButtonIsDownLetsClicksThrough)
{
	Fps->setLookOnlyWhenMouseDown(true);
	frames(1);
	EXPECT_EQ(Cursor->Relative, core::position2df(0.2f, 0.9f)) << "the cursor stays where it is";
	// No button is down, so this movement must leave the yaw at 0.
	moveCursor(0.7f, 0.9f);
	frames(1);
	EXPECT_NEAR(view().Y, 0.f, 0.001f);

	// A click without a drag reaches the scene; the press does not.
	EXPECT_TRUE(mouse(EMIE_LMOUSE_PRESSED_DOWN));
	frames(1);
	EXPECT_FALSE(mouse(EMIE_LMOUSE_LEFT_UP));
	EXPECT_NEAR(view().Y, 0.f, 0.001f);

	EXPECT_TRUE(mouse(EMIE_LMOUSE_PRESSED_DOWN));
	frames(1);
	moveCursor(0.8f, 0.95f);
	// The cursor moved from 0.7 to 0.8 since the press, so the release is taken, unlike the one
	// after the plain click.
	EXPECT_TRUE(mouse(EMIE_LMOUSE_LEFT_UP)) << "a drag is the camera's";
	EXPECT_TRUE(mouse(EMIE_LMOUSE_PRESSED_DOWN));
	moveCursor(0.9f, 0.95f);
	frames(1);
	// Only the movement from 0.8 to 0.9 after the second press counts. The earlier drag ended
	// before a frame could apply it, otherwise the yaw would be 60.
	EXPECT_NEAR(view().Y, 30.f, 0.01f);
	mouse(EMIE_LMOUSE_LEFT_UP);
	moveCursor(0.1f, 0.95f);
	frames(1);
	EXPECT_NEAR(view().Y, 30.f, 0.01f);
}

TEST_F(CameraFPS, WithoutVerticalMovementTheCameraWalksLevelWhileLookingDown)
{
	// From 0, 15, 0 this target is 100 down and 100 ahead, a pitch of 45 degrees.
	Camera->setTarget(core::vector3df(0.f, -85.f, 100.f));
	Cursor->Relative.set(0.5f, 0.5f);
	for (const bool level : {false, true})
	{
		Fps->setVerticalMovement(!level);
		// Each pass starts from the same place and view, since the previous pass has moved the
		// camera.
		Camera->setPosition(core::vector3df(0.f, 15.f, 0.f));
		Camera->updateAbsolutePosition();
		Camera->setTarget(core::vector3df(0.f, -85.f, 100.f));
		frames(1);
		key(KEY_UP, true);
		frames(1);
		key(KEY_UP, false);
		const core::vector3df moved = Camera->getPosition() - core::vector3df(0.f, 15.f, 0.f);
		// The step keeps its full length in both modes. Walking level is not the sloping step with
		// its Y cut off, which would measure only about 1.13.
		EXPECT_NEAR(moved.getLength(), 1.6f, 0.001f);
		if (level)
			EXPECT_NEAR(moved.Y, 0.f, 0.001f);
		else
			EXPECT_NEAR(moved.Y, -1.6f * std::sin(45.f * core::DEGTORAD), 0.001f);
	}
}

TEST_F(CameraFPS, TheJumpKeyJumpsTheCollisionResponseOnTheCameraWhenItStands)
{
	addFloor();
	Cursor->Relative.set(0.5f, 0.5f);
	Fps->setVerticalMovement(false);
	CVindelAnimatorCollisionResponse* response = new CVindelAnimatorCollisionResponse(Smgr);
	response->setWorld(World);
	Camera->addAnimator(response);
	response->drop();
	// 60 frames, or 960 ms, let the camera settle on the floor before its standing height is
	// taken.
	frames(60);
	const f32 standing = Camera->getPosition().Y;
	EXPECT_NEAR(standing, 15.f, 0.25f);
	// Standing still on the floor, the response may find no ground every other frame: the key is
	// held for two, and the jump, of 400 ms, starts once.
	key(KEY_SPACE, true);
	frames(2);
	key(KEY_SPACE, false);
	// Two frames use up at most 32 of the 400 ms. The check below 400 demands that some of the
	// jump has already been spent.
	EXPECT_GE(response->getJumpBudget(), 400.f - 32.f);
	EXPECT_LT(response->getJumpBudget(), 400.f);
	f32 highest = standing;
	// 120 frames are 1920 ms, enough for the 400 ms of jumping and the fall back to the floor.
	for (int i = 0; i < 120; ++i)
	{
		frames(1);
		highest = core::max_(highest, Camera->getPosition().Y);
	}
	EXPECT_GT(highest, standing + 20.f);
	EXPECT_NEAR(Camera->getPosition().Y, standing, 0.25f);
	EXPECT_NEAR(view().X, 0.f, 0.01f) << "jumping keeps the view";
}

TEST_F(CameraFPS, AWallStopsTheWalkingCameraWhichKeepsLookingWhereItLooked)
{
	addFloor();
	addWall();
	Cursor->Relative.set(0.5f, 0.5f);
	Camera->setTarget(core::vector3df(20.f, 5.f, 100.f));
	// Kept as angles, because the target point itself moves along with the camera.
	const core::vector2df looking = view();
	CVindelAnimatorCollisionResponse* response = new CVindelAnimatorCollisionResponse(Smgr);
	response->setWorld(World);
	Camera->addAnimator(response);
	response->drop();
	frames(30);
	key(KEY_KEY_W, true);
	// Unhindered this would be 120 * 1.6 = 192 units, so the wall has to stop the camera. The view
	// points slightly to the right, which leaves a sideways part to slide with.
	frames(120);
	key(KEY_KEY_W, false);
	// Sliding along the wall to the right, its radius short of it.
	EXPECT_NEAR(Camera->getPosition().Z, WALL_FACE - 6.f, 0.2f);
	EXPECT_GT(Camera->getPosition().X, 5.f);
	// When the response corrects the position, the target must shift by the same amount; a target
	// left behind would swing the view as the camera slides.
	EXPECT_NEAR(view().X, looking.X, 0.01f);
	EXPECT_NEAR(view().Y, looking.Y, 0.01f);
}

TEST_F(CameraFPS, SmoothMovingDriftsOnAndFadesOut)
{
	Cursor->Relative.set(0.5f, 0.5f);
	Fps->setMsToSlowDown(100);
	frames(1);
	key(KEY_UP, true);
	frames(1);
	key(KEY_UP, false);
	const f32 walked = Camera->getPosition().Z;
	EXPECT_NEAR(walked, 1.6f, 0.001f);
	frames(1);
	// Half the last speed, faded by 16 of 100 ms: 0.1 * (1 - 0.16) * 16 * 0.5.
	EXPECT_NEAR(Camera->getPosition().Z - walked, 0.672f, 0.001f);
	// Ten more frames are 160 ms, past the 100 ms of slowing down, so the position must then stay
	// exactly the same.
	frames(10);
	const f32 rest = Camera->getPosition().Z;
	frames(5);
	EXPECT_EQ(Camera->getPosition().Z, rest);
}

TEST_F(CameraFPS, OddTimesTargetsAndCamerasLeaveTheCameraWhole)
{
	Cursor->Relative.set(0.5f, 0.5f);
	frames(1);
	key(KEY_UP, true);
	// A clock set back makes no step.
	const u32 now = Device->getTimer()->getTime();
	frameAt(now - 500);
	EXPECT_EQ(Camera->getPosition(), core::vector3df(0.f, 15.f, 0.f));
	// This is 16 ms after the time set back, and it makes one normal step. The earlier time
	// therefore became the new base, and walking does not wait for the old time to come round
	// again.
	frameAt(now - 484);
	EXPECT_NEAR(Camera->getPosition().Z, 1.6f, 0.001f);
	key(KEY_UP, false);

	// A camera looking at its own position keeps finite values.
	Camera->setTarget(Camera->getPosition());
	frames(2);
	EXPECT_TRUE(std::isfinite(Camera->getTarget().X) && std::isfinite(Camera->getTarget().Y) &&
	            std::isfinite(Camera->getTarget().Z));
	EXPECT_GT((Camera->getTarget() - Camera->getPosition()).getLength(), 0.5f);

	// Only the active camera walks, and only in a player scene.
	const core::vector3df before = Camera->getPosition();
	// Pressed while the camera is still active, so the key is down when the camera loses that
	// role.
	key(KEY_UP, true);
	Smgr->setActiveCamera(nullptr);
	frames(2);
	EXPECT_EQ(Camera->getPosition(), before);
	Smgr->setActiveCamera(Camera);
	Smgr->getParameters()->setAttribute(CVindelSceneContext::EDITOR_PARAMETER, true);
	frames(2);
	EXPECT_EQ(Camera->getPosition(), before);
	// On another kind of node it does nothing.
	scene::ISceneNode* node = addNode(-1);
	// Called directly with a node that is not a camera, and with a late time that would give a
	// long step if it moved.
	Fps->animateNode(node, now + 5000);
	EXPECT_EQ(node->getPosition(), core::vector3df(0.f, 0.f, 0.f));
}

TEST_F(CameraFPS, RecordsAttributesClonesAndBadValues)
{
	registerVindelSystemTypes();
	const f32 nan = std::nanf("");
	// The record holds the pitch limit, the move, rotate and jump speeds, a bool, a flags word
	// and, last, the slow-down time. The second and fourth floats are not finite, so their
	// defaults of 0.1 and 4 must survive while the values around them are still read.
	CVindelSerializer writer;
	writer.writeF32(60.f);
	writer.writeF32(nan);
	writer.writeF32(150.f);
	writer.writeF32(std::numeric_limits<f32>::infinity());
	writer.writeBool(true);
	writer.writeU32(3);
	writer.writeU32(400);
	scene::ISceneNodeAnimator* created =
	    CVindelBehaviourFactory::createBehaviour(EVBT_CAMERA_FPS, Smgr, Cursor);
	CVindelAnimatorCameraFPS* read = dynamic_cast<CVindelAnimatorCameraFPS*>(created);
	ASSERT_NE(read, nullptr);
	CVindelDeserializer* reader = createReader(writer);
	read->readRecord(reader);
	EXPECT_TRUE(reader->isAtEnd());
	reader->drop();
	EXPECT_EQ(read->getMaxVerticalAngle(), 60.f);
	EXPECT_EQ(read->getMoveSpeed(), 0.1f) << "a speed that is not a number keeps the default";
	EXPECT_EQ(read->getRotateSpeed(), 150.f);
	EXPECT_EQ(read->getJumpSpeed(), 4.f);
	EXPECT_FALSE(read->getVerticalMovement());
	EXPECT_TRUE(read->getLookOnlyWhenMouseDown());
	EXPECT_EQ(read->getMsToSlowDown(), 400u);
	EXPECT_TRUE(read->isEventReceiverEnabled());

	CVindelSerializer again;
	read->writeRecord(&again);
	// Only the sizes are compared: the defaults now stand where the bad values were, so the bytes
	// differ.
	EXPECT_EQ(again.getSize(), writer.getSize());
	// A time of 0 means no smooth moving, so the four bytes of the time are no longer written.
	read->setMsToSlowDown(0);
	CVindelSerializer without;
	read->writeRecord(&without);
	EXPECT_EQ(without.getSize(), writer.getSize() - 4) << "no slow-down value without the flag";

	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes();
	read->serializeAttributes(attributes);
	EXPECT_FALSE(attributes->getAttributeAsBool("CanFly"));
	EXPECT_FALSE(attributes->getAttributeAsBool("SmoothMoving"));
	EXPECT_FALSE(attributes->existsAttribute("MsToSlowDown"));
	// Smooth moving is switched on without a time being given, which brings in the default of 250
	// ms.
	attributes->setAttribute("SmoothMoving", true);
	attributes->setAttribute("CanFly", true);
	attributes->setAttribute("MoveSpeed", nan);
	read->deserializeAttributes(attributes);
	EXPECT_EQ(read->getMsToSlowDown(), 250u);
	EXPECT_TRUE(read->getVerticalMovement());
	EXPECT_EQ(read->getMoveSpeed(), 0.1f);
	// A negative time must become 0; converted straight to unsigned, -5 would be more than four
	// billion milliseconds.
	attributes->addInt("MsToSlowDown", -5);
	read->deserializeAttributes(attributes);
	EXPECT_EQ(read->getMsToSlowDown(), 0u);
	attributes->drop();

	core::array<SCamKeyMap> keys;
	SCamKeyMap entry;
	entry.Action = 4;
	entry.KeyCode = KEY_KEY_J;
	entry.SecondKeyCode = KEY_KEY_K;
	keys.push_back(entry);
	read->setCamKeyMap(keys);
	read->setMsToSlowDown(120);
	// The clone starts with a reference of its own and is dropped separately. read and created are
	// the same object, so that one is dropped just once.
	CVindelAnimatorCameraFPS* clone = static_cast<CVindelAnimatorCameraFPS*>(read->createClone(Camera, Smgr));
	EXPECT_EQ(clone->getMaxVerticalAngle(), 60.f);
	EXPECT_EQ(clone->getRotateSpeed(), 150.f);
	EXPECT_EQ(clone->getLookOnlyWhenMouseDown(), true);
	EXPECT_EQ(clone->getMsToSlowDown(), 120u);
	ASSERT_EQ(clone->getCamKeyMap().size(), 1u);
	EXPECT_EQ(clone->getCamKeyMap()[0].SecondKeyCode, KEY_KEY_K);
	clone->drop();
	created->drop();
}
