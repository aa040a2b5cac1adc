#ifndef WATER_SHADER_CALL_BACK_H_INCLUDED
#define WATER_SHADER_CALL_BACK_H_INCLUDED

#include <IShaderConstantSetCallBack.h>
#include <SColor.h>
#include <vector2d.h>

//! Sets the water program's constants each time its material is set. It keeps copies of the
//! values its water node hands it before drawing, so that it never reaches back into the node.
class WaterShaderCallBack : public irr::video::IShaderConstantSetCallBack
{
public:
	//! The GLSL programs; the surface samples the reflection at its projected position, moved by
	//! the normal map that scrolls with the flow.
	static const irr::c8* const VERTEX_PROGRAM;
	static const irr::c8* const PIXEL_PROGRAM;

	//! The values of the next drawing; timeMs is the virtual time.
	void setValues(const irr::core::vector2df& flow, irr::f32 waveLength, irr::f32 waveHeight,
	               irr::video::SColor waterColor, irr::u32 timeMs);
	void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
	irr::core::vector2df Flow;
	irr::f32 WaveLength = 0.5f;
	irr::f32 WaveHeight = 0.5f;
	irr::video::SColor WaterColor;
	irr::u32 TimeMs = 0;
};

#endif
