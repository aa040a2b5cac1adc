// A published program driven by its scripts: the project script draws in a frame function and
// listens to keys, an embedded script file's extension-script behaviour places a cube on its first
// frame and shows a hidden one when a real X key press reaches the window; the scripts write what
// they saw to a file, and the window's pictures show the node changes.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "actions/COrvActionExecuteJavaScript.h"
#include "actions/COrvActionHandler.h"
#include "behaviours/CVindelAnimatorExtensionScript.h"
#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelEmbeddedFiles.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "player/SPlayerSettings.h"
#include "scripting/CExtensionScriptCode.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
const u32 BACKGROUND = 0x202060;
const u32 WHITE = 0xFFFFFF;
const u32 RED = 0xFF0000;
const u32 GREEN = 0x00FF00;
const s32 PLACED_CUBE_ID = 20;
const s32 HIDDEN_CUBE_ID = 21;
const unsigned WIDTH = 640;
const unsigned HEIGHT = 480;
// Through a camera 50 in front of the origin, x = -30, 0 and 30 land on these columns.
const int LEFT = 122;
const int MIDDLE = 320;
const int RIGHT = 518;
const int ROW = 240;

//! An unlit cube of edge 10 in one colour.
CVindelMeshSceneNode* addCube(scene::ISceneManager* smgr, s32 id, const core::vector3df& position, u32 colour)
{
	CVindelMeshSceneNode* cube = new CVindelMeshSceneNode(
	    smgr->getRootSceneNode(), smgr, id, position, core::vector3df(), core::vector3df(10.f, 10.f, 10.f));
	scene::IMesh* mesh = smgr->getGeometryCreator()->createCubeMesh(core::vector3df(1.f, 1.f, 1.f));
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
	{
		scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
		buffer->getMaterial().Lighting = false;
		video::S3DVertex* vertices = static_cast<video::S3DVertex*>(buffer->getVertices());
		for (u32 v = 0; v < buffer->getVertexCount(); ++v)
			vertices[v].Color = video::SColor(0xFF000000 | colour);
	}
	cube->setOwnedMesh(mesh);
	mesh->drop();
	cube->drop();
	return cube;
}

void addProperty(CVindelAnimatorExtensionScript* behaviour, const SExtensionScriptProperty& property)
{
	behaviour->getProperties().add(property);
}

//! The Painter behaviour on the white cube: where to go on its first frame, a label to report,
//! the hidden cube, the key it waits for and a list to run when that key goes down.
void attachPainter(scene::ISceneManager* smgr, scene::ISceneNode* cube)
{
	CVindelAnimatorExtensionScript* painter = new CVindelAnimatorExtensionScript(smgr);
	painter->setClassName("Painter");
	SExtensionScriptProperty property;
	property.Kind = EESPK_VECTOR;
	property.Name = "home";
	property.VectorValue = core::vector3df(30.f, 0.f, 0.f);
	addProperty(painter, property);
	property.Kind = EESPK_STRING;
	property.Name = "label";
	property.StringValue = "say \"cheese\" \\ now";
	addProperty(painter, property);
	property.Kind = EESPK_SCENE_NODE;
	property.Name = "other";
	property.IntValue = HIDDEN_CUBE_ID;
	addProperty(painter, property);
	property.Kind = EESPK_INTEGER;
	property.Name = "key";
	property.IntValue = KEY_KEY_M;
	addProperty(painter, property);
	COrvActionExecuteJavaScript* count = new COrvActionExecuteJavaScript();
	count->Code = "pressedRan = (typeof pressedRan == 'undefined' ? 0 : pressedRan) + 1;";
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	list->addAction(count);
	count->drop();
	property = SExtensionScriptProperty();
	property.Kind = EESPK_ACTION_LIST;
	property.Name = "pressed";
	property.Actions = list;
	addProperty(painter, property);
	list->drop();
	cube->addAnimator(painter);
	painter->drop();
}

std::string projectScript(const std::string& resultPath)
{
	return "var resultPath = " + std::string(CExtensionScriptCode::quote(resultPath.c_str()).c_str()) +
	       ";\n"
	       "var frames = 0;\n"
	       "var projectKeys = [];\n"
	       "orvRegisterOnFrameEvent(function() {\n"
	       "  frames++;\n"
	       "  orvDrawColoredRectangle(0xFF00FF00, 0, 0, 40, 40);\n"
	       "});\n"
	       "function onKeyDown(key) { projectKeys.push(key); }\n"
	       "orvRegisterKeyDownEvent('onKeyDown');\n";
}

