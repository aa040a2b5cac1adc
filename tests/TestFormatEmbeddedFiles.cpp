/*
 * Checks what loading a document does with the files embedded behind its document chunk. Each test
 * writes entries made of flags, a name and content, loads them through a fresh CVindelDocument,
 * and then looks at what outlives that document: the driver's textures, the sound engine, the mesh
 * cache, the receiver and the output directory. The flags steer an entry to one of these places,
 * and a mesh entry also depends on an installed record reader. That reader is shared by the whole
 * process, so the fixture saves and restores it.
 */
#include "DocumentTestSupport.h"
#include "SoundTestSupport.h"

#include <sndfile.h>

#include "document/CVindelDocument.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelEmbeddedFiles.h"
#include "format/EVindelChunkTag.h"
#include "format/VindelEmbeddedMeshReader.h"
#include "player/CVindelWarningAndErrorReceiver.h"

using namespace irr;
using namespace vindeltest;

namespace
{
//! Decodes files ending in ".tst" into a 1x1 image and remembers which bytes it was given.
class CRecordingImageLoader : public video::IImageLoader
{
public:
	// The driver is kept as a plain pointer without a reference, since the driver itself holds
	// this loader and a reference back would keep both alive.
	explicit CRecordingImageLoader(video::IVideoDriver* driver) : Driver(driver) {}
	bool isALoadableFileExtension(const io::path& name) const override
	{
		return core::hasFileExtension(name, "tst");
	}
	// Irrlicht also asks loaders about a file's content when the extension does not decide.
	// Refusing here limits this loader to names ending in ".tst".
	bool isALoadableFileFormat(io::IReadFile*) const override { return false; }
	video::IImage* loadImage(io::IReadFile* file) const override
	{
		std::string content(size_t(file->getSize()), '\0');
		file->read(&content[0], s32(content.size()));
		// Name and bytes are stored as one string, for example "wall.tst=DISK", so a single
		// comparison shows which source was decoded and in what order.
		Loaded.push_back(std::string(file->getFileName().c_str()) + "=" + content);
		return Driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(1, 1));
	}
	// Mutable because loadImage is const in the interface but has to record its calls.
	mutable std::vector<std::string> Loaded;

private:
	video::IVideoDriver* Driver;
};

struct SEntry
{
	u32 Flags;
	std::string Name;
	std::string Content;
};

class FormatEmbeddedFiles : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		Loader = new CRecordingImageLoader(Device->getVideoDriver());
		Device->getVideoDriver()->addExternalImageLoader(Loader);
		// The driver keeps its own reference to the loader, so the pointer stays usable for the
		// tests while the driver lives.
		Loader->drop();
		Receiver = new CVindelWarningAndErrorReceiver();
		// Saved before any test can replace it, so that TearDown puts back exactly what was
		// installed before.
		PreviousMeshReader = getVindelSkinnedMeshRecordReader();
	}
	void TearDown() override
	{
		Receiver->drop();
		// Other tests of this process may rely on the reader they installed.
		setVindelSkinnedMeshRecordReader(PreviousMeshReader);
		DocumentTest::TearDown();
	}

	VindelSkinnedMeshRecordReader PreviousMeshReader = nullptr;

	//! An empty document followed by the embedded-files chunk.
	CVindelSerializer writeDocument(const std::vector<SEntry>& entries)
	{
		CVindelSerializer writer;
		beginDocument(writer);
		// Closes the document chunk that beginDocument leaves open, which makes the embedded files
		// its sibling, not its child.
		writer.endChunk();
		writer.beginChunk(EVCT_EMBEDDED_FILES);
		for (const SEntry& entry : entries)
			CVindelEmbeddedFiles::writeEntry(&writer, entry.Flags, entry.Name.c_str(), entry.Content.data(),
			                                 u32(entry.Content.size()));
		writer.endChunk();
		return writer;
	}

	// Loads the written bytes and returns the document's result, 0 on success. The document is
	// gone when this returns, so the tests can check only what it handed on to the driver, the
	// engine, the cache or the receiver.
	s32 load(const CVindelSerializer& writer, IOrvSoundEngine* soundEngine = nullptr,
	         const c8* scriptOutputDirectory = nullptr)
	{
		CVindelDocument* document = new CVindelDocument(Device, soundEngine);
		// The receiver has to be set before load, because embedded scripts are reported while
		// loading. It is kept across calls, so its entries add up when a test loads more than
		// once.
		document->setWarningReceiver(Receiver);
		io::IReadFile* file = createFile(writer);
		const s32 result = document->load(file, scriptOutputDirectory);
		file->drop();
		document->drop();
		return result;
	}

	CRecordingImageLoader* Loader = nullptr;
	CVindelWarningAndErrorReceiver* Receiver = nullptr;
};

