// Time of a 256 x 256-cell terrain's rebuild when its TextureScale changes (every chunk mesh made
// again from the cells, with blend corners between two textures), next to the engine's own way of
// changing a mesh's texture repeat, IMeshManipulator::scaleTCoords over the same chunk meshes.
// Rebuilds and engine calls alternate; the median of each counts.
//
//   bench-terrain_rebuild [--rounds N]

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/CVindelTerrainSceneNode.h"

using namespace irr;

namespace
{
const s32 CELLS = 256;
const s32 CHUNK_SIDE = 32;

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? 0.0 : values[values.size() / 2];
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
	u32 rounds = 15;
	if (argc == 3 && std::string(argv[1]) == "--rounds")
		rounds = u32(std::max(1, atoi(argv[2])));
	else if (argc != 1)
	{
		fprintf(stderr, "usage: bench-terrain_rebuild [--rounds N]\n");
		return 2;
	}
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	device->getLogger()->setLogLevel(ELL_NONE);
	scene::ISceneManager* smgr = device->getSceneManager();
	video::IVideoDriver* driver = device->getVideoDriver();
	CVindelTerrainSceneNode* terrain = new CVindelTerrainSceneNode(smgr->getRootSceneNode(), smgr, 1);
	terrain->drop();
	terrain->addTexture(driver->addTexture(core::dimension2du(4, 4), "grass"));
	terrain->addTexture(driver->addTexture(core::dimension2du(4, 4), "rock"));
	core::array<SVindelTerrainCell> cells;
	for (s32 z = 0; z < CELLS; ++z)
		for (s32 x = 0; x < CELLS; ++x)
		{
			SVindelTerrainCell cell;
			cell.Height = 20.f * std::sin(f32(x) * 0.05f) * std::cos(f32(z) * 0.04f);
			// Patches of rock, so that about a third of the cells blend.
			cell.TextureIndex = ((x / 7) + (z / 5)) % 3 == 0 ? 1 : 0;
			cells.push_back(cell);
		}
	terrain->setGrid(CVindelTerrainSceneNode::makeLayout(CELLS, CELLS, 4, CHUNK_SIDE), core::vector3df(),
	                 cells);
	terrain->createChunkNodes(10);

	u32 buffers = 0, vertices = 0;
	for (u32 i = 0; i < terrain->getChunkNodeCount(); ++i)
	{
		scene::IMesh* mesh = terrain->getChunkNode(i)->getMesh();
		buffers += mesh->getMeshBufferCount();
		for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
			vertices += mesh->getMeshBuffer(b)->getVertexCount();
	}
	std::vector<double> rebuildMs, engineMs;
	f32 scale = 0.02f;
	scene::IMeshManipulator* manipulator = smgr->getMeshManipulator();
	for (u32 round = 0; round < rounds; ++round)
	{
		scale = scale > 0.03f ? 0.02f : 0.04f;
		rebuildMs.push_back(timed([&] { terrain->setTextureScale(scale); }));
		const f32 factor = round % 2 ? 0.5f : 2.f;
		engineMs.push_back(timed(
		    [&]
		    {
			    for (u32 i = 0; i < terrain->getChunkNodeCount(); ++i)
				    manipulator->scaleTCoords(terrain->getChunkNode(i)->getMesh(),
				                              core::vector2df(factor, factor), 1);
		    }));
	}
	printf("%d x %d cells in %u chunks: %u buffers, %u vertices; %u rounds\n", CELLS, CELLS,
	       terrain->getChunkNodeCount(), buffers, vertices, rounds);
	printf("%-26s median %8.3f ms\n", "player TextureScale rebuild", median(rebuildMs));
	printf("%-26s median %8.3f ms\n", "engine scaleTCoords", median(engineMs));
	printf("ratio player/engine: %.3f\n", median(rebuildMs) / median(engineMs));
	device->drop();
	return 0;
}
