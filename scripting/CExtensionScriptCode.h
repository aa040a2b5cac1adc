#ifndef C_EXTENSION_SCRIPT_CODE_H_INCLUDED
#define C_EXTENSION_SCRIPT_CODE_H_INCLUDED

#include <irrString.h>

namespace irr
{
class ILogger;
}
class IOrvControlInterface;
class CExtensionScriptProperties;

//! The script texts through which extension-script behaviours and actions hand their settings to
//! JavaScript: values become literals that always parse as the one value they hold.
class CExtensionScriptCode
{
public:
	//! "prefix + Name = value; " for each property in order. Action lists are registered with the
	//! control interface and passed as their index (-1 without one); a node property without a node
	//! (-1) is undefined, not the root that looking up -1 finds. Properties whose names are no
	//! script identifiers are left out with one log line each (logger may be none), so that one
	//! odd name cannot break the assignments of all the others.
	static irr::core::stringc createAssignmentCode(const CExtensionScriptProperties& properties,
	                                               const irr::c8* prefix, IOrvControlInterface* control,
	                                               irr::ILogger* logger);

	//! A double-quoted script string literal of text: double quotes, backslashes and line breaks
	//! are escaped, so the literal ends exactly where the text does.
	static irr::core::stringc quote(const irr::c8* text);
	//! "%0.6f"; not-a-number and infinities as the script's own names for them.
	static irr::core::stringc formatFloat(irr::f32 value);
	//! True for a plain script identifier: letters, digits, "_" and "$", not starting with a digit.
	//! Bytes beyond ASCII are let through as parts of non-ASCII letters.
	static bool isIdentifier(const irr::c8* name);
};

#endif
