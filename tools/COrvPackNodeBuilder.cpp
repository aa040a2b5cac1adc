/*
 * Builds scene nodes from the "nodes" array of a description, depth first, each under its parent.
 * For every node the type is resolved, the keys are checked, and fillNode() applies mesh,
 * attributes, type-specific parts and materials before going on to the children. Behaviours are
 * only collected on the way and built once the whole tree stands. SceneIds and PendingBehaviours
 * are shared by one run and cleared when the next begins; the first error ends the run.
 */
#include "tools/COrvPackNodeBuilder.h"

#include <IAnimatedMeshSceneNode.h>
#include <IAttributes.h>
#include <IDummyTransformationSceneNode.h>
#include <IFileSystem.h>
#include <IMeshSceneNode.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SMesh.h>
#include <SMeshBuffer.h>

#include <set>

#include "document/CVindelNodeFactory.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/CVindelPathSceneNode.h"
#include "nodes/CVindelTerrainSceneNode.h"
#include "tools/COrvPackBehaviourBuilder.h"
#include "tools/COrvPackAttributes.h"
#include "tools/COrvPackEmbeddedFiles.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackMeshImporter.h"
#include "tools/COrvPackReporter.h"
#include "tools/COrvPackSkyBoxMesh.h"
#include "tools/COrvPackTerrainBuilder.h"

using namespace irr;

namespace
{
// The player's reader refuses chunks nested deeper than 256; a node level costs one chunk and
// the chunks around and inside a node take a few more.
const u32 MAX_NODE_DEPTH = 200;

// The types a description can name. readType() and the lists in its messages go through this
// table, so a type registered with the factory but absent here cannot be used.
const u32 NODE_TYPES[] = {EVNT_MESH,
                          EVNT_ANIMATED_MESH,
                          EVNT_CAMERA,
                          EVNT_LIGHT,
                          EVNT_BILLBOARD,
                          EVNT_SKY_BOX,
                          EVNT_DUMMY_TRANSFORMATION,
                          EVNT_TERRAIN,
                          EVNT_WATER,
                          EVNT_PARTICLE_SYSTEM,
                          EVNT_PATH,
                          EVNT_HOTSPOT,
                          EVNT_2D_OVERLAY,
                          EVNT_2D_MOBILE_INPUT,
                          EVNT_3D_SOUND};

// Spells the four bytes of a type, lowest first: 0x6873656D holds 6D 65 73 68 and gives "mesh".
std::string typeCode(u32 type)
{
	const char code[5] = {char(type & 0xFF), char((type >> 8) & 0xFF), char((type >> 16) & 0xFF),
	                      char((type >> 24) & 0xFF), 0};
	return code;
}

std::string listRegisteredTypes()
{
	std::string text;
	for (const u32 type : NODE_TYPES)
		if (CVindelNodeFactory::isRegistered(type))
			text += (text.empty() ? "" : ", ") + typeCode(type) + " (" + getVindelNodeTypeName(type) + ")";
	return text;
}

// Joins the names of both sets in the order they are met, each name once. The same set may be
// passed twice, as applyMaterial() does.
std::string listAttributeNames(io::IAttributes* first, io::IAttributes* second)
{
	std::set<std::string> seen;
	std::string text;
	for (io::IAttributes* attributes : {first, second})
	{
		for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
		{
			const std::string name = attributes->getAttributeName(s32(i));
			if (seen.insert(name).second)
				text += (text.empty() ? "" : ", ") + name;
		}
	}
	return text;
}

std::string getClassName(scene::ISceneNode* node)
{
	const c8* name = getVindelNodeTypeName(u32(node->getType()));
	return name ? name : "the node";
}

// Takes the applied keys out of remaining and keeps the others in their order.
void removeKeys(std::vector<std::string>& remaining, const std::vector<std::string>& applied)
{
	std::vector<std::string> kept;
	for (const std::string& key : remaining)
	{
		bool done = false;
		for (const std::string& other : applied)
			done = done || key == other;
		if (!done)
			kept.push_back(key);
	}
	remaining.swap(kept);
}
} // namespace

