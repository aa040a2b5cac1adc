#ifndef C_ORV_PACK_SKY_BOX_MESH_H_INCLUDED
#define C_ORV_PACK_SKY_BOX_MESH_H_INCLUDED

namespace irr
{
namespace scene
{
struct SMesh;
}
namespace video
{
class ITexture;
}
} // namespace irr

//! The cube a sky box node draws: six inward-facing unit squares, one texture each, unlit and
//! without depth, each image upright as seen from the centre (top and bottom continue the front
//! face). The buffer order is the one the sky box node's orthographic view picks faces by:
//! left (-X), front (+Z), right (+X), back (-Z), top (+Y), bottom (-Y).
class COrvPackSkyBoxMesh
{
public:
	enum EFace
	{
		EF_LEFT,
		EF_FRONT,
		EF_RIGHT,
		EF_BACK,
		EF_TOP,
		EF_BOTTOM,
		EF_COUNT
	};

	//! The name a description gives a face under "faces".
	static const char* getFaceName(EFace face);
	//! A new mesh with textures[face] on each face (none leaves a face untextured); the caller drops it.
	static irr::scene::SMesh* create(irr::video::ITexture* const textures[EF_COUNT]);
};

#endif
