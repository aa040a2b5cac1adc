/*
 * Prints and counts each failure as it happens. Engine log text takes a second route: OnEvent
 * prints it and gathers it in EngineLines, which failWithEngineReason quotes without emptying.
 * Unless clearEngineLog runs before an operation, its failure quotes older lines too.
 */
#include "tools/COrvPackReporter.h"

#include <cstdio>

using namespace irr;

COrvPackReporter::COrvPackReporter(const std::string& sourceName) : SourceName(sourceName) {}

bool COrvPackReporter::fail(const std::string& path, const std::string& message)
{
	++Failures;
	if (path.empty())
		fprintf(stderr, "orvane-pack: %s: %s\n", SourceName.c_str(), message.c_str());
	else
		fprintf(stderr, "orvane-pack: %s: %s: %s\n", SourceName.c_str(), path.c_str(), message.c_str());
	return false;
}

bool COrvPackReporter::failWithEngineReason(const std::string& path, const std::string& message)
{
	if (EngineLines.empty())
		return fail(path, message);
	return fail(path, message + " (the engine says: " + EngineLines + ")");
}

bool COrvPackReporter::OnEvent(const SEvent& event)
{
	if (event.EventType != EET_LOG_TEXT_EVENT)
		return false;
	// ELL_NONE is the highest level, so the first test alone would let it through. True marks the
	// quieter messages as handled, which keeps the engine from printing them itself.
	if (event.LogEvent.Level < ELL_WARNING || event.LogEvent.Level == ELL_NONE)
		return true;
	// The engine's loaders split some messages over lines; each becomes one line here.
	std::string line = event.LogEvent.Text ? event.LogEvent.Text : "";
	for (char& c : line)
		c = c == '\n' ? ' ' : c;
	fprintf(stderr, "orvane-pack: engine: %s\n", line.c_str());
	EngineLines += (EngineLines.empty() ? "" : "; ") + line;
	return true;
}

std::string COrvPackReporter::member(const std::string& path, const std::string& key)
{
	return path.empty() ? key : path + "." + key;
}

std::string COrvPackReporter::element(const std::string& path, std::size_t index)
{
	return path + "[" + std::to_string(index) + "]";
}
