#ifndef C_ORV_PACKER_H_INCLUDED
#define C_ORV_PACKER_H_INCLUDED

#include <irrTypes.h>

#include <string>

#include "tools/OrvPackJson.h"

namespace irr
{
class IrrlichtDevice;
}
class CVindelDocument;
class CVindelSerializer;
class COrvPackReporter;

//! Turns a JSON scene description into a document: publishing settings, project script,
//! embedded files, animated meshes, scenes with their nodes and the start scene, written the way
//! the player reads them. Files the description names are read relative to the working directory.
//!
//! Top-level keys: "settings", "projectScript" (a file), "files", "meshes", "scenes" (at least
//! one) and "startScene" (an index or a scene name; default 0).
class COrvPacker
{
public:
	//! device (not grabbed) is the packer's engine; the null driver is enough.
	COrvPacker(COrvPackReporter& reporter, irr::IrrlichtDevice* device);

	//! Writes the document jsonText describes into writer: the header, the document chunk and the
	//! embedded files. False on the first problem, which is reported; writer then holds no whole document.
	bool pack(const std::string& jsonText, CVindelSerializer* writer);

	irr::u32 getSceneCount() const { return SceneCount; }
	irr::u32 getNodeCount() const { return NodeCount; }
	irr::u32 getEmbeddedFileCount() const { return EmbeddedFileCount; }

private:
	bool parse(const std::string& jsonText, OrvPackJson& root);
	bool packRoot(const OrvPackJson& root, CVindelDocument* document, CVindelSerializer* writer);
	bool readProjectScript(const OrvPackJson& value, CVindelDocument* document);
	bool readStartScene(const OrvPackJson& value, CVindelDocument* document);

	COrvPackReporter& Reporter;
	irr::IrrlichtDevice* Device;
	irr::u32 SceneCount = 0;
	irr::u32 NodeCount = 0;
	irr::u32 EmbeddedFileCount = 0;
};

#endif
