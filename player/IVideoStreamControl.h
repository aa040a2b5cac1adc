#ifndef I_VIDEO_STREAM_CONTROL_H_INCLUDED
#define I_VIDEO_STREAM_CONTROL_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>

namespace irr
{
namespace video
{
class ITexture;
}
} // namespace irr

//! A video decoding into a texture, timed by the engine's virtual clock. Created stopped; the file
//! is opened by the first play.
class IVideoStreamControl : public virtual irr::IReferenceCounted
{
public:
	//! Starts from the beginning, resumes a paused video where it was, or goes on playing; false
	//! (one log line) when the file cannot be opened or decoded.
	virtual bool play(bool looped) = 0;
	//! True once a video that does not loop has played to its end, and while stopped (also before
	//! the first play). A finished video keeps showing its last frame.
	virtual bool hasFinished() = 0;
	//! Back to the beginning; the texture stays.
	virtual void stop() = 0;
	//! Holds the frame shown.
	virtual void pause() = 0;
	//! Borrowed; none until the video was opened once.
	virtual irr::video::ITexture* getTexture() = 0;
	//! Puts the frame due now into the texture; the player calls it once a frame.
	virtual void update() = 0;
	virtual const irr::c8* getFileName() const = 0;
	//! True once a play has succeeded: only such a video can play to its end.
	virtual bool hasEverPlayed() const = 0;
};

#endif
