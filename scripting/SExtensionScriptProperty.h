#ifndef S_EXTENSION_SCRIPT_PROPERTY_H_INCLUDED
#define S_EXTENSION_SCRIPT_PROPERTY_H_INCLUDED

#include <irrString.h>
#include <vector3d.h>

namespace irr
{
namespace video
{
class ITexture;
}
} // namespace irr
class IOrvActionHandler;

//! What a property of an extension script holds, as stored in documents.
enum EEXTENSION_SCRIPT_PROPERTY_KIND
{
	EESPK_INTEGER = 0,
	EESPK_FLOAT = 1,
	EESPK_STRING = 2,
	EESPK_BOOL = 3,
	EESPK_INTEGER_OTHER = 4,
	//! A 32-bit ARGB value in IntValue.
	EESPK_COLOR = 5,
	EESPK_VECTOR = 6,
	EESPK_TEXTURE = 7,
	//! A node id in IntValue, -1 for none.
	EESPK_SCENE_NODE = 8,
	EESPK_ACTION_LIST = 9
};

//! One named property of an extension-script behaviour or action. The list that holds it owns it
//! and keeps one reference on its action list and texture.
struct SExtensionScriptProperty
{
	irr::s32 Kind = EESPK_INTEGER;
	//! The JavaScript property name.
	irr::core::stringc Name;
	irr::core::stringc StringValue;
	irr::core::vector3df VectorValue;
	irr::f32 FloatValue = 0.f;
	//! Integer, bool, colour and node id kinds.
	irr::s32 IntValue = 0;
	IOrvActionHandler* Actions = nullptr;
	irr::video::ITexture* Texture = nullptr;
};

#endif
