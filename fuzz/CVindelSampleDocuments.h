#ifndef C_VINDEL_SAMPLE_DOCUMENTS_H_INCLUDED
#define C_VINDEL_SAMPLE_DOCUMENTS_H_INCLUDED

#include <irrlicht.h>

#include <cstring>
#include <vector>

#include "engine/VindelActionTypes.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "format/SVindelPublishingSettings.h"

//! Small documents in the editor's layout, written through the serializer: the fuzzer's seeds, the
//! inspect tool's test input and the load benchmark's building blocks. Each function writes whole
//! chunks at the writer's position. Header-only so that the corpus generator, the tests and the
//! benchmark share it without another library.
class CVindelSampleDocuments
{
public:
	//! Opens a node record (tag 9) and writes its fixed part; the caller writes the children and
	//! closes it with endChunk.
	static void beginNode(CVindelSerializer& w, irr::u32 type, irr::s32 id, const irr::c8* name,
	                      const irr::core::vector3df& position = irr::core::vector3df(), irr::u8 visible = 1)
	{
		w.beginChunk(EVCT_NODE);
		w.writeU32(type);
		w.writeS32(id);
		w.writeString(name);
		w.writeVector3(position);
		w.writeVector3(irr::core::vector3df(0.f, 45.f, 0.f));
		w.writeVector3(irr::core::vector3df(1.f, 1.f, 1.f));
		w.writeU8(visible);
		w.writeU32(irr::scene::EAC_BOX);
	}

	//! The root record of a scene: the engine's own type for the manager and the ambient light.
	static void beginRootNode(CVindelSerializer& w)
	{
		beginNode(w, irr::scene::ESNT_SCENE_MANAGER, -1, "root");
		w.beginChunk(EVCT_NODE_DATA);
		w.writeColorf(irr::video::SColorf(0.2f, 0.2f, 0.2f, 1.f));
		w.endChunk();
	}

	static void writeMaterial(CVindelSerializer& w, const irr::c8* textureName)
	{
		w.beginChunk(EVCT_MATERIAL);
		w.writeU32(irr::video::EMT_SOLID);
		for (irr::u32 colour : {0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0xFFFFFFFFu})
			w.writeColor(irr::video::SColor(colour));
		for (int i = 0; i < 3; ++i)
			w.writeF32(0.f);
		for (bool flag : {false, true, true, true})
			w.writeBool(flag);
		w.writeU8(1);
		for (bool flag : {true, false, false, false})
			w.writeBool(flag);
		for (int layer = 0; layer < 4; ++layer)
		{
			w.writeString(layer == 0 && textureName ? textureName : "");
			w.writeBool(true);
			w.writeBool(false);
			w.writeBool(false);
			w.writeS16(0);
		}
		w.endChunk();
	}