//! Reads the whole entry as a one-buffer mesh and tries one byte beyond it.
u32 MeshReaderBytesSeen = 0;
bool MeshReaderReadPastEnd = false;
// Stands in for a real mesh reader with the same signature. It leaves its findings in the two
// variables above, because a plain function pointer cannot carry any state.
scene::IAnimatedMesh* readTestMesh(CVindelDeserializer* reader, u32 length)
{
	MeshReaderBytesSeen = u32(reader->getBytesLeft());
	std::string bytes(length, '\0');
	reader->readBytes(&bytes[0], length);
	u8 beyond = 0;
	// Must fail: the reader is confined to the entry, even when further entries follow in the
	// file.
	MeshReaderReadPastEnd = reader->readBytes(&beyond, 1);
	scene::SMesh* mesh = new scene::SMesh();
	scene::SAnimatedMesh* animated = new scene::SAnimatedMesh(mesh);
	// The animated mesh holds its own reference to the mesh, so this leaves it as the owner; the
	// caller in turn receives the one reference to the animated mesh.
	mesh->drop();
	return animated;
}
} // namespace

TEST_F(FormatEmbeddedFiles, ATextureFileOnDiskWinsUnlessItsNameHasAHash)
{
	CTemporaryDirectory directory;
	// The disk files hold "DISK" and the entries "EMBD", so the recorded content tells which
	// source was used. For only.tst there is no file on disk.
	directory.writeFile("wall.tst", "DISK");
	directory.writeFile("wall#2.tst", "DISK");
	const std::string plain = directory.file("wall.tst");
	const std::string hashed = directory.file("wall#2.tst");
	const std::string embeddedOnly = directory.file("only.tst");
	EXPECT_EQ(load(writeDocument({{CVindelEmbeddedFiles::FLAG_TEXTURE, plain, "EMBD"},
	                              {CVindelEmbeddedFiles::FLAG_TEXTURE, hashed, "EMBD"},
	                              {CVindelEmbeddedFiles::FLAG_TEXTURE, embeddedOnly, "EMBD"},
	                              // Already registered: nothing is decoded again.
	                              {CVindelEmbeddedFiles::FLAG_TEXTURE, embeddedOnly, "AGAIN"}})),
	          0);
	// Four entries lead to three decodes. The plain name takes the disk file, the name with "#"
	// ignores its disk file, and the repeated name does not reach the loader a second time.
	EXPECT_EQ(Loader->Loaded,
	          (std::vector<std::string>{plain + "=DISK", hashed + "=EMBD", embeddedOnly + "=EMBD"}));
	video::IVideoDriver* driver = Device->getVideoDriver();
	EXPECT_NE(driver->findTexture(plain.c_str()), nullptr);
	EXPECT_NE(driver->findTexture(hashed.c_str()), nullptr);
	EXPECT_NE(driver->findTexture(embeddedOnly.c_str()), nullptr);
}

