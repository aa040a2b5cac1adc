#ifndef C_ORV_PACK_JSON_CHECKER_H_INCLUDED
#define C_ORV_PACK_JSON_CHECKER_H_INCLUDED

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "tools/OrvPackJson.h"

//! Reads a description's text once before it is parsed, for the two problems the parser would not
//! name well: a syntax error (reported with its line and column) and a key given twice in one
//! object, which the parser would quietly settle by keeping one of the values.
class COrvPackJsonChecker : public nlohmann::json_sax<OrvPackJson>
{
public:
	//! False with the JSON path of the problem (empty for a syntax error) and a one-line reason.
	static bool check(const std::string& text, std::string& path, std::string& reason);

	bool null() override { return element(); }
	bool boolean(bool) override { return element(); }
	bool number_integer(number_integer_t) override { return element(); }
	bool number_unsigned(number_unsigned_t) override { return element(); }
	bool number_float(number_float_t, const string_t&) override { return element(); }
	bool string(string_t&) override { return element(); }
	bool binary(binary_t&) override { return element(); }
	bool start_object(std::size_t) override;
	bool key(string_t& name) override;
	bool end_object() override;
	bool start_array(std::size_t) override;
	bool end_array() override;
	bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override;

private:
	struct SLevel
	{
		bool IsArray = false;
		std::size_t Elements = 0;
		std::string Key;
		std::set<std::string> Keys;
	};

	//! Counts a value as the next element when it stands in an array.
	bool element();
	//! The path of the value being read at the innermost level.
	std::string getPath() const;

	std::vector<SLevel> Levels;
	std::string Path;
	std::string Reason;
};

#endif
