/*
 * Keeps an ordered set of typed properties and moves them between memory, the binary record and
 * the attribute form. The array owns heap copies, and each copy holds its own reference on its
 * action list and texture, taken when it is added and given back on release. A property's kind
 * selects which value field counts, so the switches for reading and writing must agree on it.
 * Attributes only refresh properties that already exist, so the set must be filled from a record,
 * a copy or single additions first.
 */
#include "scripting/CExtensionScriptProperties.h"

#include <EAttributes.h>
#include <IAttributes.h>
#include <ITexture.h>
#include <cstdlib>

#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "behaviours/CVindelBehaviour.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
//! The kind and the name's length: no property record is shorter.
const u32 SMALLEST_PROPERTY_RECORD = 8;
//! Node ids below this are never given out; the node selector reads such numbers as no node.
const s32 FIRST_NODE_ID = 10;
} // namespace

CExtensionScriptProperties::~CExtensionScriptProperties()
{
	clear();
}

SExtensionScriptProperty* CExtensionScriptProperties::get(u32 index) const
{
	return index < Properties.size() ? Properties[index] : nullptr;
}

// The struct copy duplicates the raw pointers, so the new owner must grab both objects; otherwise
// release would drop references that belong to the caller.
SExtensionScriptProperty* CExtensionScriptProperties::add(const SExtensionScriptProperty& property)
{
	SExtensionScriptProperty* copy = new SExtensionScriptProperty(property);
	if (copy->Actions)
		copy->Actions->grab();
	if (copy->Texture)
		copy->Texture->grab();
	Properties.push_back(copy);
	return copy;
}

// Counterpart of the grabs made when adding. The caller must remove or overwrite the array entry,
// which dangles afterwards.
void CExtensionScriptProperties::release(SExtensionScriptProperty* property)
{
	if (property->Actions)
		property->Actions->drop();
	if (property->Texture)
		property->Texture->drop();
	delete property;
}

void CExtensionScriptProperties::clear()
{
	for (u32 i = 0; i < Properties.size(); ++i)
		release(Properties[i]);
	Properties.clear();
}

void CExtensionScriptProperties::copyFrom(const CExtensionScriptProperties& other)
{
	// Copying onto itself would clear the source before anything was read from it.
	if (&other == this)
		return;
	clear();
	for (u32 i = 0; i < other.Properties.size(); ++i)
	{
		SExtensionScriptProperty* copy = add(*other.Properties[i]);
		// A clone runs lists of its own: the shared list is swapped for a deep copy.
		IOrvActionHandler* list = CVindelBehaviour::cloneActionList(copy->Actions);
		CVindelBehaviour::setActionList(copy->Actions, list);
		// The slot has been given the clone, so the reference from creating it is no longer
		// needed.
		if (list)
			list->drop();
	}
}

// ---------------------------------------------------------------- record

void CExtensionScriptProperties::readRecord(CVindelDeserializer* reader)
{
	// Done before any check, so a missing reader or a refused count leaves the set empty rather
	// than with old properties.
	clear();
	if (!reader)
		return;
	const s32 count = reader->readS32();
	// The count comes from the file and is tested against the smallest record size before the loop
	// relies on it.
	if (count < 1 || !reader->checkCount(count, SMALLEST_PROPERTY_RECORD))
		return;
	for (s32 i = 0; i < count; ++i)
	{
		// A new object each round, so no value or pointer carries over from the record before.
		SExtensionScriptProperty property;
		property.Kind = reader->readS32();
		reader->readString(property.Name);
		readValue(reader, property);
		// The list took its own references while reading; the copy added takes more.
		add(property);
		if (property.Actions)
			property.Actions->drop();
	}
}

// Which value follows depends on the kind alone, so the kind must have been read already.
void CExtensionScriptProperties::readValue(CVindelDeserializer* reader, SExtensionScriptProperty& property)
{
	switch (property.Kind)
	{
	case EESPK_FLOAT:
		property.FloatValue = reader->readF32();
		break;
	case EESPK_STRING:
		reader->readString(property.StringValue);
		break;
	case EESPK_VECTOR:
		property.VectorValue = reader->readVector3();
		break;
	case EESPK_TEXTURE:
		// Treated as borrowed: the caller drops the list after adding the property but not the
		// texture, whose reference is the one the added copy takes.
		property.Texture = reader->readTexture();
		break;
	case EESPK_ACTION_LIST:
		CVindelBehaviour::readActionListSlot(reader, property.Actions);
		break;
	default:
		// Integers, booleans, colours and node ids share this form. An unknown kind is also read
		// as one integer, matching what the writer stores for it.
		property.IntValue = reader->readS32();
		break;
	}
}

// Writes the count, then kind, name and value for each property, the order in which the reader
// takes them.
void CExtensionScriptProperties::writeRecord(CVindelSerializer* writer) const
{
	if (!writer)
		return;
	writer->writeS32(s32(Properties.size()));
	for (u32 i = 0; i < Properties.size(); ++i)
	{
		writer->writeS32(Properties[i]->Kind);
		writer->writeString(Properties[i]->Name);
		writeValue(writer, *Properties[i]);
	}
}

