// Node types of the particle system, the terrain and the water.
#include "document/CVindelNodeFactory.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindelParticleSystemSceneNode.h"
#include "nodes/CVindelTerrainSceneNode.h"
#include "nodes/CVindelWaterSceneNode.h"

using namespace irr;

// Connects the particle system, terrain and water types to the node factory through creation
// functions that pass their arguments straight on to the constructors. None of them drops the new
// node, so the reference that comes with new goes to the caller.
void registerVindelEffectNodeTypes();

namespace
{
scene::ISceneNode* createParticleSystem(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                                        const core::vector3df& position)
{
	return new CVindelParticleSystemSceneNode(parent, sceneManager, id, position);
}

scene::ISceneNode* createTerrain(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                                 const core::vector3df& position)
{
	return new CVindelTerrainSceneNode(parent, sceneManager, id, position);
}

scene::ISceneNode* createWater(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                               const core::vector3df& position)
{
	// The node starts with the defaults of its SSettings, such as Details 1 and a wave length of
	// 0.5, and keeps them until a record or attributes are read into it.
	return new CVindelWaterSceneNode(parent, sceneManager, id, position);
}
} // namespace

void registerVindelEffectNodeTypes()
{
	CVindelNodeFactory::registerNodeType(EVNT_PARTICLE_SYSTEM, &createParticleSystem);
	CVindelNodeFactory::registerNodeType(EVNT_TERRAIN, &createTerrain);
	CVindelNodeFactory::registerNodeType(EVNT_WATER, &createWater);
}
