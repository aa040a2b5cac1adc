/*
 * Swaps texture layer 0 of a node's materials as time passes. animateNode asks getTextureIndexAt
 * for the slot that belongs to the given time and sets that texture; no frame counter is kept, so
 * the picture depends just on the time, the start and the settings. The start is the scene's own
 * until restart stores a virtual time. The list holds one reference per texture, taken in
 * addTexture and given back in clearTextures, and attributes, records and clones fill it through
 * that same pair.
 */
#include "behaviours/CVindelAnimatorAnimateTextures.h"

#include <IAttributes.h>
#include <ISceneNode.h>
#include <ITexture.h>

#include "actions/OrvActionAttributes.h"
#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

const c8* const CVindelAnimatorAnimateTextures::MATERIAL_CHOICE_NAMES[] = {
    "Change all materials of node", "Change material with index", nullptr};

namespace
{
const s32 DEFAULT_TIME_PER_FRAME = 200;
//! The smallest record a texture reference takes: its length field.
const u32 TEXTURE_REFERENCE_BYTES = 4;

// These names are used for both writing and reading, so renaming one makes documents saved under
// the old name lose that setting.
const c8* const TIME_ATTRIBUTE = "TimePerFrame";
const c8* const WHICH_ATTRIBUTE = "Change which material";
const c8* const INDEX_ATTRIBUTE = "Material Index to change";
const c8* const TEXTURE_ATTRIBUTE = "Texture";
} // namespace

scene::ISceneNodeAnimator* CVindelAnimatorAnimateTextures::create(scene::ISceneManager* sceneManager,
                                                                  gui::ICursorControl* cursorControl)
{
	return new CVindelAnimatorAnimateTextures(sceneManager);
}

CVindelAnimatorAnimateTextures::CVindelAnimatorAnimateTextures(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), TimePerFrame(DEFAULT_TIME_PER_FRAME), Loop(true),
      WhichMaterials(EM_WITH_INDEX), MaterialIndex(0), StartTime(0)
{
}

CVindelAnimatorAnimateTextures::~CVindelAnimatorAnimateTextures()
{
	clearTextures();
}

void CVindelAnimatorAnimateTextures::addTexture(video::ITexture* texture)
{
	if (texture)
		texture->grab();
	Textures.push_back(texture);
}

void CVindelAnimatorAnimateTextures::clearTextures()
{
	for (u32 i = 0; i < Textures.size(); ++i)
		if (Textures[i])
			Textures[i]->drop();
	Textures.clear();
}

u32 CVindelAnimatorAnimateTextures::getStart() const
{
	// Zero stands for "not restarted". The scene's start is then asked for on each call instead of
	// being stored, and without a context the count begins at 0.
	if (StartTime != 0)
		return StartTime;
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	return context ? context->getSceneStartTime() : 0;
}

s32 CVindelAnimatorAnimateTextures::getTextureIndexAt(u32 timeMs) const
{
	// Signed 64-bit, so that count * TimePerFrame cannot overflow and the comparisons with a
	// negative elapsed time stay signed.
	const s64 count = Textures.size();
	if (count == 0)
		return -1;
	// Signed: a time before the start shows the first texture, not one from a wrapped count.
	const s64 elapsed = s32(timeMs - getStart());
	// Three textures at 200 ms end at 600: from then on index 2 stays. With Loop, 500 ms gives 500
	// / 200 = 2 and 700 ms gives 3 % 3 = 0.
	if (!Loop && elapsed >= count * s64(TimePerFrame))
		return s32(count - 1);
	// Must come before the division, which a TimePerFrame of 0 would break.
	if (TimePerFrame < 1 || elapsed < 0)
		return 0;
	return s32((elapsed / TimePerFrame) % count);
}

void CVindelAnimatorAnimateTextures::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (!node || Textures.empty())
		return;
	// The list is not empty here, so the index is never -1. The texture itself may be null, which
	// leaves the layer without one for that frame.
	video::ITexture* texture = Textures[getTextureIndexAt(timeMs)];
	if (WhichMaterials == EM_WITH_INDEX)
	{
		// The index comes from documents and may be negative or beyond this node's materials; then
		// nothing changes. The sign is tested first because the cast would turn -1 into a huge
		// number.
		if (MaterialIndex >= 0 && u32(MaterialIndex) < node->getMaterialCount())
			node->getMaterial(u32(MaterialIndex)).setTexture(0, texture);
		return;
	}
	if (WhichMaterials != EM_ALL)
		return;
	for (u32 i = 0; i < node->getMaterialCount(); ++i)
		node->getMaterial(i).setTexture(0, texture);
}

