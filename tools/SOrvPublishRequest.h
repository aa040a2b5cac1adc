#ifndef S_ORV_PUBLISH_REQUEST_H_INCLUDED
#define S_ORV_PUBLISH_REQUEST_H_INCLUDED

#include <string>
#include <vector>

//! One settings option from the command line, kept as text until the JSON file has been applied.
struct SOrvSettingOverride
{
	//! The option as written, for messages.
	std::string Option;
	//! The settings field it sets.
	std::string Field;
	std::string Value;
};

//! What one run of orvane-publish was asked to do.
struct SOrvPublishRequest
{
	enum EMode
	{
		EM_PUBLISH,
		EM_PRINT,
		EM_HELP
	};

	EMode Mode = EM_PUBLISH;
	std::string PlayerPath;
	//! Empty: publish an empty archive.
	std::string DocumentPath;
	std::string OutputPath;
	//! Empty: no JSON settings file.
	std::string SettingsPath;
	std::string PrintPath;
	//! In the order given, so that a later option wins.
	std::vector<SOrvSettingOverride> Overrides;
};

#endif
