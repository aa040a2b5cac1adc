// The engine's own script functions: files with byte-order marks, the working directory, the
// shell, the platform name and sounds.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <unistd.h>

#include "platform/IOrvSoundEngine.h"
#include "tests/PlayerTestSupport.h"
#include "tests/ScriptTestSupport.h"

using namespace irr;

namespace
{
// A sound source that has nothing but a name, of which it keeps its own copy.
class CNamedSource : public IOrvSoundSource
{
public:
	explicit CNamedSource(const c8* name) : Name(name) {}
	const c8* getName() const override { return Name.c_str(); }
	core::stringc Name;
};

//! Notes what the script functions ask of the sound engine; knows one source, "known.wav".
class CRecordingSoundEngine : public IOrvSoundEngine
{
public:
	// The engine owns the one reference that creation gives and drops it in its destructor.
	CRecordingSoundEngine() : Known(new CNamedSource("known.wav")) {}
	~CRecordingSoundEngine() override { Known->drop(); }
	void setListenerPosition(const core::vector3df&, const core::vector3df&, const core::vector3df&,
	                         const core::vector3df&) override
	{
	}
	// Compares the text exactly and hands out the source without adding a reference. A null result
	// stands for an unknown name.
	IOrvSoundSource* getSoundSource(const c8* name) override { return Known->Name == name ? Known : nullptr; }
	u32 getSoundSourceCount() const override { return 1; }
	IOrvSoundSource* getSoundSourceByIndex(u32 index) override { return index == 0 ? Known : nullptr; }
	IOrvSoundSource* addSoundSourceFromMemory(const c8*, const void*, u32) override { return nullptr; }
	IOrvSound* play2D(const c8* name, bool looped, bool startPaused, bool track) override
	{
		// Each flag that is set adds a word, so a bare "play2D boom.wav" also proves that looped,
		// paused and tracked were all false.
		Calls.push_back(std::string("play2D ") + name + (looped ? " looped" : "") +
		                (startPaused ? " paused" : "") + (track ? " tracked" : ""));
		return nullptr;
	}
	IOrvSound* play3D(const c8* name, const core::vector3df&, bool, bool, bool) override
	{
		Calls.push_back(std::string("play3D ") + name);
		return nullptr;
	}
	void stopAllSounds() override { Calls.push_back("stopAll"); }
	void stopAllSoundsOfSoundSource(IOrvSoundSource* source) override
	{
		Calls.push_back(std::string("stop ") + source->getName());
	}
	f32 getSoundVolume() const override { return 1.f; }
	void setSoundVolume(f32) override {}

	std::vector<std::string> Calls;
	CNamedSource* Known;
};

class ScriptSystemFunctions : public ScriptEngineTest
{
protected:
	// Nothing is escaped, so a path with a single quote or a backslash would change the script's
	// meaning.
	std::string quoted(const std::string& path) const { return "'" + path + "'"; }
	CTemporaryDirectory Directory;
};
} // namespace

// A wrong argument count doesn't fail the script: executeCode still returns true and the one sign
// of the mistake is the log line.
TEST_F(ScriptSystemFunctions, WrongArgumentCountsAreReportedByName)
{
	struct SCase
	{
		const c8* Code;
		const c8* Message;
	};
	// Messages are compared in full; the two about sounds end without a full stop, unlike the
	// others.
	const SCase cases[] = {
	    {"orvReadFileContent();", "Could not read file content, wrong amount of parameters."},
	    {"orvWriteFileContent('a');", "Could not write file content, wrong amount of parameters."},
	    {"orvSetWorkingDirectory('a', 'b');", "Could not set working directory, wrong amount of parameters."},
	    {"system();", "Could not call system(), wrong amount of parameters."},
	    {"orvPlaySound();", "Could not play sound, wrong amount of parameters"},
	    {"orvStopSound('a', 'b');", "Could not stop sound, wrong amount of parameters"},
	};
	for (const SCase& c : cases)
	{
		// The whole log is compared below, so lines left by the previous case would break the
		// match.
		Log.Lines.clear();
		EXPECT_TRUE(Engine->executeCode(c.Code)) << c.Code;
		EXPECT_EQ(Log.Lines, std::vector<std::string>{c.Message}) << c.Code;
	}
}

