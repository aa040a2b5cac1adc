/*
 * Collects textures, sounds, scripts and mesh records in memory and writes them as one chunk of
 * the document. Entries of the description are read from disk, checked for what the player can use
 * and handed on by kind; meshes arrive as finished records, and the textures of their materials
 * are embedded separately. Each new entry passes reserve, which keeps names unique across the
 * kinds and the total size within bounds. Embedded textures also live in the video driver under
 * their entry names, where findTexture looks them up. writeChunk comes last, since it writes what
 * has been gathered so far.
 */
#include "tools/COrvPackEmbeddedFiles.h"

#include <IFileSystem.h>
#include <IMesh.h>
#include <IMeshBuffer.h>
#include <IReadFile.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "engine/CVindelGuardedImageLoader.h"
#include "format/CVindelEmbeddedFiles.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "platform/COrvSoundDecoder.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackReporter.h"
#include "tools/OrvPackFiles.h"

using namespace irr;

namespace
{
// The document is built in memory with 32-bit sizes; stay well inside them.
const u64 TOTAL_BYTES_LIMIT = 0x7FFFFFFFu;

// Entries are written kind by kind: textures first, since mesh records name them.
const u32 WRITE_ORDER[] = {CVindelEmbeddedFiles::FLAG_TEXTURE, CVindelEmbeddedFiles::FLAG_SOUND,
                           CVindelEmbeddedFiles::FLAG_MESH, CVindelEmbeddedFiles::FLAG_SCRIPT};

struct SKind
{
	const char* Name;
	u32 Flag;
};

// The kinds a description may name. Meshes have no row here, as they come in through addMesh.
const SKind KINDS[] = {{"texture", CVindelEmbeddedFiles::FLAG_TEXTURE},
                       {"sound", CVindelEmbeddedFiles::FLAG_SOUND},
                       {"script", CVindelEmbeddedFiles::FLAG_SCRIPT}};

//! The reason an image file would not show in the player, or empty when it would.
std::string checkImage(io::IReadFile* file)
{
	// Detection reads from the file, so the position is set back to the start before the full
	// check.
	const CVindelGuardedImageLoader::EFormat format = CVindelGuardedImageLoader::detectFormat(file);
	file->seek(0);
	const c8* reason = nullptr;
	if (format == CVindelGuardedImageLoader::EF_UNCHECKED)
		return "is in an image format the player does not decode; use PNG, JPEG, BMP or TGA";
	if (format == CVindelGuardedImageLoader::EF_OTHER)
		return "is not an image the engine decodes";
	reason = CVindelGuardedImageLoader::checkImage(file, format);
	// Rewound again, because loadTexture decodes from the same file afterwards.
	file->seek(0);
	return reason ? std::string("is a broken image: ") + reason : std::string();
}

std::string quoteName(const std::string& text)
{
	return "\"" + text + "\"";
}
} // namespace

COrvPackEmbeddedFiles::COrvPackEmbeddedFiles(COrvPackJsonReader& reader, IrrlichtDevice* device)
    : Reader(reader), Device(device)
{
}

// The name of an entry that gives none: "textures/wood.png" becomes "#textures/wood.png". Textures
// found on meshes are named by the same rule, so that both ways lead to one entry.
std::string COrvPackEmbeddedFiles::getDefaultName(const std::string& file)
{
	return "#" + file;
}

bool COrvPackEmbeddedFiles::addEntries(const OrvPackJson& files, const std::string& path)
{
	if (!Reader.expectArray(files, path))
		return false;
	for (std::size_t i = 0; i < files.size(); ++i)
		if (!addEntry(files[i], COrvPackReporter::element(path, i)))
			return false;
	return true;
}

// Checks the keys, then the kind, then the file's contents, and leaves the checks of the format to
// the method for the kind. Nothing is recorded until that method calls reserve.
bool COrvPackEmbeddedFiles::addEntry(const OrvPackJson& entry, const std::string& path)
{
	if (!Reader.expectObject(entry, path) || !Reader.checkKeys(entry, path, {"kind", "file", "name"}))
		return false;
	std::string kind, file, name;
	if (!entry.contains("kind") || !entry.contains("file"))
		return Reader.getReporter().fail(path, "needs \"kind\" (texture, sound or script) and \"file\"");
	if (!Reader.readString(entry["kind"], COrvPackReporter::member(path, "kind"), kind) ||
	    !Reader.readName(entry["file"], COrvPackReporter::member(path, "file"), file))
		return false;
	if (entry.contains("name") &&
	    !Reader.readName(entry["name"], COrvPackReporter::member(path, "name"), name))
		return false;
	if (name.empty())
		name = getDefaultName(file);
	// Remains 0 when no row of KINDS matches, which the test below reports.
	u32 flag = 0;
	for (const SKind& known : KINDS)
		flag = kind == known.Name ? known.Flag : flag;
	if (!flag)
		return Reader.getReporter().fail(COrvPackReporter::member(path, "kind"),
		                                 "must be \"texture\", \"sound\" or \"script\", not " +
		                                     quoteName(kind));
	std::string bytes, reason;
	if (!readOrvPackFile(file, bytes, reason))
		return Reader.getReporter().fail(COrvPackReporter::member(path, "file"),
		                                 quoteName(file) + " " + reason);
	if (bytes.empty())
		return Reader.getReporter().fail(COrvPackReporter::member(path, "file"),
		                                 quoteName(file) + " is empty, and the player ignores empty entries");
	if (flag == CVindelEmbeddedFiles::FLAG_TEXTURE)
		return addTexture(name, bytes, path);
	if (flag == CVindelEmbeddedFiles::FLAG_SOUND)
		return addSound(name, bytes, path);
	return addScript(name, bytes, path);
}

