#ifndef C_ORV_VIDEO_STREAM_CONTROL_H_INCLUDED
#define C_ORV_VIDEO_STREAM_CONTROL_H_INCLUDED

#include <irrString.h>

#include "platform/COrvVideoDecoder.h"
#include "player/IVideoStreamControl.h"

namespace irr
{
class ITimer;
namespace video
{
class IVideoDriver;
}
} // namespace irr

//! A video on FFmpeg: decoded ahead on a thread of its own, shown in a texture of the video's size
//! named after the file, with the picture due at the engine's virtual time since play started.
class COrvVideoStreamControl : public IVideoStreamControl
{
public:
	//! Nothing is opened yet. Driver, timer, file system and logger are not grabbed: the device
	//! that owns them outlives every stream the player keeps.
	COrvVideoStreamControl(irr::video::IVideoDriver* driver, irr::ITimer* timer,
	                       irr::io::IFileSystem* fileSystem, irr::ILogger* logger, const irr::c8* fileName);
	~COrvVideoStreamControl() override;

	bool play(bool looped) override;
	bool hasFinished() override;
	void stop() override;
	void pause() override;
	irr::video::ITexture* getTexture() override { return Texture; }
	void update() override;
	const irr::c8* getFileName() const override { return FileName.c_str(); }
	bool hasEverPlayed() const override { return EverPlayed; }

	//! Play time reached, in ms: what the picture shown is due at.
	irr::s64 getPlayTime() const;

private:
	bool open();
	bool createTexture();
	void upload();
	irr::s64 now() const;

	irr::video::IVideoDriver* Driver;
	irr::ITimer* Timer;
	irr::io::IFileSystem* FileSystem;
	irr::ILogger* Logger;
	irr::core::stringc FileName;
	COrvVideoDecoder* Decoder = nullptr;
	irr::video::ITexture* Texture = nullptr;
	SOrvVideoFrame Shown;
	irr::s64 StartTime = 0;
	irr::s64 PausedElapsed = 0;
	bool Paused = false;
	bool Started = false;
	bool Stopped = true;
	bool Looping = true;
	bool EverPlayed = false;
	//! From a start until its first picture is shown.
	bool AwaitingFirstPicture = false;
};

#endif
