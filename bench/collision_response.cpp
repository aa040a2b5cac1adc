// Cost per frame of 200 characters walking with the collision response on a level of about 50,000
// triangles (a rolling ground under the system's meta selector with one octree selector), next to
// the same number of bare getCollisionResultPosition calls of the engine's collision manager with
// the same selector, the same moves and the same pull, measured side by side in one run: rounds of
// frames alternate between the two, and the median frame of each counts.
//
//   bench-collision_response [--rounds N] [--frames N]

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "behaviours/CVindelAnimatorCollisionResponse.h"
#include "engine/CVindelSceneContext.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelTriangleSelectors.h"
#include "nodes/CVindelMeshSceneNode.h"

using namespace irr;

namespace
{
const u32 CHARACTERS = 200;
const u32 CELLS = 159;
const f32 CELL_SIZE = 10.f;
const u32 STEP_MS = 16;
const f32 WALK_PER_MS = 0.1f;
const core::vector3df RADIUS(6.f, 12.f, 6.f);
const core::vector3df TRANSLATION(0.f, 3.f, 0.f);

struct SOptions
{
	u32 Rounds = 8;
	u32 FramesPerRound = 30;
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

f32 groundHeight(f32 x, f32 z)
{
	return 6.f * std::sin(x / 45.f) * std::cos(z / 60.f);
}

//! A rolling ground of CELLS by CELLS quads, two triangles each; the caller drops it.
scene::SMesh* createLevel()
{
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	const f32 half = f32(CELLS) * CELL_SIZE * 0.5f;
	for (u32 z = 0; z <= CELLS; ++z)
		for (u32 x = 0; x <= CELLS; ++x)
		{
			const f32 px = f32(x) * CELL_SIZE - half;
			const f32 pz = f32(z) * CELL_SIZE - half;
			buffer->Vertices.push_back(video::S3DVertex(px, groundHeight(px, pz), pz, 0.f, 1.f, 0.f,
			                                            video::SColor(255, 90, 160, 90), 0.f, 0.f));
		}
	const u32 row = CELLS + 1;
	for (u32 z = 0; z < CELLS; ++z)
		for (u32 x = 0; x < CELLS; ++x)
		{
			const u16 a = u16(z * row + x), b = u16(a + 1), c = u16(a + row), d = u16(c + 1);
			const u16 quad[6] = {a, c, b, b, c, d};
			for (u16 index : quad)
				buffer->Indices.push_back(index);
		}
	buffer->recalculateBoundingBox();
	scene::SMesh* mesh = new scene::SMesh();
	mesh->addMeshBuffer(buffer);
	buffer->drop();
	mesh->recalculateBoundingBox();
	return mesh;
}

//! Where character i starts: a grid over the middle of the level, standing on the ground.
core::vector3df startOf(u32 i)
{
	const f32 x = (f32(i % 20) - 9.5f) * 60.f;
	const f32 z = (f32(i / 20) - 4.5f) * 100.f;
	return core::vector3df(x, groundHeight(x, z) + RADIUS.Y + TRANSLATION.Y, z);
}

//! The walk of character i over one frame at timeMs: circles of about 50 units across, so the
//! characters climb and descend the slopes and stay on the level.
core::vector3df stepOf(u32 i, u32 timeMs)
{
	const f32 heading = f32(i) * 2.399963f + f32(timeMs) * 0.002f;
	return core::vector3df(std::cos(heading), 0.f, std::sin(heading)) * (WALK_PER_MS * f32(STEP_MS));
}

//! Walks its node as a controller would.
class CWalker : public scene::ISceneNodeAnimator
{
public:
	explicit CWalker(u32 index) : Index(index) {}
	void animateNode(scene::ISceneNode* node, u32 timeMs) override
	{
		node->setPosition(node->getPosition() + stepOf(Index, timeMs));
	}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	u32 Index;
};

//! The engine alone: the same moves and pull, one collision call per character.
struct SBareCharacter
{
	core::vector3df Position;
	bool Falling = false;
	u32 FallStart = 0;
};

double bareFrame(scene::ISceneCollisionManager* collisions, scene::ITriangleSelector* world,
                 std::vector<SBareCharacter>& characters, u32 timeMs)
{
	const auto start = std::chrono::steady_clock::now();
	for (u32 i = 0; i < characters.size(); ++i)
	{
		SBareCharacter& character = characters[i];
		const f32 seconds = std::min(f32(timeMs - character.FallStart) / 1000.f, 5.f);
		const core::vector3df pull(0.f, f32(STEP_MS) * -1.f * (character.Falling ? seconds : 0.001f), 0.f);
		core::triangle3df triangle;
		core::vector3df hit;
		scene::ISceneNode* node = nullptr;
		bool falling = false;
		// The movement a controller gave, as a node's change of position.
		const core::vector3df moved = character.Position + stepOf(i, timeMs);
		character.Position = collisions->getCollisionResultPosition(
		                         world, character.Position - TRANSLATION, RADIUS, moved - character.Position,
		                         triangle, hit, falling, node, RADIUS.getLength() * 0.001f, pull) +
		                     TRANSLATION;
		if (falling && !character.Falling)
			character.FallStart = timeMs;
		character.Falling = falling;
	}
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double playerFrame(const std::vector<scene::ISceneNode*>& characters, u32 timeMs)
{
	const auto start = std::chrono::steady_clock::now();
	for (scene::ISceneNode* node : characters)
		node->OnAnimate(timeMs);
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

double mean(const std::vector<double>& values)
{
	double sum = 0.0;
	for (const double value : values)
		sum += value;
	return sum / double(values.size());
}
} // namespace

int main(int argc, char** argv)
{
	SOptions options;
	if (!parseOptions(argc, argv, options))
	{
		fprintf(stderr, "usage: bench-collision_response [--rounds N] [--frames N]\n");
		return 2;
	}
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	if (!device)
	{
		fprintf(stderr, "bench-collision_response: the engine could not start\n");
		return 1;
	}
	device->getLogger()->setLogLevel(ELL_ERROR);
	ITimer* timer = device->getTimer();
	timer->stop();
	timer->setTime(1000);
	scene::ISceneManager* smgr = device->getSceneManager();
	CVindelSceneContext* context = CVindelSceneContext::attach(smgr, timer);

	scene::SMesh* mesh = createLevel();
	CVindelMeshSceneNode* level = new CVindelMeshSceneNode(smgr->getRootSceneNode(), smgr, -1);
	level->setOwnedMesh(mesh);
	level->updateAbsolutePosition();
	IVindelMetaTriangleSelector* world = createVindelMetaTriangleSelector();
	scene::ITriangleSelector* part = createVindelOctreeTriangleSelector(smgr, mesh, level, 32, false);
	world->addTriangleSelector(part);
	part->drop();

	std::vector<scene::ISceneNode*> walkers;
	std::vector<SBareCharacter> bare(CHARACTERS);
	for (u32 i = 0; i < CHARACTERS; ++i)
	{
		scene::ISceneNode* node = smgr->addEmptySceneNode(nullptr, -1);
		node->setPosition(startOf(i));
		CWalker* walker = new CWalker(i);
		node->addAnimator(walker);
		walker->drop();
		CVindelAnimatorCollisionResponse* response = new CVindelAnimatorCollisionResponse(smgr);
		response->setEllipsoidRadius(RADIUS);
		response->setEllipsoidTranslation(TRANSLATION);
		response->setWorld(world);
		node->addAnimator(response);
		response->drop();
		walkers.push_back(node);
	}
	scene::ISceneCollisionManager* collisions = smgr->getSceneCollisionManager();

	// The responses take their nodes on the first frame, where the walkers have already moved.
	u32 timeMs = 1000;
	playerFrame(walkers, timeMs);
	for (u32 i = 0; i < CHARACTERS; ++i)
		bare[i].Position = walkers[i]->getPosition();
	std::vector<double> playerMs, bareMs;
	for (u32 round = 0; round < options.Rounds; ++round)
	{
		// Both sides walk the same frames of the same times.
		for (u32 frame = 1; frame <= options.FramesPerRound; ++frame)
		{
			timer->setTime(timeMs + frame * STEP_MS);
			playerMs.push_back(playerFrame(walkers, timeMs + frame * STEP_MS));
		}
		for (u32 frame = 1; frame <= options.FramesPerRound; ++frame)
			bareMs.push_back(bareFrame(collisions, world, bare, timeMs + frame * STEP_MS));
		timeMs += options.FramesPerRound * STEP_MS;
	}

	// Both sides should have walked alike: the largest distance between the two copies.
	f32 apart = 0.f;
	for (u32 i = 0; i < CHARACTERS; ++i)
		apart = std::max(apart, f32(walkers[i]->getPosition().getDistanceFrom(bare[i].Position)));
	printf("%u characters on %d triangles, %u rounds of %u frames each; copies at most %.3f apart\n",
	       CHARACTERS, world->getTriangleCount(), options.Rounds, options.FramesPerRound, apart);
	printf("%-8s median %8.3f ms/frame, mean %8.3f ms/frame\n", "player", median(playerMs), mean(playerMs));
	printf("%-8s median %8.3f ms/frame, mean %8.3f ms/frame\n", "engine", median(bareMs), mean(bareMs));
	printf("ratio player/engine: median %.3f, mean %.3f\n", median(playerMs) / median(bareMs),
	       mean(playerMs) / mean(bareMs));

	for (scene::ISceneNode* node : walkers)
		node->remove();
	world->drop();
	level->drop();
	mesh->drop();
	context->detach();
	context->drop();
	device->drop();
	return 0;
}
