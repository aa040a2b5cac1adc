/*
 * Gives scripts text files, the working directory, shell commands, the platform name and sounds. A
 * read loads the whole file, narrows marked UTF-16 or UTF-32 text to one byte per character and
 * returns it with its length; a write stores the bytes of its argument. The text and sound helpers
 * look for the SpiderMonkey engine with a dynamic_cast; with another engine text falls back to
 * zero-terminated strings and sound does nothing.
 */
#include "scripting/ScriptFunctions.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <irrlicht.h>

#include "platform/IOrvSoundEngine.h"
#include "scripting/CScriptArguments.h"
#include "scripting/CSpidermonkeyScriptEngine.h"

using namespace irr;

namespace
{
// ---------------------------------------------------------------- text files

u32 readUnit(const std::string& bytes, size_t at, u32 size, bool bigEndian)
{
	// Builds the number from its most significant byte down, so little-endian units are read from
	// their last byte back: 41 00 gives 0x0041 little-endian and 0x4100 big-endian. The caller
	// makes sure that size bytes exist at the position.
	u32 unit = 0;
	for (u32 i = 0; i < size; ++i)
	{
		// Without the cast to u8 a byte from 0x80 on could be sign-extended and spoil the higher
		// bits.
		const u32 byte = u8(bytes[at + (bigEndian ? i : size - 1 - i)]);
		unit = (unit << 8) | byte;
	}
	return unit;
}

//! One byte per character; characters beyond 255 become '?'. A surrogate pair is one character.
std::string narrowUnits(const std::string& bytes, size_t start, u32 unitSize, bool bigEndian)
{
	std::string text;
	// Enough for one character per unit; surrogate pairs need less. The start must not lie beyond
	// the end, or the subtraction wraps; callers pass the length of a mark they have just matched.
	text.reserve((bytes.size() - start) / unitSize);
	// An incomplete unit at the end is dropped: three bytes after a UTF-16 mark give one
	// character.
	for (size_t at = start; at + unitSize <= bytes.size(); at += unitSize)
	{
		const u32 unit = readUnit(bytes, at, unitSize, bigEndian);
		const bool highSurrogate = unitSize == 2 && unit >= 0xD800 && unit <= 0xDBFF;
		if (highSurrogate && at + 2 * unitSize <= bytes.size())
		{
			// D83D DE00 is a pair, so the second unit is skipped and one '?' is written. A high
			// surrogate without its partner also gives '?', but the next unit is then read for
			// itself.
			const u32 next = readUnit(bytes, at + unitSize, unitSize, bigEndian);
			if (next >= 0xDC00 && next <= 0xDFFF)
				at += unitSize;
		}
		// 0xE9 stays the byte E9, while 0x20AC becomes '?'.
		text.push_back(unit <= 0xFF ? c8(unit) : '?');
	}
	return text;
}

bool startsWith(const std::string& bytes, const c8* mark, size_t length)
{
	// The length is passed along because some marks contain zero bytes, which would end an
	// ordinary string comparison.
	return bytes.size() >= length && bytes.compare(0, length, mark, length) == 0;
}

//! Text with a UTF-32 or UTF-16 byte-order mark becomes 8-bit text without the mark; anything
//! else is returned as it is.
std::string convertMarkedText(const std::string& bytes)
{
	// Must come before the UTF-16 test: this mark begins with FF FE as well, and UTF-32 text would
	// otherwise be read in two-byte units.
	if (startsWith(bytes, "\xFF\xFE\x00\x00", 4))
		return narrowUnits(bytes, 4, 4, false);
	if (startsWith(bytes, "\x00\x00\xFE\xFF", 4))
		return narrowUnits(bytes, 4, 4, true);
	if (startsWith(bytes, "\xFF\xFE", 2))
		return narrowUnits(bytes, 2, 2, false);
	if (startsWith(bytes, "\xFE\xFF", 2))
		return narrowUnits(bytes, 2, 2, true);
	// A UTF-8 mark is not looked for and stays in the text.
	return bytes;
}

bool readWholeFile(const c8* path, std::string& bytes)
{
	FILE* file = fopen(path, "rb");
	if (!file)
		return false;
	c8 buffer[65536];
	size_t got = 0;
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
		bytes.append(buffer, got);
	// fread gives 0 at the end and on an error alike, so only the error flag tells them apart, and
	// it has to be read before the file is closed. An empty file counts as complete.
	const bool complete = !ferror(file);
	fclose(file);
	return complete;
}

//! The exact bytes of a string argument; other values by their text form.
std::string getArgumentText(IScriptEngine* engine, const CScriptArguments& arguments, u32 index)
{
	std::string bytes;
	CSpidermonkeyScriptEngine* spidermonkey = dynamic_cast<CSpidermonkeyScriptEngine*>(engine);
	if (spidermonkey && spidermonkey->getArgumentBytes(index, bytes))
		return bytes;
	// Going through c_str() ends the text at its first zero byte, unlike the route above.
	return arguments.getString(index).c_str();
}

void returnBytes(IScriptEngine* engine, const std::string& bytes)
{
	if (CSpidermonkeyScriptEngine* spidermonkey = dynamic_cast<CSpidermonkeyScriptEngine*>(engine))
		spidermonkey->setReturnValueString(bytes.data(), u32(bytes.size()));
	else
		engine->setReturnValueString(bytes.c_str());
}

void orvReadFileContent(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
		return arguments.log("Could not read file content, wrong amount of parameters.");
	std::string bytes;
	// A file that cannot be read sets no return value and logs nothing; an empty one returns an
	// empty string.
	if (!readWholeFile(arguments.getString(0).c_str(), bytes))
		return;
	returnBytes(engine, convertMarkedText(bytes));
}

void orvWriteFileContent(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 2)
		return arguments.log("Could not write file content, wrong amount of parameters.");
	// Opening with "wb" empties an existing file at once, so its old content is gone even if the
	// write then fails.
	FILE* file = fopen(arguments.getString(0).c_str(), "wb");
	if (!file)
		return arguments.log("Could not open file for writing file content.");
	const std::string text = getArgumentText(engine, arguments, 1);
	const bool written = text.empty() || fwrite(text.data(), 1, text.size(), file) == text.size();
	// fclose writes out what is still buffered and can fail after a successful fwrite. It stands
	// first in the condition so that the file is closed in either case.
	if ((fclose(file) != 0 || !written))
		arguments.log("Could not write file content", arguments.getString(0).c_str());
}

