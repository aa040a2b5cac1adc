#include "scripting/ScriptFunctions.h"

#include <irrlicht.h>

#include "player/CPlayer.h"
#include "scripting/CScriptArguments.h"

using namespace irr;

// Shader materials: the player is every material's constant callback. Before it calls the script
// callback it sets the three matrices; orvSetShaderConstant works only while that callback runs.

namespace
{
const s32 VERTEX_SHADER = 1;
const s32 PIXEL_SHADER = 2;

//! The base material a script asked for: -1 means the solid material, and so do numbers no
//! renderer has, which the driver cannot build on.
video::E_MATERIAL_TYPE getBaseMaterial(video::IVideoDriver* driver, s32 number)
{
	if (number < 0 || u32(number) >= driver->getMaterialRendererCount())
		return video::EMT_SOLID;
	return video::E_MATERIAL_TYPE(number);
}

//! None for an empty text: no program of that kind.
const c8* getProgram(const core::stringc& text)
{
	return text.empty() ? nullptr : text.c_str();
}

void orvCreateMaterialImpl(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 4)
		return arguments.log("Wrong amount of arguments for orvCreateMaterial().");
	CPlayer* player = CPlayer::getInstance();
	IrrlichtDevice* device = engine->getDevice();
	if (!player || !player->getNetworkSupport() || !device)
		return;
	video::IVideoDriver* driver = device->getVideoDriver();
	video::IGPUProgrammingServices* services = driver->getGPUProgrammingServices();
	if (!services)
		return engine->setReturnValueInt(-1);
	const core::stringc vertexProgram = arguments.getString(0);
	const core::stringc pixelProgram = arguments.getString(1);
	// The driver reports programs that do not compile and answers -1.
	const s32 type = services->addHighLevelShaderMaterial(
	    getProgram(vertexProgram), "main", video::EVST_VS_3_0, getProgram(pixelProgram), "main",
	    video::EPST_PS_3_0, player, getBaseMaterial(driver, arguments.getInt(2)), arguments.getInt(3));
	engine->setReturnValueInt(type);
}

void orvSetShaderConstant(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	video::IMaterialRendererServices* services = player ? player->getMaterialServices() : nullptr;
	if (!services)
		return arguments.log("Your can call orvSetShaderConstant() only during a shader callback.");
	if (arguments.count() != 6)
		return arguments.log("Wrong amount of arguments for orvSetShaderConstant().");
	const s32 shaderType = arguments.getInt(0);
	if (shaderType != VERTEX_SHADER && shaderType != PIXEL_SHADER)
		return arguments.log("Invalid shader type set for orvSetShaderConstant().");
	const core::stringc name = arguments.getString(1);
	const f32 values[4] = {arguments.getFloat(2), arguments.getFloat(3), arguments.getFloat(4),
	                       arguments.getFloat(5)};
	if (shaderType == VERTEX_SHADER)
		services->setVertexShaderConstant(name.c_str(), values, 4);
	else
		services->setPixelShaderConstant(name.c_str(), values, 4);
}
} // namespace

void registerShaderScriptFunctions(IScriptEngine* engine)
{
	engine->registerFunction(&orvCreateMaterialImpl, "orvCreateMaterialImpl");
	engine->registerFunction(&orvSetShaderConstant, "orvSetShaderConstant");
}