COrvPackNodeBuilder::COrvPackNodeBuilder(COrvPackJsonReader& reader, COrvPackAttributes& attributes,
                                         COrvPackMeshImporter& meshes, const COrvPackEmbeddedFiles& files,
                                         IrrlichtDevice* device)
    : Reader(reader), Attributes(attributes), Meshes(meshes), Files(files), Device(device)
{
}

bool COrvPackNodeBuilder::buildNodes(const OrvPackJson& nodes, scene::ISceneNode* parent,
                                     const std::string& path)
{
	// Ids need to be unique only within one call, so each call starts with an empty set.
	SceneIds.clear();
	PendingBehaviours.clear();
	// The inner call fills PendingBehaviours for the whole tree, so every node already has its id
	// and attributes when the first behaviour is built. The entries point into nodes, which must
	// therefore stay unchanged until this returns.
	return buildNodes(nodes, parent, path, 0) && buildPendingBehaviours();
}

bool COrvPackNodeBuilder::buildPendingBehaviours()
{
	COrvPackBehaviourBuilder behaviours(Reader, Attributes, Device);
	for (const SPendingBehaviours& pending : PendingBehaviours)
		if (!behaviours.buildBehaviours(*pending.Description, pending.Node, pending.Path))
			return false;
	PendingBehaviours.clear();
	return true;
}

bool COrvPackNodeBuilder::buildNodes(const OrvPackJson& nodes, scene::ISceneNode* parent,
                                     const std::string& path, u32 depth)
{
	if (!Reader.expectArray(nodes, path))
		return false;
	// The outermost array has depth 0, so levels 0 to 199 are built and a "children" array at
	// depth 200 is refused, even an empty one.
	if (depth >= MAX_NODE_DEPTH)
		return Reader.getReporter().fail(path, "nodes nest deeper than " + std::to_string(MAX_NODE_DEPTH) +
		                                           " levels, which the player does not read");
	for (std::size_t i = 0; i < nodes.size(); ++i)
		if (!buildNode(nodes[i], parent, COrvPackReporter::element(path, i), depth))
			return false;
	return true;
}

bool COrvPackNodeBuilder::buildNode(const OrvPackJson& description, scene::ISceneNode* parent,
                                    const std::string& path, u32 depth)
{
	u32 type = 0;
	if (!Reader.expectObject(description, path) || !readType(description, path, type))
		return false;
	// Id and position come with the attributes; the constructor only needs placeholders.
	scene::ISceneNode* node = CVindelNodeFactory::createNode(type, parent, parent->getSceneManager(), -1,
	                                                         core::vector3df(0.f, 0.f, 0.f));
	if (!node)
		return Reader.getReporter().fail(path, "a node of type " + typeCode(type) + " could not be made");
	// Covers nodes that did not attach themselves to the parent when they were created; the parent
	// must hold a reference before the drop below.
	if (node->getParent() != parent)
		parent->addChild(node);
	++NodeCount;
	const bool built =
	    checkStructureKeys(description, node, path) && fillNode(node, description, path, depth);
	// Gives up the reference from createNode(); from here on the parent keeps the node alive. This
	// also holds after a failure, so a node that was only partly filled stays in the scene.
	node->drop();
	return built;
}