TEST_F(FormatEmbeddedFiles, SoundsAreRegisteredWithTheSoundEngineOnce)
{
	soundtest::CMixSession session;
	ASSERT_NE(session.engine(), nullptr);
	const std::string path = soundtest::pathOf("embedded-beep.wav");
	ASSERT_TRUE(soundtest::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, 440.0));
	const std::vector<unsigned char> bytes = soundtest::readBytes(path);
	const std::string wav(bytes.begin(), bytes.end());

	// The same name is embedded twice on purpose; the second entry must leave the engine with a
	// single source.
	EXPECT_EQ(load(writeDocument({{CVindelEmbeddedFiles::FLAG_SOUND, "#beep.wav", wav},
	                              {CVindelEmbeddedFiles::FLAG_SOUND, "#beep.wav", wav}}),
	               session.engine()),
	          0);
	EXPECT_NE(session.engine()->getSoundSource("#beep.wav"), nullptr);
	EXPECT_EQ(session.engine()->getSoundSourceCount(), 1u);
	// A sound entry is never taken for a script.
	EXPECT_EQ(Receiver->getCount(), 0);
}

TEST_F(FormatEmbeddedFiles, ScriptsGoToTheReceiverAndTheOutputDirectory)
{
	CTemporaryDirectory directory;
	// The entry called "existing" maps to this file. Its old content must survive, because a
	// script already on disk is not overwritten.
	directory.writeFile("existing.js", "old");
	// The third entry aims here. Cutting five characters, the length of "/tmp/", leaves the bare
	// directory name, so "../name-escaped" read from inside the directory would lead to this
	// sibling path.
	const std::string outside = directory.path() + "-escaped.js";
	EXPECT_EQ(load(writeDocument({{CVindelEmbeddedFiles::FLAG_SCRIPT, "main", "print(1);"},
	                              {CVindelEmbeddedFiles::FLAG_SCRIPT, "existing", "new"},
	                              {CVindelEmbeddedFiles::FLAG_SCRIPT,
	                               "../" + directory.path().substr(5) + "-escaped", "x"},
	                              {CVindelEmbeddedFiles::FLAG_SCRIPT, "sub/inner", "y"},
	                              {CVindelEmbeddedFiles::FLAG_SCRIPT, "empty", ""}}),
	               nullptr, directory.path().c_str()),
	          0);
	EXPECT_EQ(CTemporaryDirectory::readFile(directory.file("main.js")), "print(1);");
	EXPECT_EQ(CTemporaryDirectory::readFile(directory.file("existing.js")), "old");
	EXPECT_FALSE(CTemporaryDirectory::exists(outside));
	// The script in "sub/inner" is refused before anything is created, so not even the folder
	// appears.
	EXPECT_FALSE(CTemporaryDirectory::exists(directory.file("sub")));
	// One line each for the name starting with "../" and for "sub/inner".
	EXPECT_EQ(Log.count("is not a plain file name"), 2u);

	// Every script reaches the receiver in file order, also those not written; an empty one is no entry.
	ASSERT_EQ(Receiver->getCount(), 4);
	EXPECT_STREQ(Receiver->getEntry(0)->text.c_str(), "main");
	EXPECT_STREQ(Receiver->getEntry(0)->content.c_str(), "print(1);");
	EXPECT_EQ(Receiver->getEntry(0)->kind, CVindelWarningAndErrorReceiver::KIND_EMBEDDED_SCRIPT);
	EXPECT_STREQ(Receiver->getEntry(1)->content.c_str(), "new");
	EXPECT_STREQ(Receiver->getEntry(3)->text.c_str(), "sub/inner");
}

TEST_F(FormatEmbeddedFiles, PlainFileNames)
{
	EXPECT_TRUE(CVindelEmbeddedFiles::isPlainFileName("main"));
	// Two dots inside a longer name are harmless; they are refused when they form the whole name
	// or when a slash or backslash makes the name a path.
	EXPECT_TRUE(CVindelEmbeddedFiles::isPlainFileName("a..b"));
	EXPECT_FALSE(CVindelEmbeddedFiles::isPlainFileName(""));
	EXPECT_FALSE(CVindelEmbeddedFiles::isPlainFileName(".."));
	EXPECT_FALSE(CVindelEmbeddedFiles::isPlainFileName("a/b"));
	EXPECT_FALSE(CVindelEmbeddedFiles::isPlainFileName("..\\b"));
}

