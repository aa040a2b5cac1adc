#ifndef C_VINDEL_NODE_RECORD_READER_H_INCLUDED
#define C_VINDEL_NODE_RECORD_READER_H_INCLUDED

#include <irrString.h>
#include <vector3d.h>

namespace irr
{
namespace scene
{
class ISceneNode;
class ISceneManager;
} // namespace scene
} // namespace irr
class CVindelDeserializer;

//! The fixed part of every node record.
struct SVindelNodeRecordHeader
{
	irr::u32 TypeId = 0;
	irr::s32 Id = -1;
	irr::core::stringc Name;
	irr::core::vector3df Position;
	irr::core::vector3df Rotation;
	irr::core::vector3df Scale = irr::core::vector3df(1.f, 1.f, 1.f);
	bool Visible = true;
	irr::u32 Culling = 0;
};

//! Builds a scene's nodes from a node tree chunk: each record's node through the node factory,
//! then its materials, metadata, behaviours and child records in file order.
class CVindelNodeRecordReader
{
public:
	CVindelNodeRecordReader(CVindelDeserializer* reader, irr::scene::ISceneManager* sceneManager);

	//! Reads a node tree chunk's payload; every record directly inside describes the root.
	void readNodeTree();
	//! Reads one node record's payload for parent at depth (0 is the scene's root).
	void readNodeRecord(irr::scene::ISceneNode* parent, irr::u32 depth);

private:
	struct SRecordState
	{
		SVindelNodeRecordHeader Header;
		irr::scene::ISceneNode* Parent = nullptr;
		irr::scene::ISceneNode* Node = nullptr;
		irr::u32 Depth = 0;
		irr::u32 MaterialCounter = 0;
		bool MetaDataRead = false;
	};

	void readHeader(SVindelNodeRecordHeader& header);
	void readNodeData(SRecordState& state);
	void readMaterial(SRecordState& state);
	void readBehaviour(SRecordState& state);
	void readMetaData(SRecordState& state);
	void finishRecord(SRecordState& state);

	CVindelDeserializer* Reader;
	irr::scene::ISceneManager* SceneManager;
};

#endif
