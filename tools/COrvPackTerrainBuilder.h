#ifndef C_ORV_PACK_TERRAIN_BUILDER_H_INCLUDED
#define C_ORV_PACK_TERRAIN_BUILDER_H_INCLUDED

#include <irrTypes.h>

#include <set>
#include <string>

#include "tools/OrvPackJson.h"

namespace irr
{
class IrrlichtDevice;
namespace video
{
class IImage;
}
} // namespace irr
class COrvPackEmbeddedFiles;
class COrvPackJsonReader;
class CVindelTerrainSceneNode;

//! Builds a terrain's cells from a height-map image (and optionally a texture-map image), its
//! textures from embedded files and its grass, then makes one chunk mesh child per chunk of cells
//! with the terrain's own mesh building, as the editor does.
//!
//! "terrain": {"heightMap": file, "height": number, "cellSize": whole number, "cellsPerChunk":
//! whole number, "textures": [embedded texture names], "textureMap": file, "origin": [x, y, z],
//! "lighting": bool, "firstChunkId": whole number, "grass": [{"position": [x, z], "width",
//! "height", "angle", "texture"}]}. Pixel (x, z) of the maps is cell (x, z); its brightness from 0 to
//! 255 gives the height from 0 to "height" and the texture index from 0 to the last texture.
class COrvPackTerrainBuilder
{
public:
	//! device (not grabbed) loads the images and must outlive this object.
	COrvPackTerrainBuilder(COrvPackJsonReader& reader, const COrvPackEmbeddedFiles& files,
	                       irr::IrrlichtDevice* device);

	//! Fills terrain from the description; the chunk ids it gives out join ids, and an id already
	//! there is refused.
	bool build(CVindelTerrainSceneNode* terrain, const OrvPackJson& description, const std::string& path,
	           std::set<irr::s32>& ids);

private:
	irr::video::IImage* loadImage(const OrvPackJson& description, const char* key, const std::string& path);
	bool readTextures(CVindelTerrainSceneNode* terrain, const OrvPackJson& description,
	                  const std::string& path);
	bool readGrass(CVindelTerrainSceneNode* terrain, const OrvPackJson& grass, const std::string& path);
	bool reserveChunkIds(irr::s32 first, irr::s32 count, const std::string& path, std::set<irr::s32>& ids);

	COrvPackJsonReader& Reader;
	const COrvPackEmbeddedFiles& Files;
	irr::IrrlichtDevice* Device;
};

#endif