TEST_F(FormatEmbeddedFiles, MeshesNeedAnInstalledRecordReader)
{
	// With both bits set, the outcome depends on whether a mesh of that name is cached and whether
	// a reader is installed. The three loads below go through these situations in turn.
	const u32 meshAndScript = CVindelEmbeddedFiles::FLAG_MESH | CVindelEmbeddedFiles::FLAG_SCRIPT;
	scene::IMeshCache* cache = Smgr->getMeshCache();

	// Without a reader the entry is read past: no mesh, and no script either.
	setVindelSkinnedMeshRecordReader(nullptr);
	EXPECT_EQ(load(writeDocument({{meshAndScript, "#robot", "0123456789"}})), 0);
	EXPECT_EQ(cache->getMeshByName("#robot"), nullptr);
	EXPECT_EQ(Receiver->getCount(), 0);

	setVindelSkinnedMeshRecordReader(readTestMesh);
	EXPECT_EQ(load(writeDocument({{meshAndScript, "#robot", "0123456789"},
	                              {CVindelEmbeddedFiles::FLAG_SCRIPT, "after", "ok"}})),
	          0);
	ASSERT_NE(cache->getMeshByName("#robot"), nullptr);
	// The entry holds ten characters, and the reader sees exactly these as bytes left, not the
	// script entry behind them.
	EXPECT_EQ(MeshReaderBytesSeen, 10u);
	EXPECT_FALSE(MeshReaderReadPastEnd);
	// Only the second entry counts as a script. The mesh entry was used up as a mesh although its
	// script bit is set too.
	ASSERT_EQ(Receiver->getCount(), 1);
	EXPECT_STREQ(Receiver->getEntry(0)->text.c_str(), "after");

	// Once the mesh is cached, an entry with the script bit is a script.
	EXPECT_EQ(load(writeDocument({{meshAndScript, "#robot", "var robot;"}})), 0);
	// One entry from the previous load plus the new one, since the receiver is shared by all loads
	// of a test.
	ASSERT_EQ(Receiver->getCount(), 2);
	EXPECT_STREQ(Receiver->getEntry(1)->content.c_str(), "var robot;");
}

TEST_F(FormatEmbeddedFiles, EntriesWithoutContentDoNothing)
{
	CVindelSerializer writer;
	beginDocument(writer);
	writer.endChunk();
	writer.beginChunk(EVCT_EMBEDDED_FILES);
	// Written field by field so that the length field can disagree with the content, here with a
	// negative length and no bytes at all.
	writer.beginChunk(EVCT_EMBEDDED_FILE);
	writer.writeU32(CVindelEmbeddedFiles::FLAG_SCRIPT);
	writer.writeString("negative");
	writer.writeS32(-5);
	writer.endChunk();
	CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_SCRIPT, "zero", "", 0);
	// A length beyond the entry breaks only that entry.
	writer.beginChunk(EVCT_EMBEDDED_FILE);
	writer.writeU32(CVindelEmbeddedFiles::FLAG_SCRIPT);
	writer.writeString("huge");
	// Announces a million bytes where three follow. The chunk size is still correct, which is why
	// the loader can find the next entry.
	writer.writeU32(1000000);
	writer.writeBytes("abc", 3);
	writer.endChunk();
	CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_SCRIPT, "last", "z", 1);
	writer.endChunk();
	EXPECT_EQ(load(writer), 0);
	ASSERT_EQ(Receiver->getCount(), 1);
	EXPECT_STREQ(Receiver->getEntry(0)->text.c_str(), "last");
	// Only the excessive length counts as damage; the negative and the zero length are passed over
	// quietly.
	EXPECT_EQ(Log.count("broken document chunk"), 1u);
}
