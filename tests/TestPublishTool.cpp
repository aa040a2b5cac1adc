// Runs the built orvane-publish as a process on real files: the real player, documents of
// chosen bytes, JSON settings files.

#include <gtest/gtest.h>

#include "player/SPlayerSettings.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// String literal joining makes both paths at compile time, so ORVANE_BINARY_DIR has to be defined
// as a quoted string.
const char* const TOOL = ORVANE_BINARY_DIR "/orvane-publish";
const char* const PLAYER = ORVANE_BINARY_DIR "/orvane-player";

// ExitCode stays -1 when the tool could not be forked or was ended by a signal, which matches none
// of the codes 0, 1 and 2 that the tests expect.
struct SToolRun
{
	int ExitCode = -1;
	std::string Out;
	std::string Err;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up as a size or
// content mismatch and not as an exception.
std::string readFile(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a tool started afterwards reads it. An existing file is truncated first.
void writeFile(const fs::path& path, const std::string& bytes)
{
	std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that are not all alike, include NULs, and end in something that is not a record.
std::string makeDocument(size_t size, unsigned seed)
{
	std::string bytes(size, '\0');
	for (size_t i = 0; i < size; ++i)
	{
		// Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes on each run. The
		// byte comes from bits 16 to 23 because the low bits of such a generator repeat quickly.
		// Seed 7 becomes 3429651764, and its first byte is 0x6C.
		seed = seed * 1103515245u + 12345u;
		bytes[i] = char(seed >> 16);
	}
	return bytes;
}

// The string is sized before write() fills it through the raw pointer, so it must hold the full
// RECORD_SIZE bytes.
std::string recordBytes(const SPlayerSettings& settings)
{
	std::string bytes(SPlayerSettings::RECORD_SIZE, '\0');
	settings.write(reinterpret_cast<irr::u8*>(&bytes[0]));
	return bytes;
}

// Parses the last RECORD_SIZE bytes of the program. Shorter input skips the parse and gives
// default settings, so the subtraction cannot move the pointer before the start of the data.
SPlayerSettings trailingRecord(const std::string& program)
{
	SPlayerSettings settings;
	if (program.size() >= SPlayerSettings::RECORD_SIZE)
		settings.parse(reinterpret_cast<const irr::u8*>(program.data()) + program.size() -
		               SPlayerSettings::RECORD_SIZE);
	return settings;
}

// Counts newline characters, not pieces of text: "a\nb" gives 1 and "a" gives 0. A result of 1 for
// an error message therefore also shows that a newline was written.
size_t lineCount(const std::string& text)
{
	size_t lines = 0;
	for (const char c : text)
		lines += c == '\n';
	return lines;
}

// Every test gets its own directory. The captured output of the tool goes to Root and the files of
// the test to Work below it, so a listing of Work shows just what the test and the tool put there.
class PublishTool : public ::testing::Test
{
protected:
	// The unpublished player is read once per test as the reference for comparisons. A failed
	// ASSERT here keeps the test body from running, so tests can rely on Work existing and Player
	// being longer than a record.
	void SetUp() override
	{
		std::string pattern = (fs::temp_directory_path() / "orvane-publish-test-XXXXXX").string();
		// mkdtemp replaces the six X characters in place, so it needs a writable string, and
		// pattern holds the real directory name only after this call.
		ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
		Root = pattern;
		Work = Root / "work";
		fs::create_directory(Work);
		Player = readFile(PLAYER);
		ASSERT_GT(Player.size(), SPlayerSettings::RECORD_SIZE) << "the player must be built";
	}

	void TearDown() override
	{
		// The overload with an error code does not throw when the directory cannot be removed, so
		// cleanup trouble does not turn into a test failure.
		std::error_code ignored;
		fs::remove_all(Root, ignored);
	}

	std::string at(const char* name) const { return (Work / name).string(); }

	// Starts the tool without a shell, so arguments with spaces, $ or backslashes arrive
	// unchanged. Blocks until the child ends, then reads back both output files. There is no time
	// limit.
	SToolRun run(const std::vector<std::string>& args) const
	{
		const std::string outPath = (Root / "stdout").string();
		const std::string errPath = (Root / "stderr").string();
		// Holds pointers into TOOL and args, not copies, so args must stay unchanged until execv.
		// The array is finished before the fork, which leaves the child only system calls to make,
		// and execv needs the closing null pointer.
		std::vector<const char*> argv{TOOL};
		for (const std::string& arg : args)
			argv.push_back(arg.c_str());
		argv.push_back(nullptr);
		const pid_t child = fork();
		if (child == 0)
		{
			// Each run uses the same two files again, and O_TRUNC drops the text of the run
			// before. Without it a short message could be followed by the rest of an older one.
			dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
			dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
			execv(TOOL, const_cast<char* const*>(argv.data()));
			// Reached only when execv fails. _exit skips the exit handlers and the flushing of
			// stdio buffers that the child copied from the test process, so nothing is printed
			// twice. No test expects 127.
			_exit(127);
		}
		SToolRun result;
		int status = 0;
		// A child ended by a signal has no exit code, so ExitCode keeps its -1 and a crash cannot
		// pass for an expected failure.
		if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
			result.ExitCode = WEXITSTATUS(status);
		result.Out = readFile(outPath);
		result.Err = readFile(errPath);
		return result;
	}

	//! The "Field: value" lines of --print; empty when it failed.
	std::map<std::string, std::string> printed(const std::string& program) const
	{
		// The exit code is checked with EXPECT, since ASSERT can only be used in functions
		// returning void. After a failure the caller goes on with whatever lines were printed.
		const SToolRun result = run({"--print", program});
		EXPECT_EQ(result.ExitCode, 0) << result.Err;
		std::map<std::string, std::string> fields;
		std::istringstream lines(result.Out);
		std::string line;
		while (std::getline(lines, line))
		{
			// Splits at the first ": ", so a value may itself contain one. For a line that ends
			// right after the separator, colon + 2 equals the length and substr gives an empty
			// value.
			const size_t colon = line.find(": ");
			EXPECT_NE(colon, std::string::npos) << line;
			if (colon != std::string::npos)
				fields[line.substr(0, colon)] = line.substr(colon + 2);
		}
		return fields;
	}

	// Lists files and directories at any depth, relative to Work. Directory iteration has no fixed
	// order, so the names are sorted to make two listings comparable.
	std::vector<std::string> workFiles() const
	{
		std::vector<std::string> names;
		for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Work))
			names.push_back(fs::relative(entry.path(), Work).string());
		std::sort(names.begin(), names.end());
		return names;
	}

	fs::path Root;
	fs::path Work;
	std::string Player;
};

TEST_F(PublishTool, ProgramIsPlayerThenDocumentThenRecord)
{
	// An odd size above 64 KiB, so copying in blocks of any power of two up to that size takes
	// several rounds and ends with a partial block.
	const std::string document = makeDocument(70001, 7);
	writeFile(at("doc.ovd"), document);

	const SToolRun result = run({"--player", PLAYER, "--document", at("doc.ovd"), "--output", at("game")});

	ASSERT_EQ(result.ExitCode, 0) << result.Err;
	EXPECT_EQ(result.Err, "");
	const std::string program = readFile(at("game"));
	// The exact size comes first and stops the test on a mismatch, so the comparisons below work
	// on known positions and no extra bytes can hide between the parts.
	ASSERT_EQ(program.size(), Player.size() + document.size() + SPlayerSettings::RECORD_SIZE);
	// Comparing inside EXPECT_TRUE keeps a failure from printing two whole binaries.
	EXPECT_TRUE(program.compare(0, Player.size(), Player) == 0) << "player bytes changed";
	EXPECT_TRUE(program.compare(Player.size(), document.size(), document) == 0) << "document bytes changed";
	const SPlayerSettings record = trailingRecord(program);
	EXPECT_TRUE(record.hasValidMagic());
	EXPECT_EQ(record.ArchiveOffset, Player.size());
	EXPECT_EQ(record.ArchiveSize, document.size());
	struct stat info;
	ASSERT_EQ(stat(at("game").c_str(), &info), 0);
	struct stat playerInfo;
	ASSERT_EQ(stat(PLAYER, &playerInfo), 0);
	// The output is masked with 07777 and the player with 0777, so the check also fails if the
	// output has a set-id or sticky bit.
	EXPECT_EQ(info.st_mode & 07777, playerInfo.st_mode & 0777);
}

// Mixes the two ways to give a value, "--width 1920" and "--height=1080", and passes switches
// without any value.
TEST_F(PublishTool, PrintShowsEveryFieldSetByOptions)
{
	writeFile(at("doc.ovd"), makeDocument(1234, 3));
	const SToolRun result = run({"--player",
	                             PLAYER,
	                             "--document",
	                             at("doc.ovd"),
	                             "--output",
	                             at("game"),
	                             "--width",
	                             "1920",
	                             "--height=1080",
	                             "--fullscreen",
	                             "--driver",
	                             "opengl",
	                             "--stencil",
	                             "--vsync",
	                             "--zbits",
	                             "24",
	                             "--bits",
	                             "32",
	                             "--antialias=4",
	                             "--clear-color",
	                             "0xff203040",
	                             "--loading-text",
	                             "Loading $PROGRESS$ \\ done\t!",
	                             "--desktop-resolution",
	                             "--oculus"});
	ASSERT_EQ(result.ExitCode, 0) << result.Err;

	// The whole map is compared, so a field that is missing, added or renamed fails the test too.
	// SettingsFlags is 3 because desktop resolution sets bit 1 and oculus sets bit 2.
	const std::map<std::string, std::string> expected = {
	    {"Magic", "0x12349876"},
	    {"ArchiveOffset", std::to_string(Player.size())},
	    {"ArchiveSize", "1234"},
	    {"WindowWidth", "1920"},
	    {"WindowHeight", "1080"},
	    {"Reserved20", "0"},
	    {"Fullscreen", "1"},
	    {"DriverType", "5"},
	    {"Stencilbuffer", "1"},
	    {"Vsync", "1"},
	    {"ZBufferBits", "24"},
	    {"Bits", "32"},
	    {"AntiAlias", "4"},
	    {"Reserved31", "255"},
	    {"LoadingClearColor", "0xFF203040"},
	    {"LoadingText", "Loading $PROGRESS$ \\\\ done\\t!"},
	    {"SettingsFlags", "3"},
	    {"Reserved292", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
	};
	EXPECT_EQ(printed(at("game")), expected);
	const SPlayerSettings record = trailingRecord(readFile(at("game")));
	// Escaping belongs to --print only: the record holds one backslash and a real tab, where the
	// printed line shows two backslashes and \t.
	EXPECT_STREQ(record.getLoadingText().c_str(), "Loading $PROGRESS$ \\ done\t!");
	EXPECT_EQ(record.LoadingClearColor, 0xFF203040u);
}

// Without a document the record follows the player directly: the offset is still the player size,
// and the archive size is 0.
TEST_F(PublishTool, WithoutDocumentOrOptionsTheArchiveIsEmptyAndSettingsAreDefaults)
{
	const SToolRun result = run({"--player", PLAYER, "--output", at("game")});
	ASSERT_EQ(result.ExitCode, 0) << result.Err;

	const std::string program = readFile(at("game"));
	ASSERT_EQ(program.size(), Player.size() + SPlayerSettings::RECORD_SIZE);
	EXPECT_TRUE(program.compare(0, Player.size(), Player) == 0);
	std::map<std::string, std::string> fields = printed(at("game"));
	EXPECT_EQ(fields["ArchiveOffset"], std::to_string(Player.size()));
	EXPECT_EQ(fields["ArchiveSize"], "0");
	EXPECT_EQ(fields["WindowWidth"], "640");
	EXPECT_EQ(fields["WindowHeight"], "480");
	EXPECT_EQ(fields["Fullscreen"], "0");
	EXPECT_EQ(fields["DriverType"], "4");
	EXPECT_EQ(fields["ZBufferBits"], "16");
	EXPECT_EQ(fields["Bits"], "16");
	EXPECT_EQ(fields["Reserved31"], "255");
	EXPECT_EQ(fields["LoadingClearColor"], "0x00000000");
	EXPECT_EQ(fields["LoadingText"], "");
	EXPECT_EQ(fields["SettingsFlags"], "0");
}

// A published program can serve as the player again. Its old document and record have to be cut
// off, or each publishing would make the file grow.
TEST_F(PublishTool, RepublishingReplacesDocumentAndSettings)
{
	const std::string first = makeDocument(5000, 1);
	const std::string second = makeDocument(321, 2);
	writeFile(at("first.ovd"), first);
	writeFile(at("second.ovd"), second);
	ASSERT_EQ(
	    run({"--player", PLAYER, "--document", at("first.ovd"), "--output", at("one"), "--width", "800"})
	        .ExitCode,
	    0);

	SToolRun result = run({"--player", at("one"), "--document", at("second.ovd"), "--output", at("two")});
	ASSERT_EQ(result.ExitCode, 0) << result.Err;
	std::string program = readFile(at("two"));
	// The size is counted from the bare player, not from "one", which shows that the first
	// 5000-byte document and its record are gone.
	ASSERT_EQ(program.size(), Player.size() + second.size() + SPlayerSettings::RECORD_SIZE);
	EXPECT_TRUE(program.compare(0, Player.size(), Player) == 0);
	EXPECT_TRUE(program.compare(Player.size(), second.size(), second) == 0);
	EXPECT_EQ(trailingRecord(program).ArchiveOffset, Player.size());
	// The first program was published with width 800, so 640 can only be the default.
	EXPECT_EQ(trailingRecord(program).WindowWidth, 640)
	    << "settings come from the options, not the old record";

	// Publishing a program over itself, without a document, still keeps exactly the player part.
	result = run({"--player", at("two"), "--output", at("two"), "--height", "600"});
	ASSERT_EQ(result.ExitCode, 0) << result.Err;
	// Input and output were the same path here, so the player part had to survive the replacement
	// of the file it was read from.
	program = readFile(at("two"));
	ASSERT_EQ(program.size(), Player.size() + SPlayerSettings::RECORD_SIZE);
	EXPECT_TRUE(program.compare(0, Player.size(), Player) == 0);
	EXPECT_EQ(trailingRecord(program).ArchiveSize, 0u);
	EXPECT_EQ(trailingRecord(program).WindowHeight, 600);
}

TEST_F(PublishTool, JsonSettingsWithOptionsOverriding)
{
	// The fields use different JSON types on purpose: switches as true, false or 1, the driver by
	// name, and the colour as a hexadecimal string.
	writeFile(at("settings.json"), R"({
		"WindowWidth": 800, "WindowHeight": 600, "Fullscreen": true, "DriverType": "software",
		"Stencilbuffer": 1, "Vsync": false, "ZBufferBits": 24, "Bits": 32, "AntiAlias": 8,
		"LoadingClearColor": "0x80FF0000", "LoadingText": "Line one\nLine two \u00e9",
		"SettingsFlags": 1, "OculusRift": true
	})");

	// The options come first on the command line and still win over the file.
	const SToolRun result = run({"--width", "1024", "--no-fullscreen", "--player", PLAYER, "--output",
	                             at("game"), "--settings", at("settings.json")});
	ASSERT_EQ(result.ExitCode, 0) << result.Err;

	std::map<std::string, std::string> fields = printed(at("game"));
	EXPECT_EQ(fields["WindowWidth"], "1024");
	EXPECT_EQ(fields["WindowHeight"], "600");
	EXPECT_EQ(fields["Fullscreen"], "0");
	EXPECT_EQ(fields["DriverType"], "1");
	EXPECT_EQ(fields["Stencilbuffer"], "1");
	EXPECT_EQ(fields["Vsync"], "0");
	EXPECT_EQ(fields["ZBufferBits"], "24");
	EXPECT_EQ(fields["Bits"], "32");
	EXPECT_EQ(fields["AntiAlias"], "8");
	EXPECT_EQ(fields["LoadingClearColor"], "0x80FF0000");
	EXPECT_EQ(fields["LoadingText"], "Line one\\nLine two \xc3\xa9");
	// SettingsFlags sets bit 1 and the OculusRift entry after it adds bit 2, which makes 3.
	EXPECT_EQ(fields["SettingsFlags"], "3");
}

// --flags replaces the whole byte, while the named switches change one bit of the value reached so
// far, so the order on the command line decides the result.
TEST_F(PublishTool, LaterSettingWinsBetweenFlagsAndItsBits)
{
	struct SCase
	{
		std::vector<std::string> Options;
		const char* Flags;
	};
	// In the third case 0xFF is 255, and clearing bit 1 leaves 254. The first two cases hold the
	// same options in opposite order and end in 2 and 0.
	const SCase cases[] = {
	    {{"--flags", "0", "--oculus"}, "2"},
	    {{"--oculus", "--flags", "0"}, "0"},
	    {{"--flags=0xFF", "--no-desktop-resolution"}, "254"},
	    {{"--desktop-resolution", "--oculus=off"}, "1"},
	};
	for (const SCase& c : cases)
	{
		std::vector<std::string> args{"--player", PLAYER, "--output", at("game")};
		args.insert(args.end(), c.Options.begin(), c.Options.end());
		const SToolRun result = run(args);
		ASSERT_EQ(result.ExitCode, 0) << result.Err;
		EXPECT_EQ(printed(at("game"))["SettingsFlags"], c.Flags) << c.Options[0];
	}
}

TEST_F(PublishTool, LoadingTextUpTo254BytesFits)
{
	const std::string longest(254, 'x');
	SToolRun result = run({"--player", PLAYER, "--output", at("game"), "--loading-text", longest});
	ASSERT_EQ(result.ExitCode, 0) << result.Err;
	EXPECT_EQ(printed(at("game"))["LoadingText"], longest);

	// One byte more, 255 in all, is refused as a usage error instead of being cut off, and no
	// output file is made.
	result = run({"--player", PLAYER, "--output", at("other"), "--loading-text", longest + "x"});
	EXPECT_EQ(result.ExitCode, 2);
	EXPECT_NE(result.Err.find("254"), std::string::npos) << result.Err;
	EXPECT_FALSE(fs::exists(at("other")));
}

// Exit code 1 stands for files that cannot be read, used or written, and 2 for a command line that
// is wrong in itself.
TEST_F(PublishTool, FailuresGiveOneMessageAndLeaveNothingBehind)
{
	writeFile(at("doc.ovd"), makeDocument(100, 5));
	writeFile(at("broken.json"), "{\"WindowWidth\": 800,");
	writeFile(at("unknown.json"), R"({"WindowWidht": 800})");
	writeFile(at("computed.json"), R"({"ArchiveOffset": 0})");
	writeFile(at("mistyped.json"), R"({"LoadingText": 12})");
	writeFile(at("array.json"), R"([1, 2])");
	fs::create_directory(Work / "taken");
	// Must be kept in sorted order, since it is compared with the sorted result of workFiles(). A
	// new input file for a case has to be added here as well.
	const std::vector<std::string> inputs = {"array.json",    "broken.json", "computed.json", "doc.ovd",
	                                         "mistyped.json", "taken",       "unknown.json"};

	struct SCase
	{
		const char* Name;
		std::vector<std::string> Args;
		int ExitCode;
	};
	const std::string out = at("game");
	// Some values are chosen to look valid after an overflow: 18446744073709552416 is 2^64 + 800,
	// which wraps to a width of 800, and 0x100000000 cut to 32 bits is 0. Others lie just past a
	// limit, such as 256 for a byte and 6 for a driver.
	const SCase cases[] = {
	    {"missing player", {"--player", at("none"), "--output", out}, 1},
	    {"player is a directory", {"--player", Work.string(), "--output", out}, 1},
	    {"missing document", {"--player", PLAYER, "--document", at("none.ovd"), "--output", out}, 1},
	    {"missing settings file", {"--player", PLAYER, "--settings", at("none.json"), "--output", out}, 1},
	    {"settings not JSON", {"--player", PLAYER, "--settings", at("broken.json"), "--output", out}, 1},
	    {"settings not an object", {"--player", PLAYER, "--settings", at("array.json"), "--output", out}, 1},
	    {"unknown settings field",
	     {"--player", PLAYER, "--settings", at("unknown.json"), "--output", out},
	     1},
	    {"computed settings field",
	     {"--player", PLAYER, "--settings", at("computed.json"), "--output", out},
	     1},
	    {"mistyped settings field",
	     {"--player", PLAYER, "--settings", at("mistyped.json"), "--output", out},
	     1},
	    {"output directory missing", {"--player", PLAYER, "--output", at("nowhere/game")}, 1},
	    {"output is a directory",
	     {"--player", PLAYER, "--document", at("doc.ovd"), "--output", at("taken")},
	     1},
	    {"zero width", {"--player", PLAYER, "--output", out, "--width", "0"}, 2},
	    {"width with letters", {"--player", PLAYER, "--output", out, "--width", "08x"}, 2},
	    {"width that wraps around 64 bits",
	     {"--player", PLAYER, "--output", out, "--width", "18446744073709552416"},
	     2},
	    {"unknown driver", {"--player", PLAYER, "--output", out, "--driver", "vulkan"}, 2},
	    {"driver number out of range", {"--player", PLAYER, "--output", out, "--driver", "6"}, 2},
	    {"colour wider than 32 bits",
	     {"--player", PLAYER, "--output", out, "--clear-color", "0x100000000"},
	     2},
	    {"byte out of range", {"--player", PLAYER, "--output", out, "--zbits", "256"}, 2},
	    {"value missing", {"--player", PLAYER, "--output", out, "--width"}, 2},
	    {"unknown option", {"--player", PLAYER, "--output", out, "--colour", "1"}, 2},
	    {"no output", {"--player", PLAYER}, 2},
	    {"print with publishing options", {"--print", PLAYER, "--output", out}, 2},
	};
	for (const SCase& c : cases)
	{
		const SToolRun result = run(c.Args);
		EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Name << ": " << result.Err;
		// The prefix "orvane-publish: " is 16 characters long, and a shorter message also compares
		// as different.
		EXPECT_EQ(result.Err.compare(0, 16, "orvane-publish: "), 0) << c.Name << ": " << result.Err;
		EXPECT_EQ(lineCount(result.Err), 1u) << c.Name << ": " << result.Err;
		EXPECT_EQ(result.Out, "") << c.Name;
		// The listing must equal the inputs after every case, so neither a partial output nor a
		// temporary file may remain in Work, and the inputs must still be there.
		EXPECT_EQ(workFiles(), inputs) << c.Name;
	}
}

// The magic is valid in each case, so the refusal must come from checking offset and size against
// the length of the file.
TEST_F(PublishTool, RecordsThatDoNotFitTheirFileAreRefused)
{
	struct SCase
	{
		const char* Name;
		irr::u32 Offset;
		irr::u32 Size;
	};
	const irr::u32 playerSize = irr::u32(Player.size());
	// The forged file is the player followed by a record, so the archive has no room at all and a
	// size of 1 already reaches into the record. With size 0xFFFFFFFF, a 32-bit sum of offset and
	// size would wrap to playerSize - 1 and appear to fit.
	const SCase cases[] = {
	    {"archive runs into the record", playerSize, 1},
	    {"offset past the end", 0xFFFFFFF0u, 0},
	    {"offset and size wrap around", playerSize, 0xFFFFFFFFu},
	    {"no player part", 0, 0},
	};
	for (const SCase& c : cases)
	{
		SPlayerSettings forged;
		forged.Magic = SPlayerSettings::MAGIC;
		forged.ArchiveOffset = c.Offset;
		forged.ArchiveSize = c.Size;
		writeFile(at("forged"), Player + recordBytes(forged));

		SToolRun result = run({"--print", at("forged")});
		EXPECT_EQ(result.ExitCode, 1) << c.Name;
		EXPECT_EQ(result.Out, "") << c.Name;
		EXPECT_NE(result.Err, "") << c.Name;

		// The same file is now given as the player, because publishing also has to read the old
		// record to find where the player part ends.
		result = run({"--player", at("forged"), "--output", at("game")});
		EXPECT_EQ(result.ExitCode, 1) << c.Name;
		EXPECT_NE(result.Err.find("does not fit"), std::string::npos) << c.Name << ": " << result.Err;
		EXPECT_FALSE(fs::exists(at("game"))) << c.Name;
	}
}

TEST_F(PublishTool, PrintFailsWithoutRecord)
{
	writeFile(at("tiny"), "short");
	// Three ways to have no record: a program that was never published, a file of 5 bytes that is
	// too short to hold one, and a file that does not exist.
	for (const std::string& program : {std::string(PLAYER), at("tiny"), at("none")})
	{
		const SToolRun result = run({"--print", program});
		EXPECT_EQ(result.ExitCode, 1) << program;
		EXPECT_EQ(result.Out, "") << program;
		EXPECT_EQ(lineCount(result.Err), 1u) << program << ": " << result.Err;
	}
}

TEST_F(PublishTool, OutputModeFollowsPlayer)
{
	struct SCase
	{
		mode_t PlayerMode;
		mode_t OutputMode;
	};
	// Set-id bits are not carried over; a player without execute bits still gives a runnable program.
	const SCase cases[] = {{0750, 0750}, {0700, 0700}, {0644, 0755}, {04755, 0755}};
	for (const SCase& c : cases)
	{
		writeFile(at("player"), Player);
		// The mode is set explicitly after each write, because a new file gets its mode from the
		// umask and a rewritten one keeps the mode of the case before. The owner can write in
		// every case, so the next rewrite succeeds.
		ASSERT_EQ(chmod(at("player").c_str(), c.PlayerMode), 0);
		const SToolRun result = run({"--player", at("player"), "--output", at("game")});
		ASSERT_EQ(result.ExitCode, 0) << result.Err;
		struct stat info;
		ASSERT_EQ(stat(at("game").c_str(), &info), 0);
		// The mask 07777 includes the set-id bits, so 04755 carried over unchanged would not match
		// 0755.
		EXPECT_EQ(info.st_mode & 07777, c.OutputMode) << std::oct << c.PlayerMode;
		// Removed so that the next case creates its output anew and cannot inherit the mode of an
		// existing file.
		fs::remove(at("game"));
	}
}
} // namespace
