/*
 * Unpacks the entries of an embedded-files chunk and writes single entries in the same layout.
 * readChunk walks the entries and readEntry reads flags, name and length, then passes the payload
 * to one consumer: video driver, sound engine, mesh cache or script output. All of them share the
 * reader's position, so those three fields must be consumed before a handler runs. A handler may
 * stop early, because readChunk afterwards seeks to the end of the entry by itself.
 */
#include "format/CVindelEmbeddedFiles.h"

#include <IrrlichtDevice.h>
#include <IFileSystem.h>
#include <IReadFile.h>
#include <IVideoDriver.h>
#include <ISceneManager.h>
#include <IMeshCache.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "engine/CVindelMemoryReadFile.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "format/VindelEmbeddedMeshReader.h"
#include "platform/IOrvSoundEngine.h"
#include "player/CVindelWarningAndErrorReceiver.h"

using namespace irr;

CVindelEmbeddedFiles::CVindelEmbeddedFiles(CVindelDeserializer* reader, const c8* scriptOutputDirectory,
                                           CVindelWarningAndErrorReceiver* receiver)
    : Reader(reader), ScriptOutputDirectory(scriptOutputDirectory ? scriptOutputDirectory : ""),
      Receiver(receiver)
{
}

void CVindelEmbeddedFiles::readChunk()
{
	// Taken before the loop, because getChunkEnd answers for the header read last and every entry
	// header in the loop replaces it.
	const long end = Reader->getChunkEnd();
	while (!Reader->isAtEnd() && Reader->getPosition() < end)
	{
		const u16 tag = Reader->readChunkHeader();
		const long entryEnd = Reader->getChunkEnd();
		if (tag == EVCT_EMBEDDED_FILE)
			readEntry();
		// Needed whatever the handler consumed: a texture that is already registered, for example,
		// leaves its whole payload unread.
		Reader->seek(entryEnd);
	}
}

void CVindelEmbeddedFiles::readEntry()
{
	const u32 flags = Reader->readU32();
	const core::stringc name = Reader->readString();
	const s32 length = Reader->readS32();
	// Rejecting zero and negative lengths here keeps the casts to u32 below from wrapping: -1
	// would become 4294967295.
	if (length <= 0 || !Reader->checkCount(length, 1))
		return;
	// The first matching kind wins, so flags 3 (texture and sound) are read as a texture only.
	if (flags & FLAG_TEXTURE)
	{
		readTexture(name, u32(length));
		return;
	}
	if (flags & FLAG_SOUND)
	{
		readSound(name, u32(length));
		return;
	}
	IrrlichtDevice* device = Reader->getDevice();
	scene::ISceneManager* sceneManager = device ? device->getSceneManager() : nullptr;
	if ((flags & FLAG_MESH) && sceneManager && !sceneManager->getMeshCache()->getMeshByName(name))
	{
		readVindelEmbeddedMesh(Reader, name, u32(length));
		return;
	}
	if (flags & FLAG_SCRIPT)
		readScript(name, u32(length));
}

void CVindelEmbeddedFiles::readTexture(const io::path& name, u32 length)
{
	IrrlichtDevice* device = Reader->getDevice();
	video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
	if (!driver || driver->findTexture(name))
		return;
	io::IFileSystem* fileSystem = device->getFileSystem();
	// A file beside the document overrides the copy inside it, except for internal "#" names.
	if (name.findFirst('#') < 0 && fileSystem->existFile(name) && driver->getTexture(name))
		return;
	io::IReadFile* content = createContentFile(name, length);
	if (!content)
		return;
	// The driver registers the texture under the file's name, so the entry name given to
	// createContentFile is what findTexture meets the next time.
	driver->getTexture(content);
	content->drop();
}

