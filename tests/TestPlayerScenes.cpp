// The player's scene handling over real documents: the start scene, switching and reloading by
// name, first showing and re-entry, the default camera and pending cameras.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionReloadScene.h"
#include "behaviours/CVindelAnimatorCameraFPS.h"
#include "behaviours/CVindelAnimatorOnFirstFrame.h"
#include "document/CVindel3DScene.h"
#include "document/CVindelDocument.h"
#include "engine/CVindelSceneContext.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "player/BackBufferCapture.h"
#include "player/CPlayer.h"
#include "player/CVindelDebugConsole.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
// What writeDocument stores for one scene: name and background go to beginScene, the two camera
// vectors share one chunk, and the gravity has a chunk of its own.
struct SSceneDescription
{
	const c8* Name;
	// Alpha is in the top byte, as in Irrlicht's colours, so 0xFF008000 is an opaque green.
	u32 Background;
	core::vector3df CameraPosition;
	core::vector3df CameraTarget;
	f32 Gravity;
};

// Builds a document in memory. Chunks nest, so each one opened here or by a helper needs its own
// endChunk, innermost first. A startIndex of -1 or more is written as it stands, even when it
// names no scene, while anything lower, such as -2, leaves the start scene out altogether.
std::vector<u8> writeDocument(const std::vector<SSceneDescription>& scenes, s32 startIndex)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	for (const SSceneDescription& description : scenes)
	{
		vindeltest::beginScene(writer, 0, description.Name, description.Background);
		writer.beginChunk(EVCT_SCENE_DEFAULT_CAMERA);
		// The position goes before the target. The first-showing test checks that the two come
		// back in their own places.
		writer.writeVector3(description.CameraPosition);
		writer.writeVector3(description.CameraTarget);
		writer.endChunk();
		writer.beginChunk(EVCT_SCENE_GRAVITY);
		writer.writeF32(description.Gravity);
		writer.endChunk();
		// Closes the scene that beginScene left open. Without it the next scene would be nested
		// inside this one.
		writer.endChunk();
	}
	if (startIndex >= -1)
		vindeltest::writeStartScene(writer, startIndex);
	// Closes the chunk opened by beginDocument, so it has to come after the start scene is
	// written.
	writer.endChunk();
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}

//! Notes the colour at the middle of each frame before it is presented.
class CPixelProbe : public IPlayerFrameObserver
{
public:
	void onFrameReady(video::IVideoDriver* driver) override
	{
		video::IImage* image = createBackBufferImage(driver);
		// Without an image no colour is noted, so the test sees it as a missing entry in Colors.
		if (!image)
			return;
		// Integer halves pick the middle pixel: a 640 by 480 frame is read at (320, 240).
		Colors.push_back(image->getPixel(image->getDimension().Width / 2, image->getDimension().Height / 2).color);
		image->drop();
	}
	std::vector<u32> Colors;
};

// Each test builds its player with startWith. TearDown deletes it before the shared platform state
// is reset; for a test that was skipped the pointer is still null and the delete does nothing.
class PlayerScenes : public ::testing::Test
{
protected:
	void SetUp() override { SRecordingPlatform::reset(); }
	void TearDown() override
	{
		delete Player;
		SRecordingPlatform::reset();
	}

	// Writes a program file of 64 filler bytes, the document and the settings, then starts a
	// player on it. Player is overwritten, so a test that starts a second one has to delete the
	// first itself.
	void startWith(const std::vector<u8>& document, bool debug = true)
	{
		SPlayerSettings settings;
		settings.Magic = SPlayerSettings::MAGIC;
		// Has to equal the length of the filler passed to makeProgramBytes below, since the
		// document begins right after it.
		settings.ArchiveOffset = 64;
		settings.ArchiveSize = u32(document.size());
		ASSERT_TRUE(writeFileBytes(Directory.path("program"), makeProgramBytes(std::vector<u8>(64, 0), document, settings)));
		SPlayerStartOptions options;
		options.DebugMode = debug;
		Player = new CPlayer(options, SRecordingPlatform::get(), Directory.path("program").c_str());
		ASSERT_NE(Player->getDevice(), nullptr);
	}

	// The console must already hold a line: with an unsigned count of 0 the index would wrap
	// around.
	std::wstring lastConsoleLine() const
	{
		gui::IGUIListBox* box = Player->getDebugConsole()->getListBox();
		return box->getListItem(box->getItemCount() - 1);
	}

	// Looks the scene up in the document on each call, so after a reload it gives the fresh copy
	// and not the one seen before.
	CVindelScene* scene(s32 i) const { return Player->getDocument()->getScene(i); }

