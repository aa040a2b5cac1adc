/*
 * Draws a coloured quad that turns towards the active camera, and exchanges its settings through
 * records and attribute sets. Registration queues the node; render then recomputes the corner
 * positions in world space and keeps the colours and texture coordinates already in the vertices.
 * Size and the upright flag shape both the quad and the bounding box, so a change to either has to
 * be followed by a new box. The static helpers need no billboard node, and the camera draws its
 * marker with them.
 */
#include "nodes/CVindelBillboardSceneNode.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IAttributes.h>

#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
//! Attribute option bit under which the editing tool exchanges its own attribute set.
const s32 EDITOR_ATTRIBUTES = 8;

bool forEditor(const io::SAttributeReadWriteOptions* options)
{
	return options && (options->Flags & EDITOR_ATTRIBUTES) != 0;
}

// Only an exact 0 is replaced: 0 gives 1, while 0.25 or a negative length passes through
// unchanged.
f32 atLeastOne(f32 length)
{
	return length == 0.f ? 1.f : length;
}

// The values are array positions shared by the vertices, the texture corners and QUAD_INDICES, so
// they cannot be renumbered freely.
enum ECorner
{
	EC_BOTTOM_RIGHT = 0,
	EC_TOP_RIGHT = 1,
	EC_TOP_LEFT = 2,
	EC_BOTTOM_LEFT = 3
};

void setTextureCorners(video::S3DVertex* corners)
{
	corners[EC_BOTTOM_RIGHT].TCoords.set(1.f, 1.f);
	corners[EC_TOP_RIGHT].TCoords.set(1.f, 0.f);
	corners[EC_TOP_LEFT].TCoords.set(0.f, 0.f);
	corners[EC_BOTTOM_LEFT].TCoords.set(0.f, 1.f);
}
} // namespace

// Expands to 0, 2, 1 and 0, 3, 2. Both triangles run clockwise as the camera sees them, the
// engine's front side; swapping two entries would let back face culling hide that half.
const u16 CVindelBillboardSceneNode::QUAD_INDICES[6] = {EC_BOTTOM_RIGHT, EC_TOP_LEFT,    EC_TOP_RIGHT,
                                                        EC_BOTTOM_RIGHT, EC_BOTTOM_LEFT, EC_TOP_LEFT};

// IsVertical needs its value before the body runs, because setSize ends in recalculateBox, which
// reads it.
CVindelBillboardSceneNode::CVindelBillboardSceneNode(scene::ISceneNode* parent,
                                                     scene::ISceneManager* sceneManager, s32 id,
                                                     const core::vector3df& position,
                                                     const core::dimension2df& size, video::SColor colorTop,
                                                     video::SColor colorBottom)
    : IBillboardSceneNode(parent, sceneManager, id, position), TopEdgeWidth(size.Width), OccludesLight(false),
      IsVertical(false)
{
	setTextureCorners(Vertices);
	setColor(colorTop, colorBottom);
	setSize(size);
}

scene::ESCENE_NODE_TYPE CVindelBillboardSceneNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_BILLBOARD);
}

// The corners come out in world space, so they need an identity world matrix. With the camera at
// the origin looking along +Z, up +Y, and a 10 by 10 quad at (0, 0, 50), bottom right lands at (5,
// -5, 50) and top left at (-5, 5, 50).
void CVindelBillboardSceneNode::placeFacingQuad(const scene::ICameraSceneNode* camera,
                                                const core::vector3df& centre, f32 bottomWidth, f32 topWidth,
                                                f32 height, bool vertical, video::S3DVertex* corners)
{
	const core::vector3df eye = camera->getAbsolutePosition();
	core::vector3df view = camera->getTarget() - eye;
	view.normalize();
	const core::vector3df up = camera->getUpVector();
	// The order of the factors matters: up cross view points to the viewer's right in left-handed
	// space, and reversing it would put the right corners on the left.
	core::vector3df across = up.crossProduct(view);
	// Looking along the up vector leaves no plane; any direction across the view will do then.
	if (across.getLength() == 0.f)
		across.set(up.Y, up.X, up.Z);
	across.normalize();
	const core::vector3df bottomHalf = across * (0.5f * bottomWidth);
	const core::vector3df topHalf = across * (0.5f * topWidth);
	// Across cross view points down the screen. The upright case ignores the camera's pitch and
	// keeps to the world's Y axis.
	core::vector3df down = vertical ? core::vector3df(0.f, -1.f, 0.f) : across.crossProduct(view);
	down.normalize();
	down *= 0.5f * height;

	corners[EC_BOTTOM_RIGHT].Pos = centre + bottomHalf + down;
	corners[EC_TOP_RIGHT].Pos = centre + topHalf - down;
	corners[EC_TOP_LEFT].Pos = centre - topHalf - down;
	corners[EC_BOTTOM_LEFT].Pos = centre - bottomHalf + down;
	for (u32 i = 0; i < 4; ++i)
		corners[i].Normal = -view;
}

