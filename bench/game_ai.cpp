// Enemy searches of game characters: 50, 100 and 200 characters in one scene of 200 other nodes,
// every character searching for the nearest enemy in every frame while they walk, next to the same
// search done with the engine alone (a walk over the scene graph from the root, comparing the
// nodes' absolute positions and names) for the same nodes in the same places. Both run side by side
// in one run: rounds of frames alternate between the two, and the median frame of each counts. The
// growth from 50 to 200 characters tells linear (4 times) from quadratic (16 times). The enemies
// found differ a little: the player's characters search during the frame's walk, before the ones
// after them have moved, the engine's search runs once every node has.
//
//   bench-game_ai [--rounds N] [--frames N]

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "behaviours/CVindelAnimatorGameAI.h"
#include "engine/CVindelSceneContext.h"

using namespace irr;

namespace
{
const u32 COUNTS[] = {50, 100, 200};
const u32 OTHER_NODES = 200;
const f32 AREA = 2000.f;
const f32 RADIUS = 150.f;
const u32 STEP_MS = 16;

struct SOptions
{
	u32 Rounds = 6;
	u32 FramesPerRound = 20;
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

core::vector3df placeOf(u32 i, u32 salt)
{
	const u32 a = (i * 2654435761u) ^ (salt * 40503u);
	const u32 b = (i * 2246822519u) ^ (salt * 9176u);
	return core::vector3df(f32(a % 2000) / 2000.f * AREA, 0.f, f32(b % 2000) / 2000.f * AREA);
}

//! Asks its character for an enemy in every frame, as a busy character would.
class CSearcher : public scene::ISceneNodeAnimator
{
public:
	explicit CSearcher(CVindelAnimatorGameAI* actor) : Actor(actor) {}
	void animateNode(scene::ISceneNode* node, u32) override
	{
		if (Actor->findEnemy(node))
			++Found;
	}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	CVindelAnimatorGameAI* Actor;
	u32 Found = 0;
};

//! Walks its node to and fro along X, as the characters do.
class CPacer : public scene::ISceneNodeAnimator
{
public:
	explicit CPacer(const core::vector3df& start) : Start(start) {}
	void animateNode(scene::ISceneNode* node, u32 timeMs) override
	{
		node->setPosition(Start + core::vector3df(std::sin(f32(timeMs) * 0.001f) * 30.f, 0.f, 0.f));
	}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	core::vector3df Start;
};

//! One scene of a device: the other nodes, and count characters in the same places with either the
//! player's behaviours or the engine's nodes only.
struct SScene
{
	IrrlichtDevice* Device = nullptr;
	CVindelSceneContext* Context = nullptr;
	std::vector<scene::ISceneNode*> Characters;
	std::vector<CSearcher*> Searchers;
};

void addOtherNodes(scene::ISceneManager* smgr)
{
	// Props in groups, as levels have them.
	for (u32 group = 0; group < OTHER_NODES / 20; ++group)
	{
		scene::ISceneNode* parent = smgr->addEmptySceneNode(nullptr, -1);
		parent->setPosition(placeOf(group, 7));
		for (u32 i = 0; i < 20; ++i)
			smgr->addEmptySceneNode(parent, -1)->setPosition(core::vector3df(f32(i), 0.f, 0.f));
	}
}

SScene createScene(u32 count, bool player)
{
	SScene scene;
	scene.Device = createDevice(video::EDT_NULL);
	scene.Device->getLogger()->setLogLevel(ELL_ERROR);
	scene.Device->getTimer()->stop();
	scene.Device->getTimer()->setTime(1000);
	scene::ISceneManager* smgr = scene.Device->getSceneManager();
	scene.Context = CVindelSceneContext::attach(smgr, scene.Device->getTimer());
	addOtherNodes(smgr);
	for (u32 i = 0; i < count; ++i)
	{
		scene::ISceneNode* node = smgr->addEmptySceneNode(nullptr, -1);
		const core::vector3df start = placeOf(i, 1);
		node->setPosition(start);
		node->setName(i % 2 ? "red" : "blue");
		CPacer* pacer = new CPacer(start);
		node->addAnimator(pacer);
		pacer->drop();
		if (player)
		{
			// Mode "This is the Player": the searches below are the only ones, one per frame each.
			CVindelAnimatorGameAI* actor = new CVindelAnimatorGameAI(smgr);
			actor->setMode(CVindelAnimatorGameAI::EM_PLAYER);
			actor->setTags(i % 2 ? "red" : "blue");
			actor->setAttacksActorsWithTags(i % 2 ? "blue" : "red");
			actor->setActivationRadius(RADIUS);
			CSearcher* searcher = new CSearcher(actor);
			node->addAnimator(searcher);
			searcher->drop();
			node->addAnimator(actor);
			actor->drop();
			scene.Searchers.push_back(searcher);
		}
		scene.Characters.push_back(node);
	}
	return scene;
}

void destroyScene(SScene& scene)
{
	scene.Context->detach();
	scene.Context->drop();
	scene.Device->drop();
}

//! The engine alone: the nearest node within the radius whose name holds wanted, by a walk from
//! the root over every visible node.
scene::ISceneNode* walkForEnemy(scene::ISceneNode* root, scene::ISceneNode* self, const c8* wanted)
{
	const core::vector3df position = self->getAbsolutePosition();
	f32 best = RADIUS;
	scene::ISceneNode* found = nullptr;
	std::vector<scene::ISceneNode*> pending(1, root);
	while (!pending.empty())
	{
		scene::ISceneNode* node = pending.back();
		pending.pop_back();
		if (!node->isVisible())
			continue;
		const f32 distance = f32(node->getAbsolutePosition().getDistanceFrom(position));
		if (distance < best && node != self && std::strstr(node->getName(), wanted))
		{
			best = distance;
			found = node;
		}
		const core::list<scene::ISceneNode*>& children = node->getChildren();
		for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
			pending.push_back(*it);
	}
	return found;
}

double playerFrame(SScene& scene)
{
	ITimer* timer = scene.Device->getTimer();
	timer->setTime(timer->getTime() + STEP_MS);
	const auto start = std::chrono::steady_clock::now();
	scene.Context->drawAll();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double bareFrame(SScene& scene, u32& found)
{
	ITimer* timer = scene.Device->getTimer();
	timer->setTime(timer->getTime() + STEP_MS);
	scene::ISceneManager* smgr = scene.Device->getSceneManager();
	const auto start = std::chrono::steady_clock::now();
	smgr->getRootSceneNode()->OnAnimate(timer->getTime());
	for (u32 i = 0; i < scene.Characters.size(); ++i)
		if (walkForEnemy(smgr->getRootSceneNode(), scene.Characters[i], i % 2 ? "blue" : "red"))
			++found;
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? 0.0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
	SOptions options;
	if (!parseOptions(argc, argv, options))
	{
		fprintf(stderr, "usage: bench-game_ai [--rounds N] [--frames N]\n");
		return 2;
	}
	printf("enemy searches: every character searches in every frame, %u other nodes, radius %.0f\n",
	       OTHER_NODES, RADIUS);
	printf("%10s %14s %14s %8s %12s %12s\n", "characters", "player ms", "engine ms", "ratio", "player found",
	       "engine found");
	double playerAt[3] = {0, 0, 0}, bareAt[3] = {0, 0, 0};
	for (u32 c = 0; c < 3; ++c)
	{
		SScene player = createScene(COUNTS[c], true);
		SScene bare = createScene(COUNTS[c], false);
		if (!player.Device || !bare.Device)
		{
			fprintf(stderr, "bench-game_ai: the engine could not start\n");
			return 1;
		}
		std::vector<double> playerTimes, bareTimes;
		u32 bareFound = 0;
		for (u32 round = 0; round < options.Rounds; ++round)
			for (u32 f = 0; f < options.FramesPerRound; ++f)
			{
				playerTimes.push_back(playerFrame(player));
				bareTimes.push_back(bareFrame(bare, bareFound));
			}
		u32 playerFound = 0;
		for (CSearcher* searcher : player.Searchers)
			playerFound += searcher->Found;
		playerAt[c] = median(playerTimes);
		bareAt[c] = median(bareTimes);
		printf("%10u %14.3f %14.3f %8.2f %12u %12u\n", COUNTS[c], playerAt[c], bareAt[c],
		       playerAt[c] / bareAt[c], playerFound, bareFound);
		destroyScene(player);
		destroyScene(bare);
	}
	printf("growth from 50 to 200 characters: player %.1f times, engine walk %.1f times (linear 4, quadratic "
	       "16)\n",
	       playerAt[2] / playerAt[0], bareAt[2] / bareAt[0]);
	return 0;
}
