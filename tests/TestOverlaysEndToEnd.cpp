// Published programs that draw overlays, hotspots and a joystick over their scene, seen in the
// window's pictures at two window sizes and driven by real X pointer input.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <functional>
#include <string>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionMakeSceneNodeInvisible.h"
#include "behaviours/CVindelAnimatorKeyboardControlled.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "behaviours/CVindelAnimatorOnKeyPress.h"
#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindel2DMobileInputNode.h"
#include "nodes/CVindel2DOverlayNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelHotspotNode.h"
#include "tests/DocumentTestSupport.h"
#include "tests/InteractivityTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
const u32 BACKGROUND = 0x202060;
const u32 RED = 0xFF0000;
const u32 GREEN = 0x00FF00;
const u32 BLUE = 0x0000FF;
const u32 CYAN = 0x00FFFF;
const u32 MAGENTA = 0xFF00FF;
const u32 GREY = 0x808080;
const u32 YELLOW = 0xFFFF00;
const u32 BLACK = 0x000000;
const s32 RED_ID = 20;
const s32 GREEN_ID = 21;
const c8* const FONT = "16;Default;Liberation Sans;Normal;Bold;False";

struct SWindowSize
{
	int Width;
	int Height;
};

//! Changes node's attributes the way a property page does: what the class shows, changed, read back.
void edit(scene::ISceneNode* node, const std::function<void(io::IAttributes*)>& change)
{
	scene::ISceneManager* smgr = node->getSceneManager();
	io::IAttributes* attributes = smgr->getFileSystem()->createEmptyAttributes(smgr->getVideoDriver());
	node->serializeAttributes(attributes);
	change(attributes);
	node->deserializeAttributes(attributes);
	attributes->drop();
}

CVindel2DOverlayNode* addOverlay(scene::ISceneManager* smgr, s32 id, const c8* name)
{
	CVindel2DOverlayNode* overlay =
	    new CVindel2DOverlayNode(smgr->getRootSceneNode(), smgr, id, smgr->getGUIEnvironment(), nullptr);
	overlay->setName(name);
	overlay->drop();
	return overlay;
}

CVindel2DOverlayNode* addBox(scene::ISceneManager* smgr, s32 id, s32 x, s32 y, s32 width, s32 height,
                             u32 colour)
{
	CVindel2DOverlayNode* box = addOverlay(smgr, id, "box");
	box->setPixelRect(x, y, width, height, true);
	edit(box, [&](io::IAttributes* a)
	     { a->setAttribute("Background Color", video::SColor(0xFF000000 | colour)); });
	return box;
}

CVindel2DOverlayNode* addText(scene::ISceneManager* smgr, s32 x, s32 y, s32 width, s32 height,
                              const c8* alignment, const c8* text)
{
	CVindel2DOverlayNode* label = addBox(smgr, -1, x, y, width, height, BLACK);
	label->setDrawText(true);
	edit(label,
	     [&](io::IAttributes* a)
	     {
		     a->setAttribute("Text", text);
		     a->setAttribute("Alignment", alignment);
		     a->setAttribute("TextColor", video::SColor(0xFF000000 | YELLOW));
		     a->setAttribute("Font", FONT);
	     });
	return label;
}

//! A square picture of one colour, as a file the document names.
video::ITexture* addPicture(video::IVideoDriver* driver, const std::string& path, u32 width, u32 height,
                            u32 colour)
{
	video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(width, height));
	image->fill(video::SColor(0xFF000000 | colour));
	driver->writeImageToFile(image, path.c_str());
	image->drop();
	return driver->getTexture(path.c_str());
}

IOrvActionHandler* hide(s32 id)
{
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	COrvActionMakeSceneNodeInvisible* action = new COrvActionMakeSceneNodeInvisible();
	action->Target.SceneNodeId = id;
	action->VisibilityMode = COrvActionMakeSceneNodeInvisible::VISIBILITY_MAKE_INVISIBLE;
	list->addAction(action);
	action->drop();
	return list;
}