const c8* const FORMAT_SCRIPT = "function formatResult(parts) { return parts.join('|'); }\n";

const c8* const PAINTER_SCRIPT =
    "function Painter() { this.presses = 0; }\n"
    "Painter.prototype.onAnimate = function(node, time) {\n"
    "  if (this.placed) return;\n"
    "  this.placed = true;\n"
    "  orvSetSceneNodeProperty(node, 'Position', this.home.x, this.home.y, this.home.z);\n"
    "  orvWriteFileContent(resultPath + '.ready', formatResult([typeof this.other, this.key]));\n"
    "};\n"
    "Painter.prototype.onKeyEvent = function(key, down) {\n"
    "  if (!down || key != this.key) return;\n"
    "  this.presses++;\n"
    "  orvSetSceneNodeProperty(this.other, 'Visible', true);\n"
    "  orvInvokeAction(this.pressed);\n"
    "  orvWriteFileContent(resultPath, formatResult([this.label, this.presses, frames > 0, pressedRan,\n"
    "                                                projectKeys.join(',')]));\n"
    "};\n";

std::vector<u8> writeDocument(const std::string& resultPath)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	writer.beginChunk(EVCT_PROJECT_SCRIPT);
	writer.writeU32(0);
	writer.writeString(projectScript(resultPath).c_str());
	writer.endChunk();

	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* smgr = device->getSceneManager();
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(
	    smgr->getRootSceneNode(), smgr, 10, core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, 0.f));
	camera->setActive(true);
	camera->drop();
	attachPainter(smgr, addCube(smgr, PLACED_CUBE_ID, core::vector3df(-30.f, 0.f, 0.f), WHITE));
	addCube(smgr, HIDDEN_CUBE_ID, core::vector3df(0.f, 0.f, 0.f), RED)->setVisible(false);
	vindeltest::beginScene(writer, 0, "Main", 0xFF000000 | BACKGROUND);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	device->drop();

	vindeltest::writeStartScene(writer, 0);
	writer.endChunk();
	writer.beginChunk(EVCT_EMBEDDED_FILES);
	CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_SCRIPT, "Format", FORMAT_SCRIPT,
	                                 u32(strlen(FORMAT_SCRIPT)));
	CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_SCRIPT, "Painter", PAINTER_SCRIPT,
	                                 u32(strlen(PAINTER_SCRIPT)));
	writer.endChunk();
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}

//! The window's picture as 0xRRGGBB pixels, or empty when it cannot be read.
std::vector<u32> capture(Display* display, Window window)
{
	std::vector<u32> pixels;
	XImage* image = XGetImage(display, window, 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap);
	if (!image)
		return pixels;
	pixels.resize(WIDTH * HEIGHT);
	for (unsigned y = 0; y < HEIGHT; ++y)
		for (unsigned x = 0; x < WIDTH; ++x)
			pixels[y * WIDTH + x] = u32(XGetPixel(image, int(x), int(y))) & 0xFFFFFF;
	XDestroyImage(image);
	return pixels;
}

bool near(u32 actual, u32 expected)
{
	for (u32 shift : {0u, 8u, 16u})
	{
		const s32 a = s32((actual >> shift) & 0xFF);
		const s32 e = s32((expected >> shift) & 0xFF);
		if (a - e > 8 || e - a > 8)
			return false;
	}
	return true;
}

//! Waits until the file exists with some content and returns it; empty on time-out.
std::string waitForFile(const std::string& path, int timeoutMs)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (std::chrono::steady_clock::now() < deadline)
	{
		const std::vector<u8> bytes = readFileBytes(path);
		if (!bytes.empty())
			return std::string(bytes.begin(), bytes.end());
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return std::string();
}

//! Waits until the picture at the point shows the colour; the last picture read.
std::vector<u32> waitForPixel(Display* display, Window window, int x, int y, u32 colour, int timeoutMs)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	std::vector<u32> pixels;
	while (std::chrono::steady_clock::now() < deadline)
	{
		pixels = capture(display, window);
		if (!pixels.empty() && near(pixels[unsigned(y) * WIDTH + unsigned(x)], colour))
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return pixels;
}

