#ifndef C_VINDEL_BEHAVIOUR_FACTORY_H_INCLUDED
#define C_VINDEL_BEHAVIOUR_FACTORY_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace gui
{
class ICursorControl;
}
namespace scene
{
class ISceneNode;
class ISceneManager;
class ISceneNodeAnimator;
} // namespace scene
} // namespace irr
class CVindelDeserializer;
class CVindelSerializer;

//! Makes a behaviour with its constructor defaults for the scene being read; the caller drops it.
typedef irr::scene::ISceneNodeAnimator* (*VindelBehaviourCreator)(irr::scene::ISceneManager* sceneManager,
                                                                  irr::gui::ICursorControl* cursorControl);

//! The process-wide table from behaviour type (100 to 118) to creator, filled by the behaviour
//! classes as the player starts, and the framing of behaviour records inside node records.
class CVindelBehaviourFactory
{
public:
	enum
	{
		FIRST_TYPE = 100,
		LAST_TYPE = 118
	};

	//! Installs the creator of a type; none removes it. False for types outside 100 to 118.
	static bool registerBehaviourType(irr::s32 typeId, VindelBehaviourCreator creator);
	//! The creator of a type, or none.
	static VindelBehaviourCreator getCreator(irr::s32 typeId);
	//! A new behaviour, or none for an unknown type; the caller drops it.
	static irr::scene::ISceneNodeAnimator* createBehaviour(irr::s32 typeId,
	                                                       irr::scene::ISceneManager* sceneManager,
	                                                       irr::gui::ICursorControl* cursorControl);

	//! Reads a behaviour chunk's payload (the reader stands behind its header) and appends the
	//! behaviour to node. Without a node, or for an unknown type, the chunk is skipped.
	static void readBehaviourChunk(CVindelDeserializer* reader, irr::scene::ISceneNode* node,
	                               irr::scene::ISceneManager* sceneManager);
	//! Writes one behaviour chunk; false (nothing written) for behaviours without a record.
	static bool writeBehaviourChunk(CVindelSerializer* writer, irr::scene::ISceneNodeAnimator* behaviour);
};

#endif
