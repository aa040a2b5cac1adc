/*
 * Plays one video by matching a clock to decoded pictures. play() opens the decoder and texture on
 * first use and sets StartTime; update() then asks the decoder for the picture due at now() -
 * StartTime and copies it into the texture. Pausing stores the elapsed time and resuming moves
 * StartTime, so no running counter is kept. The sound track is started, paused and flushed
 * alongside, but the pictures follow the timer, not the sound.
 */
#include "platform/COrvVideoStreamControl.h"

#include <ILogger.h>
#include <ITimer.h>
#include <IVideoDriver.h>

#include <cstring>

#include "platform/COrvVideoSoundTrack.h"

using namespace irr;

COrvVideoStreamControl::COrvVideoStreamControl(video::IVideoDriver* driver, ITimer* timer,
                                               io::IFileSystem* fileSystem, ILogger* logger,
                                               const c8* fileName)
    : Driver(driver), Timer(timer), FileSystem(fileSystem), Logger(logger), FileName(fileName ? fileName : "")
{
}

COrvVideoStreamControl::~COrvVideoStreamControl()
{
	delete Decoder;
	if (Texture)
		Texture->drop();
}

// Without a timer the clock stands at 0, and update() then waits for the picture due.
s64 COrvVideoStreamControl::now() const
{
	return Timer ? s64(Timer->getTime()) : 0;
}

s64 COrvVideoStreamControl::getPlayTime() const
{
	if (Stopped || !Started)
		return 0;
	return Paused ? PausedElapsed : now() - StartTime;
}

bool COrvVideoStreamControl::open()
{
	if (Decoder)
		return true;
	if (!Driver || FileName.size() == 0)
		return false;
	const core::dimension2du limit = Driver->getMaxTextureSize();
	// The smallest of the three limits holds, so a picture that decodes also fits the driver's
	// textures.
	const u32 maxSide = core::min_(COrvVideoDecoder::MAX_SIDE, core::min_(limit.Width, limit.Height));
	Decoder = COrvVideoDecoder::open(FileName.c_str(), FileSystem, Logger, maxSide);
	if (!Decoder)
		return false;
	if (createTexture())
		return true;
	// A decoder without a texture is not kept, so the next play() tries both again.
	delete Decoder;
	Decoder = nullptr;
	return false;
}

bool COrvVideoStreamControl::createTexture()
{
	const core::dimension2du size(Decoder->getWidth(), Decoder->getHeight());
	if (Texture && Texture->getOriginalSize() == size)
		return true;
	// A finished stream's texture may still be on a material (materials hold no reference), so a
	// new stream of the same file draws into it rather than leaving it behind.
	video::ITexture* texture = Driver->findTexture(FileName);
	if (!texture || texture->getOriginalSize() != size)
	{
		// Mip maps would not follow the pictures written later, so they are switched off for this
		// one texture and the driver's setting is put back.
		const bool mipMaps = Driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		Driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		texture = Driver->addTexture(size, FileName, video::ECF_A8R8G8B8);
		Driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	}
	if (!texture)
	{
		if (Logger)
			Logger->log("Video-Player: could not make the texture of video", FileName.c_str(), ELL_ERROR);
		return false;
	}
	// Grabbed before the old one is dropped, so the count cannot reach zero in between if both are
	// the same texture.
	texture->grab();
	if (Texture)
		Texture->drop();
	Texture = texture;
	return true;
}

bool COrvVideoStreamControl::play(bool looped)
{
	Looping = looped;
	if (!open())
		return false;
	Decoder->setLooping(looped);
	// A stream already running goes on undisturbed; only its looping changes.
	if (Started && !Paused && !Stopped)
		return true;
	// Paused after 5000 ms and resumed at clock 12000, StartTime becomes 7000, so the play time
	// goes on from 5000.
	if (Paused && !Stopped)
		StartTime = now() - PausedElapsed;
	else
	{
		// A stream stopped after it played begins again from its first picture.
		if (Started || Shown.Pixels.size())
			Decoder->restart();
		AwaitingFirstPicture = true;
		StartTime = now();
	}
	Paused = false;
	Started = true;
	Stopped = false;
	EverPlayed = true;
	if (COrvVideoSoundTrack* track = Decoder->getSoundTrack())
		track->play();
	update();
	return true;
}

