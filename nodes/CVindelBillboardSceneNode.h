#ifndef C_VINDEL_BILLBOARD_SCENE_NODE_H_INCLUDED
#define C_VINDEL_BILLBOARD_SCENE_NODE_H_INCLUDED

#include <IBillboardSceneNode.h>
#include <S3DVertex.h>
#include <SMaterial.h>

#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"

namespace irr
{
namespace scene
{
class ICameraSceneNode;
}
namespace video
{
class IVideoDriver;
}
} // namespace irr

//! The document's billboard ("vbll"): a quad centred on the node that turns towards the active
//! camera, or, when vertical, only around the world's up axis so that it stays upright.
class CVindelBillboardSceneNode : public irr::scene::IBillboardSceneNode,
                                  public IVindelSerializationSupport,
                                  public IVindelNodeReferenceSupport
{
public:
	//! Bits of the record's flags byte.
	enum EFlag
	{
		EF_OCCLUDES_LIGHT = 1,
		EF_IS_VERTICAL = 2
	};

	CVindelBillboardSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
	                          irr::s32 id,
	                          const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f),
	                          const irr::core::dimension2df& size = irr::core::dimension2df(10.f, 10.f),
	                          irr::video::SColor colorTop = irr::video::SColor(0xFFFFFFFF),
	                          irr::video::SColor colorBottom = irr::video::SColor(0xFFFFFFFF));

	//! Places the four corners of a quad centred on centre that faces the camera: the horizontal
	//! edge lies across the view direction and the camera's up vector; the vertical edge across the
	//! view direction and the horizontal edge, or straight down the world's Y axis when vertical.
	//! Corners in the order bottom right, top right, top left, bottom left, for QUAD_INDICES.
	static void placeFacingQuad(const irr::scene::ICameraSceneNode* camera,
	                            const irr::core::vector3df& centre, irr::f32 bottomWidth, irr::f32 topWidth,
	                            irr::f32 height, bool vertical, irr::video::S3DVertex* corners);
	//! The two triangles over the corners placeFacingQuad gives.
	static const irr::u16 QUAD_INDICES[6];
	//! Draws a white quad of the size centred on centre, facing the camera, with the material; for
	//! the markers the editing tool shows in place of cameras and lights.
	static void drawFacingQuad(irr::video::IVideoDriver* driver, const irr::scene::ICameraSceneNode* camera,
	                           const irr::core::vector3df& centre, const irr::core::dimension2df& size,
	                           const irr::video::SMaterial& material);

	// ISceneNode
	void OnRegisterSceneNode() override;
	void render() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::video::SMaterial& getMaterial(irr::u32 index) override { return Material; }
	irr::u32 getMaterialCount() const override { return 1; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// IBillboardSceneNode
	//! A width or height of 0 becomes 1; the box follows the size.
	void setSize(const irr::core::dimension2df& size) override;
	void setSize(irr::f32 height, irr::f32 bottomEdgeWidth, irr::f32 topEdgeWidth) override;
	const irr::core::dimension2df& getSize() const override { return Size; }
	void getSize(irr::f32& height, irr::f32& bottomEdgeWidth, irr::f32& topEdgeWidth) const override;
	void setColor(const irr::video::SColor& overallColor) override;
	void setColor(const irr::video::SColor& topColor, const irr::video::SColor& bottomColor) override;
	void getColor(irr::video::SColor& topColor, irr::video::SColor& bottomColor) const override;

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	bool getOccludesLight() const { return OccludesLight; }
	void setOccludesLight(bool occludes) { OccludesLight = occludes; }
	bool isVertical() const { return IsVertical; }
	//! The box changes with the flag.
	void setVertical(bool vertical);

private:
	void recalculateBox();
	void drawBox(irr::video::IVideoDriver* driver);

	irr::core::dimension2df Size;
	irr::f32 TopEdgeWidth;
	irr::core::aabbox3df Box;
	irr::video::S3DVertex Vertices[4];
	irr::video::SMaterial Material;
	bool OccludesLight;
	bool IsVertical;
};

#endif
