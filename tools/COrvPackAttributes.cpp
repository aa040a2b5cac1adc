/*
 * Writes JSON values into typed engine attributes, where the type of the attribute already present
 * decides how the JSON is read. setValue sends plain values and colours straight through the
 * reader, and hands enumerations, textures and number arrays to helpers with checks of their own.
 * The attribute therefore has to exist beforehand; addLike creates one by copying type and value
 * from another set. A false result means the value was refused, and the reports made here carry
 * the JSON path. The key functions choose which members of a description count as attributes.
 */
#include "tools/COrvPackAttributes.h"

#include <IAttributes.h>

#include <cctype>

#include "tools/COrvPackEmbeddedFiles.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackReporter.h"

using namespace irr;

namespace
{
//! Count of numbers the array forms of the kinds take; 0 for kinds given otherwise.
u32 getNumberCount(io::E_ATTRIBUTE_TYPE type)
{
	// These counts also bound the local buffers: setNumbers has room for 16 values and
	// setWholeNumbers for 4, so a larger count here needs a larger buffer there.
	switch (type)
	{
	case io::EAT_VECTOR2D:
	case io::EAT_POSITION2D:
	case io::EAT_DIMENSION2D:
		return 2;
	case io::EAT_VECTOR3D:
		return 3;
	case io::EAT_QUATERNION:
	case io::EAT_RECT:
		return 4;
	case io::EAT_BBOX:
		return 6;
	case io::EAT_MATRIX:
		return 16;
	default:
		return 0;
	}
}

std::string listLiterals(const core::array<core::stringc>& literals)
{
	std::string text;
	for (u32 i = 0; i < literals.size(); ++i)
		text += std::string(i ? ", " : "") + "\"" + literals[i].c_str() + "\"";
	return text;
}
} // namespace

COrvPackAttributes::COrvPackAttributes(COrvPackJsonReader& reader, const COrvPackEmbeddedFiles& files)
    : Reader(reader), Files(files)
{
}

bool COrvPackAttributes::setValue(io::IAttributes* attributes, const c8* name, const OrvPackJson& value,
                                  const std::string& path)
{
	const io::E_ATTRIBUTE_TYPE type = attributes->getAttributeType(name);
	switch (type)
	{
	case io::EAT_INT:
	{
		// Read into a local first, here and in the cases below, so that a refused value leaves the
		// attribute as it was.
		s32 number = 0;
		if (!Reader.readS32(value, path, number))
			return false;
		attributes->setAttribute(name, number);
		return true;
	}
	case io::EAT_FLOAT:
	{
		f32 number = 0.f;
		if (!Reader.readF32(value, path, number))
			return false;
		attributes->setAttribute(name, number);
		return true;
	}
	case io::EAT_BOOL:
	{
		bool flag = false;
		if (!Reader.readBool(value, path, flag))
			return false;
		attributes->setAttribute(name, flag);
		return true;
	}
	case io::EAT_STRING:
	{
		std::string text;
		if (!Reader.readString(value, path, text))
			return false;
		attributes->setAttribute(name, text.c_str());
		return true;
	}
	case io::EAT_COLOR:
	{
		video::SColor color;
		if (!Reader.readColor(value, path, color))
			return false;
		attributes->setAttribute(name, color);
		return true;
	}
	case io::EAT_COLORF:
	{
		video::SColorf color;
		if (!Reader.readColorf(value, path, color))
			return false;
		attributes->setAttribute(name, color);
		return true;
	}
	case io::EAT_ENUM:
		return setEnumeration(attributes, name, value, path);
	case io::EAT_TEXTURE:
		return setTexture(attributes, name, value, path);
	// These kinds hold integers and must be caught before the default case. Their counts are not
	// zero, so they would otherwise reach setNumbers, whose last branch would treat them as a
	// matrix.
	case io::EAT_POSITION2D:
	case io::EAT_DIMENSION2D:
	case io::EAT_RECT:
		return setWholeNumbers(attributes, name, type, value, path);
	default:
		// A count of zero marks a kind that has no array form and no case above, which is refused.
		if (getNumberCount(type))
			return setNumbers(attributes, name, type, value, path);
		return Reader.getReporter().fail(path, "is an attribute of a kind a scene description cannot give");
	}
}

