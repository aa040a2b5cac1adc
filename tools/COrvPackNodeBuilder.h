#ifndef C_ORV_PACK_NODE_BUILDER_H_INCLUDED
#define C_ORV_PACK_NODE_BUILDER_H_INCLUDED

#include <irrTypes.h>

#include <set>
#include <string>
#include <vector>

#include "tools/OrvPackJson.h"

namespace irr
{
class IrrlichtDevice;
namespace io
{
class IAttributes;
}
namespace scene
{
class ISceneNode;
}
namespace video
{
class SMaterial;
}
} // namespace irr
class COrvPackAttributes;
class COrvPackBehaviourBuilder;
class COrvPackEmbeddedFiles;
class COrvPackJsonReader;
class COrvPackMeshImporter;

//! Builds the scene nodes of a description with the node classes themselves. A node object names
//! its class by "type" (the four-character code or the class name); every key that begins with a
//! capital letter is one of the class's attributes, set through the class's own
//! deserializeAttributes, so the class decides what each value does. The lower-case keys are the
//! structure around it: "children", "materials" (the engine's material attribute names), and for
//! sky boxes "faces", for dummy transformation nodes "transformation", for paths "points", and
//! "behaviours" (COrvPackBehaviourBuilder), built once all the scene's nodes are.
class COrvPackNodeBuilder
{
public:
	//! device (not grabbed) supplies the driver and the file system.
	COrvPackNodeBuilder(COrvPackJsonReader& reader, COrvPackAttributes& attributes,
	                    COrvPackMeshImporter& meshes, const COrvPackEmbeddedFiles& files,
	                    irr::IrrlichtDevice* device);

	//! Builds each node of the array as a child of parent, in order: the nodes of one scene, whose
	//! ids (other than -1) must differ, since actions find nodes by them.
	bool buildNodes(const OrvPackJson& nodes, irr::scene::ISceneNode* parent, const std::string& path);
	//! Nodes built so far.
	irr::u32 getNodeCount() const { return NodeCount; }

private:
	bool buildNodes(const OrvPackJson& nodes, irr::scene::ISceneNode* parent, const std::string& path,
	                irr::u32 depth);
	bool buildNode(const OrvPackJson& description, irr::scene::ISceneNode* parent, const std::string& path,
	               irr::u32 depth);
	bool readType(const OrvPackJson& description, const std::string& path, irr::u32& type);
	bool checkStructureKeys(const OrvPackJson& description, irr::scene::ISceneNode* node,
	                        const std::string& path);
	bool fillNode(irr::scene::ISceneNode* node, const OrvPackJson& description, const std::string& path,
	              irr::u32 depth);

	//! The attributes, in rounds: each round takes the keys the node knows in its current state
	//! (a light turned directional gains "Direction"), those of the editor set first.
	bool applyAttributes(irr::scene::ISceneNode* node, const OrvPackJson& description,
	                     const std::string& path);
	bool applyAttributeRound(irr::scene::ISceneNode* node, std::vector<std::string>& remaining,
	                         const OrvPackJson& description, const std::string& path);
	bool deserialize(irr::scene::ISceneNode* node, const std::vector<std::string>& keys,
	                 irr::io::IAttributes* known, bool editor, const OrvPackJson& description,
	                 const std::string& path);
	//! Loads the files "Mesh" names before the node reads the attribute: static meshes into the
	//! mesh cache, and for animated nodes the check that the mesh is declared.
	bool prepareMesh(irr::scene::ISceneNode* node, const OrvPackJson& description, const std::string& path);
	irr::io::IAttributes* createNodeAttributes(irr::scene::ISceneNode* node, bool editor) const;

	bool applyMaterials(irr::scene::ISceneNode* node, const OrvPackJson& materials, const std::string& path);
	bool applyMaterial(irr::video::SMaterial& material, const OrvPackJson& description,
	                   const std::string& path);
	bool applySkyFaces(irr::scene::ISceneNode* node, const OrvPackJson& faces, const std::string& path);
	bool applyTransformation(irr::scene::ISceneNode* node, const OrvPackJson& description,
	                         const std::string& path);
	//! Gives a mesh node a copy of its mesh of its own, as a node read from a document has.
	void ownMesh(irr::scene::ISceneNode* node);
	bool checkId(irr::scene::ISceneNode* node, const std::string& path);
	bool applyWaterPlane(irr::scene::ISceneNode* node, const OrvPackJson& plane, const std::string& path);
	bool applyTerrain(irr::scene::ISceneNode* node, const OrvPackJson& description, const std::string& path);
	bool applyPathPoints(irr::scene::ISceneNode* node, const OrvPackJson& points, const std::string& path);
	bool buildPendingBehaviours();

	struct SPendingBehaviours
	{
		irr::scene::ISceneNode* Node;
		const OrvPackJson* Description;
		std::string Path;
	};

	COrvPackJsonReader& Reader;
	COrvPackAttributes& Attributes;
	COrvPackMeshImporter& Meshes;
	const COrvPackEmbeddedFiles& Files;
	irr::IrrlichtDevice* Device;
	irr::u32 NodeCount = 0;
	std::set<irr::s32> SceneIds;
	std::vector<SPendingBehaviours> PendingBehaviours;
};

#endif
