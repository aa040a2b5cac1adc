#ifndef C_VINDEL_DOCUMENT_H_INCLUDED
#define C_VINDEL_DOCUMENT_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <irrString.h>

#include "format/SVindelPublishingSettings.h"

namespace irr
{
class IrrlichtDevice;
namespace io
{
class IReadFile;
}
namespace scene
{
class ISceneManager;
}
} // namespace irr
class IOrvSoundEngine;
class CVindelScene;
class CVindelDeserializer;
class CVindelSerializer;
class CVindelWarningAndErrorReceiver;

//! One published document: its ordered scenes, publishing settings, project script and start scene.
class CVindelDocument : public virtual irr::IReferenceCounted
{
public:
	enum ELoadResult
	{
		LOAD_OK = 0,
		LOAD_VERSION_TOO_NEW = 1,
		LOAD_NOT_A_DOCUMENT = 2,
		LOAD_NO_FILE = 3,
		LOAD_CANNOT_RELOAD = 4
	};

	CVindelDocument(irr::IrrlichtDevice* device, IOrvSoundEngine* soundEngine);
	~CVindelDocument() override;

	//! Reads a whole document; one of ELoadResult 0 to 3. Embedded scripts are also written to
	//! scriptOutputDirectory when one is given.
	irr::s32 load(irr::io::IReadFile* file, const irr::c8* scriptOutputDirectory);
	//! Rebuilds one 3D scene from the file on a new scene manager; ELoadResult 0 to 4. The scene
	//! keeps its name, background colour, options and default camera. A failed reload leaves the
	//! scene as it was.
	irr::s32 reloadScene(irr::io::IReadFile* file, CVindelScene* scene);
	//! Writes the header and the document chunk: settings, project script, every scene and the
	//! start index. An embedded-files chunk may follow it.
	void writeRecord(CVindelSerializer* writer) const;

	irr::s32 getSceneCount() const { return irr::s32(Scenes.size()); }
	//! Borrowed; none outside 0..count-1.
	CVindelScene* getScene(irr::s32 index) const;
	//! Borrowed; none when the start index names no scene.
	CVindelScene* getStartScene() const { return getScene(StartSceneIndex); }
	irr::s32 getStartSceneIndex() const { return StartSceneIndex; }
	void setStartSceneIndex(irr::s32 index) { StartSceneIndex = index; }
	//! Grabs the scene: -1 or the count appends, an index inside the list inserts before it, and
	//! 0 or an index beyond the count inserts at the front.
	void addScene(CVindelScene* scene, irr::s32 index);

	const SVindelPublishingSettings& getSettings() const { return Settings; }
	void setSettings(const SVindelPublishingSettings& settings) { Settings = settings; }
	const irr::core::stringc& getProjectScript() const { return ProjectScript; }
	void setProjectScript(const irr::c8* text) { ProjectScript = text ? text : ""; }
	const irr::core::stringc& getFileName() const { return FileName; }

	//! The receiver of embedded scripts during a load (grabbed), or none.
	void setWarningReceiver(CVindelWarningAndErrorReceiver* receiver);

private:
	irr::s32 readHeaderAndDocumentChunk(CVindelDeserializer* reader) const;
	void readEmbeddedFiles(CVindelDeserializer* reader, const irr::c8* scriptOutputDirectory);
	void readDocumentChildren(CVindelDeserializer* reader);
	void readScene(CVindelDeserializer* reader);
	bool reloadSceneChunk(CVindelDeserializer* reader, CVindelScene* scene, irr::s32 sceneIndex) const;
	irr::scene::ISceneManager* createSceneManager() const;
	void logLoadFailure(irr::io::IReadFile* file, irr::s32 result) const;

	irr::IrrlichtDevice* Device;
	IOrvSoundEngine* SoundEngine;
	CVindelWarningAndErrorReceiver* WarningReceiver;
	irr::core::array<CVindelScene*> Scenes;
	irr::s32 StartSceneIndex;
	SVindelPublishingSettings Settings;
	irr::core::stringc ProjectScript;
	irr::core::stringc FileName;
};

#endif