// The value is copied along with the type, so the new attribute starts out equal to the source's
// until setValue replaces it. A kind without a case adds nothing and returns false, which the
// caller has to report.
bool COrvPackAttributes::addLike(io::IAttributes* target, io::IAttributes* source, const c8* name)
{
	switch (source->getAttributeType(name))
	{
	case io::EAT_INT:
		target->addInt(name, source->getAttributeAsInt(name));
		return true;
	case io::EAT_FLOAT:
		target->addFloat(name, source->getAttributeAsFloat(name));
		return true;
	case io::EAT_STRING:
		target->addString(name, source->getAttributeAsString(name).c_str());
		return true;
	case io::EAT_BOOL:
		target->addBool(name, source->getAttributeAsBool(name));
		return true;
	case io::EAT_COLOR:
		target->addColor(name, source->getAttributeAsColor(name));
		return true;
	case io::EAT_COLORF:
		target->addColorf(name, source->getAttributeAsColorf(name));
		return true;
	case io::EAT_VECTOR3D:
		target->addVector3d(name, source->getAttributeAsVector3d(name));
		return true;
	case io::EAT_VECTOR2D:
		target->addVector2d(name, source->getAttributeAsVector2d(name));
		return true;
	case io::EAT_POSITION2D:
		target->addPosition2d(name, source->getAttributeAsPosition2d(name));
		return true;
	case io::EAT_RECT:
		target->addRect(name, source->getAttributeAsRect(name));
		return true;
	case io::EAT_DIMENSION2D:
		target->addDimension2d(name, source->getAttributeAsDimension2d(name));
		return true;
	case io::EAT_MATRIX:
		target->addMatrix(name, source->getAttributeAsMatrix(name));
		return true;
	case io::EAT_QUATERNION:
		target->addQuaternion(name, source->getAttributeAsQuaternion(name));
		return true;
	case io::EAT_BBOX:
		target->addBox3d(name, source->getAttributeAsBox3d(name));
		return true;
	case io::EAT_TEXTURE:
		target->addTexture(name, source->getAttributeAsTexture(name));
		return true;
	case io::EAT_ENUM:
	{
		core::array<core::stringc> literals;
		source->getAttributeEnumerationLiteralsOfEnumeration(name, literals);
		// The pointers lead into the strings held by literals, so that array must stay unchanged
		// and alive until addEnum returns.
		core::array<const c8*> pointers;
		for (u32 i = 0; i < literals.size(); ++i)
			pointers.push_back(literals[i].c_str());
		// addEnum receives no count; the closing null marks the end of the list.
		pointers.push_back(nullptr);
		// The enumeration keeps copies of the literals.
		target->addEnum(name, source->getAttributeAsString(name).c_str(), pointers.const_pointer());
		return true;
	}
	default:
		return false;
	}
}

bool COrvPackAttributes::setEnumeration(io::IAttributes* attributes, const c8* name, const OrvPackJson& value,
                                        const std::string& path)
{
	std::string text;
	if (!Reader.readString(value, path, text))
		return false;
	// The literals come from the attribute itself, and the match is exact, including case.
	// Checking before setting lets a misspelt value be reported together with the valid choices.
	core::array<core::stringc> literals;
	attributes->getAttributeEnumerationLiteralsOfEnumeration(name, literals);
	for (u32 i = 0; i < literals.size(); ++i)
	{
		if (literals[i] == text.c_str())
		{
			attributes->setAttribute(name, text.c_str());
			return true;
		}
	}
	return Reader.getReporter().fail(path,
	                                 "must be one of " + listLiterals(literals) + ", not \"" + text + "\"");
}

bool COrvPackAttributes::setTexture(io::IAttributes* attributes, const c8* name, const OrvPackJson& value,
                                    const std::string& path)
{
	std::string textureName;
	if (!Reader.readString(value, path, textureName))
		return false;
	// An empty name is allowed and means no texture, so it skips the lookup. Any other name must
	// belong to an embedded texture.
	video::ITexture* texture = textureName.empty() ? nullptr : Files.findTexture(textureName);
	if (!textureName.empty() && !texture)
		return Reader.getReporter().fail(path,
		                                 "no texture named \"" + textureName +
		                                     "\" is embedded (list it under \"files\" with kind texture)");
	// By name: the engine's texture attribute takes a new texture only through its text form,
	// which the driver resolves to the texture registered under that name.
	attributes->setAttribute(name, textureName.c_str());
	// Setting by name gives no result, so the attribute is read back. It must hold the very
	// texture found above, or null when the name was empty.
	return attributes->getAttributeAsTexture(name) == texture ||
	       Reader.getReporter().fail(path, "the texture \"" + textureName + "\" could not be set");
}

