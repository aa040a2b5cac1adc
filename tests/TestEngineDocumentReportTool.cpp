#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/CVindelSampleDocuments.h"
#include "player/SPlayerSettings.h"

using namespace irr;

namespace
{
struct SRun
{
	int Status = -1;
	std::string Out;
	std::string Err;
};

class EngineInspectTool : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/orvane-inspect-test-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		Directory = pattern;
	}
	void TearDown() override
	{
		for (const std::string& file : Files)
			std::remove(file.c_str());
		rmdir(Directory.c_str());
	}

	std::string write(const char* name, const std::vector<u8>& bytes)
	{
		const std::string path = Directory + "/" + name;
		std::ofstream(path, std::ios::binary)
		    .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
		Files.push_back(path);
		return path;
	}

	std::string write(const char* name, const CVindelSerializer& w)
	{
		return write(name, std::vector<u8>(w.getData(), w.getData() + w.getSize()));
	}

	SRun inspect(const std::string& path)
	{
		const std::string errPath = Directory + "/stderr.txt";
		Files.push_back(errPath);
		const std::string command =
		    std::string(ORVANE_BINARY_DIR) + "/orvane-inspect '" + path + "' 2>'" + errPath + "'";
		SRun run;
		FILE* pipe = popen(command.c_str(), "r");
		if (!pipe)
			return run;
		char buffer[4096];
		size_t read;
		while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			run.Out.append(buffer, read);
		const int status = pclose(pipe);
		run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		std::ifstream err(errPath);
		run.Err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
		return run;
	}

	static std::vector<u8> fullDocument()
	{
		CVindelSerializer w;
		CVindelSampleDocuments::writeFullDocument(w);
		return std::vector<u8>(w.getData(), w.getData() + w.getSize());
	}

	std::string Directory;
	std::vector<std::string> Files;
};

::testing::AssertionResult contains(const std::string& text, const std::string& part)
{
	if (text.find(part) != std::string::npos)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "missing \"" << part << "\" in:\n" << text;
}
} // namespace

TEST_F(EngineInspectTool, PrintsScenesNodesBehavioursAndActions)
{
	const SRun run = inspect(write("full.vndl", fullDocument()));
	EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
	for (const char* expected :
	     {"@12 tag 1",
	      "publishing settings: version 1, project title \"Sample\"",
	      "physics yes",
	      "loading text \"Loading $PROGRESS$ now\"",
	      "scene #0, 3D",
	      "scene base: name \"Hall\", background 0xFF203040",
	      "fog on, density 0.01, colour 0xFF8090A0",
	      "ambient light (0.2, 0.2, 0.2, 1)",
	      "node \"vmsh\" CVindelMeshSceneNode, id 10, name \"Floor\"",
	      "position (0, -1, 0), rotation (0, 45, 0), scale (1, 1, 1), visible yes, culling 1",
	      "4 vertices (two texture coordinates)",
	      "behaviour 107 CVindelAnimatorOnClick",
	      "action 5 COrvActionPlaySound",
	      "settings: SoundFileName #embedded:click.wav, Looped false, Volume 100, PlayAs2D true",
	      "action 17 COrvActionIf",
	      "behaviour 111 CVindelAnimatorTimer",
	      "node of unknown type \"unkn\", id 14",
	      "behaviour of a record without a node: skipped",
	      "node \"vdyt\" CVindelDummyTransformationSceneNode, id 15",
	      "scene of unknown kind 7",
	      "scene #1, panorama",
	      "on click go to scene \"Hall\"",
	      "start scene index 1",
	      "embedded file \"#embedded:walker.mesh\" (mesh)",
	      "animation range \"walk\", frames 0 to 10 at 25",
	      "summary: 2 scenes, 7 nodes, 3 behaviours, 7 actions"})
		EXPECT_TRUE(contains(run.Out, expected));

	// The nested list of the If action is printed inside it, below the action.
	const size_t ifAction = run.Out.find("action 17 COrvActionIf");
	ASSERT_NE(ifAction, std::string::npos);
	const size_t nested = run.Out.find("action list, 2 actions", ifAction);
	EXPECT_NE(nested, std::string::npos);
}

