/*
 * Runs orvane-inspect on files built in memory and checks its report and exit status; several
 * tests also run orvane-run on the same file to see that the two agree. A test serializes a
 * document, write() puts it into the fixture's temporary directory, inspect() runs the tool on it,
 * and TearDown deletes what was recorded. The free writer functions build single records with a
 * few values left to the caller, so a test can spoil just one. Status 0 means no complaint, 1
 * broken chunks or corrected values, 2 a file not accepted as a document.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <algorithm>
#include <functional>

#include "document/CVindelMetaDataEntryRoomMesh.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeTypes.h"
#include "fuzz/CVindelSampleDocuments.h"
#include "player/SPlayerSettings.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"
#include "tests/TestMeshRecordsSupport.h"

using namespace irr;

namespace
{
struct SRun
{
	// Stays -1 when the pipe cannot be opened or the shell does not exit normally, so it can't be
	// mistaken for one of the tool's own results 0, 1 and 2.
	int Status = -1;
	std::string Out;
	std::string Err;
};

class EngineInspectTool : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// mkdtemp replaces the six X in place, so this has to be a writable array and not a
		// pointer to a literal.
		char pattern[] = "/tmp/orvane-inspect-test-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		Directory = pattern;
	}
	void TearDown() override
	{
		// rmdir removes only an empty directory, so every file created in it must be in Files. A
		// path listed twice does no harm: the second remove just fails.
		for (const std::string& file : Files)
			std::remove(file.c_str());
		rmdir(Directory.c_str());
	}

	std::string write(const char* name, const std::vector<u8>& bytes)
	{
		const std::string path = Directory + "/" + name;
		// The stream is a temporary that is closed at the end of this statement, so the bytes are
		// on disk before the path is handed to another process.
		std::ofstream(path, std::ios::binary)
		    .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
		Files.push_back(path);
		return path;
	}

	std::string write(const char* name, const CVindelSerializer& w)
	{
		return write(name, std::vector<u8>(w.getData(), w.getData() + w.getSize()));
	}

	// Runs the tool through the shell with stdout on the pipe and stderr in a file, which keeps
	// the two apart. The path sits between single quotes, so it must not contain one itself. Each
	// run overwrites the stderr file of the run before, but the returned SRun holds its own copy.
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
		// Reads to the end before pclose: closing the pipe early would lose output and could end
		// the tool with SIGPIPE.
		while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			run.Out.append(buffer, read);
		// pclose waits for the command to end, so the stderr file is complete when it is read
		// below.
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
	// Returns an AssertionResult instead of a bool so that a failed EXPECT_TRUE prints the part
	// and the whole text searched.
	if (text.find(part) != std::string::npos)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "missing \"" << part << "\" in:\n" << text;
}
} // namespace

// Checks a line or phrase for each kind of content in the full sample, then runs the player on the
// same file and requires the exit status to follow from what the player skipped.
TEST_F(EngineInspectTool, PrintsScenesNodesBehavioursAndActions)
{
	const std::string path = write("full.vndl", fullDocument());
	const SRun run = inspect(path);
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
	      "read by CVindelCameraSceneNode",
	      "scene of unknown kind 7",
	      "scene #1, panorama",
	      "node \"hspt\" CVindelHotspotNode, id 21",
	      "start scene index 1",
	      "embedded file \"#embedded:walker.mesh\" (mesh)",
	      "animation range \"walk\", frames 0 to 10 at 25",
	      "summary: 2 scenes, "})
		EXPECT_TRUE(contains(run.Out, expected));

	// The sample's opaque camera record is shorter than the camera reads: the player breaks that
	// chunk, never reading on into the next, and the report says so at the same offset.
	std::string output;
	ASSERT_EQ(runProgram({ORVANE_BINARY_DIR "/orvane-run", path, "--driver", "null", "--frames", "1"}, 30000,
	                     &output),
	          0)
	    << output;
	const std::string marker = "Skipped a broken document chunk at offset ";
	// Only the first skipped chunk is looked at here; a later test compares the full list of
	// offsets.
	const size_t skipped = output.find(marker);
	EXPECT_EQ(run.Status, skipped == std::string::npos ? 0 : 1) << run.Out << output;
	if (skipped != std::string::npos)
	{
		// stol stops at the first character that is no digit, so whatever follows the number in
		// the output is ignored. An offset of 412 becomes "@412".
		const std::string offset = "@" + std::to_string(std::stol(output.substr(skipped + marker.size())));
		// Joining two results with || leaves a plain bool without their messages, hence the offset
		// streamed on failure.
		EXPECT_TRUE(contains(run.Out, offset + " BROKEN") ||
		            contains(run.Out, "the chunk at " + offset + " reads past"))
		    << offset;
	}

	// The nested list of the If action is printed inside it, below the action.
	const size_t ifAction = run.Out.find("action 17 COrvActionIf");
	ASSERT_NE(ifAction, std::string::npos);
	// The search starts at the If action, so an outer list of two actions printed earlier can't
	// satisfy it.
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
	// Taken before beginChunk, so this is the offset of the chunk's first byte, the number the
	// report has to name.
	const u32 badChunk = w.getSize();
	w.beginChunk(EVCT_SCENE_GRAVITY);
	w.writeF32(9.81f);
	w.endChunk();
	// The size field follows the two-byte tag. The chunk really holds one float of 4 bytes; the
	// patch comes after its endChunk so that 5000 is the last value written there.
	w.patchU32(badChunk + 2, 5000);
	w.endChunk();
	// The enclosing scene's size is still right, so a reader can give up on the gravity chunk and
	// go on here, behind the scene.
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

// Builds a program file as filler, document and settings record, in that order. The record lies at
// the very end and gives the archive's offset and size, from which the tool has to find the
// document.
TEST_F(EngineInspectTool, ReadsThePublishedProgramsArchive)
{
	std::vector<u8> program(1000, 0x90);
	const std::vector<u8> document = fullDocument();
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	// Must be taken before the document is appended: at this point the size is the 1000 filler
	// bytes, which is where the archive will start.
	settings.ArchiveOffset = u32(program.size());
	settings.ArchiveSize = u32(document.size());
	settings.setLoadingText("Wait");
	program.insert(program.end(), document.begin(), document.end());
	std::vector<u8> record(SPlayerSettings::RECORD_SIZE);
	settings.write(record.data());
	program.insert(program.end(), record.begin(), record.end());

	const SRun run = inspect(write("program", program));
	// Compared with the status of the bare document and not with a fixed number, because the
	// sample itself may contain a chunk that is reported.
	EXPECT_EQ(run.Status, inspect(write("document", document)).Status)
	    << "the archive reads as the bare document";
	EXPECT_TRUE(contains(run.Out, "published program: settings record at @" +
	                                  std::to_string(program.size() - SPlayerSettings::RECORD_SIZE)));
	EXPECT_TRUE(contains(run.Out, "archive at @1000, " + std::to_string(document.size()) + " bytes"));
	EXPECT_TRUE(contains(run.Out, "text \"Wait\""));
	EXPECT_TRUE(contains(run.Out, "summary: 2 scenes, "));

	// A record whose archive runs past the record itself is no document.
	settings.ArchiveSize = u32(document.size() + 1);
	// Overwrites the record in place. The archive now ends one byte inside the record, and the
	// tool must answer 2, not 1 as for a damaged chunk.
	settings.write(&program[program.size() - SPlayerSettings::RECORD_SIZE]);
	const SRun bad = inspect(write("bad-program", program));
	EXPECT_EQ(bad.Status, 2);
	EXPECT_TRUE(contains(bad.Out, "BROKEN settings record"));
}

// Covers a file without the signature, one that ends within it, and one that stops after a 12-byte
// header with no chunk behind it. All give status 2, with the reason on stderr instead of in the
// report.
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

namespace
{
using meshtest::bytesOf;

//! A joint chunk written field by field; the counts are stored as given, followed by as many
//! elements as the vectors hold.
struct SRawJoint
{
	s32 Parent = -1;
	s32 PositionCount = 0;
	// Independent of Weights.size(), so a test can store a count that the data does not back up.
	s32 WeightCount = 0;
	// Buffer index and vertex index of each weight; the strength is written as 1.
	std::vector<std::pair<u16, u32>> Weights;
};

// The field order is tied to the offsets used in the tests: counted from the parent index, the
// position count lies 8 bytes on and the weight count 20. No key data is written whatever
// PositionCount says. Each weight takes 2 + 4 + 4 = 10 bytes.
void writeRawJoint(CVindelSerializer& w, const SRawJoint& joint)
{
	w.beginChunk(EVCT_SKINNED_JOINT);
	w.writeString("joint");
	w.writeMatrix(core::matrix4());
	w.writeMatrix(core::matrix4());
	w.writeS32(joint.Parent);
	w.writeS32(0);
	w.writeS32(joint.PositionCount);
	w.writeS32(0);
	w.writeS32(0);
	w.writeS32(joint.WeightCount);
	for (const auto& weight : joint.Weights)
	{
		w.writeU16(weight.first);
		w.writeU32(weight.second);
		w.writeF32(1.f);
	}
	w.endChunk();
}

//! A skinned record with the four-vertex quad buffer and the joints.
std::vector<u8> skinnedRecordWith(const std::vector<SRawJoint>& joints)
{
	CVindelSerializer w;
	meshtest::writeSkinnedHeader(w, 25.f, nullptr);
	meshtest::writeQuadBufferChunk(w, 1.f, video::SColor(0xFFFFFFFF), false);
	for (const SRawJoint& joint : joints)
		writeRawJoint(w, joint);
	return bytesOf(w);
}

// Writes a complete light node whose data chunk holds 24 + 4 + 16 + 16 + 1 + 12 + 4 = 77 bytes.
// The tests use types 0 and 1 as accepted values and 9 as an unknown one.
void writeLightNode(CVindelSerializer& w, u32 type)
{
	vindeltest::SNodeRecord record;
	record.Type = EVNT_LIGHT;
	record.Id = 11;
	vindeltest::beginNodeRecord(w, record);
	w.beginChunk(EVCT_NODE_DATA);
	w.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
	w.writeU32(type);
	w.writeColorf(video::SColorf(1.f, 1.f, 1.f, 1.f));
	w.writeColorf(video::SColorf(1.f, 1.f, 1.f, 1.f));
	w.writeBool(false);
	w.writeVector3(core::vector3df(0.f, -1.f, 0.f));
	w.writeF32(100.f);
	// The first endChunk closes the node data, the second the node record that beginNodeRecord
	// left open.
	w.endChunk();
	w.endChunk();
}

// The dummy count is the last field and no entries follow it, so only 0 gives a complete record;
// -1 is the case the player corrects.
void writeAnimatedMeshNode(CVindelSerializer& w, s32 dummyCount)
{
	vindeltest::SNodeRecord record;
	record.Type = EVNT_ANIMATED_MESH;
	record.Id = 12;
	vindeltest::beginNodeRecord(w, record);
	w.beginChunk(EVCT_NODE_DATA);
	w.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
	w.writeBool(false);
	w.writeS32(0);
	w.writeS32(0);
	w.writeS32(0);
	w.writeF32(25.f);
	w.writeU8(0);
	w.writeBool(true);
	w.writeS32(2);
	// Has to match the name under which a test embeds its skinned mesh, or the runner would not
	// find the file.
	w.writeString("#embedded:body.mesh");
	w.writeS32(dummyCount);
	w.endChunk();
	w.endChunk();
}

//! A mesh node whose one buffer holds the quad's indices and vertexBytes bytes of standard
//! vertices, with a room mesh metadata entry of the given size when width is not zero.
void writeMeshNode(CVindelSerializer& w, u32 vertexBytes, s32 roomWidth, s32 roomHeight)
{
	vindeltest::SNodeRecord record;
	record.Type = EVNT_MESH;
	record.Id = 13;
	vindeltest::beginNodeRecord(w, record);
	w.beginChunk(EVCT_NODE_DATA);
	w.writeBox(core::aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
	for (u32 i = 0; i < 4; ++i)
		w.writeBool(false);
	w.beginChunk(EVCT_MESH);
	w.writeBox(core::aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
	w.beginChunk(EVCT_MESH_BUFFER);
	w.writeBox(core::aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
	meshtest::writeIndexChunk(w, meshtest::quadIndices());
	w.beginChunk(EVCT_MESH_VERTICES_STANDARD);
	// A standard vertex takes 36 bytes, so 4 * 36 = 144 fits the quad's four vertices, and 149
	// leaves 5 bytes over.
	for (u32 i = 0; i < vertexBytes; ++i)
		w.writeU8(0);
	// Closes the vertices, the buffer, the mesh and the node data, in that order. The node record
	// stays open because the metadata list belongs beside the data chunk, not in it.
	w.endChunk();
	w.endChunk();
	w.endChunk();
	w.endChunk();
	if (roomWidth != 0)
	{
		w.beginChunk(EVCT_METADATA_LIST);
		w.beginChunk(EVCT_METADATA_ENTRY);
		w.writeS32(0);
		w.writeS32(0);
		w.writeS32(roomWidth);
		w.writeS32(roomHeight);
		// A complete entry when the size is sound: cells, the texture slots, mode, texture, value, vector.
		if (roomWidth > 0 && roomHeight > 0 && roomWidth * roomHeight <= 64)
		{
			// One byte per cell. For 1000 x 1000 this branch is not taken and the entry ends right
			// after its two sides, so the million bytes it promises are not there.
			for (s32 i = 0; i < roomWidth * roomHeight; ++i)
				w.writeU8(1);
			for (u32 i = 0; i < CVindelMetaDataEntryRoomMesh::TEXTURE_SLOTS; ++i)
				w.writeString("");
			w.writeS32(0);
			w.writeString("");
			w.writeF32(1.f);
			w.writeVector3(core::vector3df());
		}
		w.endChunk();
		w.endChunk();
	}
	w.endChunk();
}

// Writes the count with no properties behind it. The test places this chunk directly among the
// scene's nodes, without a node record around it.
void writeExtensionScriptBehaviour(CVindelSerializer& w, s32 propertyCount)
{
	w.beginChunk(EVCT_BEHAVIOUR);
	w.writeU32(EVBT_EXTENSION_SCRIPT);
	w.writeString("Door");
	w.writeS32(0);
	w.writeS32(propertyCount);
	w.endChunk();
}

//! A node without a record of its own that carries one material chunk with the type and the
//! first layer's wrap mode as given.
void writeNodeWithMaterial(CVindelSerializer& w, u32 type, s16 wrap)
{
	vindeltest::SNodeRecord record;
	record.Type = EVNT_UNKNOWN;
	vindeltest::beginNodeRecord(w, record);
	// The fields add up to 4 + 16 + 12 + 9 + 4 * (4 + 3 + 2) = 77 bytes, an empty string being
	// just its 4-byte length. FIRST_JOINT counts the same 77 for the material in the quad buffer.
	w.beginChunk(EVCT_MATERIAL);
	w.writeU32(type);
	for (u32 i = 0; i < 4; ++i)
		w.writeU32(0xFFFFFFFF);
	for (u32 i = 0; i < 3; ++i)
		w.writeF32(0.f);
	for (u32 i = 0; i < 9; ++i)
		w.writeU8(1);
	for (u32 layer = 0; layer < 4; ++layer)
	{
		w.writeString("");
		for (u32 i = 0; i < 3; ++i)
			w.writeBool(false);
		// Only the first layer gets the chosen mode, so a bad value is reported for one layer and
		// not for four.
		w.writeS16(layer == 0 ? wrap : 0);
	}
	w.endChunk();
	w.endChunk();
}

//! Where needle begins inside haystack, or -1.
long offsetOf(const std::vector<u8>& haystack, const std::vector<u8>& needle)
{
	// Finds the first match, so the needle must be distinctive; an empty one would match at offset
	// 0.
	const auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
	return found == haystack.end() ? -1 : long(found - haystack.begin());
}

//! Where the joints' counts lie in skinnedRecordWith's record: behind the header, the buffer and
//! the joint's name, matrices and parent.
const long FIRST_JOINT = 8 + 6 + 24 + (6 + 77) + (6 + 12) + (6 + 144);
// Chunk header, the name as 4 length bytes plus "joint", and two matrices of 16 floats: 143 bytes.
// With FIRST_JOINT at 289, the first joint's parent index lies 432 bytes into the record, its
// position count at 440 and its weight count at 452. Another joint name or a change to the quad
// buffer moves all of these.
const long JOINT_PARENT = 6 + 9 + 64 + 64;
} // namespace

// Each case spoils one value in an otherwise readable document and names the line the report must
// contain. Values the player merely corrects count as much as broken chunks: both give status 1.
TEST_F(EngineInspectTool, FlagsEveryCountSizeAndIndexThePlayerCorrects)
{
	struct SCase
	{
		const char* Name;
		std::vector<u8> Bytes;
		std::vector<u8> Record;
		//! The expected line; "@R+n" is replaced by the offset n bytes into Record.
		std::string Expected;
	};
	std::vector<SCase> cases;
	// Embeds the record in a document without nodes. Where it will lie is not known yet, so the
	// expected line carries an offset relative to the record; a negative countAt means that the
	// line is checked without an offset.
	auto withMesh =
	    [&](const char* name, const std::vector<SRawJoint>& joints, long countAt, const std::string& text)
	{
		const std::vector<u8> record = skinnedRecordWith(joints);
		cases.push_back({name,
		                 bytesOf(meshtest::writeSceneDocument([](CVindelSerializer&) {},
		                                                      {{"#embedded:body.mesh", record}})),
		                 record, countAt >= 0 ? "@R+" + std::to_string(countAt) + text : text});
	};
	SRawJoint huge;
	// The largest s32 times 16 bytes a key is 34359738352, which does not fit 32 bits, so the size
	// has to be computed in a wider type.
	huge.PositionCount = 0x7FFFFFFF;
	withMesh("huge-keys", {huge}, FIRST_JOINT + JOINT_PARENT + 8,
	         " the position key count 2147483647 needs 34359738352 bytes");
	SRawJoint negative;
	negative.WeightCount = -5;
	withMesh("negative-weights", {negative}, FIRST_JOINT + JOINT_PARENT + 20,
	         " the weight count is -5: the player reads none");
	SRawJoint orphan;
	orphan.Parent = 7;
	withMesh("unknown-parent", {orphan}, FIRST_JOINT + JOINT_PARENT,
	         " the joint's parent index 7 names no joint read before it");
	SRawJoint dangling;
	dangling.WeightCount = 2;
	// The quad has vertices 0 to 3, so the first weight is valid and just the second is counted.
	dangling.Weights = {{0, 3}, {0, 99}};
	withMesh("dangling-weight", {dangling}, -1,
	         "1 joint weights name a buffer or vertex the mesh does not have");

	const auto scene = [](const std::function<void(CVindelSerializer&)>& nodes)
	{ return bytesOf(meshtest::writeSceneDocument(nodes)); };
	cases.push_back(
	    {"light-type", scene([](CVindelSerializer& w) { writeLightNode(w, 9); }), {}, "unknown light type"});
	cases.push_back({"dummy-count",
	                 scene([](CVindelSerializer& w) { writeAnimatedMeshNode(w, -1); }),
	                 {},
	                 "the joint dummy count is -1: the player reads none"});
	cases.push_back({"room-size",
	                 scene([](CVindelSerializer& w) { writeMeshNode(w, 4 * 36, -2, 3); }),
	                 {},
	                 "a room mesh of -2 x 3 cells has a negative side"});
	cases.push_back({"room-cells",
	                 scene([](CVindelSerializer& w) { writeMeshNode(w, 4 * 36, 1000, 1000); }),
	                 {},
	                 "1000 x 1000 room mesh cells need 1000000 bytes"});
	cases.push_back({"vertex-bytes",
	                 scene([](CVindelSerializer& w) { writeMeshNode(w, 4 * 36 + 5, 0, 0); }),
	                 {},
	                 "5 trailing bytes after the last vertex"});
	cases.push_back({"properties",
	                 scene([](CVindelSerializer& w) { writeExtensionScriptBehaviour(w, -3); }),
	                 {},
	                 "the property count is -3: the player reads none"});
	cases.push_back({"material-type",
	                 scene([](CVindelSerializer& w) { writeNodeWithMaterial(w, 0xFFFFFFF0u, 0); }),
	                 {},
	                 "material type 4294967280 is out of range: the player reads it as a solid material"});
	cases.push_back({"wrap-mode",
	                 scene([](CVindelSerializer& w) { writeNodeWithMaterial(w, 0, 99); }),
	                 {},
	                 "texture wrap mode 99 is unknown: the player reads it as repeat"});
	{
		CVindelSerializer w;
		vindeltest::beginDocument(w);
		vindeltest::writeEmptyScene(w, 0, "only");
		// The document has one scene, so 0 is the only index that names one.
		vindeltest::writeStartScene(w, 3);
		w.endChunk();
		cases.push_back({"start-scene", bytesOf(w), {}, "the start scene index 3 names no scene"});
	}
	{
		CVindelSerializer w;
		vindeltest::beginDocument(w);
		w.beginChunk(EVCT_SCENE);
		w.writeU32(0);
		w.beginChunk(EVCT_SCENE_BASE);
		// Stands where the scene name's length belongs. It is above the limit of 104857600 bytes,
		// so the string is refused for its claimed length.
		w.writeU32(200000000);
		w.writeU32(0xFF000000);
		w.endChunk();
		w.endChunk();
		w.endChunk();
		cases.push_back(
		    {"long-string", bytesOf(w), {}, "Skipped a document string longer than 104857600 bytes"});
	}

	for (const SCase& c : cases)
	{
		std::string expected = c.Expected;
		if (expected.compare(0, 3, "@R+") == 0)
		{
			// The number ends at the first space. If the record starts at 100, "@R+440 the
			// position" becomes "@540 the position".
			const size_t end = expected.find(' ');
			const long at = offsetOf(c.Bytes, c.Record) + std::stol(expected.substr(3, end - 3));
			expected = "@" + std::to_string(at) + expected.substr(end);
		}
		const SRun run = inspect(write(c.Name, c.Bytes));
		EXPECT_EQ(run.Status, 1) << c.Name << "\n" << run.Out;
		EXPECT_TRUE(contains(run.Out, expected)) << c.Name;
	}
}

// Covers the opposite direction: a document the inspector passes with status 0 must also load in
// the player without any of the listed messages.
TEST_F(EngineInspectTool, WhatItCallsSoundTheRunnerLoadsWithoutAComplaint)
{
	// A light, an animated mesh on an embedded skinned mesh, a node type this player has no class
	// for (its behaviour is skipped, its child attaches to the parent) and a dummy below it.
	CVindelSerializer document = meshtest::writeSceneDocument(
	    [](CVindelSerializer& w)
	    {
		    writeLightNode(w, 1);
		    writeAnimatedMeshNode(w, 0);
		    writeMeshNode(w, 4 * 36, 3, 2);
		    vindeltest::SNodeRecord unknown;
		    unknown.Type = EVNT_UNKNOWN;
		    unknown.Id = 14;
		    vindeltest::beginNodeRecord(w, unknown);
		    CVindelSampleDocuments::writeRotationBehaviour(w);
		    vindeltest::SNodeRecord dummy;
		    dummy.Type = EVNT_DUMMY_TRANSFORMATION;
		    dummy.Id = 15;
		    // The unknown node's record is still open, which makes the dummy its child. The three
		    // endChunk calls below close the dummy's data, the dummy and then the unknown node.
		    vindeltest::beginNodeRecord(w, dummy);
		    w.beginChunk(EVCT_NODE_DATA);
		    w.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
		    w.writeMatrix(core::matrix4());
		    w.endChunk();
		    w.endChunk();
		    w.endChunk();
	    },
	    {{"#embedded:body.mesh",
	      meshtest::skinnedQuadRecord(1.f, video::SColor(0xFFFFFFFF), {{0.f, 0.f, 0.f, 0.f}}, {})}});
	const std::string path = write("sound.vndl", document);

	const SRun run = inspect(path);
	EXPECT_EQ(run.Status, 0) << run.Out;
	EXPECT_TRUE(contains(run.Out, "0 broken chunks, 0 corrected values"));
	EXPECT_TRUE(contains(run.Out, "node of unknown type \"unkn\", id 14"));
	EXPECT_TRUE(contains(run.Out, "behaviour of a record without a node: skipped"));
	EXPECT_TRUE(contains(run.Out, "node \"vdyt\" CVindelDummyTransformationSceneNode, id 15"));

	std::string output;
	ASSERT_EQ(runProgram({ORVANE_BINARY_DIR "/orvane-run", path, "--driver", "null", "--frames", "1"}, 30000,
	                     &output),
	          0)
	    << output;
	// Searched in the runner's output only; the inspector's own report rightly contains the word
	// "unknown" for this document.
	for (const char* complaint :
	     {"Skipped", "Removed", "Could not find", "Could not open file", "unknown", "Made"})
		EXPECT_FALSE(contains(output, complaint)) << output;
}

namespace
{
//! The offsets of every "Skipped a broken document chunk at offset N" line, in order.
std::vector<long> skippedOffsets(const std::string& output)
{
	const std::string marker = "Skipped a broken document chunk at offset ";
	std::vector<long> offsets;
	// Searching again from at + 1 moves past the match just read; starting at the same position
	// would loop forever.
	for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1))
		offsets.push_back(std::stol(output.substr(at + marker.size())));
	return offsets;
}
} // namespace

// Requires the same offsets in the same order from both programs, so a chunk reported by just one
// of them fails the test, as does one reported twice.
TEST_F(EngineInspectTool, TheChunksItCallsBrokenAreTheOnesThePlayersLoadSkips)
{
	const auto scene = [](const std::function<void(CVindelSerializer&)>& nodes)
	{ return bytesOf(meshtest::writeSceneDocument(nodes)); };
	SRawJoint huge;
	huge.PositionCount = 0x7FFFFFFF;
	const struct
	{
		const char* Name;
		std::vector<u8> Bytes;
	} cases[] = {
	    {"full", fullDocument()},
	    // A light record cut short: the light's reader reads on into the next node's header.
	    {"short-light", scene(
	                        [](CVindelSerializer& w)
	                        {
		                        vindeltest::SNodeRecord record;
		                        record.Type = EVNT_LIGHT;
		                        vindeltest::beginNodeRecord(w, record);
		                        // The 30 is well below the 77 bytes that writeLightNode puts into
		                        // its data chunk, so reading a whole light runs past the end.
		                        CVindelSampleDocuments::writeOpaqueNodeData(w, 30);
		                        w.endChunk();
		                        writeLightNode(w, 0);
	                        })},
	    // Two bytes behind a sound record are read as a chunk header that does not fit.
	    {"trailing-bytes", scene(
	                           [](CVindelSerializer& w)
	                           {
		                           vindeltest::SNodeRecord record;
		                           record.Type = EVNT_DUMMY_TRANSFORMATION;
		                           vindeltest::beginNodeRecord(w, record);
		                           w.beginChunk(EVCT_NODE_DATA);
		                           w.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
		                           w.writeMatrix(core::matrix4());
		                           // A chunk header takes 6 bytes, a two-byte tag and a four-byte
		                           // size, so these two can't hold one.
		                           w.writeU16(0);
		                           w.endChunk();
		                           w.endChunk();
	                           })},
	    {"huge-keys", bytesOf(meshtest::writeSceneDocument(
	                      [](CVindelSerializer&) {}, {{"#embedded:body.mesh", skinnedRecordWith({huge})}}))},
	    {"room-cells", scene([](CVindelSerializer& w) { writeMeshNode(w, 4 * 36, 1000, 1000); })},
	};
	for (const auto& c : cases)
	{
		const std::string path = write(c.Name, c.Bytes);
		const SRun run = inspect(path);
		std::string output;
		ASSERT_EQ(runProgram({ORVANE_BINARY_DIR "/orvane-run", path, "--driver", "null", "--frames", "1"},
		                     30000, &output),
		          0)
		    << c.Name << "\n"
		    << output;
		const std::vector<long> skipped = skippedOffsets(output);
		// The sample serves as it is; every other case is made to break.
		if (strcmp(c.Name, "full") != 0)
			EXPECT_FALSE(skipped.empty()) << c.Name << "\n" << output;
		EXPECT_EQ(skippedOffsets(run.Out), skipped) << c.Name << "\n" << run.Out;
		EXPECT_EQ(run.Status, skipped.empty() ? 0 : 1) << c.Name;
	}
}
