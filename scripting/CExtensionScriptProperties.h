#ifndef C_EXTENSION_SCRIPT_PROPERTIES_H_INCLUDED
#define C_EXTENSION_SCRIPT_PROPERTIES_H_INCLUDED

#include <irrArray.h>

#include "scripting/SExtensionScriptProperty.h"

namespace irr
{
namespace io
{
class IAttributes;
}
} // namespace irr
class IOrvAction;
class CVindelDeserializer;
class CVindelSerializer;

//! The ordered properties of an extension-script behaviour or action, with the parts of their
//! record, attribute form, cloning and node-id fix-up that both share.
class CExtensionScriptProperties
{
public:
	CExtensionScriptProperties() = default;
	~CExtensionScriptProperties();
	CExtensionScriptProperties(const CExtensionScriptProperties&) = delete;
	CExtensionScriptProperties& operator=(const CExtensionScriptProperties&) = delete;

	irr::u32 size() const { return Properties.size(); }
	//! Borrowed; none outside [0, size).
	SExtensionScriptProperty* get(irr::u32 index) const;
	//! Appends a copy of property; the copy takes references of its own on the list and texture.
	//! Borrowed result.
	SExtensionScriptProperty* add(const SExtensionScriptProperty& property);
	void clear();
	//! Replaces every property with a copy of other's: action lists are cloned, textures shared.
	void copyFrom(const CExtensionScriptProperties& other);

	//! The property count and each property; replaces every property held before.
	void readRecord(CVindelDeserializer* reader);
	void writeRecord(CVindelSerializer* writer) const;

	//! One attribute per property under its name, of the attribute kind that fits its kind.
	void serializeAttributes(irr::io::IAttributes* out) const;
	//! Reads the attribute of each property's name back when present; nothing is added or removed.
	void deserializeAttributes(irr::io::IAttributes* in);

	//! Node properties naming oldId name newId; action lists are told the same.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId);
	//! Borrowed; the first action of that type in the action-list properties, in order.
	IOrvAction* findActionByType(irr::s32 actionType) const;

private:
	static void release(SExtensionScriptProperty* property);
	static void readValue(CVindelDeserializer* reader, SExtensionScriptProperty& property);
	static void writeValue(CVindelSerializer* writer, const SExtensionScriptProperty& property);
	static void readAttribute(irr::io::IAttributes* in, SExtensionScriptProperty& property);
	//! The node-selector rule: above 9 is an id; empty or 1 to 9 is none; other text keeps it.
	static void readNodeAttribute(irr::io::IAttributes* in, SExtensionScriptProperty& property);

	irr::core::array<SExtensionScriptProperty*> Properties;
};

#endif
