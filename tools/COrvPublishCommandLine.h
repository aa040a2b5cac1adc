#ifndef C_ORV_PUBLISH_COMMAND_LINE_H_INCLUDED
#define C_ORV_PUBLISH_COMMAND_LINE_H_INCLUDED

#include "tools/SOrvPublishRequest.h"

#include <string>

//! The options of orvane-publish. Values follow as the next argument or after '='; switches take
//! no argument, accept "--no-" before their name, and take a value only after '='.
class COrvPublishCommandLine
{
public:
	//! argv is borrowed for the life of the reader; argv[0] is the program name.
	COrvPublishCommandLine(int argc, const char* const* argv);

	//! Fills request from the arguments; false with a one-line reason in error. Settings values
	//! are checked later, when they are applied over the JSON file.
	bool parse(SOrvPublishRequest& request, std::string& error);

	//! The text of --help.
	static const char* getHelp();

private:
	//! The next argument, split at its first '=' when it is an option.
	bool nextArgument(std::string& name);
	//! The current option's value: after '=' or the next argument.
	bool takeValue(const std::string& name, std::string& value, std::string& error);
	bool readOption(const std::string& argument, SOrvPublishRequest& request, std::string& error);
	bool readPath(const std::string& argument, std::string& target, std::string& error);
	bool readSetting(const std::string& argument, const char* field, bool negated,
	                 SOrvPublishRequest& request, std::string& error);

	int Count;
	const char* const* Arguments;
	int Index = 1;
	bool HasInline = false;
	std::string Inline;
};

#endif
