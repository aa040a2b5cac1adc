#ifndef C_VINDEL_GUARDED_IMAGE_LOADER_H_INCLUDED
#define C_VINDEL_GUARDED_IMAGE_LOADER_H_INCLUDED

#include <IImageLoader.h>

namespace irr
{
class ILogger;
namespace video
{
class IVideoDriver;
}
} // namespace irr

//! Decides for every image the driver loads, embedded or on disk, which of the engine's decoders
//! reads it. Image bytes come from documents, and most of the engine's decoders trust the sizes in
//! a file's header, so a header that promises more than the file holds must not reach them.
//!
//! The format is found from the content, and from the name only for TGA files, which carry no
//! signature. PNG, JPEG, BMP and TGA files whose headers agree with their bytes and whose size is
//! within the limits go to the engine's decoder of that format; every other file (the formats
//! decoded without checks, PCX, PPM, PSD, WAL, LMP and SGI, content of no known format, and files
//! a decoder fails on) gets a one-pixel grey image and a log line instead.
//!
//! The driver asks the loader added last first and moves on to the others whenever a loader gives
//! no image, and the engine's name test lets several decoders take a name ending in ".". So the
//! guard claims every file and answers every one itself: no engine decoder is asked after it.
class CVindelGuardedImageLoader : public irr::video::IImageLoader
{
public:
	//! Puts the guard in front of the driver's loaders, once per driver; the driver owns it. The
	//! logger (grabbed) receives the refusals and may be none.
	static void install(irr::video::IVideoDriver* driver, irr::ILogger* logger);

	~CVindelGuardedImageLoader() override;

	//! Every name and every file: see the class comment.
	bool isALoadableFileExtension(const irr::io::path& filename) const override { return true; }
	bool isALoadableFileFormat(irr::io::IReadFile* file) const override { return file != nullptr; }
	//! The decoder's image, or a grey pixel with a log line; none only when no image can be made.
	irr::video::IImage* loadImage(irr::io::IReadFile* file) const override;

	enum EFormat
	{
		EF_OTHER,
		EF_BMP,
		EF_TGA,
		//! Formats the engine decodes without checks and the guard does not check either.
		EF_UNCHECKED,
		EF_PNG,
		EF_JPEG
	};

	//! The image of the engine's decoder that the guard chooses for the file, or none, with why in
	//! reason. The caller drops the image.
	static irr::video::IImage* createImage(irr::video::IVideoDriver* driver, irr::io::IReadFile* file,
	                                       const irr::c8*& reason);
	//! The format of a file, from its content and then from its name.
	static EFormat detectFormat(irr::io::IReadFile* file);
	//! Null when the file can be given to the engine's decoder of its format, otherwise why it cannot.
	static const irr::c8* checkImage(irr::io::IReadFile* file, EFormat format);
	static const irr::c8* checkBmp(irr::io::IReadFile* file);
	static const irr::c8* checkTga(irr::io::IReadFile* file);
	static const irr::c8* checkPng(irr::io::IReadFile* file);
	static const irr::c8* checkJpeg(irr::io::IReadFile* file);

private:
	CVindelGuardedImageLoader(irr::video::IVideoDriver* driver, irr::ILogger* logger);
	//! Borrowed; the engine's decoder of the format, found by the extension it takes.
	static irr::video::IImageLoader* findEngineLoader(irr::video::IVideoDriver* driver, EFormat format);
	irr::video::IImage* refuse(irr::io::IReadFile* file, const irr::c8* reason) const;
	//! A copy of a JPEG file with end markers after its bytes, or none, with why in reason, when it
	//! cannot be read or fails checkJpeg's checks; the caller drops it.
	static irr::io::IReadFile* createCheckedJpeg(irr::io::IReadFile* file, const irr::c8*& reason);

	//! Not grabbed: the driver owns this loader.
	irr::video::IVideoDriver* Driver;
	irr::ILogger* Logger;
};

#endif