void orvSetWorkingDirectory(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
		return arguments.log("Could not set working directory, wrong amount of parameters.");
	IrrlichtDevice* device = engine->getDevice();
	const core::stringc path = arguments.getString(0);
	// Relative paths in the file calls follow this directory. A missing device ends in the failure
	// message too.
	if (device && device->getFileSystem()->changeWorkingDirectoryTo(path))
		arguments.log("Set working directory to", path.c_str(), ELL_INFORMATION);
	else
		arguments.log("Could not set working directory to", path.c_str());
}

// ---------------------------------------------------------------- system

void runSystemCommand(IScriptEngine* engine)
{
	// The call waits for the command to end, and the script waits with it.
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
		return arguments.log("Could not call system(), wrong amount of parameters.");
	// The author's own command, run by /bin/sh as the C library does; its status is not passed on.
	const int status = system(arguments.getString(0).c_str());
	(void)status;
}

void orvGetPlatform(IScriptEngine* engine)
{
	engine->setReturnValueString("windows");
}

void orvCleanMemory(IScriptEngine* engine)
{
	// Collection is SpiderMonkey's own; the script cannot ask for it.
}

// ---------------------------------------------------------------- sound

IOrvSoundEngine* getSoundEngine(IScriptEngine* engine)
{
	// Null for another script engine or when no sound engine is set, so callers test the result.
	CSpidermonkeyScriptEngine* spidermonkey = dynamic_cast<CSpidermonkeyScriptEngine*>(engine);
	return spidermonkey ? spidermonkey->getSoundEngine() : nullptr;
}

void orvPlaySound(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
		return arguments.log("Could not play sound, wrong amount of parameters");
	if (IOrvSoundEngine* sound = getSoundEngine(engine))
		sound->play2D(arguments.getString(0).c_str(), false, false, false);
}

void orvStopSound(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
		return arguments.log("Could not stop sound, wrong amount of parameters");
	IOrvSoundEngine* sound = getSoundEngine(engine);
	// Sounds are stopped by their source, so the script passes the name it played and needs no
	// handle.
	IOrvSoundSource* source = sound ? sound->getSoundSource(arguments.getString(0).c_str()) : nullptr;
	if (source)
		sound->stopAllSoundsOfSoundSource(source);
}
} // namespace

void registerSystemScriptFunctions(IScriptEngine* engine)
{
	engine->registerFunction(&orvReadFileContent, "orvReadFileContent");
	engine->registerFunction(&orvWriteFileContent, "orvWriteFileContent");
	engine->registerFunction(&orvSetWorkingDirectory, "orvSetWorkingDirectory");
	// The only script name that differs from its C++ function; within this unit, system means the
	// C library's.
	engine->registerFunction(&runSystemCommand, "system");
	engine->registerFunction(&orvGetPlatform, "orvGetPlatform");
	engine->registerFunction(&orvCleanMemory, "orvCleanMemory");
	engine->registerFunction(&orvPlaySound, "orvPlaySound");
	engine->registerFunction(&orvStopSound, "orvStopSound");
}
