/*
 * Walks the scene's node tree depth first and writes a nested chunk per node. The order inside a
 * record matters: the reader creates the node at the data chunk, so that chunk goes ahead of
 * materials, metadata and behaviours. Child records follow last, inside the parent's chunk.
 */
#include "document/CVindelNodeRecordWriter.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>

#include "document/CVindelBehaviourFactory.h"
#include "document/IVindelMetaDataContainer.h"
#include "document/VindelMaterialRecord.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "format/IVindelSerializationSupport.h"

using namespace irr;

CVindelNodeRecordWriter::CVindelNodeRecordWriter(CVindelSerializer* writer) : Writer(writer) {}

void CVindelNodeRecordWriter::writeNodeTree(scene::ISceneManager* sceneManager)
{
	Writer->beginChunk(EVCT_NODE_TREE);
	writeNodeRecord(sceneManager->getRootSceneNode(), sceneManager, true);
	Writer->endChunk();
}

void CVindelNodeRecordWriter::writeNodeRecord(scene::ISceneNode* node, scene::ISceneManager* sceneManager,
                                              bool isRoot)
{
	Writer->beginChunk(EVCT_NODE);
	writeHeader(node);
	writeNodeData(node, sceneManager, isRoot);
	writeMaterials(node);
	writeMetaData(node);
	writeBehaviours(node);
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		writeNodeRecord(*it, sceneManager, false);
	Writer->endChunk();
}

void CVindelNodeRecordWriter::writeHeader(scene::ISceneNode* node)
{
	// Same fields in the same order as CVindelNodeRecordReader::readHeader; they are untagged, so
	// both sides must change together.
	Writer->writeU32(u32(node->getType()));
	Writer->writeS32(node->getID());
	Writer->writeString(node->getName());
	Writer->writeVector3(node->getPosition());
	Writer->writeVector3(node->getRotation());
	Writer->writeVector3(node->getScale());
	Writer->writeU8(node->isVisible() ? 1 : 0);
	Writer->writeU32(u32(node->getAutomaticCulling()));
}

void CVindelNodeRecordWriter::writeNodeData(scene::ISceneNode* node, scene::ISceneManager* sceneManager,
                                            bool isRoot)
{
	// Written even when nothing goes inside, since the reader creates the node on meeting this
	// chunk; without it a node with no record of its own would be lost on loading.
	Writer->beginChunk(EVCT_NODE_DATA);
	if (isRoot)
		Writer->writeColorf(sceneManager->getAmbientLight());
	else if (IVindelSerializationSupport* record = getSerializationSupport(node))
		record->writeRecord(Writer);
	Writer->endChunk();
}

void CVindelNodeRecordWriter::writeMaterials(scene::ISceneNode* node)
{
	// The reader matches materials by position, so material i must be the i-th chunk, with none
	// left out.
	for (u32 i = 0; i < node->getMaterialCount(); ++i)
	{
		Writer->beginChunk(EVCT_MATERIAL);
		writeVindelMaterial(Writer, node->getMaterial(i));
		Writer->endChunk();
	}
}

void CVindelNodeRecordWriter::writeMetaData(scene::ISceneNode* node)
{
	IVindelMetaDataContainer* container = dynamic_cast<IVindelMetaDataContainer*>(node);
	// The reader skips metadata on other node types, so it is written for this type alone; an
	// empty list gets no chunk.
	if (container && node->getType() == scene::ESCENE_NODE_TYPE(EVNT_MESH) && container->getEntryCount() > 0)
		container->writeMetaData(Writer);
}

void CVindelNodeRecordWriter::writeBehaviours(scene::ISceneNode* node)
{
	const core::list<scene::ISceneNodeAnimator*>& behaviours = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = behaviours.begin();
	     it != behaviours.end(); ++it)
		CVindelBehaviourFactory::writeBehaviourChunk(Writer, *it);
}