bool COrvVideoStreamControl::hasFinished()
{
	if (Stopped || !Started || !Decoder)
		return true;
	// While the length is still unknown (-1), neither comparison below can report the end.
	const s64 duration = Decoder->getDurationMs();
	// Tested before Looping, so a looped stream paused past its first pass counts as finished.
	if (Paused)
		return duration >= 0 && PausedElapsed >= duration;
	if (Looping)
		return false;
	return duration >= 0 && now() - StartTime >= duration;
}

void COrvVideoStreamControl::stop()
{
	// Passing false also clears the track's playing state, so samples queued after the stop stay
	// silent until play().
	if (Decoder && Decoder->getSoundTrack())
		Decoder->getSoundTrack()->flush(false);
	if (Decoder)
		Decoder->restart();
	StartTime = 0;
	PausedElapsed = 0;
	Paused = false;
	Started = false;
	Stopped = true;
}

void COrvVideoStreamControl::pause()
{
	if (!Decoder || !Started || Paused || Stopped)
		return;
	// Must be taken before Paused is set, as getPlayTime() returns this value from then on.
	PausedElapsed = now() - StartTime;
	Paused = true;
	if (COrvVideoSoundTrack* track = Decoder->getSoundTrack())
		track->pause();
}

void COrvVideoStreamControl::update()
{
	if (!Decoder || !Texture || Paused || Stopped)
		return;
	if (COrvVideoSoundTrack* track = Decoder->getSoundTrack())
		track->update();
	// A clock stepped by hand (a stopped timer) shows exactly the picture due; a running one never
	// holds the frame for the decoder, except for the first picture after a start.
	const bool wait = !Timer || Timer->isStopped() || AwaitingFirstPicture;
	// False leaves Shown and the texture as they are, so the last picture stays visible.
	if (!Decoder->takeFrameDue(now() - StartTime, Shown, wait))
		return;
	AwaitingFirstPicture = false;
	upload();
}

void COrvVideoStreamControl::upload()
{
	const u32 width = Decoder->getWidth();
	const u32 height = Decoder->getHeight();
	// Guards the copy below against reading past the end of a frame with too few bytes.
	if (Shown.Pixels.size() < size_t(width) * height * 4)
		return;
	u8* target = static_cast<u8*>(Texture->lock(video::ETLM_WRITE_ONLY));
	if (!target)
		return;
	const core::dimension2du size = Texture->getSize();
	const u32 pitch = Texture->getPitch();
	const video::ECOLOR_FORMAT format = Texture->getColorFormat();
	const u32 rows = core::min_(height, size.Height);
	const u32 columns = core::min_(width, size.Width);
	for (u32 y = 0; y < rows; ++y)
	{
		// Source rows are packed, while the texture's rows are pitch bytes apart and may carry
		// padding, so each row is addressed by itself.
		const u8* source = Shown.Pixels.data() + size_t(y) * width * 4;
		u8* row = target + size_t(y) * pitch;
		if (format == video::ECF_A8R8G8B8)
		{
			std::memcpy(row, source, size_t(columns) * 4);
			continue;
		}
		// The software driver keeps 16-bit textures.
		u16* pixels = reinterpret_cast<u16*>(row);
		for (u32 x = 0; x < columns; ++x)
		{
			u32 argb;
			// Copied rather than cast, as the byte buffer promises no u32 alignment. On a
			// little-endian machine the BGRA bytes read as one A8R8G8B8 value.
			std::memcpy(&argb, source + size_t(x) * 4, 4);
			pixels[x] =
			    format == video::ECF_R5G6B5 ? video::A8R8G8B8toR5G6B5(argb) : video::A8R8G8B8toA1R5G5B5(argb);
		}
	}
	Texture->unlock();
}
