#ifndef C_VINDEL_TERRAIN_BLEND_CALLBACK_H_INCLUDED
#define C_VINDEL_TERRAIN_BLEND_CALLBACK_H_INCLUDED

#include <IShaderConstantSetCallBack.h>

//! Sets the constants of the two-texture terrain blend program: the two texture units, whether the
//! material is lit and how many of the driver's lights reach it.
class CVindelTerrainBlendCallback : public irr::video::IShaderConstantSetCallBack
{
public:
	//! The GLSL programs the callback serves; the pixel colour is the base texture blended toward
	//! the overlay by the vertex alpha.
	static const irr::c8* const VERTEX_PROGRAM;
	static const irr::c8* const PIXEL_PROGRAM;
	//! The most lights the program adds up.
	static constexpr irr::s32 MAX_LIGHTS = 4;

	void OnSetMaterial(const irr::video::SMaterial& material) override;
	void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
	bool Lighting = true;
};

#endif
