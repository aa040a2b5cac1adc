/*
 * Turns a node tree chunk into scene nodes by recursive descent. readNodeRecord reads the fixed
 * header, then handles the inner chunks by tag, with an SRecordState per record carrying the node,
 * material count and metadata flag between the handlers. The data chunk creates the node, so
 * materials, metadata and behaviours meant for it must come after it. Child records recurse with
 * the new node as parent, and references are resolved once the record is read through.
 */
#include "document/CVindelNodeRecordReader.h"

#include "engine/CVindelSceneContext.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <SMaterial.h>

#include "document/CVindelBehaviourFactory.h"
#include "document/CVindelNodeFactory.h"
#include "document/IVindelMetaDataContainer.h"
#include "document/VindelMaterialRecord.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"

using namespace irr;

CVindelNodeRecordReader::CVindelNodeRecordReader(CVindelDeserializer* reader,
                                                 scene::ISceneManager* sceneManager)
    : Reader(reader), SceneManager(sceneManager)
{
}

void CVindelNodeRecordReader::readNodeTree()
{
	const long end = Reader->getChunkEnd();
	while (!Reader->isAtEnd() && Reader->getPosition() < end)
	{
		if (Reader->readChunkHeader() == EVCT_NODE)
			readNodeRecord(SceneManager->getRootSceneNode(), 0);
		else
			Reader->skipChunk();
	}
	// Many nodes at once: one rebuild of the scene's index instead of a walk per new node.
	CVindelSceneContext::noteTreeChanged();
}

void CVindelNodeRecordReader::readHeader(SVindelNodeRecordHeader& header)
{
	header.TypeId = Reader->readU32();
	header.Id = Reader->readS32();
	Reader->readString(header.Name);
	header.Position = Reader->readVector3();
	header.Rotation = Reader->readVector3();
	header.Scale = Reader->readVector3();
	header.Visible = Reader->readU8() != 0;
	header.Culling = Reader->readU32();
}

void CVindelNodeRecordReader::readNodeRecord(scene::ISceneNode* parent, u32 depth)
{
	// Taken before inner headers are read, because getChunkEnd then refers to the inner chunk.
	const long end = Reader->getChunkEnd();
	SRecordState state;
	state.Parent = parent;
	state.Depth = depth;
	readHeader(state.Header);
	if (depth == 0)
	{
		// The root keeps its own id and transformation; the record names it and switches it.
		parent->setVisible(state.Header.Visible);
		parent->setName(state.Header.Name);
		parent->setAutomaticCulling(scene::E_CULLING_TYPE(state.Header.Culling));
	}
	while (!Reader->isAtEnd() && Reader->getPosition() < end)
	{
		switch (Reader->readChunkHeader())
		{
		case EVCT_NODE:
			// A record that made no node hands its children to its own parent, so the subtree
			// under an unregistered type is kept.
			readNodeRecord(state.Node ? state.Node : parent, depth + 1);
			break;
		case EVCT_NODE_DATA:
			readNodeData(state);
			break;
		case EVCT_MATERIAL:
			readMaterial(state);
			break;
		case EVCT_BEHAVIOUR:
			readBehaviour(state);
			break;
		case EVCT_METADATA_LIST:
			readMetaData(state);
			break;
		default:
			Reader->skipChunk();
			break;
		}
	}
	finishRecord(state);
}

void CVindelNodeRecordReader::readNodeData(SRecordState& state)
{
	const SVindelNodeRecordHeader& header = state.Header;
	scene::ISceneNode* node =
	    CVindelNodeFactory::createNode(header.TypeId, state.Parent, SceneManager, header.Id, header.Position);
	if (!node)
	{
		// At depth 0 an unregistered type means the scene's root, whose data chunk starts with the
		// ambient light.
		if (state.Depth == 0 && !CVindelNodeFactory::isRegistered(header.TypeId))
			SceneManager->setAmbientLight(Reader->readColorf());
		Reader->skipChunk();
		return;
	}
	node->setRotation(header.Rotation);
	node->setScale(header.Scale);
	node->setVisible(header.Visible);
	node->setName(header.Name);
	node->setAutomaticCulling(scene::E_CULLING_TYPE(header.Culling));
	node->updateAbsolutePosition();
	if (IVindelSerializationSupport* record = getSerializationSupport(node))
	{
		const bool confined = Reader->beginChunkRecord();
		record->readRecord(Reader);
		Reader->endChunkRecord(confined);
	}
	// The parent's reference keeps the node alive after the drop; state.Node is borrowed from it.
	state.Parent->addChild(node);
	node->drop();
	state.Node = node;
}

void CVindelNodeRecordReader::readMaterial(SRecordState& state)
{
	// The chunk is read even when no material slot takes it: on a node with 2 materials, a third
	// chunk is consumed and dropped.
	video::SMaterial material;
	readVindelMaterial(Reader, material);
	// Chunks before the data chunk, or beyond the node's materials, still count.
	if (state.Node && state.MaterialCounter < state.Node->getMaterialCount())
		state.Node->getMaterial(state.MaterialCounter) = material;
	++state.MaterialCounter;
}

void CVindelNodeRecordReader::readBehaviour(SRecordState& state)
{
	// At depth 0 behaviours fall back to the root; deeper down, a record without a node passes a
	// null owner.
	scene::ISceneNode* owner = state.Node;
	if (!owner && state.Depth == 0)
		owner = state.Parent;
	CVindelBehaviourFactory::readBehaviourChunk(Reader, owner, SceneManager);
}

void CVindelNodeRecordReader::readMetaData(SRecordState& state)
{
	// The container is a separate base of the node's class, so it is reached by a cast across.
	// MetaDataRead lets the first list through and skips repeated ones.
	IVindelMetaDataContainer* container =
	    state.Node ? dynamic_cast<IVindelMetaDataContainer*>(state.Node) : nullptr;
	// Only records of the plain mesh type carry metadata into their node.
	if (state.Header.TypeId != EVNT_MESH || state.MetaDataRead || !container)
	{
		Reader->skipChunk();
		return;
	}
	container->readMetaData(Reader);
	state.MetaDataRead = true;
}

void CVindelNodeRecordReader::finishRecord(SRecordState& state)
{
	if (!state.Node)
		return;
	// The child records are in place by now, so references to nodes below this one can be found;
	// later siblings are not built yet.
	if (IVindelNodeReferenceSupport* references = dynamic_cast<IVindelNodeReferenceSupport*>(state.Node))
		references->resolveNodeReferences();
}