	//! One mesh buffer (tag 15): a quad of vertexCount vertices of the kind vertexTag names.
	static void writeMeshBuffer(CVindelSerializer& w, irr::u16 vertexTag, irr::u32 vertexCount,
	                            const irr::c8* textureName = nullptr)
	{
		w.beginChunk(EVCT_MESH_BUFFER);
		w.writeBox(irr::core::aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
		writeMaterial(w, textureName);
		w.beginChunk(EVCT_MESH_INDICES);
		for (irr::u32 i = 0; i + 2 < vertexCount; ++i)
		{
			w.writeU16(0);
			w.writeU16(irr::u16(i + 1));
			w.writeU16(irr::u16(i + 2));
		}
		w.endChunk();
		w.beginChunk(vertexTag);
		for (irr::u32 i = 0; i < vertexCount; ++i)
			writeVertex(w, vertexTag, i);
		w.endChunk();
		w.endChunk();
	}

	//! Node data of a mesh node: box, four flags, the owned mesh and its name.
	static void writeMeshNodeData(CVindelSerializer& w, const irr::c8* meshName, bool everyVertexKind,
	                              const irr::c8* textureName = nullptr, irr::u32 vertexCount = 4)
	{
		w.beginChunk(EVCT_NODE_DATA);
		w.writeBox(irr::core::aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
		for (bool flag : {false, false, true, false})
			w.writeBool(flag);
		w.beginChunk(EVCT_MESH);
		w.writeBox(irr::core::aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
		writeMeshBuffer(w, EVCT_MESH_VERTICES_STANDARD, vertexCount, textureName);
		if (everyVertexKind)
		{
			writeMeshBuffer(w, EVCT_MESH_VERTICES_2TCOORDS, vertexCount);
			writeMeshBuffer(w, EVCT_MESH_VERTICES_TANGENTS, vertexCount);
		}
		w.endChunk();
		w.beginChunk(EVCT_MESH_NAME);
		w.writeString(meshName);
		w.endChunk();
		w.endChunk();
	}

	//! Node data of an animated mesh node naming a mesh of the mesh cache.
	static void writeAnimatedMeshNodeData(CVindelSerializer& w, const irr::c8* meshName)
	{
		w.beginChunk(EVCT_NODE_DATA);
		w.writeBox(irr::core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
		w.writeBool(false);
		w.writeS32(0);
		w.writeS32(0);
		w.writeS32(10);
		w.writeF32(0.025f);
		w.writeU8(0);
		w.writeBool(true);
		w.writeS32(3);
		w.writeS32(250);
		w.writeString(meshName);
		w.writeS32(0);
		w.endChunk();
	}

	//! Node data of a hotspot node with a description that carries all three optional parts.
	static void writeHotspotNodeData(CVindelSerializer& w)
	{
		w.beginChunk(EVCT_NODE_DATA);
		w.writeBox(irr::core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
		w.writeS32(32);
		w.writeS32(32);
		w.beginChunk(EVCT_HOTSPOT_DESCRIPTION);
		w.writeString("Door");
		w.writeString("");
		w.writeS32(0);
		w.writeS32(0);
		w.writeS32(-1);
		w.writeString("Open the door");
		w.writeBool(true);
		w.beginChunk(EVCT_HOTSPOT_SCRIPT);
		w.writeString("print('door');");
		w.endChunk();
		w.beginChunk(EVCT_HOTSPOT_SCENE);
		w.writeString("Hall");
		w.endChunk();
		w.beginChunk(EVCT_HOTSPOT_WEBSITE);
		w.writeString("https://example.org/");
		w.writeString("_blank");
		w.endChunk();
		w.endChunk();
		w.endChunk();
	}

	//! A node data chunk for types whose layout these samples do not spell out.
	static void writeOpaqueNodeData(CVindelSerializer& w, irr::u32 bytes)
	{
		w.beginChunk(EVCT_NODE_DATA);
		for (irr::u32 i = 0; i < bytes; ++i)
			w.writeU8(irr::u8(i * 7));
		w.endChunk();
	}

	//! An action list (tag 29): play sound, an If holding nested lists down to depth, and hide.
	static void writeActionList(CVindelSerializer& w, irr::u32 depth)
	{
		w.beginChunk(EVCT_ACTION_LIST);
		w.beginChunk(EVCT_ACTION);
		w.writeS32(EOAT_PLAY_SOUND);
		w.writeS32(0);
		w.writeString("#embedded:click.wav");
		w.writeF32(1.f);
		w.writeF32(100.f);
		w.writeF32(1.f);
		w.writeBool(true);
		w.writeS32(-1);
		w.writeBool(false);
		w.writeVector3(irr::core::vector3df());
		w.endChunk();
		if (depth > 0)
		{
			w.beginChunk(EVCT_ACTION);
			w.writeS32(EOAT_IF);
			w.writeS32(1);
			w.writeString("score");
			w.writeS32(0);
			w.writeS32(0);
			w.writeString("3");
			w.writeS32(1);
			writeActionList(w, depth - 1);
			w.writeS32(0);
			w.endChunk();
		}
		w.beginChunk(EVCT_ACTION);
		w.writeS32(EOAT_MAKE_SCENE_NODE_INVISIBLE);
		w.writeS32(0);
		w.writeS32(-1);
		w.writeBool(true);
		w.writeS32(0);
		w.endChunk();
		w.endChunk();
	}

	static void writeOnClickBehaviour(CVindelSerializer& w, irr::u32 actionDepth = 1)
	{
		w.beginChunk(EVCT_BEHAVIOUR);
		w.writeU32(EVBT_ON_CLICK);
		w.writeBool(false);
		w.writeBool(true);
		w.writeU32(0);
		w.writeU32(1);
		writeActionList(w, actionDepth);
		w.endChunk();
	}

	static void writeRotationBehaviour(CVindelSerializer& w)
	{
		w.beginChunk(EVCT_BEHAVIOUR);
		w.writeU32(EVBT_ROTATION);
		w.writeVector3(irr::core::vector3df(0.f, 0.3f, 0.f));
		w.endChunk();
	}

	static void writeTimerBehaviour(CVindelSerializer& w)
	{
		w.beginChunk(EVCT_BEHAVIOUR);
		w.writeU32(EVBT_TIMER);
		w.writeS32(500);
		w.writeU32(0);
		w.writeU32(1);
		writeActionList(w, 0);
		w.endChunk();
	}

	//! A metadata list (tag 31) with one room mesh entry of a 3 x 2 grid.
	static void writeMetaData(CVindelSerializer& w)
	{
		w.beginChunk(EVCT_METADATA_LIST);
		w.beginChunk(EVCT_METADATA_ENTRY);
		w.writeS32(0);
		w.writeS32(0);
		w.writeS32(3);
		w.writeS32(2);
		for (irr::u8 cell = 0; cell < 6; ++cell)
			w.writeU8(cell);
		for (int i = 0; i < 21; ++i)
			w.writeString("");
		w.writeS32(1);
		w.writeString("");
		w.writeF32(1.5f);
		w.writeVector3(irr::core::vector3df(1.f, 2.f, 3.f));
		w.endChunk();
		w.endChunk();
	}

	//! The content of an embedded mesh entry: a skinned mesh with one buffer, one joint whose last
	//! key is at lastKeyFrame and one named animation range.
	static std::vector<irr::u8> createSkinnedMeshRecord(irr::f32 lastKeyFrame = 5.f,
	                                                    irr::f32 rangeFirst = 0.f, irr::f32 rangeLast = 10.f)
	{
		CVindelSerializer w;
		w.writeU32(1);
		w.writeF32(25.f);
		w.writeBox(irr::core::aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
		writeMeshBuffer(w, EVCT_MESH_VERTICES_STANDARD, 4);
		w.beginChunk(EVCT_SKINNED_JOINT);
		w.writeString("spine");
		w.writeMatrix(irr::core::matrix4());
		w.writeMatrix(irr::core::matrix4());
		w.writeS32(-1);
		w.writeS32(1);
		w.writeU32(0);
		for (int keys = 0; keys < 2; ++keys)
		{
			w.writeS32(1);
			w.writeF32(0.f);
			w.writeVector3(
			    irr::core::vector3df(keys == 0 ? 0.f : 1.f, keys == 0 ? 0.f : 1.f, keys == 0 ? 0.f : 1.f));
		}
		w.writeS32(1);
		w.writeF32(lastKeyFrame);
		for (irr::f32 v : {1.f, 0.f, 0.f, 0.f})
			w.writeF32(v);
		w.writeS32(1);
		w.writeU16(0);
		w.writeU32(0);
		w.writeF32(1.f);
		w.endChunk();
		w.beginChunk(EVCT_SKINNED_ANIMATION_RANGE);
		w.writeString("walk");
		w.writeF32(rangeFirst);
		w.writeF32(rangeLast);
		w.writeF32(25.f);
		w.endChunk();
		return std::vector<irr::u8>(w.getData(), w.getData() + w.getSize());
	}

	//! A 24-bit BMP of width x height pixels in a colour pattern the engine's own loader reads.
	static std::vector<irr::u8> createBmp(irr::u32 width, irr::u32 height, irr::u8 seed = 0)
	{
		const irr::u32 rowSize = (width * 3 + 3) & ~3u;
		const irr::u32 size = 54 + rowSize * height;
		std::vector<irr::u8> bmp(size, 0);
		bmp[0] = 'B';
		bmp[1] = 'M';
		putU32(bmp, 2, size);
		putU32(bmp, 10, 54);
		putU32(bmp, 14, 40);
		putU32(bmp, 18, width);
		putU32(bmp, 22, height);
		bmp[26] = 1;
		bmp[28] = 24;
		putU32(bmp, 34, rowSize * height);
		for (irr::u32 y = 0; y < height; ++y)
			for (irr::u32 x = 0; x < width * 3; ++x)
				bmp[54 + y * rowSize + x] = irr::u8(x * 13 + y * 7 + seed);
		return bmp;
	}

	//! A PNG signature and header chunk of the given size and kind, then filler bytes of 0x41
	//! (with no checksum, so its decoder fails on it).
	static std::vector<irr::u8> createPngHeader(irr::u32 width, irr::u32 height, irr::u8 bitDepth,
	                                            irr::u8 colourType, irr::u32 filler)
	{
		std::vector<irr::u8> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
		                            0,    0,   0,   13,  'I',  'H',  'D',  'R'};
		for (irr::u32 value : {width, height})
			for (irr::u32 shift : {24u, 16u, 8u, 0u})
				png.push_back(irr::u8(value >> shift));
		const irr::u8 rest[] = {bitDepth, colourType, 0, 0, 0};
		png.insert(png.end(), rest, rest + sizeof(rest));
		png.resize(png.size() + filler, 0x41);
		return png;
	}

	//! A grey baseline JPEG of the given size whose image data ends at once: its decoder warns and
	//! fills in every pixel.
	static std::vector<irr::u8> createJpegHeader(irr::u16 width, irr::u16 height)
	{
		// Start, then a quantisation table of ones.
		std::vector<irr::u8> jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
		jpeg.resize(jpeg.size() + 64, 1);
		// A frame of one 8-bit component, one scan of it with the standard tables, no data, the end.
		const irr::u8 frame[] = {0xFF, 0xC0, 0, 11, 8};
		const irr::u8 size[] = {irr::u8(height >> 8), irr::u8(height), irr::u8(width >> 8), irr::u8(width)};
		const irr::u8 rest[] = {1, 1, 0x11, 0, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0, 0, 0xFF, 0xD9};
		jpeg.insert(jpeg.end(), frame, frame + sizeof(frame));
		jpeg.insert(jpeg.end(), size, size + sizeof(size));
		jpeg.insert(jpeg.end(), rest, rest + sizeof(rest));
		return jpeg;
	}

	//! A mono 8-bit WAV file of a few samples.
	static std::vector<irr::u8> createWav(irr::u32 samples = 32)
	{
		std::vector<irr::u8> wav(44 + samples, 128);
		std::memcpy(&wav[0], "RIFF", 4);
		putU32(wav, 4, 36 + samples);
		std::memcpy(&wav[8], "WAVEfmt ", 8);
		putU32(wav, 16, 16);
		wav[20] = 1;
		wav[22] = 1;
		putU32(wav, 24, 8000);
		putU32(wav, 28, 8000);
		wav[32] = 1;
		wav[34] = 8;
		std::memcpy(&wav[36], "data", 4);
		putU32(wav, 40, samples);
		for (irr::u32 i = 0; i < samples; ++i)
			wav[44 + i] = irr::u8(128 + ((i & 4) ? 40 : -40));
		return wav;
	}

	//! One embedded file entry (tag 13).
	static void writeEmbeddedFile(CVindelSerializer& w, irr::u32 flags, const irr::c8* name,
	                              const std::vector<irr::u8>& content)
	{
		w.beginChunk(EVCT_EMBEDDED_FILE);
		w.writeU32(flags);
		w.writeString(name);
		w.writeU32(irr::u32(content.size()));
		w.writeBytes(content.data(), irr::u32(content.size()));
		w.endChunk();
	}

	//! The embedded-files chunk (tag 12) with one entry of every kind.
	static void writeEmbeddedFiles(CVindelSerializer& w)
	{
		w.beginChunk(EVCT_EMBEDDED_FILES);
		writeEmbeddedFile(w, 1, "#embedded:wall.bmp", createBmp(4, 4));
		writeEmbeddedFile(w, 2, "#embedded:click.wav", createWav());
		writeEmbeddedFile(w, 4, "#embedded:walker.mesh", createSkinnedMeshRecord());
		const irr::c8* script = "function onFrame() { print('frame'); }";
		writeEmbeddedFile(w, 8, "startup", std::vector<irr::u8>(script, script + std::strlen(script)));
		w.endChunk();
	}

	//! Publishing settings (tag 20) that carry every optional part of their groups.
	static void writeSettings(CVindelSerializer& w)
	{
		SVindelPublishingSettings settings;
		settings.ProjectTitle = "Sample";
		settings.Application[6] = SVindelPublishingSettings::APPLICATION_FLAG_PHYSICS |
		                          SVindelPublishingSettings::APPLICATION_FLAG_TEXT;
		settings.ApplicationText = "application text";
		settings.Group22Values[4] = 1;
		settings.Group22TextureName = "#embedded:wall.bmp";
		settings.DisplayFlags = SVindelPublishingSettings::DISPLAY_FLAG_SHOW_FRAME_RATE |
		                        SVindelPublishingSettings::DISPLAY_FLAG_CUSTOM_LOADING_TEXT;
		settings.LoadingText = "Loading $PROGRESS$ now";
		settings.writeRecord(&w);
	}

	//! A 3D scene chunk (tag 2, kind 0) with its settings and a node tree of every kind of record.
	static void writeScene3D(CVindelSerializer& w, const irr::c8* name)
	{
		w.beginChunk(EVCT_SCENE);
		w.writeU32(0);
		writeSceneBase(w, name);
		w.beginChunk(EVCT_SCENE_OPTIONS);
		w.writeS32(4);
		w.writeS32(256);
		w.writeS32(1000);
		w.writeF32(0.8f);
		w.writeS32(1);
		w.writeBool(false);
		w.writeBool(true);
		w.endChunk();
		w.beginChunk(EVCT_SCENE_DEFAULT_CAMERA);
		w.writeVector3(irr::core::vector3df(0.f, 5.f, -20.f));
		w.writeVector3(irr::core::vector3df());
		w.endChunk();
		w.beginChunk(EVCT_SCENE_GRAVITY);
		w.writeF32(9.81f);
		w.endChunk();
		w.beginChunk(EVCT_SCENE_FOG);
		w.writeBool(true);
		w.writeF32(0.01f);
		w.writeColor(irr::video::SColor(0xFF8090A0));
		w.endChunk();
		w.beginChunk(EVCT_NODE_TREE);
		beginRootNode(w);
		writeRotationBehaviour(w);
		beginNode(w, EVNT_MESH, 10, "Floor", irr::core::vector3df(0.f, -1.f, 0.f));
		writeMeshNodeData(w, "floor.obj", true, "#embedded:wall.bmp");
		writeMaterial(w, "#embedded:wall.bmp");
		writeMetaData(w);
		writeOnClickBehaviour(w);
		writeTimerBehaviour(w);
		beginNode(w, EVNT_CAMERA, 11, "Camera", irr::core::vector3df(0.f, 2.f, -10.f));
		writeOpaqueNodeData(w, 40);
		w.endChunk();
		w.endChunk();
		beginNode(w, EVNT_ANIMATED_MESH, 12, "Walker");
		writeAnimatedMeshNodeData(w, "#embedded:walker.mesh");
		writeMaterial(w, nullptr);
		w.endChunk();
		beginNode(w, EVNT_LIGHT, 13, "Lamp", irr::core::vector3df(0.f, 10.f, 0.f), 2);
		writeOpaqueNodeData(w, 24);
		w.endChunk();
		beginNode(w, EVNT_UNKNOWN, 14, "Unknown kind");
		writeOpaqueNodeData(w, 8);
		writeRotationBehaviour(w);
		beginNode(w, EVNT_DUMMY_TRANSFORMATION, 15, "Orphan");
		writeOpaqueNodeData(w, 64);
		w.endChunk();
		w.endChunk();
		w.endChunk();
		w.endChunk();
		w.endChunk();
	}

	//! A panorama scene chunk (tag 2, kind 1) with its values, texture and a hotspot.
	static void writePanoramaScene(CVindelSerializer& w, const irr::c8* name)
	{
		w.beginChunk(EVCT_SCENE);
		w.writeU32(1);
		writeSceneBase(w, name);
		w.beginChunk(EVCT_PANORAMA_SETTINGS);
		w.writeU32(32);
		w.writeU32(32);
		w.endChunk();
		w.beginChunk(EVCT_PANORAMA_DISPLAY);
		w.writeU32(1);
		w.writeU32(100);
		w.writeBool(true);
		w.endChunk();
		w.beginChunk(EVCT_PANORAMA_TEXTURE);
		w.writeString("#embedded:wall.bmp");
		w.endChunk();
		w.beginChunk(EVCT_NODE_TREE);
		beginRootNode(w);
		beginNode(w, EVNT_MESH, 20, "Panorama");
		writeMeshNodeData(w, "panorama", false);
		w.endChunk();
		beginNode(w, EVNT_HOTSPOT, 21, "Door");
		writeHotspotNodeData(w);
		w.endChunk();
		w.endChunk();
		w.endChunk();
		w.endChunk();
	}

	//! A whole document: settings, project script, a 3D scene, a scene of an unknown kind, a
	//! panorama scene, the start index, then the embedded files.
	static void writeFullDocument(CVindelSerializer& w)
	{
		w.writeHeader();
		w.beginChunk(EVCT_DOCUMENT);
		writeSettings(w);
		w.beginChunk(EVCT_PROJECT_SCRIPT);
		w.writeU32(0);
		w.writeString("var started = true;");
		w.endChunk();
		writeScene3D(w, "Hall");
		w.beginChunk(EVCT_SCENE);
		w.writeU32(7);
		writeSceneBase(w, "Future kind");
		w.endChunk();
		writePanoramaScene(w, "View");
		w.beginChunk(EVCT_START_SCENE);
		w.writeS32(1);
		w.endChunk();
		w.endChunk();
		writeEmbeddedFiles(w);
	}

	static void writeSceneBase(CVindelSerializer& w, const irr::c8* name)
	{
		w.beginChunk(EVCT_SCENE_BASE);
		w.writeString(name);
		w.writeColor(irr::video::SColor(0xFF203040));
		w.endChunk();
	}

private:
	static void writeVertex(CVindelSerializer& w, irr::u16 vertexTag, irr::u32 index)
	{
		const irr::f32 x = (index & 1) ? 1.f : -1.f;
		const irr::f32 y = (index & 2) ? 1.f : -1.f;
		w.writeVector3(irr::core::vector3df(x, y, 0.f));
		w.writeVector3(irr::core::vector3df(0.f, 0.f, -1.f));
		w.writeColor(irr::video::SColor(0xFFFFFFFF));
		w.writeVector2(irr::core::vector2df(x * 0.5f + 0.5f, y * 0.5f + 0.5f));
		if (vertexTag == EVCT_MESH_VERTICES_2TCOORDS)
			w.writeVector2(irr::core::vector2df(x, y));
		if (vertexTag == EVCT_MESH_VERTICES_TANGENTS)
		{
			w.writeVector3(irr::core::vector3df(1.f, 0.f, 0.f));
			w.writeVector3(irr::core::vector3df(0.f, 1.f, 0.f));
		}
	}

	static void putU32(std::vector<irr::u8>& bytes, irr::u32 offset, irr::u32 value)
	{
		for (irr::u32 i = 0; i < 4; ++i)
			bytes[offset + i] = irr::u8(value >> (8 * i));
	}
};

#endif
