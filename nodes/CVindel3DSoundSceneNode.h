#ifndef C_VINDEL_3D_SOUND_SCENE_NODE_H_INCLUDED
#define C_VINDEL_3D_SOUND_SCENE_NODE_H_INCLUDED

#include <ISceneNode.h>
#include <irrString.h>

#include <random>

#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"

class IOrvSound;
class IOrvSoundEngine;

//! The document's sound ("v3ds"): plays a sound file from the node's place in the scene, or flat,
//! looped, once, or again and again after random pauses. The sound starts on the node's first
//! animated frame, so a node of a scene that is not shown stays silent. Draws nothing.
class CVindel3DSoundSceneNode : public irr::scene::ISceneNode,
                                public IVindelSerializationSupport,
                                public IVindelNodeReferenceSupport
{
public:
	enum EPLAY_MODE
	{
		EPM_NOTHING = 0,
		EPM_RANDOM,
		EPM_LOOPING,
		EPM_PLAY_ONCE,
		EPM_COUNT
	};
	//! The "PlayMode" choices in mode order, zero-terminated.
	static const irr::c8* const PLAY_MODE_NAMES[];

	//! The sound engine may be none (the node is then silent); a node read from a document takes
	//! the reader's when it has none.
	CVindel3DSoundSceneNode(IOrvSoundEngine* soundEngine, irr::scene::ISceneNode* parent,
	                        irr::scene::ISceneManager* sceneManager, irr::s32 id,
	                        const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f));
	~CVindel3DSoundSceneNode() override;

	void setSoundEngine(IOrvSoundEngine* soundEngine);
	//! Borrowed; the sound playing now, or none.
	IOrvSound* getCurrentSound() const { return CurrentSound; }
	//! Engine time of the next random start; 0 while none is planned.
	irr::u32 getNextRandomStart() const { return NextRandomStart; }

	irr::core::stringc SoundFileName;
	irr::f32 MinDistance = 100.f;
	//! Not applied while 0 or less.
	irr::f32 MaxDistance = -1.f;
	irr::s32 PlayMode = EPM_LOOPING;
	irr::s32 MaxTimeMsInterval = 5000;
	irr::s32 MinTimeMsInterval = 1000;
	//! 0 to 1.
	irr::f32 Volume = 1.f;
	bool PlayAs2D = false;

	// ISceneNode
	//! The behaviours and children first, then the sound follows the node and starts by its mode.
	void OnAnimate(irr::u32 timeMs) override;
	void render() override {}
	//! Stops the sound first.
	void remove() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	//! Every setting; the copy starts a sound of its own.
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	//! "SoundFileName", "PlayMode", "Volume" (percent), "PlayAs2D", "3DRadius" (3D sounds only),
	//! "MinTimeMsInterval" and "MaxTimeMsInterval" (random mode only).
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

private:
	void animateRandom(irr::u32 timeMs);
	//! Starts the sound paused, applies volume and distances, unpauses; false when none came back.
	bool startSound(bool looped);
	void planRandomStart(irr::u32 timeMs);
	void releaseSound(bool stop);

	irr::core::aabbox3df Box;
	bool UnusedFlag = false;
	IOrvSoundEngine* SoundEngine = nullptr;
	IOrvSound* CurrentSound = nullptr;
	irr::u32 NextRandomStart = 0;
	irr::s32 StartCount = 0;
	std::minstd_rand Random;
};

#endif
