#include "tools/COrvPackTerrainBuilder.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "actions/SOrvNodeTarget.h"
#include "nodes/CVindelTerrainSceneNode.h"
#include "tools/COrvPackEmbeddedFiles.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackReporter.h"

using namespace irr;

namespace
{
//! Cells a side the player's 32-bit counts and a document's size keep comfortable.
const u32 MAX_CELLS_A_SIDE = 4096;
const s32 DEFAULT_FIRST_CHUNK_ID = 100000;

f32 brightness(const video::IImage* image, u32 x, u32 z)
{
	const video::SColor pixel = image->getPixel(x, z);
	return f32(pixel.getRed() + pixel.getGreen() + pixel.getBlue()) / (3.f * 255.f);
}
} // namespace

COrvPackTerrainBuilder::COrvPackTerrainBuilder(COrvPackJsonReader& reader, const COrvPackEmbeddedFiles& files,
                                               IrrlichtDevice* device)
    : Reader(reader), Files(files), Device(device)
{
}

video::IImage* COrvPackTerrainBuilder::loadImage(const OrvPackJson& description, const char* key,
                                                 const std::string& path)
{
	const std::string keyPath = COrvPackReporter::member(path, key);
	std::string file;
	if (!Reader.readName(description[key], keyPath, file))
		return nullptr;
	video::IImage* image = Device->getVideoDriver()->createImageFromFile(file.c_str());
	if (!image)
		Reader.getReporter().fail(keyPath, "\"" + file + "\" cannot be read as an image");
	return image;
}

bool COrvPackTerrainBuilder::readTextures(CVindelTerrainSceneNode* terrain, const OrvPackJson& description,
                                          const std::string& path)
{
	const std::string texturesPath = COrvPackReporter::member(path, "textures");
	if (!description.contains("textures"))
		return Reader.getReporter().fail(path, "needs \"textures\", the embedded textures of the ground");
	const OrvPackJson& textures = description["textures"];
	if (!Reader.expectArray(textures, texturesPath))
		return false;
	if (textures.empty())
		return Reader.getReporter().fail(texturesPath, "needs at least one texture");
	for (std::size_t i = 0; i < textures.size(); ++i)
	{
		const std::string itemPath = COrvPackReporter::element(texturesPath, i);
		std::string name;
		if (!Reader.readName(textures[i], itemPath, name))
			return false;
		video::ITexture* texture = Files.findTexture(name);
		if (!texture)
			return Reader.getReporter().fail(
			    itemPath,
			    "no texture named \"" + name + "\" is embedded (list it under \"files\" with kind texture)");
		terrain->addTexture(texture);
	}
	return true;
}

bool COrvPackTerrainBuilder::readGrass(CVindelTerrainSceneNode* terrain, const OrvPackJson& grass,
                                       const std::string& path)
{
	if (!Reader.expectArray(grass, path))
		return false;
	for (std::size_t i = 0; i < grass.size(); ++i)
	{
		const std::string itemPath = COrvPackReporter::element(path, i);
		const OrvPackJson& item = grass[i];
		if (!Reader.expectObject(item, itemPath) ||
		    !Reader.checkKeys(item, itemPath, {"position", "width", "height", "angle", "texture"}))
			return false;
		SVindelGrassInstance plant;
		core::vector2df position;
		plant.Width = plant.Height = 1.f;
		if (!item.contains("position") || !item.contains("texture"))
			return Reader.getReporter().fail(itemPath, "needs \"position\" and \"texture\"");
		if (!Reader.readVector2(item["position"], COrvPackReporter::member(itemPath, "position"), position) ||
		    !Reader.readS32(item["texture"], COrvPackReporter::member(itemPath, "texture"),
		                    plant.TextureIndex))
			return false;
		if (plant.TextureIndex < 0 || u32(plant.TextureIndex) >= terrain->getTextureCount())
			return Reader.getReporter().fail(COrvPackReporter::member(itemPath, "texture"),
			                                 "is no index of the terrain's textures");
		for (auto [key, target] : {std::pair<const char*, f32*>{"width", &plant.Width},
		                           {"height", &plant.Height},
		                           {"angle", &plant.Angle}})
			if (item.contains(key) &&
			    !Reader.readF32(item[key], COrvPackReporter::member(itemPath, key), *target))
				return false;
		plant.X = position.X;
		plant.Z = position.Y;
		terrain->getGrass().push_back(plant);
	}
	return true;
}