// Claims a name and its bytes for a new entry. Names are shared by all kinds, so a sound cannot
// take a texture's name. The total may reach the limit exactly: with 2147483000 bytes taken, 647
// more fit and 648 do not.
bool COrvPackEmbeddedFiles::reserve(const std::string& name, std::size_t size, const std::string& path)
{
	if (Names.count(name))
		return Reader.getReporter().fail(path, "the entry name " + quoteName(name) + " is already taken");
	if (TotalBytes + size > TOTAL_BYTES_LIMIT)
		return Reader.getReporter().fail(path, "the embedded files would exceed 2 GiB");
	// Recorded only after both checks, so a refused entry changes neither the names nor the total.
	Names.insert(name);
	TotalBytes += size;
	return true;
}

// Decodes the bytes and registers the texture with the driver under the entry's name. The result
// belongs to the driver and is not to be dropped by the caller; nullptr means a failure already
// reported.
video::ITexture* COrvPackEmbeddedFiles::loadTexture(const std::string& name, const std::string& bytes,
                                                    const std::string& path)
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	// Two textures of one name would leave it open which of them a later lookup by name returns.
	if (driver->findTexture(name.c_str()))
	{
		Reader.getReporter().fail(path, "a texture named " + quoteName(name) + " is already loaded");
		return nullptr;
	}
	// The file reads straight from bytes without owning them (the false), so bytes must outlive
	// it.
	io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(
	    const_cast<char*>(bytes.data()), s32(bytes.size()), name.c_str(), false);
	const std::string problem = checkImage(file);
	video::ITexture* texture = nullptr;
	if (!problem.empty())
		Reader.getReporter().fail(path, quoteName(name) + " " + problem);
	else
	{
		// Decoded as the player's guard decodes it, without its grey stand-in for a failure.
		Reader.getReporter().clearEngineLog();
		const c8* reason = nullptr;
		video::IImage* image = CVindelGuardedImageLoader::createImage(driver, file, reason);
		texture = image ? driver->addTexture(name.c_str(), image) : nullptr;
		// Releases the reference from createImage; the texture does not need the image any longer.
		if (image)
			image->drop();
		if (!texture)
			Reader.getReporter().failWithEngineReason(path, quoteName(name) +
			                                                    " is not an image the engine decodes");
	}
	file->drop();
	return texture;
}

bool COrvPackEmbeddedFiles::addTexture(const std::string& name, const std::string& bytes,
                                       const std::string& path)
{
	// Reserving first bounds the size, so that loadTexture's cast to s32 keeps its value.
	if (!reserve(name, bytes.size(), path) || !loadTexture(name, bytes, path))
		return false;
	Entries.push_back({CVindelEmbeddedFiles::FLAG_TEXTURE, name, bytes});
	TextureNames.insert(name);
	return true;
}

bool COrvPackEmbeddedFiles::addSound(const std::string& name, const std::string& bytes,
                                     const std::string& path)
{
	// Opening the sound is only a test; the entry stores the file's bytes as they are, not decoded
	// ones.
	COrvSoundDecoder decoder;
	if (!decoder.openMemory(reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size())))
		return Reader.getReporter().fail(
		    path, quoteName(name) + " is not a sound the player decodes: " + decoder.getError());
	if (!reserve(name, bytes.size(), path))
		return false;
	Entries.push_back({CVindelEmbeddedFiles::FLAG_SOUND, name, bytes});
	return true;
}

bool COrvPackEmbeddedFiles::addScript(const std::string& name, const std::string& bytes,
                                      const std::string& path)
{
	// The player reads a script as text up to its first zero byte.
	if (bytes.find('\0') != std::string::npos)
		return Reader.getReporter().fail(path, quoteName(name) + " holds a zero byte; a script must be text");
	if (!reserve(name, bytes.size(), path))
		return false;
	Entries.push_back({CVindelEmbeddedFiles::FLAG_SCRIPT, name, bytes});
	return true;
}

