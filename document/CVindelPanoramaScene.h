#ifndef C_VINDEL_PANORAMA_SCENE_H_INCLUDED
#define C_VINDEL_PANORAMA_SCENE_H_INCLUDED

#include <irrArray.h>

#include "document/CVindelScene.h"

namespace irr
{
namespace video
{
class ITexture;
}
} // namespace irr

//! The values a panorama scene keeps with it; the player does not use them.
struct SVindelPanoramaSettings
{
	irr::u32 Values[4] = {32, 32, 1, 100};
	bool Switch = true;
};

//! A scene seen from its centre: one mesh node carrying the panorama and hotspot nodes on it.
class CVindelPanoramaScene : public CVindelScene
{
public:
	CVindelPanoramaScene(irr::scene::ISceneManager* sceneManager, irr::ITimer* timer);
	~CVindelPanoramaScene() override;

	irr::s32 getKind() const override { return KIND_PANORAMA; }
	//! Removes every node and builds the default panorama: a cube of six quads around the origin.
	void resetContent() override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader, bool keepSettings) override;

	const SVindelPanoramaSettings& getSettings() const { return Settings; }
	void setSettings(const SVindelPanoramaSettings& settings) { Settings = settings; }
	//! Borrowed; may be none.
	irr::video::ITexture* getPanoramaTexture() const { return PanoramaTexture; }
	//! Grabs the new texture and drops the old one.
	void setPanoramaTexture(irr::video::ITexture* texture);
	//! Borrowed; the first mesh node of the scene, or none.
	irr::scene::ISceneNode* getPanoramaMeshNode() const { return PanoramaMeshNode; }
	irr::u32 getHotspotCount() const { return Hotspots.size(); }
	//! Borrowed; none outside the list.
	irr::scene::ISceneNode* getHotspot(irr::u32 index) const;

private:
	//! Finds the panorama mesh node and the hotspots in the node tree.
	void collectNodes();
	void releaseNodes();
	void setPanoramaMeshNode(irr::scene::ISceneNode* node);
	irr::scene::ISceneNode* createCubeNode();

	SVindelPanoramaSettings Settings;
	irr::video::ITexture* PanoramaTexture;
	irr::scene::ISceneNode* PanoramaMeshNode;
	irr::core::array<irr::scene::ISceneNode*> Hotspots;
};

#endif
