/*
 * Converts JSON values to engine types, testing kind and range before the value is converted. A
 * mismatch is reported at the caller's path, mostly through wrong(), and the reporter's result is
 * returned as the result of the read. The vector and colour reads build on readFloats() and
 * parseHexColor() with local storage, so their output changes only on success.
 */
#include "tools/COrvPackJsonReader.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "tools/COrvPackReporter.h"

using namespace irr;

namespace
{
std::string listNames(const std::vector<std::string>& names)
{
	std::string text;
	for (const std::string& name : names)
		text += (text.empty() ? "" : ", ") + name;
	return text;
}

bool isFiniteNumber(const OrvPackJson& value)
{
	return value.is_number() && std::isfinite(value.get<double>());
}
} // namespace

bool COrvPackJsonReader::wrong(const OrvPackJson& value, const std::string& path, const std::string& wanted)
{
	return Reporter.fail(path, "must be " + wanted + ", not " + describe(value));
}

std::string COrvPackJsonReader::describe(const OrvPackJson& value)
{
	if (value.is_object())
		return "an object";
	if (value.is_array())
		return "an array of " + std::to_string(value.size());
	if (value.is_string())
		return "the string " + value.dump();
	if (value.is_boolean())
		return value.get<bool>() ? "true" : "false";
	if (value.is_null())
		return "null";
	// Only numbers are left once the other JSON kinds have been ruled out above.
	return "the number " + value.dump();
}

bool COrvPackJsonReader::expectObject(const OrvPackJson& value, const std::string& path)
{
	return value.is_object() || wrong(value, path, "an object");
}

bool COrvPackJsonReader::expectArray(const OrvPackJson& value, const std::string& path)
{
	return value.is_array() || wrong(value, path, "an array");
}

bool COrvPackJsonReader::checkKeys(const OrvPackJson& object, const std::string& path,
                                   const std::vector<std::string>& known)
{
	for (const auto& item : object.items())
	{
		bool found = false;
		for (const std::string& name : known)
			found = found || item.key() == name;
		if (!found)
			return Reporter.fail(COrvPackReporter::member(path, item.key()),
			                     "unknown key (known here: " + listNames(known) + ")");
	}
	return true;
}

bool COrvPackJsonReader::readString(const OrvPackJson& value, const std::string& path, std::string& out)
{
	if (!value.is_string())
		return wrong(value, path, "a string");
	out = value.get<std::string>();
	return true;
}

bool COrvPackJsonReader::readName(const OrvPackJson& value, const std::string& path, std::string& out)
{
	// The string is stored before it is tested, so an empty one overwrites out although the read
	// then fails.
	if (!readString(value, path, out))
		return false;
	return !out.empty() || Reporter.fail(path, "must not be empty");
}

bool COrvPackJsonReader::readBool(const OrvPackJson& value, const std::string& path, bool& out)
{
	if (!value.is_boolean())
		return wrong(value, path, "true or false");
	out = value.get<bool>();
	return true;
}

bool COrvPackJsonReader::readS32(const OrvPackJson& value, const std::string& path, s32& out)
{
	bool fits = false;
	// Unsigned is asked first because is_number_integer() is true for unsigned values too. Read as
	// s64, 18446744073709551615 would turn into -1 and pass the range test; compared as u64 it is
	// refused.
	if (value.is_number_unsigned())
		fits = value.get<u64>() <= u64(std::numeric_limits<s32>::max());
	else if (value.is_number_integer())
		fits = value.get<s64>() >= std::numeric_limits<s32>::min() &&
		       value.get<s64>() <= std::numeric_limits<s32>::max();
	if (!fits)
		return wrong(value, path, "a whole number from -2147483648 to 2147483647");
	out = s32(value.get<s64>());
	return true;
}