	// The values differ from scene to scene, so a colour, camera or gravity found in a test tells
	// which scene it came from. The names differ in more than case, which lets the lookup tests
	// use "second" as an unknown name.
	const std::vector<SSceneDescription> ThreeScenes = {
		{"First", 0xFF800000, core::vector3df(1, 2, 3), core::vector3df(1, 2, 50), 9.f},
		{"Second", 0xFF008000, core::vector3df(-5, 0, 0), core::vector3df(0, 0, 0), 3.f},
		{"Third", 0xFF000080, core::vector3df(0, 10, 0), core::vector3df(0, 0, 10), 1.f}};
	CTemporaryDirectory Directory;
	CPlayer* Player = nullptr;
};
} // namespace

// The start index 1 selects "Second". Both frames are expected in its green, the one after the
// switch to "Third" included: the clear colour stays that of the start scene and does not follow
// the scene shown.
TEST_F(PlayerScenes, StartsWithTheStartSceneAndClearsWithItsColourInEveryScene)
{
	if (!hasDisplay())
		GTEST_SKIP() << "needs an X display";
	SRecordingPlatform::DriverToCreate = video::EDT_OPENGL;
	startWith(writeDocument(ThreeScenes, 1));
	ASSERT_EQ(Player->getDocument()->getSceneCount(), 3);
	EXPECT_EQ(Player->getCurrentSceneManager(), scene(1)->getSceneManager());
	CPixelProbe probe;
	Player->setFrameObserver(&probe);
	Player->drawFrame();
	Player->switchToScene("Third");
	EXPECT_EQ(Player->getCurrentSceneManager(), scene(2)->getSceneManager());
	Player->drawFrame();
	// The probe is a local and the player lives on until TearDown, so the player must let go of it
	// before the test body ends.
	Player->setFrameObserver(nullptr);
	// One entry per drawn frame. The count is asserted first because the next lines index into the
	// list.
	ASSERT_EQ(probe.Colors.size(), 2u);
	EXPECT_EQ(probe.Colors[0], 0xFF008000u);
	EXPECT_EQ(probe.Colors[1], 0xFF008000u);
}

// Three scenes have the indices 0 to 2. A stored 3 falls back to scene 0, while -2 makes
// writeDocument leave the start scene out, and then no scene is current and none is prepared.
TEST_F(PlayerScenes, StartIndexAtTheCountStartsWithTheFirstAndNoStartSceneShowsNothing)
{
	startWith(writeDocument(ThreeScenes, 3));
	EXPECT_EQ(Player->getCurrentSceneManager(), scene(0)->getSceneManager());
	delete Player;
	// Cleared so that TearDown does not delete the first player again if startWith gives up before
	// it makes a new one.
	Player = nullptr;
	startWith(writeDocument(ThreeScenes, -2));
	EXPECT_EQ(Player->getCurrentSceneManager(), nullptr);
	EXPECT_TRUE(Player->getInitializedScenes().empty());
	// Drawing has to work without a current scene as well; getting past this call is the check.
	Player->drawFrame();
}

TEST_F(PlayerScenes, FirstShowingMakesTheDefaultCameraAndReentryRebuildsNothing)
{
	startWith(writeDocument(ThreeScenes, 0));
	ASSERT_EQ(Player->getInitializedScenes().size(), 1u);
	scene::ICameraSceneNode* camera = scene(0)->getSceneManager()->getActiveCamera();
	ASSERT_NE(camera, nullptr);
	// The camera is made by the player and does not come from a stored node; it carries the id -1
	// and hangs directly below the root.
	EXPECT_EQ(camera->getID(), -1);
	EXPECT_EQ(camera->getParent(), scene(0)->getSceneManager()->getRootSceneNode());
	EXPECT_EQ(camera->getPosition(), core::vector3df(1, 2, 3));
	EXPECT_EQ(camera->getTarget(), core::vector3df(1, 2, 50));
	EXPECT_TRUE(camera->isInputReceiverEnabled());
	EXPECT_TRUE(Player->isMouseCursorHidden());
	// It walks as a first-person camera with the default camera's speeds.
	ASSERT_EQ(camera->getAnimators().size(), 1u);
	// The cast gives null for any other kind of animator, so the assertion after it also checks
	// the type.
	CVindelAnimatorCameraFPS* walking = dynamic_cast<CVindelAnimatorCameraFPS*>(*camera->getAnimators().begin());
	ASSERT_NE(walking, nullptr);
	EXPECT_EQ(walking->getRotateSpeed(), 300.f);
	EXPECT_EQ(walking->getMoveSpeed(), 0.1f);
	EXPECT_EQ(walking->getJumpSpeed(), 4.f);
	EXPECT_TRUE(walking->getVerticalMovement());
	EXPECT_FALSE(walking->getLookOnlyWhenMouseDown());
	EXPECT_EQ(walking->getCamKeyMap().size(), 5u);
	scene::IMetaTriangleSelector* selector = Player->getCurrentWorldSelector();
	ASSERT_NE(selector, nullptr);
	// The player and the scene's context must hold the very same selector, not two equal ones.
	EXPECT_EQ(scene(0)->getSceneContext()->getWorldSelector(), selector);

	// The list of prepared scenes goes from 1 to 2 with the first showing of "Second" and stays at
	// 2 for the return to "First" and for the switch to the scene already shown. The unchanged
	// selector and camera pointers show that nothing was built again.
	Player->switchToScene("Second");
	Player->switchToScene("First");
	Player->switchToScene("First");
	EXPECT_EQ(Player->getInitializedScenes().size(), 2u);
	EXPECT_EQ(Player->getCurrentWorldSelector(), selector);
	EXPECT_EQ(scene(0)->getSceneManager()->getActiveCamera(), camera);
}

