#ifndef VINDEL_NODE_TYPES_H_INCLUDED
#define VINDEL_NODE_TYPES_H_INCLUDED

#include <irrTypes.h>

//! Four-character type codes of this system's scene nodes, built like the engine's own ids (first
//! character in the lowest byte). Documents store these values and code searches nodes by them.
enum EVINDEL_NODE_TYPE
{
	EVNT_MESH = MAKE_IRR_ID('v', 'm', 's', 'h'),
	EVNT_ANIMATED_MESH = MAKE_IRR_ID('v', 'a', 'n', 'm'),
	EVNT_CAMERA = MAKE_IRR_ID('v', 'c', 'a', 'm'),
	EVNT_LIGHT = MAKE_IRR_ID('v', 'l', 'g', 'h'),
	EVNT_BILLBOARD = MAKE_IRR_ID('v', 'b', 'l', 'l'),
	EVNT_SKY_BOX = MAKE_IRR_ID('v', 's', 'k', 'y'),
	EVNT_DUMMY_TRANSFORMATION = MAKE_IRR_ID('v', 'd', 'y', 't'),
	EVNT_TERRAIN = MAKE_IRR_ID('v', 't', 'r', 'r'),
	EVNT_WATER = MAKE_IRR_ID('v', 'w', 't', 'r'),
	EVNT_PARTICLE_SYSTEM = MAKE_IRR_ID('v', 'p', 't', 'c'),
	EVNT_PATH = MAKE_IRR_ID('v', 'p', 't', 'h'),
	EVNT_HOTSPOT = MAKE_IRR_ID('h', 's', 'p', 't'),
	EVNT_2D_OVERLAY = MAKE_IRR_ID('v', '2', 'd', 'o'),
	EVNT_2D_MOBILE_INPUT = MAKE_IRR_ID('v', '2', 'd', 'm'),
	EVNT_3D_SOUND = MAKE_IRR_ID('v', '3', 'd', 's'),
	//! What the base node answers.
	EVNT_UNKNOWN = MAKE_IRR_ID('u', 'n', 'k', 'n')
};

//! True for the codes a document may create a node from (the base "unkn" is not one of them).
inline bool isVindelNodeType(irr::u32 type)
{
	switch (type)
	{
	case EVNT_MESH:
	case EVNT_ANIMATED_MESH:
	case EVNT_CAMERA:
	case EVNT_LIGHT:
	case EVNT_BILLBOARD:
	case EVNT_SKY_BOX:
	case EVNT_DUMMY_TRANSFORMATION:
	case EVNT_TERRAIN:
	case EVNT_WATER:
	case EVNT_PARTICLE_SYSTEM:
	case EVNT_PATH:
	case EVNT_HOTSPOT:
	case EVNT_2D_OVERLAY:
	case EVNT_2D_MOBILE_INPUT:
	case EVNT_3D_SOUND:
		return true;
	default:
		return false;
	}
}

//! The class name of a node type, for logs and tools; null for codes that are not this system's.
inline const irr::c8* getVindelNodeTypeName(irr::u32 type)
{
	switch (type)
	{
	case EVNT_MESH:
		return "CVindelMeshSceneNode";
	case EVNT_ANIMATED_MESH:
		return "CVindelAnimatedMeshSceneNode";
	case EVNT_CAMERA:
		return "CVindelCameraSceneNode";
	case EVNT_LIGHT:
		return "CVindelLightSceneNode";
	case EVNT_BILLBOARD:
		return "CVindelBillboardSceneNode";
	case EVNT_SKY_BOX:
		return "CVindelSkyBoxSceneNode";
	case EVNT_DUMMY_TRANSFORMATION:
		return "CVindelDummyTransformationSceneNode";
	case EVNT_TERRAIN:
		return "CVindelTerrainSceneNode";
	case EVNT_WATER:
		return "CVindelWaterSceneNode";
	case EVNT_PARTICLE_SYSTEM:
		return "CVindelParticleSystemSceneNode";
	case EVNT_PATH:
		return "CVindelPathSceneNode";
	case EVNT_HOTSPOT:
		return "CVindelHotspotNode";
	case EVNT_2D_OVERLAY:
		return "CVindel2DOverlayNode";
	case EVNT_2D_MOBILE_INPUT:
		return "CVindel2DMobileInputNode";
	case EVNT_3D_SOUND:
		return "CVindel3DSoundSceneNode";
	default:
		return nullptr;
	}
}

#endif