io::IReadFile* CVindelEmbeddedFiles::createContentFile(const io::path& name, u32 length)
{
	// A copy, since loaders read in small pieces, and each piece read through a view of the
	// document would move the document's file and throw its buffer away. The system's own memory
	// file, since loaders probe outside small files and the engine's lets them.
	core::array<u8> bytes;
	bytes.set_used(length);
	if (!Reader->readBytes(bytes.pointer(), length))
		return nullptr;
	return new CVindelMemoryReadFile(bytes, name);
}

void CVindelEmbeddedFiles::readSound(const core::stringc& name, u32 length)
{
	IOrvSoundEngine* soundEngine = Reader->getSoundEngine();
	// A source already registered under this name wins, and the payload stays unread.
	if (!soundEngine || soundEngine->getSoundSource(name.c_str()))
		return;
	core::array<u8> content;
	content.set_used(length);
	if (Reader->readBytes(content.pointer(), length))
		soundEngine->addSoundSourceFromMemory(name.c_str(), content.const_pointer(), length);
}

void CVindelEmbeddedFiles::readScript(const core::stringc& name, u32 length)
{
	core::array<c8> content;
	// One byte more than the payload, for the terminator: 12 bytes of script need an array of 13,
	// with the zero at index 12.
	content.set_used(length + 1);
	if (!Reader->readBytes(content.pointer(), length))
		return;
	content[length] = 0;
	// Built from a C string, so a zero byte inside the payload ends the text there.
	const core::stringc text(content.const_pointer());
	if (ScriptOutputDirectory.size())
		writeScriptFile(name, text);
	// Independent of the file: the receiver gets the text even when no directory is set or nothing
	// was written.
	if (Receiver)
		Receiver->add(0, CVindelWarningAndErrorReceiver::KIND_EMBEDDED_SCRIPT, name.c_str(), text.c_str());
}

bool CVindelEmbeddedFiles::isPlainFileName(const core::stringc& name)
{
	if (name.size() == 0 || name == "." || name == "..")
		return false;
	return name.findFirst('/') < 0 && name.findFirst('\\') < 0;
}

void CVindelEmbeddedFiles::writeScriptFile(const core::stringc& name, const core::stringc& text)
{
	// The name comes from the document: it must not reach outside the output directory.
	if (!isPlainFileName(name))
	{
		Reader->logWarning((core::stringc("Did not write the embedded script \"") + name +
		                    "\": its name is not a plain file name")
		                       .c_str());
		return;
	}
	core::stringc path = ScriptOutputDirectory;
	// The index cannot wrap, since readScript calls this only with a non-empty directory.
	const c8 last = path[path.size() - 1];
	// "out" and "out/" both lead to "out/name.js".
	if (last != '/' && last != '\\')
		path += "/";
	path += name;
	path += ".js";
	// Created only when absent, never through a link, in one step.
	const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
	if (descriptor < 0)
	{
		// EEXIST is the ordinary answer of O_EXCL when the file is already there; that file is
		// kept and no warning is logged.
		if (errno != EEXIST)
			Reader->logWarning((core::stringc("Could not write the embedded script ") + path).c_str());
		return;
	}
	u32 written = 0;
	while (written < text.size())
	{
		// write may take fewer bytes than asked, so each round continues behind what was accepted.
		const ssize_t result = write(descriptor, text.c_str() + written, text.size() - written);
		if (result <= 0)
		{
			Reader->logWarning((core::stringc("Could not write the embedded script ") + path).c_str());
			break;
		}
		written += u32(result);
	}
	close(descriptor);
}

void CVindelEmbeddedFiles::writeEntry(CVindelSerializer* writer, u32 flags, const c8* name,
                                      const void* content, u32 length)
{
	// The field order must match readEntry. A name of one character and 3 bytes of content give a
	// payload of 4 + 5 + 4 + 3 = 16 bytes.
	writer->beginChunk(EVCT_EMBEDDED_FILE);
	writer->writeU32(flags);
	writer->writeString(name);
	writer->writeU32(length);
	writer->writeBytes(content, length);
	writer->endChunk();
}
