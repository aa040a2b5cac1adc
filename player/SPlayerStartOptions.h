#ifndef S_PLAYER_START_OPTIONS_H_INCLUDED
#define S_PLAYER_START_OPTIONS_H_INCLUDED

#include <irrString.h>

//! What the command line asks of a run.
struct SPlayerStartOptions
{
	bool DebugMode = false;
	bool Windowed = false;
	bool OculusRift = false;
	//! Start script path; empty means none.
	irr::core::stringc ScriptFile;
	//! For the automation runner: the file is a bare document rather than a published program.
	bool BareDocument = false;
	//! For the automation runner: a driver type that replaces the stored one; -1 keeps it.
	irr::s32 DriverOverride = -1;
	//! Where console lines are echoed: standard error for the player, standard output for the runner.
	bool ConsoleToStandardOutput = false;
	//! For the automation runner: warnings and errors logged while there is no console (device
	//! creation, the document load, a run without "-debug") are echoed where console lines go.
	bool EchoWarningsWithoutConsole = false;

	//! Parses the arguments after the program name. Each is compared whole and case-sensitively;
	//! unknown ones are ignored; of several "-script:" arguments the last wins.
	static SPlayerStartOptions parse(int argc, const char* const* argv);
};

#endif