bool COrvPackNodeBuilder::readType(const OrvPackJson& description, const std::string& path, u32& type)
{
	const std::string typePath = COrvPackReporter::member(path, "type");
	std::string name;
	if (!description.contains("type"))
		return Reader.getReporter().fail(path, "needs \"type\", one of " + listRegisteredTypes());
	if (!Reader.readName(description["type"], typePath, name))
		return false;
	type = 0;
	// A node can be named by its four-character code or by its class name. Zero stands for no
	// match.
	for (const u32 known : NODE_TYPES)
		if (name == typeCode(known) || name == getVindelNodeTypeName(known))
			type = known;
	if (!type)
		return Reader.getReporter().fail(typePath, "\"" + name + "\" is no node type; this player builds " +
		                                               listRegisteredTypes());
	// A known type that this build lacks gets its own message, so that it is not mistaken for a
	// misspelt name.
	if (!CVindelNodeFactory::isRegistered(type))
		return Reader.getReporter().fail(typePath, typeCode(type) + " (" + getVindelNodeTypeName(type) +
		                                               ") is not built into this player; it builds " +
		                                               listRegisteredTypes());
	return true;
}

bool COrvPackNodeBuilder::checkStructureKeys(const OrvPackJson& description, scene::ISceneNode* node,
                                             const std::string& path)
{
	// Keys that only some nodes understand are added by type. fillNode() relies on this: it acts
	// on "faces", "points" and "plane" by their presence alone, and the methods it calls cast the
	// node without a check.
	std::vector<std::string> known = {"type", "children", "materials", "behaviours"};
	if (u32(node->getType()) == EVNT_SKY_BOX)
		known.push_back("faces");
	if (u32(node->getType()) == EVNT_PATH)
		known.push_back("points");
	if (u32(node->getType()) == EVNT_TERRAIN)
		known.push_back("terrain");
	if (u32(node->getType()) == EVNT_WATER)
		known.push_back("plane");
	// The same cast as in applyTransformation(), so the key is accepted exactly where it will be
	// applied.
	if (dynamic_cast<scene::IDummyTransformationSceneNode*>(node))
		known.push_back("transformation");
	for (const auto& item : description.items())
	{
		// Attribute keys pass here unexamined; applyAttributeRound() reports those the node does
		// not have.
		if (COrvPackAttributes::isAttributeKey(item.key()))
			continue;
		bool found = false;
		for (const std::string& name : known)
			found = found || item.key() == name;
		if (!found)
		{
			std::string list;
			for (const std::string& name : known)
				list += (list.empty() ? "" : ", ") + name;
			return Reader.getReporter().fail(
			    COrvPackReporter::member(path, item.key()),
			    "unknown key; attributes begin with a capital letter or a digit, and the "
			    "other keys of this node are " +
			        list);
		}
	}
	return true;
}

bool COrvPackNodeBuilder::fillNode(scene::ISceneNode* node, const OrvPackJson& description,
                                   const std::string& path, u32 depth)
{
	// The order matters: the mesh must be in the cache before the "Mesh" attribute looks it up,
	// and the id can be checked only after the attributes have set it.
	if (!prepareMesh(node, description, path) || !applyAttributes(node, description, path) ||
	    !checkId(node, path))
		return false;
	// Comes before the materials, which would otherwise be written into the mesh shared through
	// the cache.
	ownMesh(node);
	if (description.contains("faces") &&
	    !applySkyFaces(node, description["faces"], COrvPackReporter::member(path, "faces")))
		return false;
	// Needs the position, rotation and scale from the attributes, so it cannot move ahead of them.
	if (!applyTransformation(node, description, path))
		return false;
	if (description.contains("points") &&
	    !applyPathPoints(node, description["points"], COrvPackReporter::member(path, "points")))
		return false;
	// Only the address of the JSON value is kept, together with the node, which its parent holds.
	if (description.contains("behaviours"))
		PendingBehaviours.push_back(
		    {node, &description["behaviours"], COrvPackReporter::member(path, "behaviours")});
	if (!applyTerrain(node, description, path))
		return false;
	if (description.contains("plane") &&
	    !applyWaterPlane(node, description["plane"], COrvPackReporter::member(path, "plane")))
		return false;
	// Comes after the steps that can give the node a new mesh (sky faces, terrain, water plane),
	// because the materials are counted and changed on the mesh the node has at this point.
	if (description.contains("materials") &&
	    !applyMaterials(node, description["materials"], COrvPackReporter::member(path, "materials")))
		return false;
	// The chunks take the terrain's materials as they now are.
	if (CVindelTerrainSceneNode* terrain = dynamic_cast<CVindelTerrainSceneNode*>(node))
		terrain->rebuildChunkMeshes();
	if (!description.contains("children"))
		return true;
	return buildNodes(description["children"], node, COrvPackReporter::member(path, "children"), depth + 1);
}

