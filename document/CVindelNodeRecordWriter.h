#ifndef C_VINDEL_NODE_RECORD_WRITER_H_INCLUDED
#define C_VINDEL_NODE_RECORD_WRITER_H_INCLUDED

namespace irr
{
namespace scene
{
class ISceneNode;
class ISceneManager;
} // namespace scene
} // namespace irr
class CVindelSerializer;

//! Writes a scene's nodes as a node tree chunk in the layout CVindelNodeRecordReader reads: per
//! node the fixed part, the data chunk, its materials, metadata, behaviours and child records.
class CVindelNodeRecordWriter
{
public:
	explicit CVindelNodeRecordWriter(CVindelSerializer* writer);

	//! The node tree chunk with the root record of the scene manager.
	void writeNodeTree(irr::scene::ISceneManager* sceneManager);
	//! One node record chunk; the root's data chunk holds the manager's ambient light.
	void writeNodeRecord(irr::scene::ISceneNode* node, irr::scene::ISceneManager* sceneManager, bool isRoot);

private:
	void writeHeader(irr::scene::ISceneNode* node);
	void writeNodeData(irr::scene::ISceneNode* node, irr::scene::ISceneManager* sceneManager, bool isRoot);
	void writeMaterials(irr::scene::ISceneNode* node);
	void writeMetaData(irr::scene::ISceneNode* node);
	void writeBehaviours(irr::scene::ISceneNode* node);

	CVindelSerializer* Writer;
};

#endif
