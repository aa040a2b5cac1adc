#ifndef C_VINDEL_HOTSPOT_NODE_H_INCLUDED
#define C_VINDEL_HOTSPOT_NODE_H_INCLUDED

#include <ISceneNode.h>
#include <irrString.h>

#include "behaviours/IVindelHotspotPickSupport.h"
#include "format/IVindelSerializationSupport.h"

namespace irr
{
namespace video
{
class ITexture;
}
} // namespace irr

//! The document's hotspot ("hspt"): a point of a panorama scene marked by a picture drawn over
//! the 3D scene, centred where the point appears on the screen and hidden while the point is
//! behind the camera. Its click settings are kept for editing tools; the player does not act on
//! them itself.
class CVindelHotspotNode : public irr::scene::ISceneNode,
                           public IVindelSerializationSupport,
                           public IVindelHotspotPickSupport
{
public:
	//! What the editing tool stores about a hotspot.
	struct SHotspotDescription
	{
		irr::core::stringc Caption;
		irr::s32 Values[2] = {0, 0};
		irr::s32 Value = -1;
		irr::core::stringc ValueText;
		bool Flag = false;
		bool OpenWebsite = false;
		irr::core::stringc Website;
		irr::core::stringc Target;
		bool ExecuteJScript = false;
		irr::core::stringc JScript;
		bool GotoScene = false;
		irr::core::stringc Scene;
	};

	CVindelHotspotNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager, irr::s32 id,
	                   const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f));
	~CVindelHotspotNode() override;

	// IVindelHotspotPickSupport
	irr::core::position2di getScreenPosition(irr::scene::ICameraSceneNode* camera) override;
	bool getScreenRect(irr::scene::ICameraSceneNode* camera, irr::core::recti& rect) override;

	irr::video::ITexture* getImage() const { return Image; }
	//! Grabs the new picture and drops the old one.
	void setImage(irr::video::ITexture* texture);
	irr::s32 getWidth() const { return Width; }
	irr::s32 getHeight() const { return Height; }
	void setSize(irr::s32 width, irr::s32 height);
	const SHotspotDescription& getDescription() const { return Description; }

	// ISceneNode
	void OnRegisterSceneNode() override;
	void render() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

private:
	void readDescription(CVindelDeserializer* reader);
	void writeDescription(CVindelSerializer* writer);

	irr::core::aabbox3df Box;
	irr::s32 Width;
	irr::s32 Height;
	irr::video::ITexture* Image;
	SHotspotDescription Description;
};

#endif