void COrvPackNodeBuilder::ownMesh(scene::ISceneNode* node)
{
	// Its materials are then the mesh's own, so materials given to this node stay with it even
	// when other nodes draw the same file, and they stick with ReadOnlyMaterials set as well.
	CVindelMeshSceneNode* meshNode = dynamic_cast<CVindelMeshSceneNode*>(node);
	// Nothing to do for other node classes, for a node without a mesh, or for one that already has
	// a mesh of its own.
	if (!meshNode || !meshNode->getMesh() || meshNode->getOwnedMesh())
		return;
	scene::SMesh* copy = CVindelMeshSceneNode::createMeshCopy(node->getSceneManager(), meshNode->getMesh());
	if (!copy)
		return;
	meshNode->setOwnedMesh(copy);
	// Ends this method's reference, so setOwnedMesh() has to have taken one for the node.
	copy->drop();
}

bool COrvPackNodeBuilder::checkId(scene::ISceneNode* node, const std::string& path)
{
	// An id of -1 means that the node has none, so any number of nodes may have it. Any other id
	// is entered in the set, and a failed insert shows that an earlier node already uses it.
	if (node->getID() == -1 || SceneIds.insert(node->getID()).second)
		return true;
	return Reader.getReporter().fail(COrvPackReporter::member(path, "Id"),
	                                 "another node of this scene has the id " +
	                                     std::to_string(node->getID()) + "; actions find nodes by their ids");
}

bool COrvPackNodeBuilder::prepareMesh(scene::ISceneNode* node, const OrvPackJson& description,
                                      const std::string& path)
{
	// A "Mesh" that is not a string is left for applyAttributes() to deal with, where the value is
	// read as an attribute.
	if (!description.contains("Mesh") || !description["Mesh"].is_string())
		return true;
	const std::string name = description["Mesh"].get<std::string>();
	const std::string meshPath = COrvPackReporter::member(path, "Mesh");
	if (name.empty())
		return true;
	// An animated node can only refer to a mesh already declared under "meshes", whereas a static
	// mesh node names a file, which is loaded on the spot.
	if (dynamic_cast<scene::IAnimatedMeshSceneNode*>(node))
	{
		if (Meshes.findAnimatedMesh(name))
			return true;
		return Reader.getReporter().fail(meshPath, "no animated mesh named \"" + name +
		                                               "\" is declared under \"meshes\"");
	}
	if (dynamic_cast<scene::IMeshSceneNode*>(node))
		return Meshes.importStaticMesh(name, meshPath);
	return true;
}

// Takes a snapshot of the node's current attributes, with or without those it shows only under the
// editor flag. The caller must drop the set.
io::IAttributes* COrvPackNodeBuilder::createNodeAttributes(scene::ISceneNode* node, bool editor) const
{
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	io::SAttributeReadWriteOptions options;
	options.Flags = editor ? CVindelMeshSceneNode::EDITOR_ATTRIBUTE_FLAG : 0;
	node->serializeAttributes(attributes, &options);
	return attributes;
}

bool COrvPackNodeBuilder::applyAttributes(scene::ISceneNode* node, const OrvPackJson& description,
                                          const std::string& path)
{
	std::vector<std::string> remaining = COrvPackAttributes::getAttributeKeys(description);
	// Setting one attribute can change which others the node offers, so the rest are looked up
	// afresh each round. A successful round removes at least one key, which ends the loop.
	while (!remaining.empty())
		if (!applyAttributeRound(node, remaining, description, path))
			return false;
	return true;
}

