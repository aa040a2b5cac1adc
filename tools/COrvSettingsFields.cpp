/*
 * Edits and lists a settings record by field name through one table, FIELDS, which gives each name
 * a role, a storage type and a byte offset. The role decides how text is parsed and how a value is
 * printed; the storage type decides how many bytes are moved and with what sign. set asks getInput
 * first whether the field may be set, parses the text into an s64 and stores it at the offset,
 * while describe walks the same table in order.
 */
#include "tools/COrvSettingsFields.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

using namespace irr;

namespace
{
// Width and sign of a member's bytes, as readNumber and writeNumber need them. ES_TEXT and
// ES_BYTES are not numbers: reading them gives 0 and writing them does nothing.
enum EStorage
{
	ES_U8,
	ES_S8,
	ES_S32,
	ES_U32,
	ES_TEXT,
	ES_BYTES
};

// What a field means, apart from how it is stored: Fullscreen and Bits are both ES_U8, but "on" is
// accepted for Fullscreen alone.
enum ERole
{
	ER_MAGIC,
	ER_COMPUTED,
	ER_RESERVED,
	ER_SIZE,
	ER_SWITCH,
	ER_BYTE,
	ER_DRIVER,
	ER_COLOR,
	ER_TEXT,
	ER_FLAG_BIT
};

struct SField
{
	const char* Name;
	ERole Role;
	EStorage Storage;
	size_t Offset;
	// The bit inside the byte at Offset that an ER_FLAG_BIT row stands for; 0 in the other rows.
	u8 Mask;
};

// clang-format off
#define ORV_FIELD(member, role, storage) {#member, role, storage, offsetof(SPlayerSettings, member), 0}

// Record order, which is also the order of the listing.
const SField FIELDS[] = {
	ORV_FIELD(Magic, ER_MAGIC, ES_U32),
	ORV_FIELD(ArchiveOffset, ER_COMPUTED, ES_U32),
	ORV_FIELD(ArchiveSize, ER_COMPUTED, ES_U32),
	ORV_FIELD(WindowWidth, ER_SIZE, ES_S32),
	ORV_FIELD(WindowHeight, ER_SIZE, ES_S32),
	ORV_FIELD(Reserved20, ER_RESERVED, ES_U32),
	ORV_FIELD(Fullscreen, ER_SWITCH, ES_U8),
	ORV_FIELD(DriverType, ER_DRIVER, ES_S8),
	ORV_FIELD(Stencilbuffer, ER_SWITCH, ES_U8),
	ORV_FIELD(Vsync, ER_SWITCH, ES_U8),
	ORV_FIELD(ZBufferBits, ER_BYTE, ES_U8),
	ORV_FIELD(Bits, ER_BYTE, ES_U8),
	ORV_FIELD(AntiAlias, ER_SWITCH, ES_U8),
	ORV_FIELD(Reserved31, ER_RESERVED, ES_U8),
	ORV_FIELD(LoadingClearColor, ER_COLOR, ES_U32),
	ORV_FIELD(LoadingText, ER_TEXT, ES_TEXT),
	ORV_FIELD(SettingsFlags, ER_BYTE, ES_U8),
	ORV_FIELD(Reserved292, ER_RESERVED, ES_BYTES),
	{"DesktopResolution", ER_FLAG_BIT, ES_U8, offsetof(SPlayerSettings, SettingsFlags),
		SPlayerSettings::FLAG_DESKTOP_RESOLUTION},
	{"OculusRift", ER_FLAG_BIT, ES_U8, offsetof(SPlayerSettings, SettingsFlags), SPlayerSettings::FLAG_OCULUS_RIFT},
};

#undef ORV_FIELD
// clang-format on

// The engine's driver-type numbers, by position.
const char* const DRIVER_NAMES[] = {"null", "software", "burningsvideo", "direct3d8", "direct3d9", "opengl"};
// A name's position is the number that gets stored, so "direct3d9" is 4. A new name also has to be
// added to the text in rangeHint, which spells out the names and "0 to 5" by hand.
const s64 DRIVER_COUNT = s64(sizeof(DRIVER_NAMES) / sizeof(DRIVER_NAMES[0]));

// Names are compared exactly, case included. The pointer leads into the static table and so stays
// valid; nullptr means an unknown name.
const SField* findField(const std::string& name)
{
	for (const SField& field : FIELDS)
		if (name == field.Name)
			return &field;
	return nullptr;
}

u8* fieldAddress(SPlayerSettings& settings, const SField& field)
{
	return reinterpret_cast<u8*>(&settings) + field.Offset;
}

const u8* fieldAddress(const SPlayerSettings& settings, const SField& field)
{
	return reinterpret_cast<const u8*>(&settings) + field.Offset;
}

// Copies through memcpy so that the byte offset needs no cast to the member's own type.
template <typename T> s64 loadAs(const u8* address)
{
	T value;
	memcpy(&value, address, sizeof(value));
	return s64(value);
}

// The cast narrows without a check, so the value must already lie in T's range; parseForRole sees
// to that before set writes.
template <typename T> void storeAs(u8* address, s64 value)
{
	const T typed = T(value);
	memcpy(address, &typed, sizeof(typed));
}

s64 readNumber(const SPlayerSettings& settings, const SField& field)
{
	const u8* address = fieldAddress(settings, field);
	switch (field.Storage)
	{
	case ES_U8:
		return loadAs<u8>(address);
	case ES_S8:
		return loadAs<s8>(address);
	case ES_S32:
		return loadAs<s32>(address);
	case ES_U32:
		return loadAs<u32>(address);
	default:
		return 0;
	}
}

void writeNumber(SPlayerSettings& settings, const SField& field, s64 value)
{
	u8* address = fieldAddress(settings, field);
	switch (field.Storage)
	{
	case ES_U8:
		storeAs<u8>(address, value);
		break;
	case ES_S8:
		storeAs<s8>(address, value);
		break;
	case ES_S32:
		storeAs<s32>(address, value);
		break;
	case ES_U32:
		storeAs<u32>(address, value);
		break;
	default:
		break;
	}
}

int digitValue(char c, int base)
{
	// 99 lies above both bases, so the one comparison below rejects non-digits and digits too
	// large for the base: 'a' is 10 in base 16 and -1 in base 10.
	int value = 99;
	if (c >= '0' && c <= '9')
		value = c - '0';
	else if (c >= 'a' && c <= 'f')
		value = c - 'a' + 10;
	else if (c >= 'A' && c <= 'F')
		value = c - 'A' + 10;
	return value < base ? value : -1;
}

// Decimal with an optional minus, or 0x hexadecimal. No octal: a leading zero must not change
// what "010" means.
bool parseInteger(const std::string& text, s64 minimum, s64 maximum, s64& result)
{
	size_t pos = 0;
	const bool negative = !text.empty() && text[0] == '-';
	if (negative)
		pos = 1;
	int base = 10;
	// A minus rules out hexadecimal, so "-0x10" is read as decimal and fails at the 'x'. A bare
	// "0x" fails the same way, being too short for this branch.
	if (!negative && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
	{
		base = 16;
		pos = 2;
	}
	if (pos >= text.size())
		return false;
	// Above the ranges asked for here, yet low enough that one more digit cannot overflow: 2^40 *
	// 16 + 15 still fits a u64. The test after each digit therefore catches input of any length.
	const u64 limit = u64(1) << 40;
	u64 magnitude = 0;
	for (; pos < text.size(); ++pos)
	{
		const int digit = digitValue(text[pos], base);
		if (digit < 0)
			return false;
		magnitude = magnitude * u64(base) + u64(digit);
		if (magnitude > limit)
			return false;
	}
	// result is already overwritten when the range check fails, so callers must go by the return
	// value.
	result = negative ? -s64(magnitude) : s64(magnitude);
	return result >= minimum && result <= maximum;
}

// Words give 0 or 1, but a number keeps its value: "7" is stored as 7 in a switch byte, while for
// a flag bit it just means on.
bool parseSwitch(const std::string& text, s64& result)
{
	if (text == "true" || text == "on")
		result = 1;
	else if (text == "false" || text == "off")
		result = 0;
	else
		return parseInteger(text, 0, 255, result);
	return true;
}

bool parseDriver(const std::string& text, s64& result)
{
	for (s64 i = 0; i < DRIVER_COUNT; ++i)
		if (text == DRIVER_NAMES[i])
		{
			result = i;
			return true;
		}
	return parseInteger(text, 0, DRIVER_COUNT - 1, result);
}

// Ends the "is not ..." message of set. The ranges are repeated from parseForRole, so the two have
// to change together.
std::string rangeHint(const SField& field)
{
	switch (field.Role)
	{
	case ER_SIZE:
		return "a whole number from 1 to 2147483647";
	case ER_SWITCH:
	case ER_FLAG_BIT:
		return "true, false, on, off or a number from 0 to 255";
	case ER_BYTE:
		return "a number from 0 to 255";
	case ER_DRIVER:
		return "null, software, burningsvideo, direct3d8, direct3d9, opengl or 0 to 5";
	case ER_COLOR:
		return "a colour 0xAARRGGBB";
	default:
		return "settable";
	}
}

bool parseForRole(const SField& field, const std::string& text, s64& value)
{
	switch (field.Role)
	{
	case ER_SIZE:
		return parseInteger(text, 1, 0x7FFFFFFF, value);
	case ER_SWITCH:
	case ER_FLAG_BIT:
		return parseSwitch(text, value);
	case ER_BYTE:
		return parseInteger(text, 0, 255, value);
	case ER_DRIVER:
		return parseDriver(text, value);
	case ER_COLOR:
		return parseInteger(text, 0, 0xFFFFFFFFLL, value);
	default:
		return false;
	}
}

bool setText(SPlayerSettings& settings, const std::string& text, std::string& error)
{
	// The last byte of the field is the terminating NUL the player relies on.
	const size_t capacity = SPlayerSettings::LOADING_TEXT_SIZE - 1;
	// Text that is too long is refused, not cut, and the settings stay as they were.
	if (text.size() > capacity)
	{
		error = "LoadingText is " + std::to_string(text.size()) + " bytes; at most " +
		        std::to_string(capacity) + " fit";
		return false;
	}
	// The text is handed on as a C string below, which would end at the first NUL and silently
	// lose the rest.
	if (text.find('\0') != std::string::npos)
	{
		error = "LoadingText contains a NUL byte";
		return false;
	}
	settings.setLoadingText(text.c_str());
	return true;
}

void appendEscapedText(std::string& out, const std::string& text)
{
	for (const char c : text)
	{
		// Where char is signed, bytes from 0x80 up are negative and would pass for control
		// characters in the test below. As u8 they go out unchanged, so UTF-8 text stays readable.
		const u8 byte = u8(c);
		if (c == '\\')
			out += "\\\\";
		else if (c == '\n')
			out += "\\n";
		else if (c == '\t')
			out += "\\t";
		else if (byte < 0x20 || byte == 0x7F)
		{
			char escape[8];
			snprintf(escape, sizeof(escape), "\\x%02X", byte);
			out += escape;
		}
		else
			out += c;
	}
}

void appendValue(std::string& out, const SPlayerSettings& settings, const SField& field)
{
	char buffer[16];
	if (field.Role == ER_TEXT)
		appendEscapedText(out, settings.getLoadingText().c_str());
	else if (field.Storage == ES_BYTES)
	{
		for (size_t i = 0; i < sizeof(settings.Reserved292); ++i)
		{
			snprintf(buffer, sizeof(buffer), i ? " %02X" : "%02X", settings.Reserved292[i]);
			out += buffer;
		}
	}
	else if (field.Role == ER_MAGIC || field.Role == ER_COLOR)
	{
		snprintf(buffer, sizeof(buffer), "0x%08X", unsigned(readNumber(settings, field)));
		out += buffer;
	}
	else
		out += std::to_string(readNumber(settings, field));
}
} // namespace

EOrvFieldInput COrvSettingsFields::getInput(const std::string& name, std::string& error)
{
	const SField* field = findField(name);
	if (!field)
	{
		error = "unknown settings field \"" + name + "\"";
		return EOFI_NONE;
	}
	switch (field->Role)
	{
	case ER_MAGIC:
	case ER_COMPUTED:
		error = name + " is computed when publishing and cannot be set";
		return EOFI_NONE;
	case ER_RESERVED:
		error = name + " is reserved and cannot be set";
		return EOFI_NONE;
	case ER_TEXT:
		return EOFI_TEXT;
	case ER_SWITCH:
	case ER_FLAG_BIT:
		return EOFI_SWITCH;
	default:
		return EOFI_NUMBER;
	}
}

bool COrvSettingsFields::set(SPlayerSettings& settings, const std::string& name, const std::string& text,
                             std::string& error)
{
	// Any answer but EOFI_NONE also proves that the name exists, so the pointer from findField can
	// be dereferenced below.
	if (getInput(name, error) == EOFI_NONE)
		return false;
	const SField& field = *findField(name);
	if (field.Role == ER_TEXT)
		return setText(settings, text, error);

	s64 value = 0;
	if (!parseForRole(field, text, value))
	{
		error = name + ": \"" + text + "\" is not " + rangeHint(field);
		return false;
	}
	if (field.Role == ER_FLAG_BIT)
	{
		// The whole byte is read, changed and written back so that its other bits survive: with a
		// Mask of 0x04, flags 0x05 become 0x01 when switched off and stay 0x05 when switched on.
		const s64 flags = readNumber(settings, field);
		value = value ? (flags | field.Mask) : (flags & ~s64(field.Mask));
	}
	writeNumber(settings, field, value);
	return true;
}

std::string COrvSettingsFields::describe(const SPlayerSettings& settings)
{
	std::string out;
	for (const SField& field : FIELDS)
	{
		// Flag bits have no bytes of their own; they are already shown as part of the
		// SettingsFlags value.
		if (field.Role == ER_FLAG_BIT)
			continue;
		out += field.Name;
		out += ": ";
		appendValue(out, settings, field);
		out += '\n';
	}
	return out;
}