bool COrvPackAttributes::setNumbers(io::IAttributes* attributes, const c8* name, io::E_ATTRIBUTE_TYPE type,
                                    const OrvPackJson& value, const std::string& path)
{
	// Sized for the matrix, the largest kind; the others fill only the first elements. For
	// example, a vector of three leaves v[3] onwards unset, and its branch below does not read
	// them.
	f32 v[16];
	if (!Reader.readFloats(value, path, v, getNumberCount(type)))
		return false;
	// The order of the numbers is that of the constructors: a quaternion is x, y, z, w, so 0, 0,
	// 0, 1 is no rotation, and a box is its minimum corner followed by its maximum corner.
	if (type == io::EAT_VECTOR2D)
		attributes->setAttribute(name, core::vector2df(v[0], v[1]));
	else if (type == io::EAT_VECTOR3D)
		attributes->setAttribute(name, core::vector3df(v[0], v[1], v[2]));
	else if (type == io::EAT_QUATERNION)
		attributes->setAttribute(name, core::quaternion(v[0], v[1], v[2], v[3]));
	else if (type == io::EAT_BBOX)
		attributes->setAttribute(name, core::aabbox3df(v[0], v[1], v[2], v[3], v[4], v[5]));
	else
	{
		// Only a matrix is left at this point, because setValue sends no other kind here. A new
		// kind with a count in getNumberCount needs its own branch before this one.
		core::matrix4 matrix;
		matrix.setM(v);
		attributes->setAttribute(name, matrix);
	}
	return true;
}

bool COrvPackAttributes::setWholeNumbers(io::IAttributes* attributes, const c8* name,
                                         io::E_ATTRIBUTE_TYPE type, const OrvPackJson& value,
                                         const std::string& path)
{
	const u32 count = getNumberCount(type);
	s32 v[4];
	// The length must match exactly before any element is indexed, so a size given as 640, 480, 1
	// is refused and its third number is not dropped silently.
	if (!value.is_array() || value.size() != count)
		return Reader.getReporter().fail(path,
		                                 "must be an array of " + std::to_string(count) + " whole numbers");
	// Each element gets its own path, so a message points at the faulty number and not at the
	// whole array.
	for (u32 i = 0; i < count; ++i)
		if (!Reader.readS32(value[i], COrvPackReporter::element(path, i), v[i]))
			return false;
	// Positions and rectangles may hold negative numbers. A dimension is unsigned, and casting -1
	// would turn it into 4294967295, so the sign is tested before the cast.
	if (type == io::EAT_POSITION2D)
		attributes->setAttribute(name, core::position2di(v[0], v[1]));
	else if (type == io::EAT_RECT)
		attributes->setAttribute(name, core::rect<s32>(v[0], v[1], v[2], v[3]));
	else if (v[0] < 0 || v[1] < 0)
		return Reader.getReporter().fail(path, "a size cannot be negative");
	else
		attributes->setAttribute(name, core::dimension2du(u32(v[0]), u32(v[1])));
	return true;
}

bool COrvPackAttributes::isAttributeKey(const std::string& key)
{
	// An empty key becomes 0, which is neither a capital nor a digit, so it is not an attribute.
	// The unsigned type keeps bytes above 127 within the range isupper and isdigit accept.
	const unsigned char first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
	return isupper(first) || isdigit(first);
}

std::vector<std::string> COrvPackAttributes::getAttributeKeys(const OrvPackJson& description)
{
	// Keys keep the order in which items() yields them. Other keys are skipped without a report,
	// so a caller that wants to refuse unknown ones has to check for them itself.
	std::vector<std::string> keys;
	for (const auto& item : description.items())
		if (isAttributeKey(item.key()))
			keys.push_back(item.key());
	return keys;
}
