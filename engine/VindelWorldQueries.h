#ifndef VINDEL_WORLD_QUERIES_H_INCLUDED
#define VINDEL_WORLD_QUERIES_H_INCLUDED

#include <aabbox3d.h>
#include <line3d.h>

namespace irr
{
namespace scene
{
class ISceneManager;
class ISceneNode;
class ITriangleSelector;
} // namespace scene
} // namespace irr

//! The point nearest to line.start where line meets world, leaving out the triangles of ignored
//! (none allowed) when world is the system's meta selector; hitNode (may be none) is told whose
//! triangle it was. False when nothing is hit or there is no world or manager.
bool getWorldCollisionPoint(irr::scene::ISceneManager* sceneManager, irr::scene::ITriangleSelector* world,
                            const irr::core::line3df& line, irr::scene::ISceneNode* ignored,
                            irr::core::vector3df& point, irr::scene::ISceneNode** hitNode = nullptr);

//! Where the segment enters box, as a fraction of the segment (0 when it starts inside); false
//! when it misses.
bool getLineBoxEntry(const irr::core::line3df& line, const irr::core::aabbox3df& box, irr::f32& fraction);

#endif
