#include "tools/COrvPacker.h"

#include <IrrlichtDevice.h>

#include <set>

#include "document/CVindel3DScene.h"
#include "document/CVindelDocument.h"
#include "format/CVindelSerializer.h"
#include "format/SVindelPublishingSettings.h"
#include "tools/COrvPackAttributes.h"
#include "tools/COrvPackEmbeddedFiles.h"
#include "tools/COrvPackJsonChecker.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackMeshImporter.h"
#include "tools/COrvPackNodeBuilder.h"
#include "tools/COrvPackReporter.h"
#include "tools/COrvPackSceneBuilder.h"
#include "tools/COrvPackSettings.h"
#include "tools/OrvPackFiles.h"

using namespace irr;


COrvPacker::COrvPacker(COrvPackReporter& reporter, IrrlichtDevice* device)
    : Reporter(reporter), Device(device)
{
}

bool COrvPacker::pack(const std::string& jsonText, CVindelSerializer* writer)
{
	OrvPackJson root;
	if (!parse(jsonText, root))
		return false;
	CVindelDocument* document = new CVindelDocument(Device, nullptr);
	const bool packed = packRoot(root, document, writer);
	document->drop();
	return packed;
}

bool COrvPacker::parse(const std::string& jsonText, OrvPackJson& root)
{
	std::string path, reason;
	if (!COrvPackJsonChecker::check(jsonText, path, reason))
		return Reporter.fail(path, reason);
	root = OrvPackJson::parse(jsonText, nullptr, false);
	if (root.is_discarded())
		return Reporter.fail("", "not valid JSON");
	if (!root.is_object())
		return Reporter.fail("", "a scene description is one JSON object");
	return true;
}

bool COrvPacker::packRoot(const OrvPackJson& root, CVindelDocument* document, CVindelSerializer* writer)
{
	COrvPackJsonReader reader(Reporter);
	if (!reader.checkKeys(root, "", {"settings", "projectScript", "files", "meshes", "scenes", "startScene"}))
		return false;
	if (!root.contains("scenes") || !root["scenes"].is_array() || root["scenes"].empty())
		return Reporter.fail("scenes", "a document needs at least one scene");
	SVindelPublishingSettings settings;
	if (root.contains("settings") && !COrvPackSettings::apply(reader, root["settings"], "settings", settings))
		return false;
	document->setSettings(settings);
	if (root.contains("projectScript") && !readProjectScript(root["projectScript"], document))
		return false;

	COrvPackEmbeddedFiles files(reader, Device);
	COrvPackAttributes attributes(reader, files);
	COrvPackMeshImporter meshes(reader, Device->getSceneManager(), files);
	COrvPackNodeBuilder nodes(reader, attributes, meshes, files, Device);
	COrvPackSceneBuilder scenes(reader, nodes, Device);
	if (root.contains("files") && !files.addEntries(root["files"], "files"))
		return false;
	if (root.contains("meshes") && !meshes.importAnimatedMeshes(root["meshes"], "meshes"))
		return false;
	std::set<std::string> names;
	for (std::size_t i = 0; i < root["scenes"].size(); ++i)
	{
		const std::string path = COrvPackReporter::element("scenes", i);
		CVindel3DScene* scene = scenes.createScene(root["scenes"][i], path);
		if (!scene)
			return false;
		document->addScene(scene, -1);
		scene->drop();
		if (!names.insert(scene->getName().c_str()).second)
			return Reporter.fail(path, "another scene is already called \"" +
			                               std::string(scene->getName().c_str()) +
			                               "\"; scenes are switched to by name");
	}
	if (!readStartScene(root.contains("startScene") ? root["startScene"] : OrvPackJson(0), document))
		return false;
	document->writeRecord(writer);
	files.writeChunk(writer);
	SceneCount = u32(document->getSceneCount());
	NodeCount = nodes.getNodeCount();
	EmbeddedFileCount = files.getEntryCount();
	return true;
}

bool COrvPacker::readProjectScript(const OrvPackJson& value, CVindelDocument* document)
{
	COrvPackJsonReader reader(Reporter);
	std::string file, text, reason;
	if (!reader.readName(value, "projectScript", file))
		return false;
	if (!readOrvPackFile(file, text, reason))
		return Reporter.fail("projectScript", "\"" + file + "\" " + reason);
	if (text.find('\0') != std::string::npos)
		return Reporter.fail("projectScript", "\"" + file + "\" holds a zero byte; a script must be text");
	document->setProjectScript(text.c_str());
	return true;
}

bool COrvPacker::readStartScene(const OrvPackJson& value, CVindelDocument* document)
{
	if (value.is_string())
	{
		for (s32 i = 0; i < document->getSceneCount(); ++i)
		{
			if (value.get<std::string>() == document->getScene(i)->getName().c_str())
			{
				document->setStartSceneIndex(i);
				return true;
			}
		}
		return Reporter.fail("startScene", "no scene is called " + value.dump());
	}
	COrvPackJsonReader reader(Reporter);
	s32 index = 0;
	if (!value.is_number_integer())
		return Reporter.fail("startScene",
		                     "must be a scene's index or name, not " + COrvPackJsonReader::describe(value));
	if (!reader.readS32(value, "startScene", index))
		return false;
	if (index < 0 || index >= document->getSceneCount())
		return Reporter.fail("startScene", "there is no scene " + std::to_string(index) + " (there are " +
		                                       std::to_string(document->getSceneCount()) + ")");
	document->setStartSceneIndex(index);
	return true;
}