// Must mirror the reading switch case by case; a value stored in another form would shift
// everything after it.
void CExtensionScriptProperties::writeValue(CVindelSerializer* writer,
                                            const SExtensionScriptProperty& property)
{
	switch (property.Kind)
	{
	case EESPK_FLOAT:
		writer->writeF32(property.FloatValue);
		break;
	case EESPK_STRING:
		writer->writeString(property.StringValue);
		break;
	case EESPK_VECTOR:
		writer->writeVector3(property.VectorValue);
		break;
	case EESPK_TEXTURE:
		writer->writeTexture(property.Texture);
		break;
	case EESPK_ACTION_LIST:
		CVindelBehaviour::writeActionListSlot(writer, property.Actions);
		break;
	default:
		writer->writeS32(property.IntValue);
		break;
	}
}

// ---------------------------------------------------------------- attributes

void CExtensionScriptProperties::serializeAttributes(io::IAttributes* out) const
{
	if (!out)
		return;
	for (u32 i = 0; i < Properties.size(); ++i)
	{
		const SExtensionScriptProperty& property = *Properties[i];
		const c8* name = property.Name.c_str();
		switch (property.Kind)
		{
		case EESPK_FLOAT:
			out->addFloat(name, property.FloatValue);
			break;
		case EESPK_STRING:
			out->addString(name, property.StringValue.c_str());
			break;
		case EESPK_BOOL:
			out->addBool(name, property.IntValue != 0);
			break;
		case EESPK_COLOR:
			// The integer holds the packed 32-bit colour; the cast changes its type but not its
			// bits.
			out->addColor(name, video::SColor(u32(property.IntValue)));
			break;
		case EESPK_VECTOR:
			out->addVector3d(name, property.VectorValue);
			break;
		case EESPK_TEXTURE:
			out->addTexture(name, property.Texture);
			break;
		case EESPK_ACTION_LIST:
			addOrvActionListAttribute(out, name, property.Actions);
			break;
		default:
			// Node ids end up here too and are stored as plain integers.
			out->addInt(name, property.IntValue);
			break;
		}
	}
}

// The kind held in memory decides how an attribute is read, so kinds and names stay as they were.
// A property whose attribute is absent keeps its value.
void CExtensionScriptProperties::deserializeAttributes(io::IAttributes* in)
{
	if (!in)
		return;
	for (u32 i = 0; i < Properties.size(); ++i)
		if (in->existsAttribute(Properties[i]->Name.c_str()))
			readAttribute(in, *Properties[i]);
}

void CExtensionScriptProperties::readAttribute(io::IAttributes* in, SExtensionScriptProperty& property)
{
	const c8* name = property.Name.c_str();
	switch (property.Kind)
	{
	case EESPK_FLOAT:
		property.FloatValue = in->getAttributeAsFloat(name);
		break;
	case EESPK_STRING:
		property.StringValue = in->getAttributeAsString(name);
		break;
	case EESPK_BOOL:
		property.IntValue = in->getAttributeAsBool(name) ? 1 : 0;
		break;
	case EESPK_COLOR:
		property.IntValue = s32(in->getAttributeAsColor(name).color);
		break;
	case EESPK_VECTOR:
		property.VectorValue = in->getAttributeAsVector3d(name);
		break;
	case EESPK_TEXTURE:
	{
		// The new texture is grabbed before the old one is dropped, because both may be the same
		// object and the drop could otherwise destroy it.
		video::ITexture* texture = in->getAttributeAsTexture(name);
		if (texture)
			texture->grab();
		if (property.Texture)
			property.Texture->drop();
		property.Texture = texture;
		break;
	}
	case EESPK_SCENE_NODE:
		readNodeAttribute(in, property);
		break;
	case EESPK_ACTION_LIST:
		readOrvActionListAttribute(in, name, property.Actions);
		break;
	default:
		property.IntValue = in->getAttributeAsInt(name);
		break;
	}
}

// Read as text because an integer read could not tell an empty field from 0. "25" selects node 25;
// "", "5" and "-1" give -1; "abc" and "0" both convert to 0 without being empty, so the old id
// stays.
void CExtensionScriptProperties::readNodeAttribute(io::IAttributes* in, SExtensionScriptProperty& property)
{
	const core::stringc text = in->getAttributeAsString(property.Name.c_str());
	const s32 number = std::atoi(text.c_str());
	if (number >= FIRST_NODE_ID)
		property.IntValue = number;
	else if (text.empty() || number != 0)
		property.IntValue = -1;
}

// ---------------------------------------------------------------- references

void CExtensionScriptProperties::remapReferencedNodeId(s32 oldId, s32 newId)
{
	// Ids are held directly in node properties and may also sit inside actions, so lists are
	// passed the same change. Other integer properties are left alone even when their number
	// equals the old id.
	for (u32 i = 0; i < Properties.size(); ++i)
	{
		SExtensionScriptProperty& property = *Properties[i];
		if (property.Kind == EESPK_SCENE_NODE && property.IntValue == oldId)
			property.IntValue = newId;
		else if (property.Kind == EESPK_ACTION_LIST && property.Actions)
			property.Actions->remapReferencedNodeId(oldId, newId);
	}
}

// Asks the lists in property order and stops at the first match, so an action in an earlier
// property hides one of the same type in a later one. The result is null when no list has one.
IOrvAction* CExtensionScriptProperties::findActionByType(s32 actionType) const
{
	for (u32 i = 0; i < Properties.size(); ++i)
	{
		const SExtensionScriptProperty& property = *Properties[i];
		if (property.Kind != EESPK_ACTION_LIST || !property.Actions)
			continue;
		if (IOrvAction* action = property.Actions->findActionByType(actionType))
			return action;
	}
	return nullptr;
}
