/*
 * Declares a light node built around one engine light structure, which the setters, the record
 * functions and the attribute functions all change. Changes reach the driver when the node is next
 * registered and rendered, since registration refreshes culling and position from the light type.
 * Two attribute sets are served by separate private helpers, and the gizmo textures are looked up
 * on first use.
 */
#ifndef C_VINDEL_LIGHT_SCENE_NODE_H_INCLUDED
#define C_VINDEL_LIGHT_SCENE_NODE_H_INCLUDED

#include <ILightSceneNode.h>
#include <SMaterial.h>

#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"

namespace irr
{
namespace video
{
class IVideoDriver;
class ITexture;
} // namespace video
} // namespace irr

//! The document's dynamic light ("vlgh"): a point, spot or directional light handed to the video
//! driver in the light pass. Its direction is a stored value, not taken from the node's rotation.
class CVindelLightSceneNode : public irr::scene::ILightSceneNode,
                              public IVindelSerializationSupport,
                              public IVindelNodeReferenceSupport
{
public:
	CVindelLightSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
	                      irr::s32 id,
	                      const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f),
	                      irr::video::SColorf color = irr::video::SColorf(1.f, 1.f, 1.f, 1.f),
	                      irr::f32 radius = 100.f);

	// ISceneNode
	void OnRegisterSceneNode() override;
	void render() override;
	// In the node's own space; it serves culling for point and spot lights and the debug drawing.
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// ILightSceneNode
	void setLightData(const irr::video::SLight& light) override { LightData = light; }
	const irr::video::SLight& getLightData() const override { return LightData; }
	// Writing through this reference bypasses setRadius, so a radius changed here leaves the
	// attenuation as it was.
	irr::video::SLight& getLightData() override { return LightData; }
	// Sets the flag that OnRegisterSceneNode tests, so an invisible light is not handed to the
	// driver either.
	void setVisible(bool isVisible) override { ISceneNode::setVisible(isVisible); }
	//! Also sets the attenuation to (0, 1 / radius, 0).
	void setRadius(irr::f32 radius) override;
	irr::f32 getRadius() const override { return LightData.Radius; }
	// Culling is adjusted at the next registration, not here.
	void setLightType(irr::video::E_LIGHT_TYPE type) override { LightData.Type = type; }
	irr::video::E_LIGHT_TYPE getLightType() const override { return LightData.Type; }
	void enableCastShadow(bool shadow = true) override { LightData.CastShadows = shadow; }
	bool getCastShadow() const override { return LightData.CastShadows; }
	//! The direction of spot and directional lights, in world space.
	void setDirection(const irr::core::vector3df& direction) { LightData.Direction = direction; }

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

private:
	//! Culling and position follow the light type.
	void recalculateLight();
	void drawDebugData(irr::video::IVideoDriver* driver);
	void drawGizmo(irr::video::IVideoDriver* driver);
	void loadGizmoTextures(irr::video::IVideoDriver* driver);
	void writeEditorAttributes(irr::io::IAttributes* out) const;
	void writePlayerAttributes(irr::io::IAttributes* out) const;
	void readEditorAttributes(irr::io::IAttributes* in);
	void readPlayerAttributes(irr::io::IAttributes* in);

	// For point and spot lights the position in it is overwritten at each registration, so the
	// node's transform is what places the light.
	irr::video::SLight LightData;
	irr::core::aabbox3df Box;
	irr::video::SMaterial GizmoMaterial;
	// Not grabbed by this node, so it must not be dropped here either. Null until the lookup
	// succeeds.
	irr::video::ITexture* PointGizmoTexture;
	irr::video::ITexture* DirectionalGizmoTexture;
	// Tells that the lookup was attempted, not that it found anything.
	bool GizmoTexturesLoaded;
};

#endif
