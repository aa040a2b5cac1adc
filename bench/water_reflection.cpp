// Cost per frame of a water node that reflects every frame (the camera moves, so its interval is
// 10 ms, shorter than a frame), next to the same scene without water drawn twice per frame, once
// into a render target of the reflection's size and once onto the screen: the work a reflection
// stands for. OpenGL in a window (Xvfb will do); rounds of frames alternate, the median counts.
//
//   bench-water_reflection [--rounds N] [--frames N]

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/CVindelSceneContext.h"
#include "nodes/CVindelWaterSceneNode.h"

using namespace irr;

namespace
{
// Simulated milliseconds per frame. The device timer is stopped and set by hand, so it moves by
// this much however long a frame really took; timed() measures with a clock of its own.
const u32 STEP_MS = 16;

// Takes the values by copy, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: of four it takes index 2, the third smallest.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? 0.0 : values[values.size() / 2];
}

//! A field of lit cubes around the origin above the water's height.
void addScenery(scene::ISceneManager* smgr)
{
	// Makes 81 cubes, 15 units apart. The mask gives 0 to 3 for negative sums too: x = -4, z = -1
	// gives -5 & 3 = 3 and a centre at height 14. The lowest centre is 5, so with an edge of 6 no
	// cube reaches below 2.
	for (s32 x = -4; x <= 4; ++x)
		for (s32 z = -4; z <= 4; ++z)
			smgr->addCubeSceneNode(
			    6.f, nullptr, -1,
			    core::vector3df(f32(x) * 15.f, 5.f + f32((x + z) & 3) * 3.f, f32(z) * 15.f));
	smgr->addLightSceneNode(nullptr, core::vector3df(0.f, 80.f, -40.f), video::SColorf(1.f, 1.f, 1.f), 300.f);
}

CVindelWaterSceneNode* addWater(scene::ISceneManager* smgr, video::ITexture* normalMap)
{
	CVindelWaterSceneNode* water = new CVindelWaterSceneNode(smgr->getRootSceneNode(), smgr, -1);
	// The parent's reference keeps the node alive from here on, so the returned pointer is
	// borrowed and lasts as long as the scene holds the node.
	water->drop();
	scene::SMesh* mesh = water->createEmptyOwnedMesh();
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	const f32 h = 90.f;
	// Corners 0 and 1 lie at -h in z, 2 and 3 at +h. The triangles 0-2-1 and 1-2-3 are both
	// clockwise seen from above, which is Irrlicht's front face and fits the upward normals.
	const f32 xs[4] = {-h, h, -h, h}, zs[4] = {-h, -h, h, h};
	for (u32 i = 0; i < 4; ++i)
		buffer->Vertices.push_back(video::S3DVertex(xs[i], 0.f, zs[i], 0.f, 1.f, 0.f,
		                                            video::SColor(0xFFFFFFFF), xs[i] > 0.f ? 1.f : 0.f,
		                                            zs[i] > 0.f ? 0.f : 1.f));
	for (u16 index : {0, 2, 1, 1, 2, 3})
		buffer->Indices.push_back(index);
	buffer->Material.setTexture(0, normalMap);
	buffer->recalculateBoundingBox();
	mesh->addMeshBuffer(buffer);
	buffer->drop();
	mesh->recalculateBoundingBox();
	water->setOwnedMesh(mesh);
	return water;
}

//! Moves the camera a little every frame, as a walking viewer does.
void placeCamera(scene::ICameraSceneNode* camera, u32 frame)
{
	// The path is a circle of radius 100 at height 40, starting at (0, 40, -100). A step of 0.01
	// radians moves the camera by about one unit.
	const f32 angle = f32(frame) * 0.01f;
	camera->setPosition(core::vector3df(std::sin(angle) * 100.f, 40.f, -std::cos(angle) * 100.f));
	camera->setTarget(core::vector3df(0.f, 0.f, 0.f));
}

