/*
 * Puts the terrain blend at the fixed renderer number 25. A driver numbers its renderers in the
 * order they are added, so registration first fills the lower numbers with solid, then adds the
 * shader, or solid again without one, and finally checks the slot by name.
 */
#include "engine/VindelMaterialTypes.h"

#include <IGPUProgrammingServices.h>
#include <IVideoDriver.h>

#include "engine/CVindelTerrainBlendCallback.h"

using namespace irr;

namespace
{
const c8* const TERRAIN_BLEND_NAME = "vindel_terrain_blend";
const c8* const UNUSED_NAME = "vindel_unused";

bool isRegistered(video::IVideoDriver* driver)
{
	const u32 count = driver->getMaterialRendererCount();
	if (count <= u32(EVMT_TERRAIN_BLEND))
		return false;
	// The name tells the blend from a different renderer that happens to hold the same number.
	const c8* name = driver->getMaterialRendererName(EVMT_TERRAIN_BLEND);
	return name && core::stringc(name) == TERRAIN_BLEND_NAME;
}

s32 addTerrainBlendShader(video::IVideoDriver* driver)
{
	video::IGPUProgrammingServices* services = driver->getGPUProgrammingServices();
	if (!services || driver->getDriverType() != video::EDT_OPENGL ||
	    !driver->queryFeature(video::EVDF_ARB_GLSL))
		return -1;
	CVindelTerrainBlendCallback* callback = new CVindelTerrainBlendCallback();
	const s32 type = services->addHighLevelShaderMaterial(
	    CVindelTerrainBlendCallback::VERTEX_PROGRAM, "main", video::EVST_VS_1_1,
	    CVindelTerrainBlendCallback::PIXEL_PROGRAM, "main", video::EPST_PS_1_1, callback, video::EMT_SOLID);
	// A material renderer that uses the callback holds its own reference, so the creating one is
	// released whether or not the shader compiled.
	callback->drop();
	if (type >= 0)
		driver->setMaterialRendererName(type, TERRAIN_BLEND_NAME);
	return type;
}
} // namespace

bool registerVindelMaterialTypes(video::IVideoDriver* driver)
{
	if (!driver)
		return false;
	if (isRegistered(driver))
		return true;
	video::IMaterialRenderer* solid = driver->getMaterialRenderer(video::EMT_SOLID);
	if (!solid || driver->getMaterialRendererCount() > u32(EVMT_TERRAIN_BLEND))
		return false;
	// With 24 renderers, numbers 0 to 23 are taken: one filler gets 24 and the next renderer added
	// gets 25.
	while (driver->getMaterialRendererCount() < u32(EVMT_TERRAIN_BLEND))
		driver->addMaterialRenderer(solid, UNUSED_NAME);
	if (addTerrainBlendShader(driver) == EVMT_TERRAIN_BLEND)
		return true;
	// No shader (or one that did not compile): the base texture alone.
	if (driver->getMaterialRendererCount() == u32(EVMT_TERRAIN_BLEND))
		driver->addMaterialRenderer(solid, TERRAIN_BLEND_NAME);
	// Checks slot and name again, so the solid fallback also counts as registered.
	return isRegistered(driver);
}
