// Frame cost of the headset display mode beside its bare engine counterpart, in one run: the
// headset support drawing a scene of 600 lit cubes for the simulated headset (both eyes into one
// render target, then the distortion pass), next to the engine drawing the same scene twice into
// the two viewports of a plain render target of the same size and showing it as one picture.
// The difference is the distortion pass and the support's own work. Rounds of frames alternate
// between the two; the median frame of each counts.
//
//   bench-headset_frame [--rounds N] [--frames N] [--picture PREFIX]
//
// Needs an X display with OpenGL (under Xvfb, Mesa's software rasteriser).

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/IOrvHeadset.h"
#include "player/BackBufferCapture.h"
#include "player/COculusRiftSupport.h"

using namespace irr;

namespace
{
const u32 CUBES = 600;
const u32 COLUMNS = 30;
const video::SColor BACKGROUND(255, 40, 40, 60);

struct SOptions
{
	// With the defaults, 6 rounds of 10 frames give 60 samples for each of the three timed
	// variants.
	u32 Rounds = 6;
	u32 FramesPerRound = 10;
	std::string PicturePrefix;
};

// Takes arguments in name and value pairs, and an unknown name ends in the usage text. Counts
// below 1 are raised to 1, as is text that atoi reads as 0, so "--rounds 0" and "--rounds abc"
// both give 1 and median() gets at least one sample.
bool parseOptions(int argc, char** argv, SOptions& options)
{
	for (int i = 1; i + 1 < argc; i += 2)
	{
		const std::string name = argv[i];
		if (name == "--rounds")
			options.Rounds = u32(std::max(1, atoi(argv[i + 1])));
		else if (name == "--frames")
			options.FramesPerRound = u32(std::max(1, atoi(argv[i + 1])));
		else if (name == "--picture")
			options.PicturePrefix = argv[i + 1];
		else
			return false;
	}
	return true;
}

void buildScene(scene::ISceneManager* sceneManager)
{
	scene::IMesh* cube = sceneManager->getGeometryCreator()->createCubeMesh(core::vector3df(2.f, 2.f, 2.f));
	for (u32 i = 0; i < CUBES; ++i)
	{
		// Fills a grid of 30 columns, 5 rows and 4 layers, column first. The last cube, i = 599,
		// has column 29, row 19 % 5 = 4 and layer 599 / 150 = 3, so it stands at (56, 8, 38).
		const core::vector3df position(f32(i % COLUMNS) * 4.f - 60.f, f32((i / COLUMNS) % 5) * 4.f - 8.f,
		                               f32(i / (COLUMNS * 5)) * 6.f + 20.f);
		scene::IMeshSceneNode* node = sceneManager->addMeshSceneNode(cube, nullptr, -1, position);
		// Red runs from 80 to 249 and green from 200 down to 51, so neither leaves the 0 to 255
		// range of a colour channel.
		node->getMaterial(0).DiffuseColor = video::SColor(255, 80 + i % 170, 200 - i % 150, 120);
	}
	// The nodes hold their own references to the mesh; this gives back the one from
	// createCubeMesh.
	cube->drop();
	sceneManager->addLightSceneNode(nullptr, core::vector3df(0.f, 60.f, -40.f), video::SColorf(1.f, 1.f, 1.f),
	                                300.f);
	sceneManager->addCameraSceneNode(nullptr, core::vector3df(0.f, 0.f, -10.f),
	                                 core::vector3df(0.f, 0.f, 30.f));
}

//! The bare engine's stereo frame: each half of a render target drawn, then shown whole.
class CPlainStereo
{
public:
	// With an odd width the right half gets the spare pixel: 1281 splits into 640 and 641. The
	// driver owns the target texture, so there is no drop for it here.
	CPlainStereo(video::IVideoDriver* driver, const core::dimension2du& size) : Driver(driver)
	{
		Target = driver->addRenderTargetTexture(size, "PlainStereo", video::ECF_A8R8G8B8);
		Halves[0] = core::recti(0, 0, s32(size.Width / 2), s32(size.Height));
		Halves[1] = core::recti(s32(size.Width / 2), 0, s32(size.Width), s32(size.Height));
	}
	bool valid() const { return Target != nullptr; }
	// Must run between beginScene and endScene, as timeFrame and writePicture call it.
	void draw(scene::ISceneManager* sceneManager)
	{
		for (u32 eye = 0; eye < 2; ++eye)
		{
			// Colour is cleared for the first eye only, because a clear covers the whole target
			// and would wipe the finished left half. The viewport is set after the switch so that
			// it applies to the new target.
			Driver->setRenderTarget(Target, eye == 0, true, BACKGROUND);
			Driver->setViewPort(Halves[eye]);
			sceneManager->drawAll();
		}
		// A null target switches back to the screen, onto which the whole picture is then scaled.
		Driver->setRenderTarget(nullptr, true, true, video::SColor(255, 0, 0, 0));
		const core::dimension2du screen = Driver->getScreenSize();
		Driver->draw2DImage(Target, core::recti(0, 0, s32(screen.Width), s32(screen.Height)),
		                    core::recti(core::position2di(0, 0), Target->getSize()));
	}

private:
	video::IVideoDriver* Driver;
	video::ITexture* Target = nullptr;
	core::recti Halves[2];
};

// Sorts its own copy, so the caller's samples keep their order. The vector must not be empty. An
// even count takes the upper of the two middle values: index 30 of 60.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// The measured span includes endScene, so the cost of presenting the frame counts for each variant
// alike.
template <typename Draw> double timeFrame(video::IVideoDriver* driver, const Draw& draw)
{
	const auto start = std::chrono::steady_clock::now();
	driver->beginScene(true, true, BACKGROUND);
	draw();
	driver->endScene();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename Draw>
void writePicture(video::IVideoDriver* driver, const Draw& draw, const std::string& path)
{
	driver->beginScene(true, true, BACKGROUND);
	draw();
	// Read before endScene, since the back buffer's content is not dependable once it has been
	// presented.
	video::IImage* image = createBackBufferImage(driver);
	if (image && driver->writeImageToFile(image, path.c_str()))
		printf("picture: %s\n", path.c_str());
	if (image)
		image->drop();
	driver->endScene();
}
} // namespace

int main(int argc, char** argv)
{
	SOptions options;
	if (!parseOptions(argc, argv, options))
	{
		fprintf(stderr, "usage: bench-headset_frame [--rounds N] [--frames N] [--picture PREFIX]\n");
		return 2;
	}
	// Set before the layer is created, and replaces any value the environment already has.
	setenv("ORVANE_HMD", "debug", 1);
	IOrvHeadsetLayer* layer = createOrvHeadsetLayer();
	COculusRiftSupport* support = new COculusRiftSupport(layer);
	layer->drop();
	if (!support->detect())
	{
		fprintf(stderr, "bench-headset_frame: the simulated headset was not found\n");
		return 1;
	}
	SIrrlichtCreationParameters parameters;
	parameters.DriverType = video::EDT_OPENGL;
	// Has to come before createDeviceEx, which reads the parameters only once.
	support->adjustDeviceParameters(parameters);
	// An unset or empty DISPLAY skips device creation and ends in the message below.
	IrrlichtDevice* device = getenv("DISPLAY") && *getenv("DISPLAY") ? createDeviceEx(parameters) : nullptr;
	if (!device || !support->initRendering(device))
	{
		fprintf(stderr, "bench-headset_frame: needs an X display with OpenGL render targets and shaders\n");
		support->drop();
		if (device)
			device->drop();
		return 1;
	}
	device->getLogger()->setLogLevel(ELL_ERROR);
	// With the timer stopped, scene time stands still and every frame draws the same moment.
	device->getTimer()->stop();
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* sceneManager = device->getSceneManager();
	buildScene(sceneManager);
	CPlainStereo plain(driver, support->getRenderTarget()->getSize());
	if (!plain.valid())
	{
		fprintf(stderr, "bench-headset_frame: could not make the plain render target\n");
		return 1;
	}
	const auto headset = [&] { support->render(sceneManager); };
	const auto engine = [&] { plain.draw(sceneManager); };
	// One untimed frame of each kind, so that first-use costs stay out of the samples.
	timeFrame(driver, headset);
	timeFrame(driver, engine);
	std::vector<double> headsetMs, engineMs, plainMs;
	for (u32 round = 0; round < options.Rounds; ++round)
	{
		for (u32 frame = 0; frame < options.FramesPerRound; ++frame)
			headsetMs.push_back(timeFrame(driver, headset));
		// The two toggles enclose the plainMs frames and must stay paired; with one missing,
		// headsetMs and plainMs would swap meaning in every other round.
		support->toggleDistortion();
		for (u32 frame = 0; frame < options.FramesPerRound; ++frame)
			plainMs.push_back(timeFrame(driver, headset));
		support->toggleDistortion();
		for (u32 frame = 0; frame < options.FramesPerRound; ++frame)
			engineMs.push_back(timeFrame(driver, engine));
	}
	// Pictures come after the last timed frame, which keeps the read-back and file writing out of
	// the medians.
	if (!options.PicturePrefix.empty())
	{
		writePicture(driver, headset, options.PicturePrefix + "-headset.png");
		writePicture(driver, engine, options.PicturePrefix + "-engine.png");
	}
	const core::dimension2du target = support->getRenderTarget()->getSize();
	const core::dimension2du screen = driver->getScreenSize();
	printf("%u cubes, eye render target %ux%u, display %ux%u, %u rounds of %u frames each\n", CUBES,
	       target.Width, target.Height, screen.Width, screen.Height, options.Rounds, options.FramesPerRound);
	printf("headset  median %8.3f ms/frame\n", median(headsetMs));
	printf("headset  median %8.3f ms/frame with the distortion off (F11)\n", median(plainMs));
	printf("engine   median %8.3f ms/frame (two viewports of a plain render target, shown whole)\n",
	       median(engineMs));
	// Uses the frames with distortion on: 11.5 ms against 10 ms would give 1.150.
	printf("ratio headset/engine: median %.3f (goal 1.15)\n", median(headsetMs) / median(engineMs));
	// The support goes first, while the device it was initialised with still exists.
	support->drop();
	device->drop();
	return 0;
}
