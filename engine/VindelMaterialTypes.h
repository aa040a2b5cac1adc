#ifndef VINDEL_MATERIAL_TYPES_H_INCLUDED
#define VINDEL_MATERIAL_TYPES_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace video
{
class IVideoDriver;
}
} // namespace irr

//! Material type values documents store beyond the engine's own list.
enum EVINDEL_MATERIAL_TYPE
{
	//! Two textures blended by the vertex alpha: layer 0 where it is 0, layer 1 where it is 255.
	EVMT_TERRAIN_BLEND = 25
};

//! Registers the system's material types with the driver so that the numbers documents store name
//! them; called right after the device starts, before anything else adds a renderer. Numbers the
//! engine leaves unused below them draw as solid. With GLSL the terrain blend is a shader; drivers
//! without one draw its base texture only. True when EVMT_TERRAIN_BLEND names a renderer afterwards.
//! Safe to call again.
bool registerVindelMaterialTypes(irr::video::IVideoDriver* driver);

#endif