template <class F> double timed(F work)
{
	const auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
	u32 rounds = 6, frames = 30;
	// Arguments are taken in pairs: a last name without a value is ignored, and an unknown name is
	// passed over together with its value. Both counts are at least 1, so neither median is taken
	// of an empty list.
	for (int i = 1; i + 1 < argc; i += 2)
	{
		const std::string name = argv[i];
		if (name == "--rounds")
			rounds = u32(std::max(1, atoi(argv[i + 1])));
		else if (name == "--frames")
			frames = u32(std::max(1, atoi(argv[i + 1])));
	}
	IrrlichtDevice* device = createDevice(video::EDT_OPENGL, core::dimension2du(640, 480), 32);
	if (!device)
	{
		fprintf(stderr, "bench-water_reflection needs an X display with OpenGL\n");
		return 1;
	}
	device->getLogger()->setLogLevel(ELL_NONE);
	device->getTimer()->stop();
	video::IVideoDriver* driver = device->getVideoDriver();
	video::IImage* grey = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
	grey->fill(video::SColor(255, 128, 128, 255));
	video::ITexture* normalMap = driver->addTexture("ripples", grey);
	grey->drop();

	scene::ISceneManager* waterScene = device->getSceneManager()->createNewSceneManager();
	scene::ISceneManager* twiceScene = device->getSceneManager()->createNewSceneManager();
	addScenery(waterScene);
	addScenery(twiceScene);
	CVindelWaterSceneNode* water = addWater(waterScene, normalMap);
	scene::ICameraSceneNode* waterCamera = waterScene->addCameraSceneNode();
	scene::ICameraSceneNode* twiceCamera = twiceScene->addCameraSceneNode();
	CVindelSceneContext* waterContext = CVindelSceneContext::attach(waterScene, device->getTimer());
	CVindelSceneContext* twiceContext = CVindelSceneContext::attach(twiceScene, device->getTimer());
	const core::dimension2du reflectionSize = CVindelWaterSceneNode::getReflectionTextureSize(
	    driver->getScreenSize(), water->getSettings().Details);
	video::ITexture* target = driver->addRenderTargetTexture(reflectionSize, "bench_twice");

	// Both counters run on through both halves of a round and through all rounds, so the clock
	// never jumps back. With 30 frames the first water half takes frames 0 to 29 and the other
	// half 30 to 59.
	u32 time = 1000, frame = 0;
	std::vector<double> waterMs, twiceMs;
	u32 reflections = 0;
	for (u32 round = 0; round <= rounds; ++round)
	{
		// Round 0 warms both up and is not counted.
		for (u32 f = 0; f < frames; ++f, ++frame)
		{
			device->run();
			device->getTimer()->setTime(time += STEP_MS);
			placeCamera(waterCamera, frame);
			const u32 before = water->getLastReflectionTime();
			const double ms = timed(
			    [&]
			    {
				    driver->beginScene(true, true, video::SColor(255, 40, 60, 90));
				    waterContext->drawAll();
				    driver->endScene();
			    });
			// A changed time marks a frame that drew a reflection. Round 0 counts here, unlike in
			// the medians, hence (rounds + 1) * frames in the report: 210 with the defaults.
			reflections += water->getLastReflectionTime() != before ? 1 : 0;
			if (round)
				waterMs.push_back(ms);
		}
		for (u32 f = 0; f < frames; ++f, ++frame)
		{
			device->run();
			device->getTimer()->setTime(time += STEP_MS);
			placeCamera(twiceCamera, frame);
			const double ms = timed(
			    [&]
			    {
				    driver->beginScene(true, true, video::SColor(255, 40, 60, 90));
				    driver->setRenderTarget(target, true, true, video::SColor(255, 40, 60, 90));
				    twiceContext->drawAll();
				    // beginScene has already cleared the screen, so switching back to it clears
				    // nothing.
				    driver->setRenderTarget(nullptr, false, false);
				    twiceContext->drawAll();
				    driver->endScene();
			    });
			if (round)
				twiceMs.push_back(ms);
		}
	}
	printf("%ls, %u x %u, reflection %u x %u; %u rounds of %u frames; %u of %u water frames reflected\n",
	       driver->getName(), driver->getScreenSize().Width, driver->getScreenSize().Height,
	       reflectionSize.Width, reflectionSize.Height, rounds, frames, reflections, (rounds + 1) * frames);
	printf("%-14s median %8.3f ms/frame\n", "water", median(waterMs));
	printf("%-14s median %8.3f ms/frame\n", "scene twice", median(twiceMs));
	printf("ratio water/twice: %.3f\n", median(waterMs) / median(twiceMs));
	// The contexts are detached and dropped before their scenes, and the device goes last because
	// its driver and timer serve both. The textures came from add calls, so the driver owns them
	// and they are not dropped here.
	waterContext->detach();
	waterContext->drop();
	twiceContext->detach();
	twiceContext->drop();
	waterScene->drop();
	twiceScene->drop();
	device->drop();
	return 0;
}
