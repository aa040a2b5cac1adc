#ifndef VINDEL_DOCUMENT_NODE_TYPES_H_INCLUDED
#define VINDEL_DOCUMENT_NODE_TYPES_H_INCLUDED

#include <irrTypes.h>

//! The node type codes the document and its scenes look nodes up by.
const irr::u32 VINDEL_MESH_NODE_TYPE = MAKE_IRR_ID('v', 'm', 's', 'h');
const irr::u32 VINDEL_ANIMATED_MESH_NODE_TYPE = MAKE_IRR_ID('v', 'a', 'n', 'm');
const irr::u32 VINDEL_CAMERA_NODE_TYPE = MAKE_IRR_ID('v', 'c', 'a', 'm');
const irr::u32 VINDEL_TERRAIN_NODE_TYPE = MAKE_IRR_ID('v', 't', 'r', 'r');
const irr::u32 VINDEL_HOTSPOT_NODE_TYPE = MAKE_IRR_ID('h', 's', 'p', 't');

#endif
