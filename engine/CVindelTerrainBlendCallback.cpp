/*
 * Draws a surface by mixing two textures by vertex alpha and multiplying the result by vertex
 * colour and per-vertex light. The material's lighting flag is stored first, then sent as a
 * uniform with the number of usable lights. The vertex program sums those lights and the pixel
 * program applies the sum.
 */
#include "engine/CVindelTerrainBlendCallback.h"

#include <IMaterialRendererServices.h>
#include <IVideoDriver.h>
#include <SMaterial.h>

using namespace irr;

// The driver hands its lights to OpenGL in the order they were added, in eye space.
const c8* const CVindelTerrainBlendCallback::VERTEX_PROGRAM =
    "uniform int LightCount;\n"
    "uniform int Lighting;\n"
    "varying vec4 Light;\n"
    "void main()\n"
    "{\n"
    "	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "	gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "	gl_FrontColor = gl_Color;\n"
    "	Light = vec4(1.0);\n"
    "	if (Lighting == 0)\n"
    "		return;\n"
    "	vec3 position = vec3(gl_ModelViewMatrix * gl_Vertex);\n"
    "	vec3 normal = normalize(gl_NormalMatrix * gl_Normal);\n"
    "	vec3 sum = gl_LightModel.ambient.rgb;\n"
    "	for (int i = 0; i < 4; ++i)\n"
    "	{\n"
    "		if (i >= LightCount)\n"
    "			break;\n"
    "		vec4 source = gl_LightSource[i].position;\n"
    "		vec3 toLight = source.xyz - position * source.w;\n"
    "		float distance = length(toLight);\n"
    "		float attenuation = 1.0;\n"
    "		if (source.w != 0.0)\n"
    "			attenuation = 1.0 / (gl_LightSource[i].constantAttenuation +\n"
    "			                     gl_LightSource[i].linearAttenuation * distance +\n"
    "			                     gl_LightSource[i].quadraticAttenuation * distance * distance);\n"
    "		float facing = max(dot(normal, normalize(toLight)), 0.0);\n"
    "		sum += gl_LightSource[i].ambient.rgb * attenuation;\n"
    "		sum += gl_LightSource[i].diffuse.rgb * facing * attenuation;\n"
    "	}\n"
    "	Light = vec4(min(sum, vec3(1.0)), 1.0);\n"
    "}\n";

// Vertex alpha is purely the overlay's weight: with base 0.8, overlay 0.4 and alpha 0.25 the mix
// is 0.7. Output alpha is fixed at 1, so the weight never makes the surface transparent.
const c8* const CVindelTerrainBlendCallback::PIXEL_PROGRAM =
    "uniform sampler2D BaseTexture;\n"
    "uniform sampler2D OverlayTexture;\n"
    "varying vec4 Light;\n"
    "void main()\n"
    "{\n"
    "	vec4 base = texture2D(BaseTexture, gl_TexCoord[0].xy);\n"
    "	vec4 overlay = texture2D(OverlayTexture, gl_TexCoord[0].xy);\n"
    "	vec3 colour = mix(base.rgb, overlay.rgb, gl_Color.a) * gl_Color.rgb * Light.rgb;\n"
    "	gl_FragColor = vec4(colour, 1.0);\n"
    "}\n";

void CVindelTerrainBlendCallback::OnSetMaterial(const video::SMaterial& material)
{
	// Kept because OnSetConstants is not given the material.
	Lighting = material.Lighting;
}

void CVindelTerrainBlendCallback::OnSetConstants(video::IMaterialRendererServices* services, s32 userData)
{
	video::IVideoDriver* driver = services->getVideoDriver();
	const s32 lighting = Lighting ? 1 : 0;
	s32 lights = 0;
	// Without a driver the count stays 0, and a lit surface gets only the light model's ambient
	// colour.
	if (driver)
		lights = s32(core::min_(driver->getDynamicLightCount(), driver->getMaximalDynamicLightAmount()));
	// A count above 4 would add no light, as the vertex program's loop ends there.
	lights = core::min_(lights, MAX_LIGHTS);
	services->setVertexShaderConstant("Lighting", &lighting, 1);
	services->setVertexShaderConstant("LightCount", &lights, 1);
	// Samplers take texture unit numbers: the base is the material's first texture, the overlay
	// its second.
	const s32 base = 0, overlay = 1;
	services->setPixelShaderConstant("BaseTexture", &base, 1);
	services->setPixelShaderConstant("OverlayTexture", &overlay, 1);
}