TEST_F(ScriptSystemFunctions, PlatformAndMemory)
{
	EXPECT_EQ(evaluate("orvGetPlatform()"), "windows");
	// Surplus arguments are accepted here without a log line, as the empty log below confirms.
	EXPECT_EQ(evaluate("typeof orvCleanMemory(1, 2)"), "undefined");
	EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(ScriptSystemFunctions, FilesRoundTripTheirBytes)
{
	const std::string path = Directory.path("out.bin");
	// The doubled backslash leaves the zero character to the script's own escape; a real zero byte
	// would end the code early at c_str(). The E9 byte goes into the script as it is.
	EXPECT_TRUE(Engine->executeCode(("orvWriteFileContent(" + quoted(path) + ", 'a\\u0000b\xE9');").c_str()));
	const std::vector<u8> bytes = readFileBytes(path);
	// The length 4 is given because the string would otherwise stop at the zero after "a".
	EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("a\0b\xE9", 4));
	// escape makes the zero and the high byte visible as %00 and %E9, so the comparison can't be
	// cut short at the zero.
	EXPECT_EQ(evaluate("escape(orvReadFileContent(" + quoted(path) + "))"), "a%00b%E9");
	// Writing again truncates; numbers are written by their text form.
	EXPECT_TRUE(Engine->executeCode(("orvWriteFileContent(" + quoted(path) + ", 12);").c_str()));
	EXPECT_EQ(evaluate("orvReadFileContent(" + quoted(path) + ")"), "12");

	// A missing file gives undefined and no log line, whereas a failed write further down is
	// logged.
	EXPECT_EQ(evaluate("typeof orvReadFileContent(" + quoted(Directory.path("missing")) + ")"), "undefined");
	EXPECT_TRUE(Log.Lines.empty());
	EXPECT_TRUE(Engine->executeCode(
	    ("orvWriteFileContent(" + quoted(Directory.path("no/such/dir")) + ", 'x');").c_str()));
	EXPECT_EQ(Log.Lines, std::vector<std::string>{"Could not open file for writing file content."});
}

TEST_F(ScriptSystemFunctions, TextWithByteOrderMarksIsReadAsEightBitText)
{
	struct SCase
	{
		const c8* Name;
		std::string Bytes;
		std::string Text;
	};
	// Characters up to FF keep their value and higher ones become "?": E9 stays, 20AC doesn't. The
	// surrogate pair D83D DE00 is one character and so gives one "?". The UTF-32 little-endian
	// mark starts with the UTF-16 one, FF FE, so the longer mark has to win. UTF-8 text passes
	// through with its mark. Lengths are explicit because of the zero bytes, and the literals are
	// split so that a following "A" isn't read as another hex digit.
	const SCase cases[] = {
	    {"utf16le",
	     std::string("\xFF\xFE"
	                 "A\0"
	                 "\xE9\0"
	                 "\xAC\x20",
	                 8),
	     "A\xE9?"},
	    {"utf16be",
	     std::string("\xFE\xFF"
	                 "\0A"
	                 "\xD8\x3D\xDE\x00"
	                 "\0z",
	                 10),
	     "A?z"},
	    {"utf32le",
	     std::string("\xFF\xFE\0\0"
	                 "A\0\0\0"
	                 "\xE9\0\0\0",
	                 12),
	     "A\xE9"},
	    {"utf32be",
	     std::string("\0\0\xFE\xFF"
	                 "\0\0\0A"
	                 "\0\x01\xF6\x00",
	                 12),
	     "A?"},
	    {"plain", "plain\xE9", "plain\xE9"},
	    {"utf8", "\xEF\xBB\xBFkept", "\xEF\xBB\xBFkept"},
	};
	for (const SCase& c : cases)
	{
		const std::string path = Directory.path(c.Name);
		ASSERT_TRUE(writeFileBytes(path, std::vector<u8>(c.Bytes.begin(), c.Bytes.end())));
		// Makes sure that lastRecorded belongs to this case and not to the one before.
		RecordedCalls.clear();
		EXPECT_TRUE(Engine->executeCode(("record(orvReadFileContent(" + quoted(path) + "));").c_str()))
		    << c.Name;
		EXPECT_EQ(lastRecorded().String, c.Text) << c.Name;
	}
}

