#ifndef C_VINDEL_DOCUMENT_REPORT_H_INCLUDED
#define C_VINDEL_DOCUMENT_REPORT_H_INCLUDED

#include <IEventReceiver.h>
#include <irrArray.h>
#include <irrString.h>
#include <path.h>

#include <cstdio>
#include <vector>

#include "tools/CVindelActionListScanner.h"

namespace irr
{
class IrrlichtDevice;
namespace io
{
class IReadFile;
}
namespace scene
{
class ISceneNode;
}
} // namespace irr
class CVindelDeserializer;

//! Prints a document's (or a published program's) chunk tree with offsets and sizes, annotated
//! with what each chunk holds: the publishing settings, the scenes, every node record with its
//! behaviours and their actions. Marks the chunks the player skips as unknown and the ones whose
//! framing or fields do not fit as broken. Reads through the document reader, so that what it
//! calls broken is what the player skips.
//!
//! It is also the device's event receiver: the reader's warnings arrive as log events and are
//! printed under the chunk they concern.
class CVindelDocumentReport : public irr::IEventReceiver
{
public:
	enum EResult
	{
		RESULT_OK = 0,
		//! A document the player reads, but with broken chunks or a version it refuses.
		RESULT_MALFORMED = 1,
		RESULT_NOT_A_DOCUMENT = 2
	};

	explicit CVindelDocumentReport(std::FILE* out);
	~CVindelDocumentReport() override;

	//! Inspects the file; an EResult. The device (not grabbed) gives the file system.
	irr::s32 inspectFile(irr::IrrlichtDevice* device, const irr::io::path& fileName);

	bool OnEvent(const irr::SEvent& event) override;

private:
	enum EContext
	{
		CTX_FILE,
		CTX_DOCUMENT,
		CTX_SCENE_3D,
		CTX_SCENE_PANORAMA,
		CTX_NODE_TREE,
		CTX_NODE,
		CTX_MESH_NODE_DATA,
		CTX_HOTSPOT_NODE_DATA,
		CTX_HOTSPOT_DESCRIPTION,
		CTX_MESH,
		CTX_MESH_BUFFER,
		CTX_SETTINGS,
		CTX_EMBEDDED_FILES,
		CTX_SKINNED_MESH,
		CTX_METADATA
	};

	struct SNodeInfo
	{
		irr::u32 Type;
		irr::u32 Depth;
		bool HasNode;
	};

	//! What the checks of one mesh buffer need to know once its children are read.
	struct SMeshBufferInfo
	{
		bool HasIndices = false;
		irr::s32 MaxIndex = -1;
		irr::u32 VertexChunks = 0;
		long FewestVertices = 0;
	};

	struct SCounts
	{
		irr::u32 Scenes = 0;
		irr::u32 Nodes = 0;
		irr::u32 Behaviours = 0;
		irr::u32 Actions = 0;
		irr::u32 Unknown = 0;
		irr::u32 Broken = 0;
	};

	irr::io::IReadFile* openArchive(irr::io::IReadFile* file);
	irr::s32 inspectArchive(irr::io::IReadFile* archive);
	void printSummary();

	void walkChildren(EContext context, long end);
	bool peekChunkHeader(long start, long end, irr::u16& tag, irr::u32& size);
	void reportBrokenHeader(long start, long end);
	void reportBrokenFields(long start);
	void handleChunk(EContext context, irr::u16 tag, irr::u32 index, long chunkEnd);
	bool handleDocumentLevel(EContext context, irr::u16 tag, irr::u32 index, long chunkEnd);
	bool handleSceneLevel(EContext context, irr::u16 tag, irr::u32 index, long chunkEnd);
	bool handleNodeLevel(EContext context, irr::u16 tag, long chunkEnd);
	bool handleMeshLevel(EContext context, irr::u16 tag, long chunkEnd);
	bool handleOtherLevel(EContext context, irr::u16 tag, long chunkEnd);
	void reportUnknown(irr::u16 tag, const irr::c8* where);

	void readScene(long chunkEnd);
	void readSceneBase();
	void readSettingsGroup(irr::u16 tag);
	void readNode(long chunkEnd);
	void readNodeData(long chunkEnd);
	void readMaterial();
	void readBehaviour(long chunkEnd);
	//! The settings of the movement behaviours whose records are plain fields; the reader is left
	//! where it was.
	void printMovementSettings(irr::s32 type);
	void readPathNodeData();
	//! Particle systems, terrains and water; false for other types.
	bool readEffectNodeData(irr::u32 type, long chunkEnd);
	void printNodeSettings(irr::scene::ISceneNode* node, const irr::c8* what);
	//! One line of the behaviour's attributes as its class reads them from its record.
	void printBehaviourSettings(irr::s32 type);
	void readEmbeddedFile(long chunkEnd);
	void readSkinnedMesh(irr::u32 length);
	void readIndices(long chunkEnd);
	void readVertices(irr::u16 tag, long chunkEnd);
	void checkMeshBuffer();
	void readMetaDataEntry();
	void printActionLists(const std::vector<CVindelActionListScanner::SActionList>& lists, long base);

	void line(const irr::c8* format, ...);
	void flushLog();
	static irr::core::stringc quote(const irr::core::stringc& text);
	static irr::core::stringc typeCode(irr::u32 type);

	std::FILE* Out;
	irr::IrrlichtDevice* Device;
	CVindelDeserializer* Reader;
	irr::u32 Indent;
	//! Chunks open around the read position, as the reader counts them for its nesting limit.
	irr::u32 ChunkDepth;
	irr::u32 ReportedBroken;
	bool HasDocumentChunk;
	irr::s32 StartSceneIndex;
	SCounts Counts;
	SMeshBufferInfo Buffer;
	std::vector<SNodeInfo> NodeStack;
	irr::core::array<irr::core::stringc> PendingLog;
};

#endif