//! Everything the pictures check, for a window of the size.
std::vector<u8> writeDocument(const CTemporaryDirectory& directory, const SWindowSize& size)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	IrrlichtDevice* device =
	    createDevice(video::EDT_NULL, core::dimension2du(u32(size.Width), u32(size.Height)));
	scene::ISceneManager* smgr = device->getSceneManager();
	video::IVideoDriver* driver = device->getVideoDriver();

	// Looking along +Z, so that the origin stays in the middle while the camera walks towards it.
	CVindelCameraSceneNode* camera =
	    new CVindelCameraSceneNode(smgr->getRootSceneNode(), smgr, 10, core::vector3df(0.f, 0.f, -50.f),
	                               core::vector3df(0.f, 0.f, 1000.f));
	camera->setActive(true);
	camera->drop();
	CVindelAnimatorKeyboardControlled* walker = new CVindelAnimatorKeyboardControlled(smgr, nullptr);
	walker->setDisableWithoutActiveCamera(false);
	walker->setMoveSpeed(0.02f);
	camera->addAnimator(walker);
	walker->drop();
	CVindelAnimatorOnKeyPress* leftKey = new CVindelAnimatorOnKeyPress(smgr);
	leftKey->setKey(KEY_LEFT);
	IOrvActionHandler* hideGreen = hide(GREEN_ID);
	leftKey->setAction(hideGreen);
	hideGreen->drop();
	camera->addAnimator(leftKey);
	leftKey->drop();

	addBox(smgr, RED_ID, 20, 20, 100, 50, RED);
	CVindel2DOverlayNode* green = addBox(smgr, GREEN_ID, 0, 0, 0, 0, GREEN);
	green->setRelativeRect(0.75f, 0.75f, 0.2f, 0.2f);

	CVindel2DOverlayNode* picture = addOverlay(smgr, -1, "picture");
	picture->setRelativeRect(0.f, 0.5f, 0.25f, 0.3f);
	picture->setImage(addPicture(driver, directory.path("blue.png"), 4, 2, BLUE));
	edit(picture,
	     [](io::IAttributes* a)
	     {
		     a->setAttribute("Draw Background", false);
		     a->setAttribute("Keep Aspect Ratio", true);
	     });

	addText(smgr, 20, 100, 200, 36, "top left", "IIII");
	addText(smgr, 20, 150, 200, 36, "center", "IIII");
	addText(smgr, 250, 100, 50, 100, "multiline", "IIIIII IIIIII");

	CVindel2DOverlayNode* hover = addBox(smgr, -1, 400, 100, 100, 50, GREY);
	edit(hover, [](io::IAttributes* a) { a->setAttribute("OnHover Animate", true); });
	edit(hover, [](io::IAttributes* a)
	     { a->setAttribute("OnHover BackgroundColor", video::SColor(0xFF000000 | MAGENTA)); });

	CVindel2DOverlayNode* button = addBox(smgr, -1, 520, 100, 100, 50, 0xFFFFFF);
	CVindelAnimatorOnClick* click = new CVindelAnimatorOnClick(smgr);
	IOrvActionHandler* hideRed = hide(RED_ID);
	click->setAction(hideRed);
	hideRed->drop();
	button->addAnimator(click);
	click->drop();

	CVindelHotspotNode* front =
	    new CVindelHotspotNode(smgr->getRootSceneNode(), smgr, -1, core::vector3df(0.f, 0.f, 0.f));
	front->setSize(40, 40);
	front->setImage(addPicture(driver, directory.path("cyan.png"), 2, 2, CYAN));
	front->drop();
	CVindelHotspotNode* behind =
	    new CVindelHotspotNode(smgr->getRootSceneNode(), smgr, -1, core::vector3df(0.f, 0.f, -100.f));
	behind->setSize(80, 80);
	behind->setImage(addPicture(driver, directory.path("magenta.png"), 2, 2, MAGENTA));
	behind->drop();
	// Off the axis: it moves outwards on the screen as the camera comes nearer.
	CVindelHotspotNode* side =
	    new CVindelHotspotNode(smgr->getRootSceneNode(), smgr, -1, core::vector3df(12.f, 0.f, 0.f));
	side->setSize(6, 6);
	side->setImage(addPicture(driver, directory.path("yellow.png"), 2, 2, YELLOW));
	side->drop();

	CVindel2DMobileInputNode* stick =
	    new CVindel2DMobileInputNode(smgr->getRootSceneNode(), smgr, -1, smgr->getGUIEnvironment(), nullptr);
	stick->setPixelRect(520, 170, 100, 100, true);
	stick->setImage(addPicture(driver, directory.path("grey.png"), 2, 2, GREY));
	stick->drop();

	vindeltest::beginScene(writer, 0, "Main", 0xFF000000 | BACKGROUND);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	device->drop();
	return vindeltest::finishDocument(writer);
}

