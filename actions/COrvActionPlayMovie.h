#ifndef C_ORV_ACTION_PLAY_MOVIE_H_INCLUDED
#define C_ORV_ACTION_PLAY_MOVIE_H_INCLUDED

#include <irrString.h>

#include "actions/COrvNodeTargetAction.h"
#include "actions/COrvSoundUsingAction.h"

class IOrvActionHandler;

//! Plays, pauses or stops a video that the player keeps by file name, and puts a playing video's
//! texture on the target node. The end actions run once, later, when the video has played through
//! while its scene is on screen; the error actions run at once when the video cannot start.
//! Remapping follows the target only, not into the nested lists, which follow clones by themselves.
class COrvActionPlayMovie : public COrvNodeTargetAction, public COrvSoundUsingAction
{
public:
	enum ECOMMAND
	{
		EC_PLAY = 0,
		EC_PAUSE,
		EC_STOP,
		EC_COUNT
	};
	static const irr::c8* const COMMAND_NAMES[];

	COrvActionPlayMovie() = default;
	~COrvActionPlayMovie() override;
	//! The lists are owned: createClone clones them, an assignment could only share them.
	COrvActionPlayMovie& operator=(const COrvActionPlayMovie&) = delete;
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
	//! Nothing without a node, a manager, the player or a file name; pause and stop find no video
	//! that was never started.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	//! "VideoFileName", "Command", and for "Play" also "Looped", "Play at which SceneNode",
	//! "MaterialIndex", "ActionOnVideoEnded", "ActionOnError".
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! Borrowed; may be none.
	IOrvActionHandler* getEndActions() const { return EndActions; }
	IOrvActionHandler* getErrorActions() const { return ErrorActions; }
	//! Grabbed; none clears.
	void setEndActions(IOrvActionHandler* list);
	void setErrorActions(IOrvActionHandler* list);

	irr::core::stringc VideoFileName;
	irr::s32 Command = EC_PLAY;
	bool Looped = false;
	irr::s32 MaterialIndex = 0;

private:
	void play(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager);
	void logMissingMaterial(irr::scene::ISceneNode* node) const;

	IOrvActionHandler* EndActions = nullptr;
	IOrvActionHandler* ErrorActions = nullptr;
};

#endif
