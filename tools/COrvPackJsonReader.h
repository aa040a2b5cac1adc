#ifndef C_ORV_PACK_JSON_READER_H_INCLUDED
#define C_ORV_PACK_JSON_READER_H_INCLUDED

#include <SColor.h>
#include <irrTypes.h>
#include <vector2d.h>
#include <vector3d.h>

#include <string>
#include <vector>

#include "tools/OrvPackJson.h"

class COrvPackReporter;

//! Reads typed values out of the scene description. Each read takes the JSON value and its path
//! and reports a value of the wrong shape there, so callers stay one line per field.
//!
//! Colours are "0xAARRGGBB", "#AARRGGBB" or "#RRGGBB" (opaque); floating-point colours also take
//! an array of three or four numbers r, g, b[, a] from 0 to 1. Vectors are arrays of numbers.
class COrvPackJsonReader
{
public:
	explicit COrvPackJsonReader(COrvPackReporter& reporter) : Reporter(reporter) {}

	COrvPackReporter& getReporter() const { return Reporter; }

	bool expectObject(const OrvPackJson& value, const std::string& path);
	bool expectArray(const OrvPackJson& value, const std::string& path);
	//! False, naming the first key of object that is not in known and listing the known ones.
	bool checkKeys(const OrvPackJson& object, const std::string& path, const std::vector<std::string>& known);

	bool readString(const OrvPackJson& value, const std::string& path, std::string& out);
	//! A string that is not empty.
	bool readName(const OrvPackJson& value, const std::string& path, std::string& out);
	bool readBool(const OrvPackJson& value, const std::string& path, bool& out);
	bool readS32(const OrvPackJson& value, const std::string& path, irr::s32& out);
	//! A whole number from 0 to 0xFFFFFFFF.
	bool readU32(const OrvPackJson& value, const std::string& path, irr::u32& out);
	//! Any finite number.
	bool readF32(const OrvPackJson& value, const std::string& path, irr::f32& out);
	//! An array of exactly count finite numbers.
	bool readFloats(const OrvPackJson& value, const std::string& path, irr::f32* out, irr::u32 count);
	bool readVector3(const OrvPackJson& value, const std::string& path, irr::core::vector3df& out);
	bool readVector2(const OrvPackJson& value, const std::string& path, irr::core::vector2df& out);
	bool readColor(const OrvPackJson& value, const std::string& path, irr::video::SColor& out);
	bool readColorf(const OrvPackJson& value, const std::string& path, irr::video::SColorf& out);

	//! The value's kind in words, for messages: "a string", "an array of 2", ...
	static std::string describe(const OrvPackJson& value);

private:
	bool wrong(const OrvPackJson& value, const std::string& path, const std::string& wanted);
	static bool parseHexColor(const std::string& text, irr::u32& color);

	COrvPackReporter& Reporter;
};

#endif