bool COrvPackNodeBuilder::applyAttributeRound(scene::ISceneNode* node, std::vector<std::string>& remaining,
                                              const OrvPackJson& description, const std::string& path)
{
	io::IAttributes* player = createNodeAttributes(node, false);
	io::IAttributes* editor = createNodeAttributes(node, true);
	std::vector<std::string> playerKeys, editorKeys;
	for (const std::string& key : remaining)
	{
		// The player's set is asked first, so editorKeys receives only names that appear under the
		// editor flag alone.
		if (player->existsAttribute(key.c_str()))
			playerKeys.push_back(key);
		else if (editor->existsAttribute(key.c_str()))
			editorKeys.push_back(key);
	}
	bool applied = false;
	// Editor-only keys go first, in a round of their own. With X known only to the editor, Y to
	// the player and Z to neither, the first round sets X and the second Y; if Z has still not
	// appeared by the third, it is reported as unknown.
	if (!editorKeys.empty())
		applied = deserialize(node, editorKeys, editor, true, description, path);
	else if (!playerKeys.empty())
		applied = deserialize(node, playerKeys, player, false, description, path);
	else
		Reader.getReporter().fail(COrvPackReporter::member(path, remaining.front()),
		                          getClassName(node) +
		                              " has no attribute of that name here (its attributes: " +
		                              listAttributeNames(player, editor) + ")");
	removeKeys(remaining, editorKeys.empty() ? playerKeys : editorKeys);
	player->drop();
	editor->drop();
	return applied;
}

bool COrvPackNodeBuilder::deserialize(scene::ISceneNode* node, const std::vector<std::string>& keys,
                                      io::IAttributes* known, bool editor, const OrvPackJson& description,
                                      const std::string& path)
{
	io::SAttributeReadWriteOptions options;
	options.Flags = editor ? CVindelMeshSceneNode::EDITOR_ATTRIBUTE_FLAG : 0;
	// The engine's node base reads its attributes whether they are there or not, so they go in
	// with their current values; the classes read only the ones present, so only the keys given
	// change anything.
	io::IAttributes* in = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	// The qualified call bypasses the class's own override and writes only the attributes of the
	// node base.
	node->ISceneNode::serializeAttributes(in, &options);
	bool filled = true;
	for (std::size_t i = 0; filled && i < keys.size(); ++i)
	{
		const c8* name = keys[i].c_str();
		const std::string keyPath = COrvPackReporter::member(path, keys[i]);
		// A name missing from the base set is first added with the kind it has in known, so that
		// setValue() has a typed attribute to fill.
		if (!in->existsAttribute(name) && !COrvPackAttributes::addLike(in, known, name))
			filled = Reader.getReporter().fail(keyPath,
			                                   "is an attribute of a kind a scene description cannot give");
		else
			filled = Attributes.setValue(in, name, description[keys[i]], keyPath);
	}
	// Runs only when every key of the round could be read, so a bad value leaves the node as it
	// was before the round.
	if (filled)
		node->deserializeAttributes(in, &options);
	in->drop();
	return filled;
}

bool COrvPackNodeBuilder::applySkyFaces(scene::ISceneNode* node, const OrvPackJson& faces,
                                        const std::string& path)
{
	std::vector<std::string> names;
	// The names follow the order of EFace, so one index serves for names, textures and the mesh
	// built from them.
	for (u32 face = 0; face < COrvPackSkyBoxMesh::EF_COUNT; ++face)
		names.push_back(COrvPackSkyBoxMesh::getFaceName(COrvPackSkyBoxMesh::EFace(face)));
	if (!Reader.expectObject(faces, path) || !Reader.checkKeys(faces, path, names))
		return false;
	video::ITexture* textures[COrvPackSkyBoxMesh::EF_COUNT];
	for (u32 face = 0; face < COrvPackSkyBoxMesh::EF_COUNT; ++face)
	{
		const std::string facePath = COrvPackReporter::member(path, names[face]);
		std::string name;
		if (!faces.contains(names[face]))
			return Reader.getReporter().fail(path,
			                                 "needs all six faces: left, front, right, back, top, bottom");
		if (!Reader.readName(faces[names[face]], facePath, name))
			return false;
		// All six textures are found before a mesh is made, so a missing one leaves the node's
		// mesh alone.
		textures[face] = Files.findTexture(name);
		if (!textures[face])
			return Reader.getReporter().fail(
			    facePath,
			    "no texture named \"" + name + "\" is embedded (list it under \"files\" with kind texture)");
	}
	scene::SMesh* mesh = COrvPackSkyBoxMesh::create(textures);
	static_cast<CVindelMeshSceneNode*>(node)->setOwnedMesh(mesh);
	mesh->drop();
	return true;
}