bool COrvPackJsonReader::readU32(const OrvPackJson& value, const std::string& path, u32& out)
{
	// The parser stores whole numbers without a minus sign as unsigned, so -1 (signed) and 1.0
	// (floating point) both fail here, whatever their value.
	const bool fits = value.is_number_unsigned() && value.get<u64>() <= 0xFFFFFFFFull;
	if (!fits)
		return wrong(value, path, "a whole number from 0 to 4294967295");
	out = u32(value.get<u64>());
	return true;
}

bool COrvPackJsonReader::readF32(const OrvPackJson& value, const std::string& path, f32& out)
{
	// The limit is tested on the double, before narrowing: 1e39 is finite as a double but too
	// large for an f32.
	if (!isFiniteNumber(value) || std::fabs(value.get<double>()) > std::numeric_limits<f32>::max())
		return wrong(value, path, "a number");
	out = f32(value.get<double>());
	return true;
}

bool COrvPackJsonReader::readFloats(const OrvPackJson& value, const std::string& path, f32* out, u32 count)
{
	const std::string wanted = "an array of " + std::to_string(count) + " numbers";
	if (!value.is_array() || value.size() != count)
		return wrong(value, path, wanted);
	for (u32 i = 0; i < count; ++i)
	{
		// Elements are stored as they pass, so a bad one leaves the earlier ones already written
		// to out. Callers must ignore out after a failure.
		if (!isFiniteNumber(value[i]))
			return wrong(value[i], COrvPackReporter::element(path, i), "a number");
		out[i] = f32(value[i].get<double>());
	}
	return true;
}

bool COrvPackJsonReader::readVector3(const OrvPackJson& value, const std::string& path, core::vector3df& out)
{
	f32 v[3];
	if (!readFloats(value, path, v, 3))
		return false;
	out.set(v[0], v[1], v[2]);
	return true;
}

bool COrvPackJsonReader::readVector2(const OrvPackJson& value, const std::string& path, core::vector2df& out)
{
	f32 v[2];
	if (!readFloats(value, path, v, 2))
		return false;
	out.set(v[0], v[1]);
	return true;
}

bool COrvPackJsonReader::parseHexColor(const std::string& text, u32& color)
{
	const bool hash = !text.empty() && text[0] == '#';
	std::string digits;
	if (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0)
		digits = text.substr(2);
	else if (hash)
		digits = text.substr(1);
	// Six digits count only after "#"; "0xFF8000" is refused. Text without either prefix leaves
	// digits empty and fails here as well.
	if (digits.size() != 8 && !(hash && digits.size() == 6))
		return false;
	// strtoul would accept a sign or leading blanks and stop quietly at a bad character, so each
	// digit is checked first.
	for (const char c : digits)
		if (!isxdigit(static_cast<unsigned char>(c)))
			return false;
	color = u32(strtoul(digits.c_str(), nullptr, 16));
	// Without alpha digits the colour is made opaque: "#FF8000" reads as 0x00FF8000 and becomes
	// 0xFFFF8000.
	if (digits.size() == 6)
		color |= 0xFF000000u;
	return true;
}

bool COrvPackJsonReader::readColor(const OrvPackJson& value, const std::string& path, video::SColor& out)
{
	u32 color = 0;
	if (!value.is_string() || !parseHexColor(value.get<std::string>(), color))
		return wrong(value, path, "a colour \"0xAARRGGBB\", \"#AARRGGBB\" or \"#RRGGBB\"");
	out.color = color;
	return true;
}

bool COrvPackJsonReader::readColorf(const OrvPackJson& value, const std::string& path, video::SColorf& out)
{
	if (value.is_string())
	{
		video::SColor color;
		if (!readColor(value, path, color))
			return false;
		out = video::SColorf(color);
		return true;
	}
	if (!value.is_array() || (value.size() != 3 && value.size() != 4))
		return wrong(value, path, "a colour string or an array of 3 or 4 numbers from 0 to 1");
	// Alpha starts at 1, so an array of three numbers gives an opaque colour.
	f32 c[4] = {0.f, 0.f, 0.f, 1.f};
	if (!readFloats(value, path, c, u32(value.size())))
		return false;
	out = video::SColorf(c[0], c[1], c[2], c[3]);
	return true;
}