//! True when a pixel near colour lies in the rectangle (right and bottom excluded).
bool anyNear(const CWindowPicture& picture, int left, int top, int right, int bottom, u32 colour,
             int tolerance = 40)
{
	for (int y = top; y < bottom; ++y)
		for (int x = left; x < right; ++x)
			if (picture.near({x, y}, colour, tolerance))
				return true;
	return false;
}

//! The left edge of the first run of pixels near colour on row y, or -1.
int leftmostNear(const CWindowPicture& picture, u32 colour, int y)
{
	for (int x = 0; x < picture.Width; ++x)
		if (picture.near({x, y}, colour, 40))
			return x;
	return -1;
}

int leftmostNear(CPlayerWindow& window, u32 colour, int y)
{
	int found = -1;
	window.waitForPicture([&](const CWindowPicture& p) { return (found = leftmostNear(p, colour, y)) >= 0; },
	                      5000);
	return found;
}

class OverlaysEndToEnd : public testing::TestWithParam<SWindowSize>
{
};
} // namespace

TEST_P(OverlaysEndToEnd, OverlaysTextsHotspotsAndTheJoystickAsAuthored)
{
	const SWindowSize size = GetParam();
	const int w = size.Width;
	const int h = size.Height;
	CTemporaryDirectory directory;
	const std::string program = directory.path("overlays");
	ASSERT_TRUE(publishProgram(program, writeDocument(directory, size), w, h));
	CPrivateDisplay server;
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	CPlayerProcess process(program, server.name(), directory.path("data"), directory.path("log"));
	ASSERT_TRUE(process.started());
	CPlayerWindow window(server.name(), w, h);
	ASSERT_TRUE(window.connected());

	const std::vector<SPixel> probes = {{22, 22},
	                                    {117, 67},
	                                    {17, 45},
	                                    {122, 45},
	                                    {w * 85 / 100, h * 85 / 100},
	                                    {w * 75 / 100 - 3, h * 85 / 100},
	                                    {80, h / 2 + w / 16},
	                                    {80, h / 2 + w / 8 + 10},
	                                    {w / 2, h / 2},
	                                    {w / 2 + 17, h / 2},
	                                    {w / 2 + 30, h / 2}};
	const auto asAuthored = [&](const CWindowPicture& p)
	{
		// The pixel rectangle, exactly; the relative one from the window's fractions.
		return p.near({22, 22}, RED) && p.near({117, 67}, RED) && p.near({17, 45}, BACKGROUND) &&
		       p.near({122, 45}, BACKGROUND) && p.near({w * 85 / 100, h * 85 / 100}, GREEN) &&
		       p.near({w * 75 / 100 - 3, h * 85 / 100}, BACKGROUND) &&
		       p.near({w * 95 / 100 + 3, h * 85 / 100}, BACKGROUND) &&
		       // The picture keeps its 2:1 shape at the top of its rectangle, which draws no background.
		       p.near({80, h / 2 + w / 16}, BLUE) && p.near({w / 4 - 3, h / 2 + 3}, BLUE) &&
		       p.near({80, h / 2 + w / 8 + 10}, BACKGROUND) &&
		       // The hotspot in front sits on the middle; the one behind the camera is not drawn.
		       p.near({w / 2, h / 2}, CYAN) && p.near({w / 2 + 17, h / 2}, CYAN) &&
		       p.near({w / 2 + 30, h / 2}, BACKGROUND) && p.near({w / 2, h / 2 - 30}, BACKGROUND);
	};
	ASSERT_TRUE(window.waitForPicture(asAuthored, 20000)) << window.describe(probes) << process.log();

	const auto textsAsAuthored = [&](const CWindowPicture& p)
	{
		// Left: the text starts at the left edge. Centre: it keeps off both edges.
		const bool left = anyNear(p, 20, 100, 40, 136, YELLOW) && !anyNear(p, 120, 100, 220, 136, YELLOW);
		const bool centre = anyNear(p, 100, 150, 140, 186, YELLOW) && !anyNear(p, 20, 150, 70, 186, YELLOW) &&
		                    !anyNear(p, 170, 150, 220, 186, YELLOW);
		// Multiline: two words too wide for one line fill two lines, one under the other.
		const bool lines = anyNear(p, 250, 100, 300, 118, YELLOW) && anyNear(p, 250, 126, 300, 146, YELLOW) &&
		                   !anyNear(p, 250, 160, 300, 200, YELLOW);
		return left && centre && lines && p.near({60, 101}, BLACK);
	};
	EXPECT_TRUE(window.waitForPicture(textsAsAuthored, 5000)) << process.log();

	// The hover colour follows the real pointer.
	const std::string id = std::to_string(window.id());
	ASSERT_EQ(runXdotool(server.name(), {"mousemove", "--sync", "--window", id, "450", "125"}), 0);
	EXPECT_TRUE(window.waitForPicture(
	    [](const CWindowPicture& p) {
		    return p.near({450, 125}, MAGENTA);
	    },
	    5000))
	    << window.describe({{450, 125}});
	ASSERT_EQ(runXdotool(server.name(), {"mousemove", "--sync", "--window", id, "450", "20"}), 0);
	EXPECT_TRUE(window.waitForPicture(
	    [](const CWindowPicture& p) {
		    return p.near({450, 125}, GREY);
	    },
	    5000))
	    << window.describe({{450, 125}});

	// A click on the button overlay runs its trigger, which hides the red box.
	ASSERT_EQ(runXdotool(server.name(), {"mousemove", "--sync", "--window", id, "570", "125", "click", "1"}),
	          0);
	// Without OnHover Animate the pointer over it changes nothing of the button itself.
	EXPECT_TRUE(window.waitForPicture(
	    [](const CWindowPicture& p) {
		    return p.near({60, 45}, BACKGROUND) && p.near({600, 140}, 0xFFFFFF);
	    },
	    5000))
	    << window.describe({{60, 45}, {600, 140}});

	// Dragging the joystick up presses the up arrow key: the camera walks forward, as with the key.
	const int sideBefore = leftmostNear(window, YELLOW, h / 2);
	ASSERT_GT(sideBefore, w / 2) << process.log();
	ASSERT_EQ(
	    runXdotool(server.name(), {"mousemove", "--sync", "--window", id, "570", "220", "mousedown", "1"}),
	    0);
	ASSERT_EQ(runXdotool(server.name(), {"mousemove", "--sync", "--window", id, "570", "190"}), 0);
	ASSERT_EQ(runXdotool(server.name(), {"mousemove", "--sync", "--window", id, "570", "180"}), 0);
	EXPECT_TRUE(window.waitForPicture(
	    [&](const CWindowPicture& p) { return leftmostNear(p, YELLOW, h / 2) > sideBefore + 8; }, 5000))
	    << "the side hotspot stayed at " << sideBefore << process.log();
	ASSERT_EQ(runXdotool(server.name(), {"mouseup", "1"}), 0);

	// Dragging the joystick to its left presses the left arrow key, which a key trigger sees.
	ASSERT_EQ(
	    runXdotool(server.name(), {"mousemove", "--sync", "--window", id, "570", "220", "mousedown", "1"}),
	    0);
	ASSERT_EQ(runXdotool(server.name(), {"mousemove", "--sync", "--window", id, "540", "220"}), 0);
	ASSERT_EQ(runXdotool(server.name(), {"mousemove", "--sync", "--window", id, "530", "220"}), 0);
	const SPixel greenPixel = {w * 85 / 100, h * 85 / 100};
	EXPECT_TRUE(
	    window.waitForPicture([&](const CWindowPicture& p) { return p.near(greenPixel, BACKGROUND); }, 5000))
	    << window.describe({greenPixel}) << process.log();
	ASSERT_EQ(runXdotool(server.name(), {"mouseup", "1"}), 0);

	window.close();
	EXPECT_EQ(process.wait(10000), 0) << process.log();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, OverlaysEndToEnd,
                         testing::Values(SWindowSize{640, 480}, SWindowSize{800, 600}),
                         [](const testing::TestParamInfo<SWindowSize>& info) {
	                         return std::to_string(info.param.Width) + "x" +
	                                std::to_string(info.param.Height);
                         });