void CVindelBillboardSceneNode::drawFacingQuad(video::IVideoDriver* driver,
                                               const scene::ICameraSceneNode* camera,
                                               const core::vector3df& centre, const core::dimension2df& size,
                                               const video::SMaterial& material)
{
	video::S3DVertex corners[4];
	setTextureCorners(corners);
	for (u32 i = 0; i < 4; ++i)
		corners[i].Color = video::SColor(0xFFFFFFFF);
	placeFacingQuad(camera, centre, size.Width, size.Width, size.Height, false, corners);
	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	driver->setMaterial(material);
	driver->drawIndexedTriangleList(corners, 4, QUAD_INDICES, 2);
}

void CVindelBillboardSceneNode::OnRegisterSceneNode()
{
	if (IsVisible)
		SceneManager->registerNodeForRendering(this);
	ISceneNode::OnRegisterSceneNode();
}

void CVindelBillboardSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
	if (!driver || !camera)
		return;
	// Only the position is taken from the node, so its own rotation and scale do not change the
	// quad.
	placeFacingQuad(camera, getAbsolutePosition(), Size.Width, TopEdgeWidth, Size.Height, IsVertical,
	                Vertices);
	if (DebugDataVisible & scene::EDS_BBOX)
		drawBox(driver);
	// The corners are already in world coordinates, and drawBox may have left the node's matrix
	// and the line material set, so both are set after it.
	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	driver->setMaterial(Material);
	driver->drawIndexedTriangleList(Vertices, 4, QUAD_INDICES, 2);
}

void CVindelBillboardSceneNode::drawBox(video::IVideoDriver* driver)
{
	driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
	video::SMaterial lines;
	lines.Lighting = false;
	driver->setMaterial(lines);
	driver->draw3DBox(Box, video::SColor(0xFFC8C8C8));
}

// The top edge takes the corrected width, so a width of 0 gives 1 for both edges and the quad is a
// rectangle again.
void CVindelBillboardSceneNode::setSize(const core::dimension2df& size)
{
	Size.Width = atLeastOne(size.Width);
	Size.Height = atLeastOne(size.Height);
	TopEdgeWidth = Size.Width;
	recalculateBox();
}

void CVindelBillboardSceneNode::setSize(f32 height, f32 bottomEdgeWidth, f32 topEdgeWidth)
{
	Size.Width = atLeastOne(bottomEdgeWidth);
	Size.Height = atLeastOne(height);
	TopEdgeWidth = atLeastOne(topEdgeWidth);
	recalculateBox();
}

void CVindelBillboardSceneNode::getSize(f32& height, f32& bottomEdgeWidth, f32& topEdgeWidth) const
{
	height = Size.Height;
	bottomEdgeWidth = Size.Width;
	topEdgeWidth = TopEdgeWidth;
}

void CVindelBillboardSceneNode::setVertical(bool vertical)
{
	if (vertical == IsVertical)
		return;
	IsVertical = vertical;
	recalculateBox();
}

// The top edge width plays no part. For 12 by 6 the upright box reaches 12 / 3 = 4 each way in X
// and Z, alike because the quad turns around Y, and 6 / 3 = 2 in Y. Otherwise it is a cube
// reaching (12 + 6) / 6 = 3 each way.
void CVindelBillboardSceneNode::recalculateBox()
{
	if (IsVertical)
	{
		const f32 halfWidth = Size.Width / 3.f;
		const f32 halfHeight = Size.Height / 3.f;
		Box = core::aabbox3df(-halfWidth, -halfHeight, -halfWidth, halfWidth, halfHeight, halfWidth);
		return;
	}
	const f32 half = (Size.Width + Size.Height) / 6.f;
	Box = core::aabbox3df(-half, -half, -half, half, half, half);
}

void CVindelBillboardSceneNode::setColor(const video::SColor& overallColor)
{
	setColor(overallColor, overallColor);
}

