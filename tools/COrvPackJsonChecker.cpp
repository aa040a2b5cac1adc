/*
 * Walks the JSON text through the parser's event callbacks without building a value, keeping one
 * level per open object or array. A callback that returns false ends the parse, and check() then
 * hands out the path and reason stored by the callback that failed.
 */
#include "tools/COrvPackJsonChecker.h"

#include "tools/COrvPackReporter.h"

bool COrvPackJsonChecker::check(const std::string& text, std::string& path, std::string& reason)
{
	COrvPackJsonChecker checker;
	if (OrvPackJson::sax_parse(text, &checker))
		return true;
	path = checker.Path;
	reason = checker.Reason.empty() ? "not valid JSON" : checker.Reason;
	return false;
}

bool COrvPackJsonChecker::element()
{
	if (!Levels.empty() && Levels.back().IsArray)
		++Levels.back().Elements;
	return true;
}

bool COrvPackJsonChecker::start_object(std::size_t)
{
	// Counted before the push, while the enclosing array is still the innermost level.
	element();
	Levels.push_back(SLevel());
	return true;
}

bool COrvPackJsonChecker::key(string_t& name)
{
	SLevel& level = Levels.back();
	if (!level.Keys.insert(name).second)
	{
		Path = COrvPackReporter::member(getPath(), name);
		Reason = "is given twice in the same object";
		return false;
	}
	level.Key = name;
	return true;
}

bool COrvPackJsonChecker::end_object()
{
	Levels.pop_back();
	return true;
}

bool COrvPackJsonChecker::start_array(std::size_t)
{
	element();
	SLevel level;
	level.IsArray = true;
	Levels.push_back(level);
	return true;
}

bool COrvPackJsonChecker::end_array()
{
	Levels.pop_back();
	return true;
}

bool COrvPackJsonChecker::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
{
	// The text after the exception's own tag reads "parse error at line L, column C: ...".
	Reason = error.what();
	const std::size_t tagEnd = Reason.find("] ");
	if (tagEnd != std::string::npos)
		Reason = Reason.substr(tagEnd + 2);
	return false;
}

std::string COrvPackJsonChecker::getPath() const
{
	// Every level but the innermost leads to the value being read by its key or element number.
	std::string path;
	for (std::size_t i = 0; i + 1 < Levels.size(); ++i)
	{
		const SLevel& level = Levels[i];
		// Elements already counts the value being read, hence the minus one. For
		// {"nodes":[{"a":1},{"a":1,"a":2}]} the second object makes Elements 2, so the path runs
		// through nodes and element 1, and key() adds a.
		path = level.IsArray ? COrvPackReporter::element(path, level.Elements - 1)
		                     : COrvPackReporter::member(path, level.Key);
	}
	return path;
}
