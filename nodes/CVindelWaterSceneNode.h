#ifndef C_VINDEL_WATER_SCENE_NODE_H_INCLUDED
#define C_VINDEL_WATER_SCENE_NODE_H_INCLUDED

#include <dimension2d.h>
#include <matrix4.h>

#include "engine/ISceneDrawCallbacks.h"
#include "nodes/CVindelMeshSceneNode.h"

namespace irr
{
namespace scene
{
class ICameraSceneNode;
}
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace irr

//! The document's water ("vwtr"): a mesh node whose surface shows the scene mirrored at its plane,
//! rendered into a texture at intervals and disturbed by a scrolling normal map, and which tints
//! the screen while the camera is under it. Drivers without render targets or shaders draw the
//! surface with its own material.
class CVindelWaterSceneNode : public CVindelMeshSceneNode, public irr::scene::ISceneDrawCallbacks
{
public:
	CVindelWaterSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
	                      irr::s32 id,
	                      const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f));
	~CVindelWaterSceneNode() override;

	//! The reflection texture's size on a screen of the given size for a Details value.
	static irr::core::dimension2du getReflectionTextureSize(const irr::core::dimension2du& screen,
	                                                        irr::s32 details);
	//! Milliseconds between two reflections: 100 (1000 in the editor on OpenGL), times the whole
	//! number of box diagonals the camera is away when that is more than one, at most 1000; 10
	//! while the camera moves.
	static irr::u32 getReflectionInterval(irr::f32 distance, irr::f32 diagonal, bool viewChanged,
	                                      bool slowEditor);
	//! The projection whose near plane is the plane (in view space, kept side positive), for the
	//! OpenGL clip range; the projection unchanged when the plane gives none.
	static irr::core::matrix4 clipNearPlane(const irr::core::matrix4& projection,
	                                        const irr::core::plane3df& plane);

	// ISceneNode
	void OnAnimate(irr::u32 timeMs) override;
	void OnRegisterSceneNode() override;
	//! The surface in the transparent pass, the reflection in the pre-render pass and the tint in
	//! the overlay pass.
	void render() override;
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// ISceneDrawCallbacks
	void OnPreDraw(irr::video::IVideoDriver* driver) override {}
	//! Sets the clipped reflection projection.
	void OnCameraTransformationsSet(irr::video::IVideoDriver* driver) override;

	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! The settings, read and written by the record and the attributes.
	struct SSettings
	{
		irr::s32 Details = 1;
		irr::core::vector2df WaterFlowDirection = irr::core::vector2df(0.025f, 0.05f);
		irr::f32 WaveLength = 0.5f;
		irr::f32 WaveHeight = 0.5f;
		irr::video::SColor WaterColor = irr::video::SColor(0xB2DFEBF7);
		bool ColorWhenUnderwater = true;
		irr::video::SColor UnderWaterColor = irr::video::SColor(0x99545AA5);
	};
	SSettings& getSettings() { return Settings; }
	const SSettings& getSettings() const { return Settings; }

	//! Borrowed; none until prepared, and always on drivers without render targets.
	irr::video::ITexture* getReflectionTexture() const { return ReflectionTexture; }
	irr::s32 getShaderMaterial() const { return ShaderMaterial; }
	//! Virtual time of the last reflection; 0 before the first.
	irr::u32 getLastReflectionTime() const { return LastReflectionTime; }
	bool hasReflection() const { return ReflectionMade; }

private:
	void prepare();
	void scheduleReflection(irr::scene::ICameraSceneNode* camera);
	bool isCameraUnderWater(const irr::scene::ICameraSceneNode* camera) const;
	void renderReflection();
	void mirrorCamera(irr::scene::ICameraSceneNode* camera);
	void drawSurface(irr::video::IVideoDriver* driver);
	void drawTint(irr::video::IVideoDriver* driver);
	irr::video::SColor getBackgroundColor() const;

	//! The camera as it was before the reflection pass moved it.
	struct SCameraState
	{
		irr::core::matrix4 Projection;
		bool Orthogonal = false;
		irr::core::matrix4 View;
		irr::core::vector3df Up;
		irr::core::vector3df Target;
		irr::core::vector3df Position;
		bool Bound = false;
		bool ViewFixed = false;
	};

	SSettings Settings;
	irr::s32 ShaderMaterial;
	irr::video::ITexture* ReflectionTexture;
	//! The driver that made the reflection texture, grabbed while the texture lives.
	irr::video::IVideoDriver* ReflectionDriver;
	bool HighLevelShader;
	bool Prepared;
	bool RenderingReflection;
	bool ReflectionMade;
	irr::u32 LastReflectionTime;
	irr::core::matrix4 LastViewMatrix;
	irr::core::matrix4 ReflectionProjection;
	irr::u32 AnimateTime;
};

#endif