TEST_F(ScriptSystemFunctions, SystemRunsAShellCommandAndWaits)
{
	const std::string path = Directory.path("shell.txt");
	// The path stands unquoted in the shell command, so it must not contain spaces. Reading the
	// file straight afterwards works only because system returns after the command has finished.
	EXPECT_TRUE(Engine->executeCode(("system('printf shell > " + path + "');").c_str()));
	const std::vector<u8> bytes = readFileBytes(path);
	EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "shell");
}

TEST_F(ScriptSystemFunctions, WorkingDirectory)
{
	// The working directory belongs to the whole process, so it is remembered here and put back at
	// the end for the tests that follow.
	char previous[4096];
	ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
	EXPECT_TRUE(Engine->executeCode(("orvSetWorkingDirectory(" + quoted(Directory.root()) + ");").c_str()));
	char now[4096];
	ASSERT_NE(getcwd(now, sizeof(now)), nullptr);
	// getcwd reports the resolved path, so the two agree only if the root contains no symbolic
	// links.
	EXPECT_EQ(std::string(now), Directory.root());
	EXPECT_EQ(Log.Lines, std::vector<std::string>{"Set working directory to: " + Directory.root()});
	// Relative paths now resolve against it.
	EXPECT_TRUE(Engine->executeCode("orvWriteFileContent('relative.txt', 'here');"));
	// The four bytes of "here", written by relative name, are found through the absolute path.
	EXPECT_EQ(readFileBytes(Directory.path("relative.txt")).size(), 4u);

	Log.Lines.clear();
	EXPECT_TRUE(Engine->executeCode("orvSetWorkingDirectory('/no/such/place');"));
	EXPECT_EQ(Log.Lines, std::vector<std::string>{"Could not set working directory to: /no/such/place"});
	ASSERT_EQ(chdir(previous), 0);
}

TEST_F(ScriptSystemFunctions, SoundsGoToTheEnginesSoundEngine)
{
	CRecordingSoundEngine* sound = new CRecordingSoundEngine();
	// The sound engine is passed at construction, so the fixture's engine is replaced by one built
	// with the recorder.
	Engine->drop();
	Engine = new CSpidermonkeyScriptEngine(Device, sound, true, false);
	ASSERT_TRUE(Engine->isReady());
	EXPECT_TRUE(Engine->executeCode(
	    "orvPlaySound('boom.wav'); orvStopSound('known.wav'); orvStopSound('unknown.wav');"));
	// Stopping "unknown.wav" leaves no entry, since the lookup returns null for it and there is no
	// source to stop.
	EXPECT_EQ(sound->Calls, (std::vector<std::string>{"play2D boom.wav", "stop known.wav"}));
	// The engine holds its own reference.
	EXPECT_EQ(sound->getReferenceCount(), 2);
	Engine->drop();
	// Clears the inherited pointer, which would otherwise still name the dropped engine.
	Engine = nullptr;
	// The count runs from 1 at creation to 2 while the engine lives and back to 1 here; the last
	// drop destroys the recorder.
	EXPECT_EQ(sound->getReferenceCount(), 1);
	sound->drop();
}
