#include "nodes/WaterShaderCallBack.h"

#include <IMaterialRendererServices.h>
#include <IVideoDriver.h>

using namespace irr;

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

void WaterShaderCallBack::setValues(const core::vector2df& flow, f32 waveLength, f32 waveHeight,
                                    video::SColor waterColor, u32 timeMs)
{
	Flow = flow;
	WaveLength = waveLength;
	WaveHeight = waveHeight;
	WaterColor = waterColor;
	TimeMs = timeMs;
}

void WaterShaderCallBack::OnSetConstants(video::IMaterialRendererServices* services, s32 userData)
{
	video::IVideoDriver* driver = services->getVideoDriver();
	core::matrix4 worldViewProj = driver->getTransform(video::ETS_PROJECTION);
	worldViewProj *= driver->getTransform(video::ETS_VIEW);
	worldViewProj *= driver->getTransform(video::ETS_WORLD);
	services->setVertexShaderConstant("mWorldViewProj", worldViewProj.pointer(), 16);
	const f32 seconds = f32(TimeMs) / 1000.f;
	const f32 movement[2] = {Flow.X * seconds, Flow.Y * seconds};
	services->setVertexShaderConstant("mWaveMovement", movement, 2);
	const f32 waveLength = WaveLength * 100.f;
	services->setVertexShaderConstant("mWaveLength", &waveLength, 1);
	services->setPixelShaderConstant("mWaveHeight", &WaveHeight, 1);
	const f32 colour[4] = {f32(WaterColor.getRed()) * 0.003921569f, f32(WaterColor.getGreen()) * 0.003921569f,
	                       f32(WaterColor.getBlue()) * 0.003921569f,
	                       f32(WaterColor.getAlpha()) * 0.003921569f};
	services->setPixelShaderConstant("mWaterColor", colour, 4);
	const s32 normalMap = 1, reflection = 0;
	services->setPixelShaderConstant("WaterNormalMap", &normalMap, 1);
	services->setPixelShaderConstant("ReflectionTex", &reflection, 1);
}