bool COrvPackTerrainBuilder::reserveChunkIds(s32 first, s32 count, const std::string& path,
                                             std::set<s32>& ids)
{
	if (first < SOrvNodeTarget::FIRST_NODE_ID || s64(first) + s64(count) > 0x7FFFFFFF)
		return Reader.getReporter().fail(path,
		                                 "chunk ids need a first id of 10 or more that leaves room for " +
		                                     std::to_string(count) + " ids");
	for (s32 i = 0; i < count; ++i)
		if (!ids.insert(first + i).second)
			return Reader.getReporter().fail(path, "the chunk id " + std::to_string(first + i) +
			                                           " is taken by another node; give \"firstChunkId\"");
	return true;
}

bool COrvPackTerrainBuilder::build(CVindelTerrainSceneNode* terrain, const OrvPackJson& description,
                                   const std::string& path, std::set<s32>& ids)
{
	if (!Reader.expectObject(description, path) ||
	    !Reader.checkKeys(description, path,
	                      {"heightMap", "height", "cellSize", "cellsPerChunk", "textures", "textureMap",
	                       "origin", "lighting", "firstChunkId", "grass"}))
		return false;
	if (!description.contains("heightMap"))
		return Reader.getReporter().fail(path, "needs \"heightMap\", an image file of the ground's heights");
	f32 height = 10.f;
	s32 cellSize = 1, cellsPerChunk = 16, firstChunkId = DEFAULT_FIRST_CHUNK_ID;
	bool lighting = true;
	core::vector3df origin;
	if ((description.contains("height") &&
	     !Reader.readF32(description["height"], COrvPackReporter::member(path, "height"), height)) ||
	    (description.contains("cellSize") &&
	     !Reader.readS32(description["cellSize"], COrvPackReporter::member(path, "cellSize"), cellSize)) ||
	    (description.contains("cellsPerChunk") &&
	     !Reader.readS32(description["cellsPerChunk"], COrvPackReporter::member(path, "cellsPerChunk"),
	                     cellsPerChunk)) ||
	    (description.contains("firstChunkId") &&
	     !Reader.readS32(description["firstChunkId"], COrvPackReporter::member(path, "firstChunkId"),
	                     firstChunkId)) ||
	    (description.contains("lighting") &&
	     !Reader.readBool(description["lighting"], COrvPackReporter::member(path, "lighting"), lighting)) ||
	    (description.contains("origin") &&
	     !Reader.readVector3(description["origin"], COrvPackReporter::member(path, "origin"), origin)))
		return false;
	if (cellSize < 1 || cellsPerChunk < 1 || cellsPerChunk > 127)
		return Reader.getReporter().fail(path,
		                                 "\"cellSize\" must be 1 or more and \"cellsPerChunk\" from 1 to "
		                                 "127, so that a chunk's buffer keeps 16-bit indices");
	if (!readTextures(terrain, description, path))
		return false;
	video::IImage* heights = loadImage(description, "heightMap", path);
	if (!heights)
		return false;
	video::IImage* textures =
	    description.contains("textureMap") ? loadImage(description, "textureMap", path) : nullptr;
	const core::dimension2du size = heights->getDimension();
	bool built = true;
	if (size.Width > MAX_CELLS_A_SIDE || size.Height > MAX_CELLS_A_SIDE || size.Width < 2 || size.Height < 2)
		built = Reader.getReporter().fail(COrvPackReporter::member(path, "heightMap"),
		                                  "must be from 2 to 4096 pixels a side");
	else if (description.contains("textureMap") && (!textures || textures->getDimension() != size))
		built = textures && Reader.getReporter().fail(COrvPackReporter::member(path, "textureMap"),
		                                              "must be as large as the height map");
	if (built)
	{
		const u32 last = terrain->getTextureCount() - 1;
		core::array<SVindelTerrainCell> cells;
		cells.reallocate(size.Width * size.Height);
		for (u32 z = 0; z < size.Height; ++z)
			for (u32 x = 0; x < size.Width; ++x)
			{
				SVindelTerrainCell cell;
				cell.Height = brightness(heights, x, z) * height;
				cell.TextureIndex = textures ? s32(brightness(textures, x, z) * f32(last) + 0.5f) : 0;
				cells.push_back(cell);
			}
		CVindelTerrainSceneNode::SLayout layout =
		    CVindelTerrainSceneNode::makeLayout(s32(size.Width), s32(size.Height), cellSize, cellsPerChunk);
		layout.LightingMode = lighting ? 1 : 0;
		built = terrain->setGrid(layout, origin, cells) &&
		        reserveChunkIds(firstChunkId, layout.ChunksAcross * layout.ChunksDown,
		                        COrvPackReporter::member(path, "firstChunkId"), ids) &&
		        (!description.contains("grass") ||
		         readGrass(terrain, description["grass"], COrvPackReporter::member(path, "grass")));
		if (built)
			terrain->createChunkNodes(firstChunkId);
	}
	heights->drop();
	if (textures)
		textures->drop();
	return built;
}
