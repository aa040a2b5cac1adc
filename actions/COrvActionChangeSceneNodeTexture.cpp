/*
 * Replaces the picture a scene node shows when the action runs: 2D nodes receive the texture as
 * their image, other nodes get it on the first layer of one or all materials. The action owns one
 * reference to its texture, and assignment, both load paths and setTexture go through the same
 * grab and drop logic to keep that count right. The mode decides whether a material index is
 * saved, so it comes before the index in the record.
 */
#include "actions/COrvActionChangeSceneNodeTexture.h"

#include <IAttributes.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ITexture.h>

#include "actions/OrvActionAttributes.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/IVindel2DOverlaySupport.h"

using namespace irr;

const c8* const COrvActionChangeSceneNodeTexture::TEXTURE_MODE_NAMES[] = {
    "Change all textures", "Change material with index", nullptr};

namespace
{
//! The 2D nodes show the texture as their picture, whatever the mode says.
IVindel2DOverlaySupport* getPictureNode(scene::ISceneNode* node)
{
	// The type id is checked first, so another node that happens to implement the overlay
	// interface is still treated through its materials.
	const u32 type = u32(node->getType());
	if (type != EVNT_2D_OVERLAY && type != EVNT_2D_MOBILE_INPUT)
		return nullptr;
	return dynamic_cast<IVindel2DOverlaySupport*>(node);
}
} // namespace

void COrvActionChangeSceneNodeTexture::setImage(scene::ISceneNode* node, video::ITexture* texture)
{
	if (IVindel2DOverlaySupport* picture = node ? getPictureNode(node) : nullptr)
		picture->setImage(texture);
}

COrvActionChangeSceneNodeTexture::~COrvActionChangeSceneNodeTexture()
{
	if (Texture)
		Texture->drop();
}

s32 COrvActionChangeSceneNodeTexture::getType() const
{
	return EOAT_CHANGE_SCENE_NODE_TEXTURE;
}

IOrvAction* COrvActionChangeSceneNodeTexture::createClone()
{
	return createAssignedClone(*this);
}

COrvActionChangeSceneNodeTexture&
COrvActionChangeSceneNodeTexture::operator=(const COrvActionChangeSceneNodeTexture& other)
{
	COrvNodeTargetAction::operator=(other);
	TextureMode = other.TextureMode;
	MaterialIndex = other.MaterialIndex;
	// Going through setTexture gives this action a reference of its own, so both actions can drop
	// theirs on destruction. It also makes self-assignment harmless.
	setTexture(other.Texture);
	return *this;
}

void COrvActionChangeSceneNodeTexture::setTexture(video::ITexture* texture)
{
	// Setting the texture already held must not change its reference count.
	if (texture == Texture)
		return;
	// The new texture is grabbed before the old one is dropped, so it stays alive even if
	// releasing the old one would have taken its last reference.
	if (texture)
		texture->grab();
	if (Texture)
		Texture->drop();
	Texture = texture;
}

void COrvActionChangeSceneNodeTexture::execute(scene::ISceneNode* currentNode,
                                               scene::ISceneManager* sceneManager)
{
	scene::ISceneNode* node = resolveTarget(currentNode, sceneManager);
	if (!node)
		return;
	// For a picture node neither TextureMode nor MaterialIndex matters.
	if (IVindel2DOverlaySupport* picture = getPictureNode(node))
		picture->setImage(Texture);
	else
		setMaterialTextures(node);
}

void COrvActionChangeSceneNodeTexture::setMaterialTextures(scene::ISceneNode* node) const
{
	const u32 count = node->getMaterialCount();
	// A null Texture is passed on too and clears the first layer. In index mode the sign is tested
	// before the cast, and with 3 materials the indices 0 to 2 take effect while -1 or 3 change
	// nothing. Unknown modes do nothing.
	if (TextureMode == TEXTURE_ALL_MATERIALS)
	{
		for (u32 i = 0; i < count; ++i)
			node->getMaterial(i).setTexture(0, Texture);
	}
	else if (TextureMode == TEXTURE_MATERIAL_WITH_INDEX && MaterialIndex >= 0 && u32(MaterialIndex) < count)
	{
		node->getMaterial(u32(MaterialIndex)).setTexture(0, Texture);
	}
}

void COrvActionChangeSceneNodeTexture::serializeAttributes(io::IAttributes* out,
                                                           scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	addOrvChoiceAttribute(out, "Change which texture", TextureMode, TEXTURE_MODE_NAMES);
	Target.serializeAttribute(out, TARGET_ATTRIBUTE, sceneManager);
	out->addTexture("Texture", Texture);
	// The index is saved in index mode only; reading accepts it whenever it is present.
	if (TextureMode == TEXTURE_MATERIAL_WITH_INDEX)
		out->addInt("Material Index", MaterialIndex);
}

void COrvActionChangeSceneNodeTexture::deserializeAttributes(io::IAttributes* in,
                                                             scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	TextureMode = readOrvChoiceAttribute(in, "Change which texture", TEXTURE_MODE_NAMES, TextureMode);
	Target.deserializeAttribute(in, TARGET_ATTRIBUTE, sceneManager);
	// An attribute that is present but yields no texture clears the current one, while a missing
	// attribute keeps it.
	if (in->existsAttribute("Texture"))
		setTexture(in->getAttributeAsTexture("Texture"));
	if (in->existsAttribute("Material Index"))
		MaterialIndex = in->getAttributeAsInt("Material Index");
}

void COrvActionChangeSceneNodeTexture::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(TextureMode);
	Target.writeRecord(writer);
	writer->writeTexture(Texture);
	if (TextureMode == TEXTURE_MATERIAL_WITH_INDEX)
		writer->writeS32(MaterialIndex);
	// A closing value that readRecord consumes and ignores; it is written in both modes, after the
	// optional index.
	writer->writeS32(0);
}

void COrvActionChangeSceneNodeTexture::readRecord(CVindelDeserializer* reader)
{
	TextureMode = reader->readS32();
	Target.readRecord(reader);
	// A name that resolves to no texture leaves none.
	setTexture(reader->readTexture());
	// Depends on the mode read above: taking an index that was not written would use up the
	// closing value instead.
	if (TextureMode == TEXTURE_MATERIAL_WITH_INDEX)
		MaterialIndex = reader->readS32();
	reader->readS32();
}
