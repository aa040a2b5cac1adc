#ifndef C_VINDEL_EMBEDDED_FILES_H_INCLUDED
#define C_VINDEL_EMBEDDED_FILES_H_INCLUDED

#include <irrString.h>
#include <irrTypes.h>
#include <path.h>

namespace irr
{
namespace io
{
class IReadFile;
}
} // namespace irr
class CVindelDeserializer;
class CVindelSerializer;
class CVindelWarningAndErrorReceiver;

//! The embedded-files chunk: textures registered with the video driver, sounds with the sound
//! engine, meshes with the mesh cache and script files handed to the warnings receiver.
class CVindelEmbeddedFiles
{
public:
	enum EFlag
	{
		FLAG_TEXTURE = 1,
		FLAG_SOUND = 2,
		FLAG_MESH = 4,
		FLAG_SCRIPT = 8
	};

	//! The output directory and the receiver may be none.
	CVindelEmbeddedFiles(CVindelDeserializer* reader, const irr::c8* scriptOutputDirectory,
	                     CVindelWarningAndErrorReceiver* receiver);

	//! Reads every entry of the chunk whose header the reader has just read.
	void readChunk();

	//! Writes one entry chunk.
	static void writeEntry(CVindelSerializer* writer, irr::u32 flags, const irr::c8* name,
	                       const void* content, irr::u32 length);

	//! True when name can become a file of its own inside a directory: no separator, not "." or "..".
	static bool isPlainFileName(const irr::core::stringc& name);

private:
	void readEntry();
	void readTexture(const irr::io::path& name, irr::u32 length);
	//! The next length bytes as a file of that name for an image loader; the caller drops it.
	irr::io::IReadFile* createContentFile(const irr::io::path& name, irr::u32 length);
	void readSound(const irr::core::stringc& name, irr::u32 length);
	void readScript(const irr::core::stringc& name, irr::u32 length);
	void writeScriptFile(const irr::core::stringc& name, const irr::core::stringc& text);

	CVindelDeserializer* Reader;
	irr::core::stringc ScriptOutputDirectory;
	CVindelWarningAndErrorReceiver* Receiver;
};

#endif
