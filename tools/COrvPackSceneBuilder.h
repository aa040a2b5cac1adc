#ifndef C_ORV_PACK_SCENE_BUILDER_H_INCLUDED
#define C_ORV_PACK_SCENE_BUILDER_H_INCLUDED

#include <string>

#include "tools/OrvPackJson.h"

namespace irr
{
class IrrlichtDevice;
}
class CVindel3DScene;
class COrvPackJsonReader;
class COrvPackNodeBuilder;

//! One 3D scene of the description on a scene manager of its own: "name", "backgroundColor",
//! "ambientLight", "defaultCamera" {"position", "target"}, "gravity", "fog" {"enabled", "density",
//! "color"}, "options" (the seven scene option values) and its "nodes".
class COrvPackSceneBuilder
{
public:
	//! device (not grabbed) supplies the scene manager the scene's own is made from.
	COrvPackSceneBuilder(COrvPackJsonReader& reader, COrvPackNodeBuilder& nodes, irr::IrrlichtDevice* device);

	//! A new scene the caller drops, or none when the description is wrong (reported).
	CVindel3DScene* createScene(const OrvPackJson& description, const std::string& path);

private:
	bool applySettings(CVindel3DScene* scene, const OrvPackJson& description, const std::string& path);
	bool applyDefaultCamera(CVindel3DScene* scene, const OrvPackJson& camera, const std::string& path);
	bool applyFog(CVindel3DScene* scene, const OrvPackJson& fog, const std::string& path);
	bool applyOptions(CVindel3DScene* scene, const OrvPackJson& options, const std::string& path);

	COrvPackJsonReader& Reader;
	COrvPackNodeBuilder& Nodes;
	irr::IrrlichtDevice* Device;
};

#endif