//! Runs xdotool on the display to its end; its exit code.
int runXdotool(const CPrivateDisplay& server, const std::vector<std::string>& arguments)
{
	std::vector<std::string> command = {"/usr/bin/xdotool"};
	command.insert(command.end(), arguments.begin(), arguments.end());
	std::unique_ptr<CChildProcess> process(server.startProgram(command));
	return process->started() ? process->wait(10000) : -1;
}

std::string pixelText(const std::vector<u32>& pixels, int x, int y)
{
	char text[16];
	snprintf(text, sizeof(text), "%06x", pixels.empty() ? 0u : pixels[unsigned(y) * WIDTH + unsigned(x)]);
	return text;
}
} // namespace

TEST(ScriptEndToEnd, ProjectAndEmbeddedScriptsDriveAPublishedScene)
{
	if (access("/usr/bin/xdotool", X_OK) != 0)
		GTEST_SKIP() << "needs xdotool";
	CTemporaryDirectory directory;
	const std::string resultPath = directory.path("result.txt");
	const std::vector<u8> player = readFileBytes(ORVANE_BINARY_DIR "/orvane-player");
	ASSERT_FALSE(player.empty());
	const std::vector<u8> document = writeDocument(resultPath);
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	settings.ArchiveOffset = u32(player.size());
	settings.ArchiveSize = u32(document.size());
	settings.DriverType = video::EDT_OPENGL;
	const std::string program = directory.path("painter");
	ASSERT_TRUE(writeFileBytes(program, makeProgramBytes(player, document, settings)));
	ASSERT_EQ(chmod(program.c_str(), 0755), 0);

	CPrivateDisplay server;
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	Display* display = XOpenDisplay(server.name().c_str());
	ASSERT_NE(display, nullptr);
	std::unique_ptr<CChildProcess> process(server.startProgram({program}));
	ASSERT_TRUE(process->started());
	// Windows of failed driver attempts come and go first: take the one that stays.
	XErrorHandler previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
	Window window = 0;
	for (int i = 0; i < 500 && !window; ++i)
	{
		window = findWindowOfSize(display, DefaultRootWindow(display), WIDTH, HEIGHT);
		if (window && capture(display, window).empty())
			window = 0;
		if (!window)
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	ASSERT_NE(window, 0u) << "no 640 by 480 window appeared";
	// No window manager gives the window the focus; without it the player draws nothing.
	ASSERT_EQ(runXdotool(server, {"windowfocus", "--sync", std::to_string(window)}), 0);

	// The behaviour's first frame moved the white cube from the left to the right.
	EXPECT_EQ(waitForFile(resultPath + ".ready", 20000), "object|77");
	std::vector<u32> before = waitForPixel(display, window, RIGHT, ROW, WHITE, 10000);
	ASSERT_FALSE(before.empty());
	EXPECT_TRUE(near(before[ROW * WIDTH + RIGHT], WHITE)) << pixelText(before, RIGHT, ROW);
	EXPECT_TRUE(near(before[ROW * WIDTH + LEFT], BACKGROUND)) << pixelText(before, LEFT, ROW);
	EXPECT_TRUE(near(before[ROW * WIDTH + MIDDLE], BACKGROUND)) << pixelText(before, MIDDLE, ROW);
	// The frame function draws on top of every frame.
	EXPECT_TRUE(near(before[20 * WIDTH + 20], GREEN)) << pixelText(before, 20, 20);
	EXPECT_TRUE(readFileBytes(resultPath).empty());

	// A real key press: the project's key handler and then the behaviour's onKeyEvent hear it.
	ASSERT_EQ(runXdotool(server, {"key", "--clearmodifiers", "m"}), 0);
	EXPECT_EQ(waitForFile(resultPath, 10000), "say \"cheese\" \\ now|1|true|1|77");
	std::vector<u32> after = waitForPixel(display, window, MIDDLE, ROW, RED, 10000);
	ASSERT_FALSE(after.empty());
	EXPECT_TRUE(near(after[ROW * WIDTH + MIDDLE], RED)) << pixelText(after, MIDDLE, ROW);
	EXPECT_TRUE(near(after[ROW * WIDTH + RIGHT], WHITE)) << pixelText(after, RIGHT, ROW);
	EXPECT_TRUE(near(after[20 * WIDTH + 20], GREEN)) << pixelText(after, 20, 20);
	XSetErrorHandler(previousHandler);

	sendDeleteWindow(display, window);
	EXPECT_EQ(process->wait(10000), 0);
	XCloseDisplay(display);
}
