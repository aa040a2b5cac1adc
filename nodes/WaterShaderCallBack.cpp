/*
 * Holds the water's GLSL programs and feeds them their uniforms. A water first asks for the
 * material number, which is created on the first request and found by name afterwards. Before
 * drawing it stores its settings with setValues, and OnSetConstants reads them back when the
 * driver sets up the material. The stored values are shared by all waters, so each has to set its
 * own right before its draw.
 */
#include "nodes/WaterShaderCallBack.h"

#include <IGPUProgrammingServices.h>
#include <IMaterialRendererServices.h>
#include <IVideoDriver.h>
#include <cstring>

using namespace irr;

// ReflectionCoords keeps x and y unnormalised beside w, so that the division happens per pixel and
// stays correct in perspective. It maps clip space to 0 to 1: x = 1 with w = 2 gives 1.5 / 2 =
// 0.75. The waves use object space x and z, so scaling the node stretches them.
const c8* const WaterShaderCallBack::VERTEX_PROGRAM =
    "uniform mat4 mWorldViewProj;\n"
    "uniform vec2 mWaveMovement;\n"
    "uniform float mWaveLength;\n"
    "varying vec3 ReflectionCoords;\n"
    "varying vec2 WaveCoords;\n"
    "void main()\n"
    "{\n"
    "	vec4 position = mWorldViewProj * gl_Vertex;\n"
    "	gl_Position = position;\n"
    "	ReflectionCoords = vec3(0.5 * (position.w + position.x), 0.5 * (position.w + position.y), "
    "position.w);\n"
    "	WaveCoords = gl_Vertex.xz / mWaveLength + mWaveMovement;\n"
    "}\n";

// A normal map value of 0.5 means no shift; with a wave height of 0.5 the shift reaches 0.25 of
// the texture either way. The clamp keeps shifted lookups within the picture. The negated y flips
// it vertically and relies on texture repeat: -0.25 reads the same row as 0.75. Alpha comes from
// the water colour alone.
const c8* const WaterShaderCallBack::PIXEL_PROGRAM =
    "uniform sampler2D ReflectionTex;\n"
    "uniform sampler2D WaterNormalMap;\n"
    "uniform float mWaveHeight;\n"
    "uniform vec4 mWaterColor;\n"
    "varying vec3 ReflectionCoords;\n"
    "varying vec2 WaveCoords;\n"
    "void main()\n"
    "{\n"
    "	vec4 normal = texture2D(WaterNormalMap, WaveCoords);\n"
    "	vec2 offset = mWaveHeight * (normal.rg - 0.5);\n"
    "	vec2 projected = clamp(ReflectionCoords.xy / ReflectionCoords.z + offset, 0.0, 1.0);\n"
    "	vec4 colour = texture2D(ReflectionTex, vec2(projected.x, -projected.y)) * mWaterColor;\n"
    "	gl_FragColor = vec4(colour.rgb, mWaterColor.a);\n"
    "}\n";

// One static set is enough because a driver has a single program and callback for all waters.
WaterShaderCallBack::SValues WaterShaderCallBack::Values;

namespace
{
//! The name the program is registered under, by which later waters of the driver find it: the
//! driver keeps every program it made until it goes, so one per water would pile up with every
//! scene loaded.
const c8* const PROGRAM_NAME = "vindel_water";
} // namespace

s32 WaterShaderCallBack::getShaderMaterial(video::IVideoDriver* driver)
{
	// Searches from the end, where added materials sit behind the built-in ones. Counting i from
	// the count down to 1 keeps the unsigned index from wrapping below zero.
	for (u32 i = driver->getMaterialRendererCount(); i > 0; --i)
	{
		const c8* name = driver->getMaterialRendererName(i - 1);
		if (name && strcmp(name, PROGRAM_NAME) == 0)
			return s32(i - 1);
	}
	video::IGPUProgrammingServices* services = driver->getGPUProgrammingServices();
	// Without GLSL the result is -1, which callers must treat as having no shader material.
	if (!services || !driver->queryFeature(video::EVDF_ARB_GLSL))
		return -1;
	WaterShaderCallBack* callback = new WaterShaderCallBack();
	const s32 material = services->addHighLevelShaderMaterial(VERTEX_PROGRAM, "main", video::EVST_VS_1_1,
	                                                          PIXEL_PROGRAM, "main", video::EPST_PS_1_1,
	                                                          callback, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	// The driver's program holds the callback from here on.
	callback->drop();
	// A failed build gives a negative number and leaves no name behind, so the next request tries
	// to build again.
	if (material >= 0)
		driver->setMaterialRendererName(material, PROGRAM_NAME);
	return material;
}

void WaterShaderCallBack::setValues(const core::vector2df& flow, f32 waveLength, f32 waveHeight,
                                    video::SColor waterColor, u32 timeMs)
{
	Values.Flow = flow;
	Values.WaveLength = waveLength;
	Values.WaveHeight = waveHeight;
	Values.WaterColor = waterColor;
	Values.TimeMs = timeMs;
}

void WaterShaderCallBack::OnSetConstants(video::IMaterialRendererServices* services, s32 userData)
{
	video::IVideoDriver* driver = services->getVideoDriver();
	// Multiplied as projection * view * world, so a vertex passes through world first. The
	// driver's transforms must already be those of the water being drawn.
	core::matrix4 worldViewProj = driver->getTransform(video::ETS_PROJECTION);
	worldViewProj *= driver->getTransform(video::ETS_VIEW);
	worldViewProj *= driver->getTransform(video::ETS_WORLD);
	services->setVertexShaderConstant("mWorldViewProj", worldViewProj.pointer(), 16);
	const SValues& v = Values;
	const f32 seconds = f32(v.TimeMs) / 1000.f;
	// Movement is in repeats of the normal map: a flow of 0.025 takes 40 seconds to scroll by one
	// whole repeat.
	const f32 movement[2] = {v.Flow.X * seconds, v.Flow.Y * seconds};
	services->setVertexShaderConstant("mWaveMovement", movement, 2);
	// A setting of 0.5 becomes 50, so the normal map repeats every 50 object units.
	const f32 waveLength = v.WaveLength * 100.f;
	services->setVertexShaderConstant("mWaveLength", &waveLength, 1);
	services->setPixelShaderConstant("mWaveHeight", &v.WaveHeight, 1);
	// The factor is 1/255, which brings channels of 0 to 255 into 0 to 1.
	const f32 colour[4] = {
	    f32(v.WaterColor.getRed()) * 0.003921569f, f32(v.WaterColor.getGreen()) * 0.003921569f,
	    f32(v.WaterColor.getBlue()) * 0.003921569f, f32(v.WaterColor.getAlpha()) * 0.003921569f};
	services->setPixelShaderConstant("mWaterColor", colour, 4);
	// Samplers take texture layer numbers as integers, so the material must carry the reflection
	// in layer 0 and the normal map in layer 1.
	const s32 normalMap = 1, reflection = 0;
	services->setPixelShaderConstant("WaterNormalMap", &normalMap, 1);
	services->setPixelShaderConstant("ReflectionTex", &reflection, 1);
}