bool COrvPackNodeBuilder::applyTransformation(scene::ISceneNode* node, const OrvPackJson& description,
                                              const std::string& path)
{
	scene::IDummyTransformationSceneNode* dummy = dynamic_cast<scene::IDummyTransformationSceneNode*>(node);
	if (!dummy)
		return true;
	// The node places its children by its matrix alone; without one given, the matrix is made
	// from the position, rotation and scale the description set, as on any other node.
	core::matrix4 matrix = node->ISceneNode::getRelativeTransformation();
	if (description.contains("transformation"))
	{
		f32 values[16];
		if (!Reader.readFloats(description["transformation"],
		                       COrvPackReporter::member(path, "transformation"), values, 16))
			return false;
		// The sixteen numbers are taken in the engine's order, with the translation in elements 12
		// to 14: 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1 moves the children by 5 along X.
		matrix.setM(values);
	}
	dummy->getRelativeTransformationMatrix() = matrix;
	return true;
}

bool COrvPackNodeBuilder::applyTerrain(scene::ISceneNode* node, const OrvPackJson& description,
                                       const std::string& path)
{
	CVindelTerrainSceneNode* terrain = dynamic_cast<CVindelTerrainSceneNode*>(node);
	if (!terrain)
		return true;
	// Unlike the other type-specific keys, this one is required: a terrain without it is refused.
	if (!description.contains("terrain"))
		return Reader.getReporter().fail(path,
		                                 "a terrain needs \"terrain\", the height map and textures it is "
		                                 "built from");
	// The builder works on the same SceneIds as checkId(), so the ids of this scene are kept in
	// one set.
	return COrvPackTerrainBuilder(Reader, Files, Device)
	    .build(terrain, description["terrain"], COrvPackReporter::member(path, "terrain"), SceneIds);
}