TEST_F(PlayerScenes, UnknownNamesAddAConsoleLineAndKeepTheScene)
{
	startWith(writeDocument(ThreeScenes, 0));
	// Names are compared with their case, so "second" does not find "Second".
	Player->switchToScene("second");
	EXPECT_EQ(lastConsoleLine(), L"The scene does not exist: second");
	Player->reloadScene("Fourth");
	EXPECT_EQ(lastConsoleLine(), L"The scene does not exist: Fourth");
	EXPECT_EQ(Player->getCurrentSceneManager(), scene(0)->getSceneManager());
	// The cast makes this the C string form of the call. A null name leaves the scene as it is
	// too.
	Player->switchToScene(static_cast<const c8*>(nullptr));
	EXPECT_EQ(Player->getCurrentSceneManager(), scene(0)->getSceneManager());
}

TEST_F(PlayerScenes, ReloadingTheSceneOnScreenPreparesTheFreshCopyAtOnce)
{
	startWith(writeDocument(ThreeScenes, 0));
	scene::ISceneManager* before = Player->getCurrentSceneManager();
	scene::IMetaTriangleSelector* selectorBefore = Player->getCurrentWorldSelector();
	// Held across the reload so that the new selector cannot be given the same address, which
	// would make the comparison below meaningless.
	selectorBefore->grab();
	Player->reloadScene("First");
	scene::ISceneManager* after = Player->getCurrentSceneManager();
	EXPECT_NE(after, before);
	EXPECT_EQ(after, scene(0)->getSceneManager());
	EXPECT_TRUE(CVindelSceneContext::isReloaded(after));
	EXPECT_NE(after->getActiveCamera(), nullptr);
	// The old entry made way for the new one: with both kept the count would be 2.
	EXPECT_EQ(Player->getInitializedScenes().size(), 1u);
	EXPECT_NE(Player->getCurrentWorldSelector(), selectorBefore);
	selectorBefore->drop();
	// The gravity comes from the stored document again, where "First" has 9.
	EXPECT_EQ(scene(0)->getSceneContext()->getGravity(), 9.f);
	Player->drawFrame();
}

// Reloading a scene that is not on screen only takes it off the prepared list, which goes from 2
// to 1. The next switch to it counts as a first showing, brings the list back to 2 and gives the
// fresh copy its camera.
TEST_F(PlayerScenes, ReloadingAHiddenSceneLeavesTheCurrentOneAndPreparesItOnTheNextSwitch)
{
	startWith(writeDocument(ThreeScenes, 0));
	Player->switchToScene("Second");
	Player->switchToScene("First");
	ASSERT_EQ(Player->getInitializedScenes().size(), 2u);
	scene::ISceneManager* current = Player->getCurrentSceneManager();
	Player->reloadScene("Second");
	EXPECT_EQ(Player->getCurrentSceneManager(), current);
	EXPECT_EQ(Player->getInitializedScenes().size(), 1u);
	Player->switchToScene("Second");
	EXPECT_EQ(Player->getInitializedScenes().size(), 2u);
	EXPECT_NE(scene(1)->getSceneManager()->getActiveCamera(), nullptr);
}

