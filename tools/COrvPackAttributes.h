#ifndef C_ORV_PACK_ATTRIBUTES_H_INCLUDED
#define C_ORV_PACK_ATTRIBUTES_H_INCLUDED

#include <EAttributes.h>
#include <irrTypes.h>

#include <string>
#include <vector>

#include "tools/OrvPackJson.h"

namespace irr
{
namespace io
{
class IAttributes;
}
} // namespace irr
class COrvPackEmbeddedFiles;
class COrvPackJsonReader;

//! Sets engine attributes from the JSON values of the scene description. The attribute set an
//! object serializes says which names exist and what kind of value each holds; the JSON value is
//! converted to that kind, so that the description's vocabulary is the classes' own attribute
//! names and their types are checked where they are written.
//!
//! Kinds and their JSON: whole numbers, numbers, strings, true/false; an enumeration takes one of
//! its literals; colours as COrvPackJsonReader reads them; 2D and 3D vectors, positions and sizes,
//! rectangles (4), quaternions (4: X, Y, Z, W), boxes (6: minimum then maximum) and matrices (16)
//! as arrays of numbers; a texture by the name of an embedded texture, or "" for none.
class COrvPackAttributes
{
public:
	COrvPackAttributes(COrvPackJsonReader& reader, const COrvPackEmbeddedFiles& files);

	//! Overwrites the existing attribute name of attributes with value. False, reported at path,
	//! for a value of the wrong kind, a literal the enumeration does not have, a texture that is not
	//! embedded, or an attribute of a kind a description cannot give.
	bool setValue(irr::io::IAttributes* attributes, const irr::c8* name, const OrvPackJson& value,
	              const std::string& path);

	//! Adds to target an attribute called name of the kind it has in source, with source's value
	//! (an enumeration with source's literals). False for kinds a description cannot give.
	static bool addLike(irr::io::IAttributes* target, irr::io::IAttributes* source, const irr::c8* name);
	//! Whether a key of a description names an attribute: attribute names begin with a capital or
	//! a digit ("3DRadius"); the keys of the structure around them are lower case.
	static bool isAttributeKey(const std::string& key);
	//! The attribute keys of a description, in its order.
	static std::vector<std::string> getAttributeKeys(const OrvPackJson& description);

private:
	bool setEnumeration(irr::io::IAttributes* attributes, const irr::c8* name, const OrvPackJson& value,
	                    const std::string& path);
	bool setTexture(irr::io::IAttributes* attributes, const irr::c8* name, const OrvPackJson& value,
	                const std::string& path);
	bool setNumbers(irr::io::IAttributes* attributes, const irr::c8* name, irr::io::E_ATTRIBUTE_TYPE type,
	                const OrvPackJson& value, const std::string& path);
	bool setWholeNumbers(irr::io::IAttributes* attributes, const irr::c8* name,
	                     irr::io::E_ATTRIBUTE_TYPE type, const OrvPackJson& value, const std::string& path);

	COrvPackJsonReader& Reader;
	const COrvPackEmbeddedFiles& Files;
};

#endif
