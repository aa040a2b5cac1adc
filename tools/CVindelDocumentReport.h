#ifndef C_VINDEL_DOCUMENT_REPORT_H_INCLUDED
#define C_VINDEL_DOCUMENT_REPORT_H_INCLUDED

#include <IEventReceiver.h>
#include <irrArray.h>
#include <irrString.h>
#include <path.h>

#include <cstdarg>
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
class ISceneManager;
class ISceneNodeAnimator;
class ISceneNode;
}
} // namespace irr
class CVindelDeserializer;

//! Prints a document's (or a published program's) chunk tree with offsets and sizes, annotated
//! with what each chunk holds: the publishing settings, the scenes, every node record with its
//! behaviours and their actions. Marks the chunks the player skips as unknown and the ones whose
//! framing or fields do not fit as broken, and every count, size or index that the player reads
//! other than as stored (a negative count read as none, a parent or start scene it replaces,
//! triangles, weights or trailing bytes it drops) as corrected. Reads through the document
//! reader, so that what it calls broken is what the player skips.
//!
//! It is also the device's event receiver: the reader's warnings arrive as log events and are
//! printed under the chunk they concern.
class CVindelDocumentReport : public irr::IEventReceiver
{
public:
	enum EResult
	{
		RESULT_OK = 0,
		//! A document the player reads, but with broken chunks, values it corrects or a version it
		//! refuses.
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
		irr::core::stringc Name;
	};

	//! What the checks of one mesh buffer need to know once its children are read.
	struct SMeshBufferInfo
	{
		bool HasIndices = false;
		irr::s32 MaxIndex = -1;
		irr::u32 VertexChunks = 0;
		//! Vertices of the last chunk of each kind (standard, two coordinates, tangents); -1 none.
		long Vertices[3] = {-1, -1, -1};
		long LastVertices = -1;
	};

	//! A joint's weight or attachment, checked against the buffers once the whole mesh is read.
	struct SJointReference
	{
		irr::u32 Vertex;
		irr::u32 Buffer;
		bool IsWeight;
		long Offset;
	};

	//! What the checks of one skinned mesh need once all its children are read.
	struct SSkinnedMeshInfo
	{
		//! Per buffer the player makes, the vertices it holds.
		std::vector<long> BufferVertices;
		std::vector<irr::u32> JointDepths;
		std::vector<SJointReference> References;
	};

	struct SCounts
	{
		irr::u32 Scenes = 0;
		irr::u32 Nodes = 0;
		irr::u32 Behaviours = 0;
		irr::u32 Actions = 0;
		irr::u32 Unknown = 0;
		irr::u32 Broken = 0;
		irr::u32 Corrected = 0;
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
	//! True where the player's reader moves to the end of every child after reading it.
	static bool movesToEachChildEnd(EContext context);

	void readScene(long chunkEnd);
	void readSceneBase();
	void readSettingsGroup(irr::u16 tag);
	void readNode(long chunkEnd);
	void readNodeData(long chunkEnd);
	void readMaterial();
	void readBehaviour(long chunkEnd);
	//! The settings of the movement behaviours whose records are plain fields, false for other
	//! types; the reader is left where it was.
	bool printMovementSettings(irr::s32 type);
	//! The settings of a rigid body's record, false for other types; the reader is left where it was.
	bool printRigidBodySettings(irr::s32 type);
	void readPathNodeData();
	//! One line of the attributes of a behaviour that has read its record.
	void printBehaviourSettings(irr::scene::ISceneNodeAnimator* behaviour);
	//! Prints the action lists found in a behaviour's record and flags its silent corrections.
	void scanBehaviourRecord(irr::s32 type, long payload, long bytes);
	//! The placement, background and pictures the overlay and mobile-input records share.
	void readOverlayPlacement();
	void readOverlayNodeData();
	void readMobileInputNodeData();
	//! The settings of the action whose record runs from offset to end, read by its own class.
	void printActionSettings(irr::s32 type, long offset, long end);
	void readSoundNodeData();
	//! Particle systems, terrains and water; false for other types.
	bool readEffectNodeData(irr::u32 type, long chunkEnd);
	void printNodeSettings(irr::scene::ISceneNode* node, const irr::c8* what);
	void readEmbeddedFile(long chunkEnd);
	void readSkinnedMesh(irr::u32 length);
	void readJoint();
	void skipBytes(irr::u64 count);
	void addJointReference(irr::u32 buffer, irr::u32 vertex, bool isWeight, long offset);
	void checkJointReferences();
	void readIndices(long chunkEnd);
	void readVertices(irr::u16 tag, long chunkEnd);
	//! The vertices of the buffer the player makes of it, -1 for none; flags indices beyond them.
	long checkMeshBuffer(bool skinned);
	void readMetaDataEntry();
	//! Reads node data with the record reader of the node's own class, as the player does.
	void readNodeDataAsPlayer(const SNodeInfo& node, long bytes);
	//! Flags what the animated mesh record reader reads as none without a complaint.
	void checkAnimatedMeshData();
	void checkExtensionScriptRecord(const std::vector<irr::u8>& record, long base);
	//! Registers the embedded textures and meshes first, as the player's load does, so that the
	//! record readers find them.
	void loadEmbeddedFiles(irr::io::IReadFile* archive);
	void printActionLists(const std::vector<CVindelActionListScanner::SActionList>& lists, long base);

	//! Reads an s32 count of elements the way the player does: a negative one is read as none
	//! (reported as corrected), one larger than the bytes left breaks the chunk (reported as broken).
	irr::u32 readCount(const irr::c8* what, irr::u32 elementSize);
	//! A "CORRECTED:" line for a value the player reads other than as stored.
	void corrected(const irr::c8* format, ...);
	//! A "BROKEN:" line for a record field that breaks its chunk, once per broken chunk.
	void brokenField(const irr::c8* format, ...);
	void line(const irr::c8* format, ...);
	void vline(const irr::c8* prefix, const irr::c8* format, va_list arguments);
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
	long StartSceneOffset;
	SCounts Counts;
	SMeshBufferInfo Buffer;
	SSkinnedMeshInfo Skinned;
	//! Set by a handler that skips its chunk as the player does; otherwise the walk goes on where
	//! the handler's reading stopped, as the player's does.
	bool Skipped;
	//! While set, log lines are not findings (the embedded files loaded before the walk).
	bool Quiet;
	//! The manager the player's record readers build their throw-away nodes and behaviours in.
	irr::scene::ISceneManager* Scratch;
	//! The reader's broken-chunk count at its last warning: a warning that does not raise it
	//! reports a value the reader corrected.
	irr::u32 LoggedBroken;
	std::vector<SNodeInfo> NodeStack;
	irr::core::array<irr::core::stringc> PendingLog;
};

#endif