void CVindelBillboardSceneNode::setColor(const video::SColor& topColor, const video::SColor& bottomColor)
{
	Vertices[EC_TOP_RIGHT].Color = topColor;
	Vertices[EC_TOP_LEFT].Color = topColor;
	Vertices[EC_BOTTOM_RIGHT].Color = bottomColor;
	Vertices[EC_BOTTOM_LEFT].Color = bottomColor;
}

// The right corners are enough, because setColor gives both ends of an edge the same colour.
void CVindelBillboardSceneNode::getColor(video::SColor& topColor, video::SColor& bottomColor) const
{
	topColor = Vertices[EC_TOP_RIGHT].Color;
	bottomColor = Vertices[EC_BOTTOM_RIGHT].Color;
}

// The order of the fields has to match readRecord. With both flags set the last byte is 1 | 2 = 3.
// Colours and the top edge width are not stored.
void CVindelBillboardSceneNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeBox(Box);
	writer->writeF32(Size.Width);
	writer->writeF32(Size.Height);
	writer->writeU8(u8((OccludesLight ? EF_OCCLUDES_LIGHT : 0) | (IsVertical ? EF_IS_VERTICAL : 0)));
}

void CVindelBillboardSceneNode::readRecord(CVindelDeserializer* reader)
{
	// The stored box has to be read to reach the fields behind it, although setSize below replaces
	// it.
	Box = reader->readBox();
	const f32 width = reader->readF32();
	const f32 height = reader->readF32();
	const u8 flags = reader->readU8();
	OccludesLight = (flags & EF_OCCLUDES_LIGHT) != 0;
	IsVertical = (flags & EF_IS_VERTICAL) != 0;
	// The size decides the box, with the flags just read.
	setSize(core::dimension2df(width, height));
}

// Both sets carry the size; the colours go only to the editing tool, the two flags only to the
// other set.
void CVindelBillboardSceneNode::serializeAttributes(io::IAttributes* out,
                                                    io::SAttributeReadWriteOptions* options) const
{
	IBillboardSceneNode::serializeAttributes(out, options);
	if (!out)
		return;
	out->addFloat("Width", Size.Width);
	out->addFloat("Height", Size.Height);
	if (forEditor(options))
	{
		out->addColor("Shade_Top", Vertices[EC_TOP_RIGHT].Color);
		out->addColor("Shade_Down", Vertices[EC_BOTTOM_RIGHT].Color);
		return;
	}
	out->addBool("OccludesLight", OccludesLight);
	out->addBool("IsVertical", IsVertical);
}

// A missing attribute keeps the present value, and the names of both sets are accepted whatever
// the options say. The flags come before setSize because the box depends on IsVertical.
void CVindelBillboardSceneNode::deserializeAttributes(io::IAttributes* in,
                                                      io::SAttributeReadWriteOptions* options)
{
	IBillboardSceneNode::deserializeAttributes(in, options);
	if (!in)
		return;
	if (in->existsAttribute("OccludesLight"))
		OccludesLight = in->getAttributeAsBool("OccludesLight");
	if (in->existsAttribute("IsVertical"))
		IsVertical = in->getAttributeAsBool("IsVertical");
	core::dimension2df size = Size;
	if (in->existsAttribute("Width"))
		size.Width = in->getAttributeAsFloat("Width");
	if (in->existsAttribute("Height"))
		size.Height = in->getAttributeAsFloat("Height");
	setSize(size);
	video::SColor top, bottom;
	getColor(top, bottom);
	if (in->existsAttribute("Shade_Top"))
		top = in->getAttributeAsColor("Shade_Top");
	if (in->existsAttribute("Shade_Down"))
		bottom = in->getAttributeAsColor("Shade_Down");
	setColor(top, bottom);
}

// Without arguments the copy becomes a sibling under the same parent and scene manager.
scene::ISceneNode* CVindelBillboardSceneNode::clone(scene::ISceneNode* newParent,
                                                    scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CVindelBillboardSceneNode* copy =
	    new CVindelBillboardSceneNode(newParent, newManager, ID, RelativeTranslation);
	copy->cloneMembers(this, newManager);
	// Copied field by field, since setSize with one width would set the top edge to the bottom
	// width and lose a trapezoid.
	copy->Size = Size;
	copy->TopEdgeWidth = TopEdgeWidth;
	copy->Box = Box;
	copy->Material = Material;
	copy->OccludesLight = OccludesLight;
	copy->IsVertical = IsVertical;
	for (u32 i = 0; i < 4; ++i)
		copy->Vertices[i] = Vertices[i];
	// Like the engine's clones: the new parent holds the copy; without one the caller does.
	if (newParent)
		copy->drop();
	return copy;
}
