#include "tools/COrvSettingsJson.h"

#include "tools/COrvSettingsFields.h"

#include <nlohmann/json.hpp>

namespace
{
// Keeps the keys in file order, which decides between SettingsFlags and its bit names.
typedef nlohmann::ordered_json json;

std::string integerText(const json& value)
{
	if (value.is_number_unsigned())
		return std::to_string(value.get<std::uint64_t>());
	return std::to_string(value.get<std::int64_t>());
}

// Turns the JSON value into the text the field parser reads, refusing types that cannot mean
// what the field holds (a boolean width, a numeric loading text).
bool valueText(EOrvFieldInput input, const std::string& key, const json& value, std::string& text,
               std::string& error)
{
	if (input == EOFI_TEXT && value.is_string())
		text = value.get<std::string>();
	else if (input == EOFI_SWITCH && value.is_boolean())
		text = value.get<bool>() ? "1" : "0";
	else if (input != EOFI_TEXT && value.is_number_integer())
		text = integerText(value);
	else if (input == EOFI_NUMBER && value.is_string())
		text = value.get<std::string>();
	else
	{
		const char* wanted = input == EOFI_TEXT     ? "a string"
		                     : input == EOFI_SWITCH ? "true, false or a whole number"
		                                            : "a whole number or a string";
		error = key + " must be " + wanted;
		return false;
	}
	return true;
}
} // namespace

bool COrvSettingsJson::apply(SPlayerSettings& settings, const std::string& jsonText, std::string& error)
{
	const json root = json::parse(jsonText, nullptr, false);
	if (root.is_discarded())
	{
		error = "not valid JSON";
		return false;
	}
	if (!root.is_object())
	{
		error = "the settings must be one JSON object";
		return false;
	}
	for (const auto& item : root.items())
	{
		const EOrvFieldInput input = COrvSettingsFields::getInput(item.key(), error);
		if (input == EOFI_NONE)
			return false;
		std::string text;
		if (!valueText(input, item.key(), item.value(), text, error))
			return false;
		if (!COrvSettingsFields::set(settings, item.key(), text, error))
			return false;
	}
	return true;
}