TEST_F(PlayerScenes, APendingCameraFromAnotherSceneWaitsUntilItsSceneIsShown)
{
	startWith(writeDocument(ThreeScenes, 0));
	scene::ISceneManager* second = scene(1)->getSceneManager();
	// The camera belongs to "Second" while "First" is on screen, so the request has to wait.
	scene::ICameraSceneNode* camera = second->addCameraSceneNode(second->getRootSceneNode());
	Player->setActiveCamera(camera);
	// A null camera does not cancel the request that is already waiting.
	Player->setActiveCamera(nullptr);
	Player->drawFrame();
	EXPECT_EQ(Player->getPendingActiveCamera(), camera);
	Player->switchToScene("Second");
	// The first showing of "Second" makes its default camera active. The switch itself does not
	// apply the waiting camera; the next drawFrame does, and clears it.
	EXPECT_NE(second->getActiveCamera(), camera);
	Player->drawFrame();
	EXPECT_EQ(second->getActiveCamera(), camera);
	EXPECT_EQ(Player->getPendingActiveCamera(), nullptr);
}

TEST_F(PlayerScenes, PublishedThreeSceneDocumentShowsTheStartSceneColour)
{
	if (!hasDisplay())
		GTEST_SKIP() << "needs an X display";
	const std::vector<u8> player = readFileBytes(ORVANE_BINARY_DIR "/orvane-player");
	const std::vector<u8> document = writeDocument(ThreeScenes, 2);
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	// The document follows the player's own bytes directly, so its offset is the size of the
	// player program.
	settings.ArchiveOffset = u32(player.size());
	settings.ArchiveSize = u32(document.size());
	// Selects OpenGL, as the device parameter test of the start-up tests shows for the same value.
	settings.DriverType = 5;
	const std::string program = Directory.path("three-scenes");
	ASSERT_TRUE(writeFileBytes(program, makeProgramBytes(player, document, settings)));
	const std::string shot = Directory.path("frame.png");
	std::string output;
	ASSERT_EQ(runProgram({ORVANE_BINARY_DIR "/orvane-run", program, "--frames", "3", "--screenshot", "2:" + shot}, 60000, &output), 0) << output;

	// The null driver opens no window and is enough to decode the picture file.
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	video::IImage* image = device->getVideoDriver()->createImageFromFile(shot.c_str());
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->getDimension(), core::dimension2du(640, 480));
	// The mask drops the alpha byte: the third scene's 0xFF000080 is compared as 0x000080. Near
	// the corner and in the middle the same colour is expected, as the scene has nothing to draw.
	EXPECT_EQ(image->getPixel(10, 10).color & 0xFFFFFF, 0x000080u);
	EXPECT_EQ(image->getPixel(320, 240).color & 0xFFFFFF, 0x000080u);
	image->drop();
	device->drop();
}

// The animator on the node runs the reload while the scene manager is still walking its nodes. The
// replaced scene therefore has to stay alive until that walk has ended.
TEST_F(PlayerScenes, ASceneThatReloadsItselfWhileItIsDrawnGoesOnSafely)
{
	startWith(writeDocument(ThreeScenes, 0));
	scene::ISceneManager* manager = scene(0)->getSceneManager();
	scene::ISceneNode* node = manager->addEmptySceneNode(manager->getRootSceneNode(), 5);
	// Irrlicht animates a node's children after its animators, so the walk still has this child to
	// visit once the reload has happened.
	scene::ISceneNode* child = manager->addEmptySceneNode(node, 6);
	ASSERT_NE(child, nullptr);
	CVindelAnimatorOnFirstFrame* trigger = new CVindelAnimatorOnFirstFrame(manager);
	COrvActionHandler* actions = new COrvActionHandler(nullptr, Player->getDevice());
	COrvActionReloadScene* reload = new COrvActionReloadScene();
	reload->SceneName = "First";
	actions->addAction(reload);
	// The handler holds the action from here on; this gives up the reference that came with new.
	// The handler and the animator below are treated the same way.
	reload->drop();
	trigger->setAction(actions);
	actions->drop();
	node->addAnimator(trigger);
	trigger->drop();

	// The reload happens inside the drawing of the scene that is replaced.
	Player->getDevice()->getTimer()->setTime(100);
	Player->drawFrame();
	EXPECT_NE(scene(0)->getSceneManager(), manager);
	EXPECT_EQ(Player->getCurrentSceneManager(), scene(0)->getSceneManager());
	Player->getDevice()->getTimer()->setTime(200);
	Player->drawFrame();
	Player->drawFrame();
	// The node was added by hand and was never in the document, so the copy read from the stored
	// bytes cannot have it.
	EXPECT_EQ(scene(0)->getSceneManager()->getSceneNodeFromId(5), nullptr);
}