bool COrvPackNodeBuilder::applyWaterPlane(scene::ISceneNode* node, const OrvPackJson& plane,
                                          const std::string& path)
{
	// The plane measures 100 by 100 unless "size" is given; its second number is the extent along
	// Z.
	core::vector2df size(100.f, 100.f);
	std::string normalMap;
	if (!Reader.expectObject(plane, path) || !Reader.checkKeys(plane, path, {"size", "normalMap"}) ||
	    (plane.contains("size") &&
	     !Reader.readVector2(plane["size"], COrvPackReporter::member(path, "size"), size)))
		return false;
	if (!plane.contains("normalMap") ||
	    !Reader.readName(plane["normalMap"], COrvPackReporter::member(path, "normalMap"), normalMap))
		return Reader.getReporter().fail(path, "needs \"normalMap\", an embedded texture");
	video::ITexture* texture = Files.findTexture(normalMap);
	if (!texture)
		return Reader.getReporter().fail(COrvPackReporter::member(path, "normalMap"),
		                                 "no texture named \"" + normalMap + "\" is embedded");
	// One quad facing up, centred on the node, its texture once across it.
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	// Corners in units of the size. At 100 by 100, corner 0 lies at (-50, 0, -50) with texture
	// coordinates (0, 1) and corner 3 at (50, 0, 50) with (1, 0).
	const f32 xs[4] = {-0.5f, 0.5f, -0.5f, 0.5f}, zs[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
	for (u32 i = 0; i < 4; ++i)
		buffer->Vertices.push_back(video::S3DVertex(core::vector3df(xs[i] * size.X, 0.f, zs[i] * size.Y),
		                                            core::vector3df(0.f, 1.f, 0.f), video::SColor(0xFFFFFFFF),
		                                            core::vector2df(xs[i] + 0.5f, 0.5f - zs[i])));
	// Both triangles run clockwise as seen from above, which the engine takes as the front side.
	for (u16 index : {0, 2, 1, 1, 2, 3})
		buffer->Indices.push_back(index);
	buffer->Material.setTexture(0, texture);
	buffer->Material.Lighting = false;
	buffer->recalculateBoundingBox();
	scene::SMesh* mesh = new scene::SMesh();
	mesh->addMeshBuffer(buffer);
	buffer->drop();
	// The mesh's box is made from the boxes of its buffers, so the buffer has to be added and
	// measured first.
	mesh->recalculateBoundingBox();
	CVindelMeshSceneNode* water = static_cast<CVindelMeshSceneNode*>(node);
	water->setOwnedMesh(mesh);
	mesh->drop();
	return true;
}

bool COrvPackNodeBuilder::applyPathPoints(scene::ISceneNode* node, const OrvPackJson& points,
                                          const std::string& path)
{
	if (!Reader.expectArray(points, path))
		return false;
	core::array<core::vector3df> read;
	for (std::size_t i = 0; i < points.size(); ++i)
	{
		core::vector3df point;
		if (!Reader.readVector3(points[i], COrvPackReporter::element(path, i), point))
			return false;
		read.push_back(point);
	}
	// Set in one go after the last point was read, so a malformed point leaves the node's path
	// unchanged. The cast relies on checkStructureKeys() allowing "points" on path nodes only.
	static_cast<CVindelPathSceneNode*>(node)->setPoints(read);
	return true;
}

bool COrvPackNodeBuilder::applyMaterials(scene::ISceneNode* node, const OrvPackJson& materials,
                                         const std::string& path)
{
	if (!Reader.expectArray(materials, path))
		return false;
	// Entries belong to materials by position. Fewer entries than materials are fine and leave the
	// remaining materials as they are; more are refused.
	if (materials.size() > node->getMaterialCount())
		return Reader.getReporter().fail(
		    path, "has " + std::to_string(materials.size()) + " entries, but " + getClassName(node) +
		              " has " + std::to_string(node->getMaterialCount()) + " materials here");
	for (u32 i = 0; i < materials.size(); ++i)
		if (!applyMaterial(node->getMaterial(i), materials[i], COrvPackReporter::element(path, i)))
			return false;
	return true;
}

bool COrvPackNodeBuilder::applyMaterial(video::SMaterial& material, const OrvPackJson& description,
                                        const std::string& path)
{
	if (!Reader.expectObject(description, path))
		return false;
	video::IVideoDriver* driver = Device->getVideoDriver();
	// Starts from the material's current values, so only the attributes named in the description
	// change.
	io::IAttributes* attributes = driver->createAttributesFromMaterial(material);
	bool filled = true;
	for (auto item = description.begin(); filled && item != description.end(); ++item)
	{
		const std::string keyPath = COrvPackReporter::member(path, item.key());
		if (!attributes->existsAttribute(item.key().c_str()))
			filled = Reader.getReporter().fail(keyPath, "is no material attribute (they are: " +
			                                                listAttributeNames(attributes, attributes) + ")");
		else
			filled = Attributes.setValue(attributes, item.key().c_str(), item.value(), keyPath);
	}
	// The material is written once, after all keys were accepted; an unknown key or a bad value
	// leaves it untouched.
	if (filled)
		driver->fillMaterialStructureFromAttributes(material, attributes);
	attributes->drop();
	return filled;
}
