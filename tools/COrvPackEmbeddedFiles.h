#ifndef C_ORV_PACK_EMBEDDED_FILES_H_INCLUDED
#define C_ORV_PACK_EMBEDDED_FILES_H_INCLUDED

#include <irrTypes.h>

#include <set>
#include <string>
#include <vector>

#include "tools/OrvPackJson.h"

namespace irr
{
class IrrlichtDevice;
namespace scene
{
class IMesh;
}
namespace video
{
class ITexture;
}
} // namespace irr
class CVindelSerializer;
class COrvPackJsonReader;

//! The files a document carries: textures, sounds and scripts named in the description, the
//! skinned meshes it declares, and the textures that imported mesh files bring with them. Each
//! entry is checked the way the player will read it: textures must decode into an image the
//! player shows, sounds must decode, scripts must be text. Textures are also registered with
//! the packer's driver under their entry names, so that materials can name them.
class COrvPackEmbeddedFiles
{
public:
	//! device (not grabbed) supplies the driver and file system and must outlive this object.
	COrvPackEmbeddedFiles(COrvPackJsonReader& reader, irr::IrrlichtDevice* device);

	//! The "files" array: objects with "kind" (texture, sound, script), "file" and optionally
	//! "name", which defaults to "#" followed by the file as written.
	bool addEntries(const OrvPackJson& files, const std::string& path);
	//! A mesh entry holding a skinned mesh record; path names the declaration for messages.
	bool addMesh(const std::string& name, const irr::u8* record, irr::u32 length, const std::string& path);

	//! Borrowed; the embedded texture of that entry name, or none.
	irr::video::ITexture* findTexture(const std::string& name) const;
	//! True when an entry of that name exists, whatever its kind.
	bool hasEntry(const std::string& name) const;

	//! Embeds the textures that mesh's materials took from disk (through a mesh loader) and
	//! renames them to their entry names, so that the document refers to the embedded copies.
	//! A texture embedded before under the same entry name is used in place of a second copy.
	bool embedMeshTextures(irr::scene::IMesh* mesh, const std::string& path);

	//! The embedded-files chunk, header included; nothing when there are no entries.
	void writeChunk(CVindelSerializer* writer) const;
	irr::u32 getEntryCount() const { return irr::u32(Entries.size()); }

	//! Entry names a document gives files by default: "#" keeps a name from being read as a
	//! path next to the document, so the embedded copy is always the one found.
	static std::string getDefaultName(const std::string& file);

private:
	struct SEntry
	{
		irr::u32 Flags;
		std::string Name;
		std::string Bytes;
	};

	bool addEntry(const OrvPackJson& entry, const std::string& path);
	bool addTexture(const std::string& name, const std::string& bytes, const std::string& path);
	bool addSound(const std::string& name, const std::string& bytes, const std::string& path);
	bool addScript(const std::string& name, const std::string& bytes, const std::string& path);
	bool embedLayerTexture(irr::video::ITexture*& texture, const std::string& path);
	//! Registers bytes as a texture of the packer's driver; none, reported, when it is no image
	//! the player shows.
	irr::video::ITexture* loadTexture(const std::string& name, const std::string& bytes,
	                                  const std::string& path);
	bool reserve(const std::string& name, std::size_t size, const std::string& path);
	//! The entry name for a texture a loader read from disk: its path below the working directory,
	//! else its file name.
	std::string getLoadedTextureName(irr::video::ITexture* texture) const;

	COrvPackJsonReader& Reader;
	irr::IrrlichtDevice* Device;
	std::vector<SEntry> Entries;
	std::set<std::string> Names;
	std::set<std::string> TextureNames;
	irr::u64 TotalBytes = 0;
};

#endif
