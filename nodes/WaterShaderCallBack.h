#ifndef WATER_SHADER_CALL_BACK_H_INCLUDED
#define WATER_SHADER_CALL_BACK_H_INCLUDED

#include <IShaderConstantSetCallBack.h>
#include <SColor.h>
#include <vector2d.h>

namespace irr
{
namespace video
{
class IVideoDriver;
}
} // namespace irr

//! Sets the water program's constants each time its material is set. One program serves every
//! water node of a driver: the callback keeps copies of the values the node about to draw hands
//! it, so that it never reaches back into a node.
class WaterShaderCallBack : public irr::video::IShaderConstantSetCallBack
{
public:
	//! The GLSL programs; the surface samples the reflection at its projected position, moved by
	//! the normal map that scrolls with the flow.
	static const irr::c8* const VERTEX_PROGRAM;
	static const irr::c8* const PIXEL_PROGRAM;

	//! The driver's material type of the water program, registered with the first call for that
	//! driver; -1 when the driver cannot make it.
	static irr::s32 getShaderMaterial(irr::video::IVideoDriver* driver);
	//! The values of the next drawing, for whichever water draws it; timeMs is the virtual time.
	static void setValues(const irr::core::vector2df& flow, irr::f32 waveLength, irr::f32 waveHeight,
	                      irr::video::SColor waterColor, irr::u32 timeMs);
	void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
	struct SValues
	{
		irr::core::vector2df Flow;
		irr::f32 WaveLength = 0.5f;
		irr::f32 WaveHeight = 0.5f;
		irr::video::SColor WaterColor;
		irr::u32 TimeMs = 0;
	};
	//! Drawing is single-threaded and every drawing sets them first.
	static SValues Values;
};

#endif
