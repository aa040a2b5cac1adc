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

//! Stands in front of the engine's own decoders of the simple image formats, which trust the sizes
//! in a file's header: image bytes come from documents, and a header that promises more than the
//! file holds must not crash the player. BMP and TGA files whose headers agree with their bytes go
//! on to the engine's decoder; every other file of those formats, and the formats without such a
//! check here (PCX, PPM, PSD, WAL, LMP, SGI), gets a one-pixel grey image and a log line instead.
//! PNG and JPEG are left to the engine's libpng and libjpeg decoders, which check for themselves.
//!
//! The driver tries the loader added last first and moves on to the next one when a loader gives
//! no image, so the guard has to answer every file it claims.
class CVindelGuardedImageLoader : public irr::video::IImageLoader
{
public:
	//! Puts the guard in front of the driver's loaders, once per driver; the driver owns it. The
	//! logger (grabbed) receives the refusals and may be none.
	static void install(irr::video::IVideoDriver* driver, irr::ILogger* logger);

	~CVindelGuardedImageLoader() override;

	bool isALoadableFileExtension(const irr::io::path& filename) const override;
	bool isALoadableFileFormat(irr::io::IReadFile* file) const override;
	irr::video::IImage* loadImage(irr::io::IReadFile* file) const override;

	enum EFormat
	{
		EF_OTHER,
		EF_BMP,
		EF_TGA,
		//! Formats the engine decodes without checks and the guard does not check either.
		EF_UNCHECKED
	};

	//! The guarded format of a file, from its content and then from its name.
	static EFormat detectFormat(irr::io::IReadFile* file);
	//! Null when the file can be given to the engine's decoder, otherwise why it cannot.
	static const irr::c8* checkBmp(irr::io::IReadFile* file);
	static const irr::c8* checkTga(irr::io::IReadFile* file);

private:
	CVindelGuardedImageLoader(irr::video::IVideoDriver* driver, irr::ILogger* logger);
	//! True for the engine's decoders that trust their input (all but PNG and JPEG).
	static bool isUncheckedLoader(irr::video::IImageLoader* loader);
	//! Borrowed; the engine's decoder of the format, found by the extension it takes.
	irr::video::IImageLoader* findEngineLoader(const irr::c8* extension) const;
	irr::video::IImage* refuse(irr::io::IReadFile* file, const irr::c8* reason) const;

	//! Not grabbed: the driver owns this loader.
	irr::video::IVideoDriver* Driver;
	irr::ILogger* Logger;
};

#endif
