#ifndef C_ORV_ACTION_CHANGE_SCENE_NODE_TEXTURE_H_INCLUDED
#define C_ORV_ACTION_CHANGE_SCENE_NODE_TEXTURE_H_INCLUDED

#include "actions/COrvNodeTargetAction.h"

namespace irr
{
namespace video
{
class ITexture;
}
} // namespace irr

//! Puts a texture on the first layer of all of the target's materials or of one; 2D overlay and
//! mobile-input nodes take it as their image instead.
class COrvActionChangeSceneNodeTexture : public COrvNodeTargetAction
{
public:
	//! Shows the texture as the picture of a 2D overlay or mobile-input node; any other node, or
	//! none, is left alone.
	static void setImage(irr::scene::ISceneNode* node, irr::video::ITexture* texture);

	enum ETextureMode
	{
		TEXTURE_ALL_MATERIALS = 0,
		TEXTURE_MATERIAL_WITH_INDEX = 1
	};
	static const irr::c8* const TEXTURE_MODE_NAMES[];

	~COrvActionChangeSceneNodeTexture() override;
	//! Every setting; the texture is shared, with a reference of this action's own.
	COrvActionChangeSceneNodeTexture& operator=(const COrvActionChangeSceneNodeTexture& other);

	irr::s32 getType() const override;
	//! The clone shares the texture.
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! Borrowed; may be none.
	irr::video::ITexture* getTexture() const { return Texture; }
	//! Grabs the new texture and drops the old one; none is allowed.
	void setTexture(irr::video::ITexture* texture);

	irr::s32 TextureMode = TEXTURE_ALL_MATERIALS;
	irr::s32 MaterialIndex = 0;

private:
	void setMaterialTextures(irr::scene::ISceneNode* node) const;

	irr::video::ITexture* Texture = nullptr;
};

#endif
