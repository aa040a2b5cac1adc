/*
 * Turns one JSON scene object into a CVindel3DScene with a scene manager of its own. The settings
 * are applied first, then the node builder hangs the nodes under the new manager's root node.
 * Values pass through the reader on their way in, and a false from any step travels up to
 * createScene, which discards the half-built scene and returns null. A setting the description
 * leaves out keeps the value the new scene started with.
 */
#include "tools/COrvPackSceneBuilder.h"

#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include "document/CVindel3DScene.h"
#include "engine/CVindelSceneContext.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackNodeBuilder.h"
#include "tools/COrvPackReporter.h"

using namespace irr;

namespace
{
// Three whole numbers, a factor, a mode and two switches: 3 + 1 + 1 + 2.
const u32 OPTION_COUNT = 7;
} // namespace

COrvPackSceneBuilder::COrvPackSceneBuilder(COrvPackJsonReader& reader, COrvPackNodeBuilder& nodes,
                                           IrrlichtDevice* device)
    : Reader(reader), Nodes(nodes), Device(device)
{
}

// The caller owns the returned scene and has to drop it.
CVindel3DScene* COrvPackSceneBuilder::createScene(const OrvPackJson& description, const std::string& path)
{
	if (!Reader.expectObject(description, path) ||
	    !Reader.checkKeys(description, path,
	                      {"name", "backgroundColor", "ambientLight", "defaultCamera", "gravity", "fog",
	                       "options", "nodes"}))
		return nullptr;
	// False asks for an empty manager instead of a clone of the device's content. The creation
	// reference is dropped once the scene has been constructed; from then on the manager is
	// reached only through the scene, which must hold its own reference.
	scene::ISceneManager* sceneManager = Device->getSceneManager()->createNewSceneManager(false);
	CVindel3DScene* scene = new CVindel3DScene(sceneManager, Device->getTimer());
	sceneManager->drop();
	// The && keeps nodes from being built after a bad setting. A description without "nodes" still
	// succeeds and gives a scene with nothing added under its root.
	const bool built = applySettings(scene, description, path) &&
	                   (!description.contains("nodes") ||
	                    Nodes.buildNodes(description["nodes"], scene->getSceneManager()->getRootSceneNode(),
	                                     COrvPackReporter::member(path, "nodes")));
	if (built)
		return scene;
	scene->drop();
	return nullptr;
}

// Values are set as they are read, so a failure can leave earlier ones in place: a bad "gravity"
// comes after the name and colours are set. That is harmless only because createScene then drops
// the scene.
bool COrvPackSceneBuilder::applySettings(CVindel3DScene* scene, const OrvPackJson& description,
                                         const std::string& path)
{
	CVindelSceneContext* context = scene->getSceneContext();
	std::string name;
	if (description.contains("name"))
	{
		if (!Reader.readString(description["name"], COrvPackReporter::member(path, "name"), name))
			return false;
		scene->setName(name.c_str());
	}
	if (description.contains("backgroundColor"))
	{
		video::SColor color;
		if (!Reader.readColor(description["backgroundColor"],
		                      COrvPackReporter::member(path, "backgroundColor"), color))
			return false;
		context->setBackgroundColor(color);
	}
	if (description.contains("ambientLight"))
	{
		video::SColorf ambient;
		if (!Reader.readColorf(description["ambientLight"], COrvPackReporter::member(path, "ambientLight"),
		                       ambient))
			return false;
		scene->getSceneManager()->setAmbientLight(ambient);
	}
	if (description.contains("gravity"))
	{
		f32 gravity = 0.f;
		if (!Reader.readF32(description["gravity"], COrvPackReporter::member(path, "gravity"), gravity))
			return false;
		context->setGravity(gravity);
	}
	return (!description.contains("defaultCamera") ||
	        applyDefaultCamera(scene, description["defaultCamera"],
	                           COrvPackReporter::member(path, "defaultCamera"))) &&
	       (!description.contains("fog") ||
	        applyFog(scene, description["fog"], COrvPackReporter::member(path, "fog"))) &&
	       (!description.contains("options") ||
	        applyOptions(scene, description["options"], COrvPackReporter::member(path, "options")));
}

// Starts from the scene's current camera, so {"target": [0, 0, 5]} moves the target and keeps the
// position. Both are set together after both reads, so a bad target changes nothing.
bool COrvPackSceneBuilder::applyDefaultCamera(CVindel3DScene* scene, const OrvPackJson& camera,
                                              const std::string& path)
{
	if (!Reader.expectObject(camera, path) || !Reader.checkKeys(camera, path, {"position", "target"}))
		return false;
	core::vector3df position = scene->getDefaultCameraPosition();
	core::vector3df target = scene->getDefaultCameraTarget();
	if (camera.contains("position") &&
	    !Reader.readVector3(camera["position"], COrvPackReporter::member(path, "position"), position))
		return false;
	if (camera.contains("target") &&
	    !Reader.readVector3(camera["target"], COrvPackReporter::member(path, "target"), target))
		return false;
	scene->setDefaultCamera(position, target);
	return true;
}

// setFog takes all three values at once, so the current ones are fetched first to fill in for
// missing keys: {"density": 0.5} leaves the switch and colour as they were.
bool COrvPackSceneBuilder::applyFog(CVindel3DScene* scene, const OrvPackJson& fog, const std::string& path)
{
	if (!Reader.expectObject(fog, path) || !Reader.checkKeys(fog, path, {"enabled", "density", "color"}))
		return false;
	CVindelSceneContext* context = scene->getSceneContext();
	bool enabled = context->getFogEnabled();
	f32 density = context->getFogDensity();
	video::SColor color = context->getFogColor();
	if (fog.contains("enabled") &&
	    !Reader.readBool(fog["enabled"], COrvPackReporter::member(path, "enabled"), enabled))
		return false;
	if (fog.contains("density") &&
	    !Reader.readF32(fog["density"], COrvPackReporter::member(path, "density"), density))
		return false;
	if (fog.contains("color") &&
	    !Reader.readColor(fog["color"], COrvPackReporter::member(path, "color"), color))
		return false;
	context->setFog(enabled, density, color);
	return true;
}

// The values go by position: [1, 2, 3, 0.5, 4, true, false] gives Values 1, 2, 3, Factor 0.5, Mode
// 4 and Switches true, false. The scene receives them only when all seven have been read.
bool COrvPackSceneBuilder::applyOptions(CVindel3DScene* scene, const OrvPackJson& options,
                                        const std::string& path)
{
	// The exact size makes the fixed indices 0 to 6 below valid; there is no partial form that
	// keeps defaults.
	if (!options.is_array() || options.size() != OPTION_COUNT)
		return Reader.getReporter().fail(path,
		                                 "must be the seven scene option values: three whole numbers, a "
		                                 "number, a whole number and two switches");
	SVindel3DSceneOptions values;
	for (u32 i = 0; i < 3; ++i)
		if (!Reader.readS32(options[i], COrvPackReporter::element(path, i), values.Values[i]))
			return false;
	if (!Reader.readF32(options[3], COrvPackReporter::element(path, 3), values.Factor) ||
	    !Reader.readS32(options[4], COrvPackReporter::element(path, 4), values.Mode) ||
	    !Reader.readBool(options[5], COrvPackReporter::element(path, 5), values.Switches[0]) ||
	    !Reader.readBool(options[6], COrvPackReporter::element(path, 6), values.Switches[1]))
		return false;
	scene->setOptions(values);
	return true;
}