void CVindelAnimatorAnimateTextures::restart()
{
	StartTime = CVindelAnimatorFlyStraight::getVirtualTime(SceneManager);
}

scene::ISceneNodeAnimator* CVindelAnimatorAnimateTextures::createClone(scene::ISceneNode* node,
                                                                       scene::ISceneManager* newManager)
{
	CVindelAnimatorAnimateTextures* clone =
	    new CVindelAnimatorAnimateTextures(newManager ? newManager : SceneManager);
	// addTexture takes a reference for the clone, so either animator can be destroyed first.
	for (u32 i = 0; i < Textures.size(); ++i)
		clone->addTexture(Textures[i]);
	clone->TimePerFrame = TimePerFrame;
	clone->Loop = Loop;
	clone->WhichMaterials = WhichMaterials;
	clone->MaterialIndex = MaterialIndex;
	// Copied so that a clone made after a restart shows the same texture as its source at the same
	// time.
	clone->StartTime = StartTime;
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorAnimateTextures::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_ANIMATE_TEXTURES);
}

void CVindelAnimatorAnimateTextures::serializeAttributes(io::IAttributes* out,
                                                         io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	out->addInt(TIME_ATTRIBUTE, TimePerFrame);
	addOrvChoiceAttribute(out, WHICH_ATTRIBUTE, WhichMaterials, MATERIAL_CHOICE_NAMES);
	if (WhichMaterials == EM_WITH_INDEX)
		out->addInt(INDEX_ATTRIBUTE, MaterialIndex);
	for (u32 i = 0; i < Textures.size(); ++i)
		out->addTexture(TEXTURE_ATTRIBUTE, Textures[i]);
	// The empty one is where the editing tool adds the next texture.
	out->addTexture(TEXTURE_ATTRIBUTE, nullptr);
}

void CVindelAnimatorAnimateTextures::deserializeAttributes(io::IAttributes* in,
                                                           io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	if (in->existsAttribute(TIME_ATTRIBUTE))
		TimePerFrame = in->getAttributeAsInt(TIME_ATTRIBUTE);
	WhichMaterials = readOrvChoiceAttribute(in, WHICH_ATTRIBUTE, MATERIAL_CHOICE_NAMES, WhichMaterials);
	if (in->existsAttribute(INDEX_ATTRIBUTE))
		MaterialIndex = in->getAttributeAsInt(INDEX_ATTRIBUTE);
	// Without a texture attribute the current list stays. With nothing but empty ones the code
	// goes on and the list ends up empty.
	if (!in->existsAttribute(TEXTURE_ATTRIBUTE))
		return;
	core::array<video::ITexture*> read;
	for (u32 i = 0; i < in->getAttributeCount(); ++i)
	{
		// All textures share one attribute name, so they are found by walking the indices. The
		// stringc makes this compare characters rather than pointers.
		if (core::stringc(in->getAttributeName(s32(i))) != TEXTURE_ATTRIBUTE)
			continue;
		video::ITexture* texture = in->getAttributeAsTexture(s32(i));
		if (texture)
		{
			texture->grab();
			read.push_back(texture);
		}
	}
	// Grabbed before the old ones go: the same texture may be in both lists.
	clearTextures();
	for (u32 i = 0; i < read.size(); ++i)
	{
		// addTexture takes the list's own reference, then the temporary one from the loop above is
		// given back.
		addTexture(read[i]);
		read[i]->drop();
	}
}

void CVindelAnimatorAnimateTextures::writeRecord(CVindelSerializer* writer)
{
	// readRecord reads these fields in exactly this order; a change here needs the same change
	// there.
	writer->writeS32(WhichMaterials);
	writer->writeS32(TimePerFrame);
	writer->writeS32(MaterialIndex);
	writer->writeBool(Loop);
	writer->writeU32(Textures.size());
	for (u32 i = 0; i < Textures.size(); ++i)
		writer->writeTexture(Textures[i]);
}

void CVindelAnimatorAnimateTextures::readRecord(CVindelDeserializer* reader)
{
	// A reused animator lets go of its old textures first, so a record whose count is refused
	// leaves it with none, though its other settings are already read.
	clearTextures();
	WhichMaterials = reader->readS32();
	TimePerFrame = reader->readS32();
	MaterialIndex = reader->readS32();
	Loop = reader->readBool();
	const u32 count = reader->readU32();
	// A count the chunk cannot hold (above 2^31 it reads as negative) marks it broken.
	if (!reader->checkCount(s32(count), TEXTURE_REFERENCE_BYTES))
		return;
	for (u32 i = 0; i < count; ++i)
		addTexture(reader->readTexture());
}