// Copies the record, so the caller may free its buffer afterwards.
bool COrvPackEmbeddedFiles::addMesh(const std::string& name, const u8* record, u32 length,
                                    const std::string& path)
{
	if (!reserve(name, length, path))
		return false;
	Entries.push_back(
	    {CVindelEmbeddedFiles::FLAG_MESH, name, std::string(reinterpret_cast<const char*>(record), length)});
	return true;
}

// Answers for embedded textures only. The driver may hold others, such as a mesh's texture not yet
// embedded, and those must not be named by a description.
video::ITexture* COrvPackEmbeddedFiles::findTexture(const std::string& name) const
{
	if (!TextureNames.count(name))
		return nullptr;
	return Device->getVideoDriver()->findTexture(name.c_str());
}

// Looks among all kinds, unlike findTexture.
bool COrvPackEmbeddedFiles::hasEntry(const std::string& name) const
{
	return Names.count(name) != 0;
}

// Goes through each texture layer of each mesh buffer. Mesh records name their textures, so this
// belongs before the record is made. A null mesh succeeds with nothing to do.
bool COrvPackEmbeddedFiles::embedMeshTextures(scene::IMesh* mesh, const std::string& path)
{
	for (u32 i = 0; mesh && i < mesh->getMeshBufferCount(); ++i)
	{
		video::SMaterial& material = mesh->getMeshBuffer(i)->getMaterial();
		for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
		{
			// A reference to the layer's own pointer, so that embedLayerTexture can put another
			// texture in its place.
			video::ITexture*& texture = material.TextureLayer[layer].Texture;
			if (texture && !embedLayerTexture(texture, path))
				return false;
		}
	}
	return true;
}

// The texture's path relative to the working directory, or the bare file name if it lies
// elsewhere. With "/work" as the directory, "/work/textures/a.png" gives "textures/a.png" and
// "/other/a.png" gives "a.png".
std::string COrvPackEmbeddedFiles::getLoadedTextureName(video::ITexture* texture) const
{
	io::IFileSystem* fileSystem = Device->getFileSystem();
	const std::string loaded = fileSystem->getAbsolutePath(texture->getName().getPath()).c_str();
	std::string directory = fileSystem->getWorkingDirectory().c_str();
	// The closing slash keeps "/work" from matching "/work2/a.png" and is cut off together with
	// the directory.
	if (directory.empty() || directory.back() != '/')
		directory += "/";
	if (loaded.compare(0, directory.size(), directory) == 0)
		return loaded.substr(directory.size());
	return fileSystem->getFileBasename(texture->getName().getPath()).c_str();
}

// Ends with the layer holding a texture whose name is an entry's: it is one already, the layer is
// switched to one, or the texture's file is embedded and the texture renamed.
bool COrvPackEmbeddedFiles::embedLayerTexture(video::ITexture*& texture, const std::string& path)
{
	const std::string loaded = texture->getName().getPath().c_str();
	if (TextureNames.count(loaded))
		return true;
	const std::string name = getDefaultName(getLoadedTextureName(texture));
	// The same file came in earlier, for example through the description, as a separate texture.
	// The layer is pointed at that one and no second entry is made.
	if (TextureNames.count(name))
	{
		texture = Device->getVideoDriver()->findTexture(name.c_str());
		return true;
	}
	std::string bytes, reason;
	// The original file is embedded, not the driver's decoded pixels, so it is read from disk
	// again under the name it was loaded by.
	if (!readOrvPackFile(loaded, bytes, reason))
		return Reader.getReporter().fail(path, "the mesh's texture " + quoteName(loaded) + " " + reason);
	io::IReadFile* file = Device->getFileSystem()->createMemoryReadFile(
	    const_cast<char*>(bytes.data()), s32(bytes.size()), loaded.c_str(), false);
	const std::string problem = checkImage(file);
	file->drop();
	if (!problem.empty())
		return Reader.getReporter().fail(path, "the mesh's texture " + quoteName(loaded) + " " + problem);
	if (!reserve(name, bytes.size(), path))
		return false;
	Entries.push_back({CVindelEmbeddedFiles::FLAG_TEXTURE, name, bytes});
	TextureNames.insert(name);
	// Other layers that share this texture see the new name too and are settled by the first test
	// above.
	Device->getVideoDriver()->renameTexture(texture, name.c_str());
	return true;
}

// Writes no chunk at all when there are no entries.
void COrvPackEmbeddedFiles::writeChunk(CVindelSerializer* writer) const
{
	if (Entries.empty())
		return;
	writer->beginChunk(EVCT_EMBEDDED_FILES);
	// One pass over the entries per kind: a mesh added before a texture is still written after it,
	// while entries of the same kind keep the order in which they were added.
	for (const u32 flag : WRITE_ORDER)
	{
		for (const SEntry& entry : Entries)
		{
			if (entry.Flags == flag)
				CVindelEmbeddedFiles::writeEntry(writer, entry.Flags, entry.Name.c_str(), entry.Bytes.data(),
				                                 u32(entry.Bytes.size()));
		}
	}
	writer->endChunk();
}
