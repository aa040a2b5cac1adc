#include "scripting/ScriptFunctions.h"

#include <irrlicht.h>

#include "scripting/CScriptArguments.h"
#include "scripting/ScriptAttributeResults.h"
#include "scripting/ScriptNodeArguments.h"

using namespace irr;

// Material properties are the attributes of the engine's material description: reading builds
// the description of one material, writing builds it, changes one attribute and writes the whole
// description back.

namespace
{
const c8* const TYPE_PROPERTY = "Type";

video::IVideoDriver* getDriver(IScriptEngine* engine)
{
	IrrlichtDevice* device = engine->getDevice();
	return device ? device->getVideoDriver() : nullptr;
}

void orvGetSceneNodeMaterialCount(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
	{
		arguments.log("Could not get material count, wrong amount of parameters.");
		return engine->setReturnValueInt(0);
	}
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
	{
		arguments.log("Could not get material count, provided scene node is invalid.");
		return engine->setReturnValueInt(0);
	}
	engine->setReturnValueInt(s32(node->getMaterialCount()));
}

//! Borrowed; the node of argument 0 when its material (argument 1) exists; none after logging
//! "Could not <verb> material property, ..." for a wrong count, an invalid node or index.
scene::ISceneNode* getMaterialNode(IScriptEngine* engine, const CScriptArguments& arguments, u32 count,
                                   const c8* verb)
{
	const core::stringc start = core::stringc("Could not ") + verb + " material property, ";
	if (arguments.count() != count)
	{
		arguments.log((start + "wrong amount of parameters.").c_str());
		return nullptr;
	}
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
	{
		arguments.log((start + "provided scene node is invalid.").c_str());
		return nullptr;
	}
	const s32 index = arguments.getInt(1);
	if (index < 0 || index >= s32(node->getMaterialCount()))
	{
		arguments.log((start + "invalid material index.").c_str());
		return nullptr;
	}
	return node;
}

void orvGetSceneNodeMaterialProperty(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneNode* node = getMaterialNode(engine, arguments, 3, "get");
	video::IVideoDriver* driver = getDriver(engine);
	if (!node || !driver)
		return engine->setReturnValueBool(false);
	io::IAttributes* attributes =
	    driver->createAttributesFromMaterial(node->getMaterial(u32(arguments.getInt(1))));
	if (!attributes)
		return engine->setReturnValueBool(false);
	const s32 index = attributes->findAttribute(arguments.getString(2).c_str());
	if (index < 0)
		engine->setReturnValueBool(false);
	else
		returnAttributeValue(engine, attributes, index);
	attributes->drop();
}

//! The material type after "Type" was written. The engine reads the type by renderer name only,
//! so a type number (what orvCreateMaterial gives) would become the solid type: a number that
//! names a renderer is taken as it is.
video::E_MATERIAL_TYPE chooseWrittenType(video::IVideoDriver* driver, const CScriptArguments& arguments,
                                         video::E_MATERIAL_TYPE byName)
{
	const s32 number = arguments.getInt(3);
	if (arguments.type(3) == io::EAT_INT && number >= 0 && u32(number) < driver->getMaterialRendererCount())
		return video::E_MATERIAL_TYPE(number);
	return byName;
}

void orvSetSceneNodeMaterialProperty(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneNode* node = getMaterialNode(engine, arguments, 4, "set");
	video::IVideoDriver* driver = getDriver(engine);
	if (!node || !driver)
		return;
	video::SMaterial& material = node->getMaterial(u32(arguments.getInt(1)));
	io::IAttributes* attributes = driver->createAttributesFromMaterial(material);
	if (!attributes)
		return;
	const core::stringc name = arguments.getString(2);
	const s32 index = attributes->findAttribute(name.c_str());
	if (index >= 0)
	{
		const video::E_MATERIAL_TYPE type = material.MaterialType;
		attributes->setAttribute(index, arguments.getString(3).c_str());
		driver->fillMaterialStructureFromAttributes(material, attributes);
		// Shader materials have no renderer name: read back by name, writing any other property
		// would turn them into another renderer's type.
		material.MaterialType =
		    name == TYPE_PROPERTY ? chooseWrittenType(driver, arguments, material.MaterialType) : type;
	}
	attributes->drop();
}

void orvLoadTexture(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
		return arguments.log("Could not load texture, wrong amount of parameters.");
	video::IVideoDriver* driver = getDriver(engine);
	// The driver reuses a texture already loaded under the name and reports files it cannot load.
	video::ITexture* texture = driver ? driver->getTexture(arguments.getString(0).c_str()) : nullptr;
	if (texture)
		engine->setReturnValueString(texture->getName().getPath().c_str());
	else
		engine->setReturnValueBool(false);
}
} // namespace

void registerMaterialScriptFunctions(IScriptEngine* engine)
{
	engine->registerFunction(&orvGetSceneNodeMaterialCount, "orvGetSceneNodeMaterialCount");
	engine->registerFunction(&orvGetSceneNodeMaterialProperty, "orvGetSceneNodeMaterialProperty");
	engine->registerFunction(&orvSetSceneNodeMaterialProperty, "orvSetSceneNodeMaterialProperty");
	engine->registerFunction(&orvLoadTexture, "orvLoadTexture");
}
