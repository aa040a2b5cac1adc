// Cost per frame of 10,000 live particles: the system's particle node next to the engine's stock
// particle system with a box emitter and the same fade-out, gravity and scale affectors, both in
// world space, updated and built into their vertex buffers by the same drawing call on the null
// driver. Rounds of frames alternate between the two, with the same virtual times; the median
// frame of each counts.
//
//   bench-particles [--rounds N] [--frames N]

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <initializer_list>
#include <vector>

#include "nodes/CVindelParticleSystemSceneNode.h"

using namespace irr;

namespace
{
const u32 PARTICLES = 10000;
const u32 LIFE_MS = 1000;
const u32 STEP_MS = 16;

struct SOptions
{
	u32 Rounds = 8;
	u32 FramesPerRound = 40;
};

bool parseOptions(int argc, char** argv, SOptions& options)
{
	for (int i = 1; i + 1 < argc; i += 2)
	{
		const std::string name = argv[i];
		if (name == "--rounds")
			options.Rounds = u32(std::max(1, atoi(argv[i + 1])));
		else if (name == "--frames")
			options.FramesPerRound = u32(std::max(1, atoi(argv[i + 1])));
		else
			return false;
	}
	return argc % 2 == 1;
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? 0.0 : values[values.size() / 2];
}

CVindelParticleSystemSceneNode* createPlayerSystem(scene::ISceneManager* smgr)
{
	CVindelParticleSystemSceneNode* node =
	    new CVindelParticleSystemSceneNode(smgr->getRootSceneNode(), smgr, -1);
	node->drop();
	CVindelParticleSystemSceneNode::SSettings& s = node->getSettings();
	s.Direction = core::vector3df(0.f, 0.03f, 0.f);
	s.MaxAngleDegrees = 20;
	s.EmittArea = core::vector3df(20.f, 2.f, 20.f);
	s.MinLifeTime = s.MaxLifeTime = LIFE_MS;
	s.MaxParticles = PARTICLES;
	s.MinParticlesPerSecond = s.MaxParticlesPerSecond = s32(PARTICLES * 1000 / LIFE_MS);
	s.FadeOut = s.Gravity = s.ChangeScale = true;
	s.FadeTime = 500;
	s.GravityAffectingTime = 800;
	s.ScaleTo = core::dimension2df(4.f, 4.f);
	return node;
}

scene::IParticleSystemSceneNode* createEngineSystem(scene::ISceneManager* smgr)
{
	scene::IParticleSystemSceneNode* node = smgr->addParticleSystemSceneNode(false);
	node->setParticlesAreGlobal(true);
	scene::IParticleEmitter* emitter = node->createBoxEmitter(
	    core::aabbox3df(-10.f, -1.f, -10.f, 10.f, 1.f, 10.f), core::vector3df(0.f, 0.03f, 0.f),
	    PARTICLES * 1000 / LIFE_MS, PARTICLES * 1000 / LIFE_MS, video::SColor(0xFFFFFFFF),
	    video::SColor(0xFFFFFFFF), LIFE_MS, LIFE_MS, 20, core::dimension2df(5.f, 5.f),
	    core::dimension2df(5.f, 5.f));
	emitter->setMaxParticlesPerSecond(PARTICLES * 1000 / LIFE_MS);
	node->setEmitter(emitter);
	emitter->drop();
	scene::IParticleAffector* affectors[3] = {
	    node->createFadeOutParticleAffector(video::SColor(0), 500),
	    node->createGravityAffector(core::vector3df(0.f, -0.03f, 0.f), 800),
	    node->createScaleParticleAffector(core::dimension2df(4.f, 4.f))};
	for (scene::IParticleAffector* affector : affectors)
	{
		node->addAffector(affector);
		affector->drop();
	}
	node->getMaterial(0).MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
	node->getMaterial(0).Lighting = false;
	return node;
}

//! One frame of one side's scene manager at that side's own virtual time.
double frame(IrrlichtDevice* device, scene::ISceneManager* smgr, u32 timeMs)
{
	device->getTimer()->setTime(timeMs);
	const auto start = std::chrono::steady_clock::now();
	device->getVideoDriver()->beginScene(true, true, video::SColor(0));
	smgr->drawAll();
	device->getVideoDriver()->endScene();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
	SOptions options;
	if (!parseOptions(argc, argv, options))
	{
		fprintf(stderr, "usage: bench-particles [--rounds N] [--frames N]\n");
		return 2;
	}
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	device->getLogger()->setLogLevel(ELL_NONE);
	device->getTimer()->stop();
	// Each side has a scene manager and a clock of its own, so that neither waits while the other runs.
	scene::ISceneManager* playerScene = device->getSceneManager()->createNewSceneManager();
	scene::ISceneManager* engineScene = device->getSceneManager()->createNewSceneManager();
	for (scene::ISceneManager* smgr : {playerScene, engineScene})
		smgr->addCameraSceneNode(nullptr, core::vector3df(0.f, 20.f, -80.f), core::vector3df(0.f, 10.f, 0.f));
	CVindelParticleSystemSceneNode* player = createPlayerSystem(playerScene);
	createEngineSystem(engineScene);
	// Both fill up to their steady state first: a life time and a little more.
	u32 playerTime = 1000, engineTime = 1000;
	for (u32 t = 0; t < LIFE_MS * 2; t += STEP_MS)
	{
		frame(device, playerScene, playerTime += STEP_MS);
		frame(device, engineScene, engineTime += STEP_MS);
	}
	std::vector<double> playerMs, engineMs;
	u32 fewest = PARTICLES;
	for (u32 round = 0; round < options.Rounds; ++round)
	{
		for (u32 f = 0; f < options.FramesPerRound; ++f)
		{
			playerMs.push_back(frame(device, playerScene, playerTime += STEP_MS));
			fewest = std::min(fewest, player->getParticles().size());
		}
		for (u32 f = 0; f < options.FramesPerRound; ++f)
			engineMs.push_back(frame(device, engineScene, engineTime += STEP_MS));
	}
	printf("%u particles wanted, the player's node kept at least %u; %u rounds of %u frames of %u ms\n",
	       PARTICLES, fewest, options.Rounds, options.FramesPerRound, STEP_MS);
	printf("%-8s median %8.3f ms/frame\n", "player", median(playerMs));
	printf("%-8s median %8.3f ms/frame\n", "engine", median(engineMs));
	printf("ratio player/engine: %.3f\n", median(playerMs) / median(engineMs));
	playerScene->drop();
	engineScene->drop();
	device->drop();
	return 0;
}
