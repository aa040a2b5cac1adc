// orvane-run as a process: what it says and how it ends when the input is no document, when the
// document cannot be opened, and when no device can be made.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace
{
//! Long enough for a slow machine; a run that waits on a dialog never ends.
const int RUN_LIMIT_MS = 20000;

struct SRunnerResult
{
	int ExitCode = -1;
	std::string Output;
};

// Output files and inputs share one temporary directory per test.
class RunTool : public ::testing::Test
{
protected:
	//! Runs orvane-run with DISPLAY set to display, or without DISPLAY when it is empty; standard
	//! output and error together in Output. ExitCode -1 when it had to be killed.
	SRunnerResult run(const std::vector<std::string>& arguments, const std::string& display)
	{
		std::vector<std::string> environment;
		// The DISPLAY of the test's own session is left out, so the result does not depend on
		// where the tests run. Comparing 8 characters includes the "=", which keeps variables
		// whose names merely begin with DISPLAY.
		for (char** e = environ; *e; ++e)
			if (strncmp(*e, "DISPLAY=", 8) != 0)
				environment.push_back(*e);
		if (!display.empty())
			environment.push_back("DISPLAY=" + display);
		std::vector<std::string> command = {ORVANE_BINARY_DIR "/orvane-run"};
		command.insert(command.end(), arguments.begin(), arguments.end());
		// The counter gives each run its own file, so output of an earlier run in the same test is
		// not mixed in.
		const std::string outputPath = Directory.path("output-" + std::to_string(++Runs));
		SRunnerResult result;
		const int pid = spawnProgram(command, environment, outputPath);
		// A failed start returns ExitCode -1 and empty Output, which no test here accepts.
		if (pid <= 0)
			return result;
		result.ExitCode = waitForProcess(pid, RUN_LIMIT_MS);
		if (result.ExitCode == -1)
		{
			// SIGKILL cannot be caught or ignored, so the waitpid after it returns soon. It also
			// reaps the child, which leaves no zombie and no process still writing when the output
			// is read.
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		result.Output = CTemporaryDirectory::readFile(outputPath);
		return result;
	}

	std::string write(const std::string& name, const std::vector<u8>& bytes)
	{
		const std::string path = Directory.path(name);
		EXPECT_TRUE(writeFileBytes(path, bytes));
		return path;
	}

	CTemporaryDirectory Directory;
	int Runs = 0;
};

::testing::AssertionResult contains(const std::string& text, const std::string& part)
{
	// The failure text quotes the whole output, so a failed test shows what the program said
	// instead.
	if (text.find(part) != std::string::npos)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "missing \"" << part << "\" in:\n" << text;
}

// The program part is 100 bytes long and the archive part is empty, yet the record claims 5000
// bytes from offset 100. The magic is valid, so the record is recognised and only its range is
// wrong.
std::vector<u8> archiveOutsideProgram()
{
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	settings.ArchiveOffset = 100;
	settings.ArchiveSize = 5000;
	return makeProgramBytes(std::vector<u8>(100, 0x90), {}, settings);
}

// Copies the bytes, so the result stays usable after the writer is gone.
std::vector<u8> bytesOf(const CVindelSerializer& writer)
{
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}
} // namespace

// Each case expects two messages, one giving the reason found while loading and one from
// orvane-run naming the file. In "header" the 12 bytes end right after the header, so the chunk
// reported at offset 12 is where the first one should begin.
TEST_F(RunTool, InputThatHoldsNoDocumentEndsWithAMessageAndAFailure)
{
	const struct
	{
		const char* Name;
		std::vector<u8> Bytes;
		const char* LoaderLine;
		const char* RunnerLine;
	} cases[] = {
	    {"empty", {}, "it is not a document", "is not a document"},
	    {"magic", {'v', 'n', 'd', 'l'}, "it is not a document", "is not a document"},
	    {"header",
	     {'v', 'n', 'd', 'l', '0', '5', '3', '0', 0, 0, 0, 0},
	     "Skipped a broken document chunk at offset 12",
	     "is not a document"},
	    {"newer",
	     {'v', 'n', 'd', 'l', '0', '9', '9', '9', 0, 0, 0, 0},
	     "made by a newer version",
	     "was made by a newer version"},
	    {"outside", archiveOutsideProgram(), "lies outside the program file",
	     "holds no document that can be opened"},
	};
	for (const auto& c : cases)
	{
		// The null driver needs no display, so with DISPLAY unset the failure comes from the input
		// and not from the device.
		const SRunnerResult result = run({write(c.Name, c.Bytes), "--driver", "null"}, "");
		EXPECT_EQ(result.ExitCode, 1) << c.Name << "\n" << result.Output;
		EXPECT_TRUE(contains(result.Output, c.LoaderLine)) << c.Name;
		EXPECT_TRUE(contains(result.Output, "orvane-run: " + Directory.path(c.Name) + " " + c.RunnerLine))
		    << c.Name;
	}
}

TEST_F(RunTool, ADocumentWithABrokenChunkRunsAndNamesIt)
{
	CVindelSerializer writer;
	writer.writeHeader();
	writer.beginChunk(EVCT_DOCUMENT);
	writer.beginChunk(EVCT_SCENE);
	writer.writeU32(0);
	// The size before beginChunk is the offset at which the gravity chunk starts, and the same
	// number is expected in the message.
	const u32 badChunk = writer.getSize();
	writer.beginChunk(EVCT_SCENE_GRAVITY);
	writer.writeF32(9.81f);
	writer.endChunk();
	// Overwrites the 32-bit value two bytes into the chunk with one far larger than the file. It
	// is done after endChunk, so closing this chunk cannot replace it, and the outer chunks are
	// still closed normally.
	writer.patchU32(badChunk + 2, 0xFFFFFFF0u);
	writer.endChunk();
	writer.endChunk();

	const SRunnerResult result =
	    run({write("broken", bytesOf(writer)), "--driver", "null", "--frames", "2"}, "");
	// Exit code 0 shows that a broken inner chunk is skipped and the rest still runs. The limit of
	// 2 frames makes the program end by itself.
	EXPECT_EQ(result.ExitCode, 0) << result.Output;
	EXPECT_TRUE(
	    contains(result.Output, "Skipped a broken document chunk at offset " + std::to_string(badChunk)));
}

TEST_F(RunTool, WithoutADisplayItSaysSoInsteadOfWaitingOnADialog)
{
	// The empty file is no document either, but the messages checked below are about the device. A
	// program waiting on a dialog would be killed and give -1 instead of 1.
	const SRunnerResult result = run({write("empty", {}), "--driver", "opengl"}, "");
	EXPECT_EQ(result.ExitCode, 1) << result.Output;
	EXPECT_TRUE(contains(result.Output, "Could not create device."));
	EXPECT_TRUE(contains(result.Output, "there is no X display (DISPLAY is not set)"));
}

TEST_F(RunTool, ADeviceThatCannotBeMadeOnADisplayIsReportedWithoutADialog)
{
	// Without GLX no OpenGL device can be made, yet a message box could still be shown there.
	CPrivateDisplay server("800x600x24", {"-extension", "GLX"});
	// Stops here when the server is not running, since a missing display would make the run fail
	// for another reason.
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	const SRunnerResult result = run({write("empty", {}), "--driver", "opengl"}, server.name());
	EXPECT_EQ(result.ExitCode, 1) << result.Output;
	EXPECT_TRUE(contains(result.Output, "Could not create device.\nUpdating your 3D drivers"));
	EXPECT_TRUE(contains(result.Output, "orvane-run: the player could not start"));
}
