#ifndef E_VINDEL_CHUNK_TAG_H_INCLUDED
#define E_VINDEL_CHUNK_TAG_H_INCLUDED

//! Every chunk tag of the document format. A tag only means something inside the parent named
//! beside it; the same number may come back with another meaning elsewhere.
enum E_VINDEL_CHUNK_TAG
{
	//! Never written; the reader answers it for a chunk it had to skip as broken.
	EVCT_NONE = 0,
	//! File: the document, children 2, 20, 28, 1004.
	EVCT_DOCUMENT = 1,
	//! Document: one scene; u32 scene kind, then the scene's children.
	EVCT_SCENE = 2,
	//! Hotspot node data: the hotspot description and its three optional parts.
	EVCT_HOTSPOT_DESCRIPTION = 3,
	EVCT_HOTSPOT_SCENE = 4,
	EVCT_HOTSPOT_WEBSITE = 5,
	EVCT_HOTSPOT_SCRIPT = 6,
	//! Scene: the node tree, children 9.
	EVCT_NODE_TREE = 8,
	//! Node tree or node: one node record.
	EVCT_NODE = 9,
	//! Node: the type-specific node data.
	EVCT_NODE_DATA = 10,
	//! Node or mesh buffer: one material.
	EVCT_MATERIAL = 11,
	//! File, directly behind the document: the embedded files, children 13.
	EVCT_EMBEDDED_FILES = 12,
	EVCT_EMBEDDED_FILE = 13,
	//! Mesh node data: the node's static mesh and the name it was made from.
	EVCT_MESH = 14,
	//! Mesh record: one mesh buffer, children 11 and 16 to 19.
	EVCT_MESH_BUFFER = 15,
	EVCT_MESH_INDICES = 16,
	EVCT_MESH_VERTICES_STANDARD = 17,
	EVCT_MESH_VERTICES_2TCOORDS = 18,
	EVCT_MESH_VERTICES_TANGENTS = 19,
	//! Document: publishing settings, children 21, 22 and 35 to 39.
	EVCT_PUBLISHING_SETTINGS = 20,
	EVCT_SETTINGS_APPLICATION = 21,
	EVCT_SETTINGS_GROUP_22 = 22,
	//! Scene: the 3D scene options.
	EVCT_SCENE_OPTIONS = 24,
	//! Node: one behaviour.
	EVCT_BEHAVIOUR = 25,
	//! Scene: the base record, always the first child.
	EVCT_SCENE_BASE = 26,
	EVCT_MESH_NAME = 27,
	//! Document: the project script.
	EVCT_PROJECT_SCRIPT = 28,
	//! Inside behaviour and action records: an action list and one action.
	EVCT_ACTION_LIST = 29,
	EVCT_ACTION = 30,
	//! Node: the metadata list and one metadata entry.
	EVCT_METADATA_LIST = 31,
	EVCT_METADATA_ENTRY = 32,
	//! Skinned mesh record: one joint, one named animation range.
	EVCT_SKINNED_JOINT = 33,
	EVCT_SKINNED_ANIMATION_RANGE = 34,
	EVCT_SETTINGS_GROUP_35 = 35,
	EVCT_SETTINGS_GROUP_36 = 36,
	EVCT_SETTINGS_DISPLAY = 37,
	EVCT_SETTINGS_GROUP_38 = 38,
	EVCT_SETTINGS_HEADSET = 39,
	//! Scene: panorama values.
	EVCT_PANORAMA_SETTINGS = 1002,
	//! Document: index of the scene shown first.
	EVCT_START_SCENE = 1004,
	EVCT_PANORAMA_DISPLAY = 1005,
	EVCT_PANORAMA_TEXTURE = 1006,
	//! Scene: default camera, gravity and fog of a 3D scene.
	EVCT_SCENE_DEFAULT_CAMERA = 1007,
	EVCT_SCENE_GRAVITY = 1008,
	EVCT_SCENE_FOG = 1009
};

#endif