TEST_F(EngineInspectTool, NamesTheOffsetOfABrokenChunk)
{
	CVindelSerializer w;
	w.writeHeader();
	w.beginChunk(EVCT_DOCUMENT);
	w.beginChunk(EVCT_SCENE);
	w.writeU32(0);
	CVindelSampleDocuments::writeSceneBase(w, "Broken");
	const u32 badChunk = w.getSize();
	w.beginChunk(EVCT_SCENE_GRAVITY);
	w.writeF32(9.81f);
	w.endChunk();
	w.patchU32(badChunk + 2, 5000);
	w.endChunk();
	w.beginChunk(EVCT_START_SCENE);
	w.writeS32(0);
	w.endChunk();
	w.endChunk();

	const SRun run = inspect(write("broken.vndl", w));
	EXPECT_EQ(run.Status, 1) << run.Out;
	EXPECT_TRUE(contains(run.Out, "@" + std::to_string(badChunk) + " BROKEN: tag 1008 claims 5000 bytes"));
	EXPECT_TRUE(contains(run.Out, "start scene index 0")) << "the document after the broken scene is read";
	EXPECT_TRUE(contains(run.Out, "1 broken chunks"));
}

TEST_F(EngineInspectTool, ReadsThePublishedProgramsArchive)
{
	std::vector<u8> program(1000, 0x90);
	const std::vector<u8> document = fullDocument();
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	settings.ArchiveOffset = u32(program.size());
	settings.ArchiveSize = u32(document.size());
	settings.setLoadingText("Wait");
	program.insert(program.end(), document.begin(), document.end());
	std::vector<u8> record(SPlayerSettings::RECORD_SIZE);
	settings.write(record.data());
	program.insert(program.end(), record.begin(), record.end());

	const SRun run = inspect(write("program", program));
	EXPECT_EQ(run.Status, 0) << run.Out;
	EXPECT_TRUE(contains(run.Out, "published program: settings record at @" +
	                                  std::to_string(program.size() - SPlayerSettings::RECORD_SIZE)));
	EXPECT_TRUE(contains(run.Out, "archive at @1000, " + std::to_string(document.size()) + " bytes"));
	EXPECT_TRUE(contains(run.Out, "text \"Wait\""));
	EXPECT_TRUE(contains(run.Out, "summary: 2 scenes, 7 nodes"));

	// A record whose archive runs past the record itself is no document.
	settings.ArchiveSize = u32(document.size() + 1);
	settings.write(&program[program.size() - SPlayerSettings::RECORD_SIZE]);
	const SRun bad = inspect(write("bad-program", program));
	EXPECT_EQ(bad.Status, 2);
	EXPECT_TRUE(contains(bad.Out, "BROKEN settings record"));
}

TEST_F(EngineInspectTool, RefusesFilesThatAreNoDocument)
{
	const struct
	{
		const char* name;
		std::vector<u8> bytes;
	} cases[] = {{"text", std::vector<u8>(400, 'x')},
	             {"short", {'v', 'n', 'd'}},
	             {"header-only", {'v', 'n', 'd', 'l', '0', '5', '3', '0', 0, 0, 0, 0}}};
	for (const auto& c : cases)
	{
		const SRun run = inspect(write(c.name, c.bytes));
		EXPECT_EQ(run.Status, 2) << c.name << "\n" << run.Out;
		EXPECT_TRUE(contains(run.Err, "is not a document")) << c.name;
	}
	const SRun missing = inspect(Directory + "/does-not-exist");
	EXPECT_EQ(missing.Status, 2);
	EXPECT_TRUE(contains(missing.Err, "cannot open"));
}
