#include "scripting/ScriptNodeProperties.h"

#include <cstring>
#include <typeinfo>

#include <irrlicht.h>

#include "nodes/CVindelDummyTransformationSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "scripting/CScriptArguments.h"
#include "scripting/IScriptEngine.h"
#include "scripting/ScriptAttributeResults.h"

using namespace irr;

namespace
{
//! The common attributes in the order the engine's scene node writes them.
enum ECommonProperty
{
	ECP_NAME = 0,
	ECP_ID,
	ECP_POSITION,
	ECP_ROTATION,
	ECP_SCALE,
	ECP_VISIBLE,
	ECP_AUTOMATIC_CULLING,
	ECP_DEBUG_DATA_VISIBLE,
	ECP_IS_DEBUG_OBJECT,
	ECP_COUNT
};

const c8* const COMMON_NAMES[ECP_COUNT] = {"Name",         "Id",      "Position",         "Rotation",
                                           "Scale",        "Visible", "AutomaticCulling", "DebugDataVisible",
                                           "IsDebugObject"};
const io::E_ATTRIBUTE_TYPE COMMON_KINDS[ECP_COUNT] = {io::EAT_STRING,   io::EAT_INT,      io::EAT_VECTOR3D,
                                                      io::EAT_VECTOR3D, io::EAT_VECTOR3D, io::EAT_BOOL,
                                                      io::EAT_INT,      io::EAT_INT,      io::EAT_BOOL};

//! The fields the engine's scene node writes as they are; it keeps them to itself.
class CNodeFields : public scene::ISceneNode
{
public:
	static const core::stringc& name(const ISceneNode* node) { return node->*(&CNodeFields::Name); }
	static s32 id(const ISceneNode* node) { return node->*(&CNodeFields::ID); }
	static bool visible(const ISceneNode* node) { return node->*(&CNodeFields::IsVisible); }
	static void setVisibleFlag(ISceneNode* node, bool visible) { node->*(&CNodeFields::IsVisible) = visible; }
	static u32 culling(const ISceneNode* node) { return node->*(&CNodeFields::AutomaticCullingState); }
	static u32 debugData(const ISceneNode* node) { return node->*(&CNodeFields::DebugDataVisible); }
	static bool debugObject(const ISceneNode* node) { return node->*(&CNodeFields::IsDebugObject); }
};

bool isSameVector(const core::vector3df& a, const core::vector3df& b)
{
	return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

s32 findCommonProperty(const c8* name)
{
	for (s32 i = 0; i < ECP_COUNT; ++i)
		if (strcmp(name, COMMON_NAMES[i]) == 0)
			return i;
	return -1;
}

//! Whether attribute index of the list holds what the node would give for that common property.
bool holdsCommonValue(io::IAttributes* attributes, s32 index, const scene::ISceneNode* node)
{
	switch (index)
	{
	case ECP_NAME:
		return attributes->getAttributeAsString(index) == CNodeFields::name(node);
	case ECP_ID:
		return attributes->getAttributeAsInt(index) == CNodeFields::id(node);
	case ECP_POSITION:
		return isSameVector(attributes->getAttributeAsVector3d(index), node->getPosition());
	case ECP_ROTATION:
		return isSameVector(attributes->getAttributeAsVector3d(index), node->getRotation());
	case ECP_SCALE:
		return isSameVector(attributes->getAttributeAsVector3d(index), node->getScale());
	case ECP_VISIBLE:
		return attributes->getAttributeAsBool(index) == CNodeFields::visible(node);
	case ECP_AUTOMATIC_CULLING:
		return attributes->getAttributeAsInt(index) == s32(CNodeFields::culling(node));
	case ECP_DEBUG_DATA_VISIBLE:
		return attributes->getAttributeAsInt(index) == s32(CNodeFields::debugData(node));
	default:
		return attributes->getAttributeAsBool(index) == CNodeFields::debugObject(node);
	}
}

//! Whether the node's list begins with the common attributes, by name, kind and value.
bool beginsWithCommonAttributes(io::IAttributes* attributes, const scene::ISceneNode* node)
{
	if (attributes->getAttributeCount() < ECP_COUNT)
		return false;
	for (s32 i = 0; i < ECP_COUNT; ++i)
	{
		const c8* name = attributes->getAttributeName(i);
		if (!name || strcmp(name, COMMON_NAMES[i]) != 0 ||
		    attributes->getAttributeType(i) != COMMON_KINDS[i] || !holdsCommonValue(attributes, i, node))
			return false;
	}
	return true;
}

struct SClassVerdict
{
	const std::type_info* Class;
	bool WritesCommonFirst;
};

//! What was found for each node class examined so far; classes are few and never go away.
core::array<SClassVerdict>& getClassVerdicts()
{
	static core::array<SClassVerdict> verdicts;
	return verdicts;
}

bool writesCommonAttributesFirst(IScriptEngine* engine, scene::ISceneNode* node)
{
	const std::type_info* nodeClass = &typeid(*node);
	core::array<SClassVerdict>& verdicts = getClassVerdicts();
	for (u32 i = 0; i < verdicts.size(); ++i)
		if (verdicts[i].Class == nodeClass)
			return verdicts[i].WritesCommonFirst;
	io::IAttributes* attributes = createNodeAttributes(engine, node);
	if (!attributes)
		return false;
	const SClassVerdict verdict = {nodeClass, beginsWithCommonAttributes(attributes, node)};
	attributes->drop();
	verdicts.push_back(verdict);
	return verdict.WritesCommonFirst;
}

//! The low 8 bits of an argument, as an 8-bit colour channel takes it.
u32 getChannel(const CScriptArguments& arguments, u32 index)
{
	return u32(arguments.getInt(index)) & 0xFF;
}

void setAttributeFromArguments(io::IAttributes* attributes, s32 index, const CScriptArguments& arguments)
{
	const io::E_ATTRIBUTE_TYPE type = attributes->getAttributeType(index);
	if (arguments.count() == 5 && type == io::EAT_VECTOR3D)
		attributes->setAttribute(
		    index, core::vector3df(arguments.getFloat(2), arguments.getFloat(3), arguments.getFloat(4)));
	else if (arguments.count() == 5 && type == io::EAT_COLORF)
		attributes->setAttribute(index,
		                         video::SColorf(arguments.getFloat(2) / 255.f, arguments.getFloat(3) / 255.f,
		                                        arguments.getFloat(4) / 255.f, 1.f));
	else if (arguments.count() == 5 && type == io::EAT_COLOR)
		attributes->setAttribute(index, video::SColor(255, getChannel(arguments, 2), getChannel(arguments, 3),
		                                              getChannel(arguments, 4)));
	else
		attributes->setAttribute(index, arguments.getString(2).c_str());
}

//! Whether reading the node's whole list back changes nothing but the common attributes, with
//! Visible taken as the flag itself: the class reads back the engine's scene node attributes and
//! plain fields of its own, in exactly this class (a subclass may read more).
bool readsBackOnlyCommonAttributes(scene::ISceneNode* node)
{
	const std::type_info& nodeClass = typeid(*node);
	return nodeClass == typeid(CVindelMeshSceneNode) ||
	       nodeClass == typeid(CVindelDummyTransformationSceneNode);
}

void returnVector(IScriptEngine* engine, const core::vector3df& vector)
{
	engine->setReturnValueVector3d(vector.X, vector.Y, vector.Z);
}
} // namespace

io::IAttributes* createNodeAttributes(IScriptEngine* engine, scene::ISceneNode* node)
{
	IrrlichtDevice* device = engine->getDevice();
	if (!device)
		return nullptr;
	io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes(device->getVideoDriver());
	node->serializeAttributes(attributes);
	return attributes;
}

bool returnNodePropertyFromAttributes(IScriptEngine* engine, scene::ISceneNode* node, const c8* name)
{
	io::IAttributes* attributes = createNodeAttributes(engine, node);
	if (!attributes)
		return false;
	const s32 index = attributes->findAttribute(name);
	if (index >= 0)
		returnAttributeValue(engine, attributes, index);
	attributes->drop();
	return index >= 0;
}

bool returnCommonNodeProperty(IScriptEngine* engine, scene::ISceneNode* node, const c8* name)
{
	const s32 property = findCommonProperty(name);
	// Without a device the list path answers nothing, and so does this one.
	if (property < 0 || !engine->getDevice() || !writesCommonAttributesFirst(engine, node))
		return false;
	switch (property)
	{
	case ECP_NAME:
		engine->setReturnValueString(CNodeFields::name(node).c_str());
		break;
	case ECP_ID:
		engine->setReturnValueInt(CNodeFields::id(node));
		break;
	case ECP_POSITION:
		returnVector(engine, node->getPosition());
		break;
	case ECP_ROTATION:
		returnVector(engine, node->getRotation());
		break;
	case ECP_SCALE:
		returnVector(engine, node->getScale());
		break;
	case ECP_VISIBLE:
		engine->setReturnValueBool(CNodeFields::visible(node));
		break;
	case ECP_AUTOMATIC_CULLING:
		engine->setReturnValueInt(s32(CNodeFields::culling(node)));
		break;
	case ECP_DEBUG_DATA_VISIBLE:
		engine->setReturnValueInt(s32(CNodeFields::debugData(node)));
		break;
	default:
		engine->setReturnValueBool(CNodeFields::debugObject(node));
		break;
	}
	return true;
}

bool setNodePropertyFromAttributes(IScriptEngine* engine, scene::ISceneNode* node, const c8* name,
                                   const CScriptArguments& arguments)
{
	io::IAttributes* attributes = createNodeAttributes(engine, node);
	if (!attributes)
		return false;
	const s32 index = attributes->findAttribute(name);
	if (index >= 0)
	{
		setAttributeFromArguments(attributes, index, arguments);
		node->deserializeAttributes(attributes);
	}
	attributes->drop();
	return index >= 0;
}

bool setCommonNodeProperty(scene::ISceneNode* node, const c8* name, const CScriptArguments& arguments)
{
	const s32 property = findCommonProperty(name);
	const bool numbers = arguments.count() == 5;
	const bool vector = property == ECP_POSITION || property == ECP_ROTATION || property == ECP_SCALE;
	// A boolean's text is "true" or "false", which the list's flag reads as the boolean itself.
	const bool flag = property == ECP_VISIBLE && arguments.type(2) == io::EAT_BOOL;
	if (!(vector && numbers) && !flag)
		return false;
	if (!readsBackOnlyCommonAttributes(node))
		return false;
	// Reading the list back sets all three transformation parts, the flag as a field, then the
	// absolute transformation; the parts not named get the values they already have.
	if (flag)
	{
		CNodeFields::setVisibleFlag(node, arguments.getBool(2));
	}
	else
	{
		const core::vector3df value(arguments.getFloat(2), arguments.getFloat(3), arguments.getFloat(4));
		if (property == ECP_POSITION)
			node->setPosition(value);
		else if (property == ECP_ROTATION)
			node->setRotation(value);
		else
			node->setScale(value);
	}
	node->updateAbsolutePosition();
	return true;
}
