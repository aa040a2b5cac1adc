#ifndef VINDEL_CONTROLLER_SUPPORT_H_INCLUDED
#define VINDEL_CONTROLLER_SUPPORT_H_INCLUDED

#include <irrString.h>
#include <irrTypes.h>
#include <vector2d.h>
#include <vector3d.h>

namespace irr
{
namespace io
{
class IAttributes;
}
namespace scene
{
class IAnimatedMeshSceneNode;
class ICameraSceneNode;
class ISceneNode;
} // namespace scene
} // namespace irr
class CVindelDeserializer;
struct SVindelAnimationRange;

//! Small steps the camera and character controllers share.

//! Borrowed; node as a camera when it is the engine's or the document's camera type, else none.
irr::scene::ICameraSceneNode* getCameraNode(irr::scene::ISceneNode* node);

//! Borrowed; node as an animated mesh node playing a skinned mesh, or none.
irr::scene::IAnimatedMeshSceneNode* getSkinnedNode(irr::scene::ISceneNode* node);
//! The named range of the node's mesh whose name equals name when letter case is ignored, or none.
const SVindelAnimationRange* findNamedRange(irr::scene::IAnimatedMeshSceneNode* node,
                                            const irr::core::stringc& name);

//! Whether a left-button release with the cursor at to, the view last steered with it at from (both
//! relative to the window), ends a drag of the view: a shorter move on either axis is a click, which
//! the click triggers still see.
bool isViewDrag(const irr::core::vector2df& from, const irr::core::vector2df& to);

//! Reads an f32 into value; a number that is not finite leaves value as it was.
void readFiniteF32(CVindelDeserializer* reader, irr::f32& value);
//! Reads a vector into value; one with a component that is not finite leaves value as it was.
void readFiniteVector3(CVindelDeserializer* reader, irr::core::vector3df& value);

//! The attribute's value when it is present (and, for numbers, finite); value is left otherwise.
void readFloatAttribute(irr::io::IAttributes* in, const irr::c8* name, irr::f32& value);
void readBoolAttribute(irr::io::IAttributes* in, const irr::c8* name, bool& value);
void readVectorAttribute(irr::io::IAttributes* in, const irr::c8* name, irr::core::vector3df& value);

#endif
