// Two measurements of the 2D text path, each beside the bare dependency doing the same work:
//
// 1. The first request for a new 16-point font: the font manager's render (FreeType through
//    fontconfig), bitmap, engine load and renames, next to FreeType alone rendering the same 1480
//    characters of the same face. Each round asks for a description not seen before.
// 2. A frame of 200 overlay nodes with one line of text each, drawn the way the player draws a
//    scene, next to the engine's own GUI static texts with the same font and strings; rounds of
//    frames alternate between the two and the median frame of each counts.
//
//   bench-overlay_text [--driver opengl|null] [--rounds N] [--frames N]
//
// OpenGL needs an X display (under Xvfb it is Mesa's software rasteriser).

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/CVindelSceneContext.h"
#include "nodes/CVindel2DOverlayNode.h"
#include "platform/COrvFontRenderer.h"
#include "player/BackBufferCapture.h"
#include "player/CVindelWin32FontManager.h"

using namespace irr;

namespace
{
const u32 OVERLAYS = 200;
const u32 COLUMNS = 4;
const c8* const FONT = "#fnt_10;Default;Liberation Sans;Normal;Normal;False";

struct SOptions
{
	video::E_DRIVER_TYPE Driver = video::EDT_OPENGL;
	u32 Rounds = 8;
	u32 FramesPerRound = 20;
};

bool parseOptions(int argc, char** argv, SOptions& options)
{
	for (int i = 1; i + 1 < argc; i += 2)
	{
		const std::string name = argv[i];
		if (name == "--driver")
			options.Driver = strcmp(argv[i + 1], "null") == 0 ? video::EDT_NULL : video::EDT_OPENGL;
		else if (name == "--rounds")
			options.Rounds = u32(std::max(1, atoi(argv[i + 1])));
		else if (name == "--frames")
			options.FramesPerRound = u32(std::max(1, atoi(argv[i + 1])));
		else
			return false;
	}
	return argc % 2 == 1;
}

double nowMs()
{
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
	    .count();
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? 0.0 : values[values.size() / 2];
}

//! FreeType alone: the face fontconfig gives the font manager, every character rendered once.
double renderWithFreeTypeAlone(const c8* fileName, u32 pixelHeight)
{
	const double start = nowMs();
	FT_Library library = nullptr;
	FT_Face face = nullptr;
	if (FT_Init_FreeType(&library) != 0)
		return -1.0;
	if (FT_New_Face(library, fileName, 0, &face) == 0)
	{
		FT_Set_Pixel_Sizes(face, 0, pixelHeight);
		for (u32 ch = CVindelWin32FontManager::FIRST_CHARACTER;
		     ch < CVindelWin32FontManager::FIRST_CHARACTER + CVindelWin32FontManager::CHARACTER_COUNT; ++ch)
			FT_Load_Char(face, ch, FT_LOAD_RENDER);
		FT_Done_Face(face);
	}
	FT_Done_FreeType(library);
	return nowMs() - start;
}

void measureFirstRequests(IrrlichtDevice* device, u32 rounds)
{
	const u32 pixelHeight = CVindelWin32FontManager::getPixelHeight(16, 96);
	COrvFontRenderer* probe = COrvFontRenderer::create("Liberation Sans", pixelHeight, false, false);
	const std::string fileName = probe ? probe->getFileName().c_str() : "";
	if (probe)
		probe->drop();
	std::vector<double> player, bare;
	for (u32 round = 0; round < rounds; ++round)
	{
		const std::string description =
		    "#fnt_16;Round" + std::to_string(round) + ";Liberation Sans;Normal;Normal;False";
		CVindelWin32FontManager* manager =
		    new CVindelWin32FontManager(device->getVideoDriver(), device->getGUIEnvironment());
		const double start = nowMs();
		gui::IGUIFont* font = manager->getFont(description.c_str());
		player.push_back(nowMs() - start);
		manager->drop();
		if (!font)
		{
			printf("the font %s could not be made\n", description.c_str());
			return;
		}
		bare.push_back(renderWithFreeTypeAlone(fileName.c_str(), pixelHeight));
	}
	printf("first request for a new 16-point font (%s), median of %u:\n", fileName.c_str(), rounds);
	printf("  font manager (render, bitmap, engine load): %8.2f ms   goal under 150 ms\n", median(player));
	printf("  FreeType alone (same 1480 characters):      %8.2f ms   ratio %.2f\n", median(bare),
	       median(player) / median(bare));
}

std::string lineOf(u32 index)
{
	return "Overlay line number " + std::to_string(index) + ": score 12345";
}

core::recti cellOf(u32 index, const core::dimension2du& screen)
{
	const s32 width = s32(screen.Width / COLUMNS);
	const s32 height = s32(screen.Height / (OVERLAYS / COLUMNS));
	const s32 x = s32(index % COLUMNS) * width;
	const s32 y = s32(index / COLUMNS) * height;
	return core::recti(x, y, x + width, y + height + 4);
}

double drawFrame(video::IVideoDriver* driver, const std::function<void()>& draw)
{
	const double start = nowMs();
	driver->beginScene(true, true, video::SColor(0xFF203040));
	draw();
	driver->endScene();
	return nowMs() - start;
}

//! Bright pixels of one frame drawn by draw, read back before it is shown; 0 without OpenGL.
u32 countTextPixels(video::IVideoDriver* driver, const std::function<void()>& draw)
{
	driver->beginScene(true, true, video::SColor(0xFF203040));
	draw();
	video::IImage* picture = createBackBufferImage(driver);
	driver->endScene();
	if (!picture)
		return 0;
	u32 count = 0;
	const core::dimension2du size = picture->getDimension();
	for (u32 y = 0; y < size.Height; ++y)
		for (u32 x = 0; x < size.Width; ++x)
			count += picture->getPixel(x, y).getRed() > 200;
	picture->drop();
	return count;
}

void measureFrames(IrrlichtDevice* device, const SOptions& options)
{
	video::IVideoDriver* driver = device->getVideoDriver();
	gui::IGUIEnvironment* gui = device->getGUIEnvironment();
	CVindelWin32FontManager* manager = new CVindelWin32FontManager(driver, gui);
	gui::IGUIFont* font = manager->getFont(FONT);
	manager->drop();
	if (!font)
	{
		printf("the font %s could not be made\n", FONT);
		return;
	}
	const core::dimension2du screen = driver->getScreenSize();

	scene::ISceneManager* overlays = device->getSceneManager()->createNewSceneManager(false);
	CVindelSceneContext* context = CVindelSceneContext::attach(overlays, device->getTimer());
	for (u32 i = 0; i < OVERLAYS; ++i)
	{
		CVindel2DOverlayNode* node =
		    new CVindel2DOverlayNode(overlays->getRootSceneNode(), overlays, -1, gui, nullptr);
		const core::recti cell = cellOf(i, screen);
		node->setPixelRect(cell.UpperLeftCorner.X, cell.UpperLeftCorner.Y, cell.getWidth(), cell.getHeight(),
		                   true);
		// What the class shows, changed: the engine's node base reads every one of its attributes.
		io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes(driver);
		node->serializeAttributes(attributes);
		attributes->setAttribute("Draw Background", false);
		node->deserializeAttributes(attributes);
		attributes->clear();
		node->setDrawText(true);
		node->setText(lineOf(i).c_str());
		node->serializeAttributes(attributes);
		attributes->setAttribute("Alignment", "top left");
		node->deserializeAttributes(attributes);
		attributes->drop();
		node->setFontDescription(FONT);
		node->drop();
	}

	gui::IGUIElement* texts =
	    gui->addStaticText(L"", core::recti(0, 0, s32(screen.Width), s32(screen.Height)));
	for (u32 i = 0; i < OVERLAYS; ++i)
	{
		gui::IGUIStaticText* text = gui->addStaticText(core::stringw(lineOf(i).c_str()).c_str(),
		                                               cellOf(i, screen), false, false, texts);
		text->setOverrideFont(font);
		text->setOverrideColor(video::SColor(0xFFFFFFFF));
	}

	// Both paths must draw the same texts for their times to compare.
	texts->setVisible(false);
	const u32 playerPixels = countTextPixels(driver, [&]() { context->drawAll(); });
	texts->setVisible(true);
	const u32 enginePixels = countTextPixels(driver, [&]() { gui->drawAll(); });
	printf("text pixels of one frame: overlays %u, static texts %u\n", playerPixels, enginePixels);

	std::vector<double> player, engine;
	for (u32 round = 0; round < options.Rounds; ++round)
	{
		texts->setVisible(false);
		for (u32 frame = 0; frame < options.FramesPerRound && device->run(); ++frame)
			player.push_back(drawFrame(driver, [&]() { context->drawAll(); }));
		texts->setVisible(true);
		for (u32 frame = 0; frame < options.FramesPerRound && device->run(); ++frame)
			engine.push_back(drawFrame(driver, [&]() { gui->drawAll(); }));
	}
	printf("a frame of %u one-line texts, median of %zu frames each:\n", OVERLAYS, player.size());
	printf("  overlay nodes, drawn as the player draws a scene: %8.3f ms\n", median(player));
	printf("  engine GUI static texts, same font and strings:   %8.3f ms   ratio %.2f (goal within 1.2)\n",
	       median(engine), median(player) / median(engine));

	texts->remove();
	context->detach();
	context->drop();
	overlays->drop();
}
} // namespace

int main(int argc, char** argv)
{
	SOptions options;
	if (!parseOptions(argc, argv, options))
	{
		fprintf(stderr, "usage: %s [--driver opengl|null] [--rounds N] [--frames N]\n", argv[0]);
		return 2;
	}
	SIrrlichtCreationParameters parameters;
	parameters.DriverType = options.Driver;
	parameters.WindowSize = core::dimension2du(800, 600);
	parameters.Vsync = false;
	IrrlichtDevice* device = createDeviceEx(parameters);
	if (!device && options.Driver != video::EDT_NULL)
	{
		parameters.DriverType = video::EDT_NULL;
		device = createDeviceEx(parameters);
	}
	if (!device)
		return 1;
	device->getLogger()->setLogLevel(ELL_ERROR);
	printf("driver: %ls\n", device->getVideoDriver()->getName());
	measureFirstRequests(device, options.Rounds);
	measureFrames(device, options);
	device->drop();
	return 0;
}
