#ifndef C_VINDEL_ANIMATOR_ANIMATE_TEXTURES_H_INCLUDED
#define C_VINDEL_ANIMATOR_ANIMATE_TEXTURES_H_INCLUDED

#include <irrArray.h>

#include "behaviours/CVindelBehaviour.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
namespace video
{
class ITexture;
}
} // namespace irr

//! Shows its textures one after the other, TimePerFrame ms each, on texture layer 0 of one
//! material of its node or of all of them; once through and then the last, or round and round.
//! Counts from the scene's start unless restarted.
class CVindelAnimatorAnimateTextures : public CVindelBehaviour
{
public:
	//! Which materials change.
	enum EMaterials
	{
		EM_ALL = 0,
		EM_WITH_INDEX = 1
	};
	//! The choice texts of EMaterials, in order, zero-terminated.
	static const irr::c8* const MATERIAL_CHOICE_NAMES[];

	//! A document's animate-textures with its defaults. The caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	//! sceneManager (not grabbed) gives the scene start time and the virtual time of restarts.
	explicit CVindelAnimatorAnimateTextures(irr::scene::ISceneManager* sceneManager);
	~CVindelAnimatorAnimateTextures() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Every setting; the textures are shared.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	//! "TimePerFrame", "Change which material", "Material Index to change" (by index only), one
	//! "Texture" per texture and an empty "Texture" after them.
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	//! "Texture" attributes, when there are any, replace the textures; empty ones are left out.
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;
	//! Starts over from the current virtual time.
	void restart() override;

	//! Which texture shows at timeMs, from 0; -1 without textures.
	irr::s32 getTextureIndexAt(irr::u32 timeMs) const;

	const irr::core::array<irr::video::ITexture*>& getTextures() const { return Textures; }
	//! Grabs texture and appends it; none is kept as a frame without a texture.
	void addTexture(irr::video::ITexture* texture);
	//! Drops every texture.
	void clearTextures();
	irr::s32 getTimePerFrame() const { return TimePerFrame; }
	void setTimePerFrame(irr::s32 timeMs) { TimePerFrame = timeMs; }
	bool getLoop() const { return Loop; }
	void setLoop(bool loop) { Loop = loop; }
	irr::s32 getWhichMaterials() const { return WhichMaterials; }
	void setWhichMaterials(irr::s32 which) { WhichMaterials = which; }
	irr::s32 getMaterialIndex() const { return MaterialIndex; }
	void setMaterialIndex(irr::s32 index) { MaterialIndex = index; }
	irr::u32 getStartTime() const { return StartTime; }

private:
	irr::u32 getStart() const;

	irr::core::array<irr::video::ITexture*> Textures;
	irr::s32 TimePerFrame;
	bool Loop;
	irr::s32 WhichMaterials;
	irr::s32 MaterialIndex;
	irr::u32 StartTime;
};

#endif
