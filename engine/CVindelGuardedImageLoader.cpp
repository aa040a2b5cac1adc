#include "engine/CVindelGuardedImageLoader.h"

#include <IVideoDriver.h>
#include <IReadFile.h>
#include <IImage.h>
#include <ILogger.h>

#include <cstring>

using namespace irr;

namespace
{
//! Larger images are refused: no texture of a document needs more, and a header may ask for any size.
const u32 MAX_SIDE = 16384;
const u64 MAX_PIXELS = 64u * 1024u * 1024u;
const u32 BMP_HEADER_SIZE = 54;
const u32 TGA_HEADER_SIZE = 18;
const u32 TGA_FOOTER_SIZE = 26;

enum EContent
{
	CONTENT_UNKNOWN,
	CONTENT_BMP,
	CONTENT_TGA,
	CONTENT_UNCHECKED,
	CONTENT_PNG,
	CONTENT_JPEG
};

const c8* const UNCHECKED_EXTENSIONS[] = {"pcx", "ppm",  "pgm", "pbm", "psd",  "wal", "lmp",
                                          "rgb", "rgba", "sgi", "int", "inta", "bw"};

u16 u16At(const u8* bytes)
{
	return u16(bytes[0] | (bytes[1] << 8));
}

u32 u32At(const u8* bytes)
{
	return u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24);
}

bool readAt(io::IReadFile* file, long offset, void* target, u32 count)
{
	return offset >= 0 && offset + long(count) <= file->getSize() && file->seek(offset) &&
	       file->read(target, count) == s32(count);
}

core::stringc extensionOf(const io::path& name)
{
	const s32 dot = name.findLast('.');
	if (dot < 0)
		return "";
	core::stringc extension = name.subString(u32(dot + 1), name.size()).c_str();
	extension.make_lower();
	return extension;
}

bool isUncheckedExtension(const core::stringc& extension)
{
	for (const c8* unchecked : UNCHECKED_EXTENSIONS)
		if (extension == unchecked)
			return true;
	return false;
}

bool hasTgaFooter(io::IReadFile* file)
{
	c8 footer[TGA_FOOTER_SIZE];
	return readAt(file, file->getSize() - long(TGA_FOOTER_SIZE), footer, TGA_FOOTER_SIZE) &&
	       std::memcmp(footer + 8, "TRUEVISION-XFILE.", 17) == 0;
}

EContent detectContent(io::IReadFile* file)
{
	u8 magic[4] = {0, 0, 0, 0};
	if (!readAt(file, 0, magic, 4))
		return CONTENT_UNKNOWN;
	if (magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G')
		return CONTENT_PNG;
	if (magic[0] == 0xFF && magic[1] == 0xD8)
		return CONTENT_JPEG;
	if (magic[0] == 'B' && magic[1] == 'M')
		return CONTENT_BMP;
	if (hasTgaFooter(file))
		return CONTENT_TGA;
	const bool pcx = magic[0] == 0x0A && magic[1] <= 5;
	const bool ppm = magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '6';
	const bool psd = std::memcmp(magic, "8BPS", 4) == 0;
	const bool sgi = magic[0] == 0x01 && magic[1] == 0xDA;
	return (pcx || ppm || psd || sgi) ? CONTENT_UNCHECKED : CONTENT_UNKNOWN;
}

bool isSizeAccepted(u64 width, u64 height)
{
	return width >= 1 && height >= 1 && width <= MAX_SIDE && height <= MAX_SIDE &&
	       width * height <= MAX_PIXELS;
}

//! Walks the run-length packets: none may hold more pixels than the image has left, and every
//! packet must lie inside the file.
bool isTgaRunLengthSound(io::IReadFile* file, long offset, u64 pixels, u32 pixelBytes)
{
	const long size = file->getSize();
	u64 done = 0;
	while (done < pixels)
	{
		u8 packet;
		if (!readAt(file, offset, &packet, 1))
			return false;
		const u32 count = (packet & 0x7F) + 1u;
		const u64 bytes = (packet & 0x80) ? pixelBytes : u64(pixelBytes) * count;
		offset += 1;
		if (done + count > pixels || u64(offset) + bytes > u64(size))
			return false;
		offset += long(bytes);
		done += count;
	}
	return true;
}
} // namespace

void CVindelGuardedImageLoader::install(video::IVideoDriver* driver, ILogger* logger)
{
	if (!driver)
		return;
	for (u32 i = 0; i < driver->getImageLoaderCount(); ++i)
		if (dynamic_cast<CVindelGuardedImageLoader*>(driver->getImageLoader(i)))
			return;
	CVindelGuardedImageLoader* guard = new CVindelGuardedImageLoader(driver, logger);
	driver->addExternalImageLoader(guard);
	guard->drop();
}

CVindelGuardedImageLoader::CVindelGuardedImageLoader(video::IVideoDriver* driver, ILogger* logger)
    : Driver(driver), Logger(logger)
{
	if (Logger)
		Logger->grab();
}

CVindelGuardedImageLoader::~CVindelGuardedImageLoader()
{
	if (Logger)
		Logger->drop();
}

bool CVindelGuardedImageLoader::isALoadableFileExtension(const io::path& filename) const
{
	const core::stringc extension = extensionOf(filename);
	if (extension == "bmp" || extension == "tga" || isUncheckedExtension(extension))
		return true;
	// The engine's own name test has its surprises (a name ending in "." passes every loader's),
	// so every name an unchecked decoder would take is claimed here first.
	for (u32 i = 0; i < Driver->getImageLoaderCount(); ++i)
	{
		video::IImageLoader* loader = Driver->getImageLoader(i);
		if (loader != this && isUncheckedLoader(loader) && loader->isALoadableFileExtension(filename))
			return true;
	}
	return false;
}

bool CVindelGuardedImageLoader::isUncheckedLoader(video::IImageLoader* loader)
{
	if (dynamic_cast<CVindelGuardedImageLoader*>(loader))
		return false;
	// The PNG and JPEG decoders are libpng's and libjpeg's, which check their input; the loader
	// that carries the driver extras takes no file at all.
	return !loader->isALoadableFileExtension("probe.png") && !loader->isALoadableFileExtension("probe.jpg") &&
	       (loader->isALoadableFileExtension("probe.bmp") || loader->isALoadableFileExtension("probe.tga") ||
	        loader->isALoadableFileExtension("probe.pcx") || loader->isALoadableFileExtension("probe.ppm") ||
	        loader->isALoadableFileExtension("probe.psd") || loader->isALoadableFileExtension("probe.wal") ||
	        loader->isALoadableFileExtension("probe.lmp") || loader->isALoadableFileExtension("probe.rgb"));
}

bool CVindelGuardedImageLoader::isALoadableFileFormat(io::IReadFile* file) const
{
	if (!file)
		return false;
	const EContent content = detectContent(file);
	return content == CONTENT_BMP || content == CONTENT_TGA || content == CONTENT_UNCHECKED;
}

CVindelGuardedImageLoader::EFormat CVindelGuardedImageLoader::detectFormat(io::IReadFile* file)
{
	switch (detectContent(file))
	{
	case CONTENT_BMP:
		return EF_BMP;
	case CONTENT_TGA:
		return EF_TGA;
	case CONTENT_UNCHECKED:
		return EF_UNCHECKED;
	case CONTENT_PNG:
	case CONTENT_JPEG:
		return EF_OTHER;
	default:
		break;
	}
	// Old TGA files carry no signature at all; the name is all there is.
	const core::stringc extension = extensionOf(file->getFileName());
	if (extension == "bmp")
		return EF_BMP;
	if (extension == "tga")
		return EF_TGA;
	return isUncheckedExtension(extension) ? EF_UNCHECKED : EF_OTHER;
}

video::IImage* CVindelGuardedImageLoader::loadImage(io::IReadFile* file) const
{
	if (!file)
		return nullptr;
	const EContent content = detectContent(file);
	// A PNG or JPEG under another name goes straight to its own decoder, which checks its input;
	// the loaders after this one would first try to read it as the format its name says.
	if (content == CONTENT_PNG || content == CONTENT_JPEG)
	{
		video::IImageLoader* loader = findEngineLoader(content == CONTENT_PNG ? "png" : "jpg");
		file->seek(0);
		return loader ? loader->loadImage(file) : refuse(file, "no decoder for its format");
	}
	const c8* reason = nullptr;
	const c8* extension = nullptr;
	switch (detectFormat(file))
	{
	case EF_BMP:
		reason = checkBmp(file);
		extension = "bmp";
		break;
	case EF_TGA:
		reason = checkTga(file);
		extension = "tga";
		break;
	case EF_UNCHECKED:
		reason = "its format is decoded without checks and not accepted";
		break;
	default:
		// Claimed only by a name that an unchecked decoder would take, with content no checked one
		// recognises.
		reason = "its content is no image format that is checked here";
		break;
	}
	if (reason)
		return refuse(file, reason);
	video::IImageLoader* loader = findEngineLoader(extension);
	if (!loader)
		return refuse(file, "no decoder for its format");
	file->seek(0);
	video::IImage* image = loader->loadImage(file);
	return image ? image : refuse(file, "the decoder gave no image");
}

const c8* CVindelGuardedImageLoader::checkBmp(io::IReadFile* file)
{
	u8 header[BMP_HEADER_SIZE];
	if (!readAt(file, 0, header, BMP_HEADER_SIZE))
		return "the BMP is shorter than its header";
	const u32 dataOffset = u32At(header + 10);
	const s32 width = s32(u32At(header + 18));
	const s32 height = s32(u32At(header + 22));
	const u16 bitsPerPixel = u16At(header + 28);
	const u32 compression = u32At(header + 30);
	const u32 dataSize = u32At(header + 34);
	if (header[0] != 'B' || header[1] != 'M' || u32At(header + 14) < 40)
		return "the BMP header is not one the decoder reads";
	if (width <= 0 || height <= 0 || !isSizeAccepted(u64(width), u64(height)))
		return "the BMP size is empty, negative (top-down) or too large";
	if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
	    bitsPerPixel != 24 && bitsPerPixel != 32)
		return "the BMP has an unknown number of bits per pixel";
	if (compression != 0)
		return "compressed BMPs are not decoded";
	const u64 size = u64(file->getSize());
	if (dataOffset < BMP_HEADER_SIZE || dataOffset > size)
		return "the BMP pixel data starts outside the file";
	// The decoder reads the palette from the bytes between the header and the pixels.
	if (bitsPerPixel <= 8 && (dataOffset - BMP_HEADER_SIZE) / 4 < (1u << bitsPerPixel))
		return "the BMP palette has fewer colours than its pixels can name";
	const u64 rowBytes = ((u64(width) * bitsPerPixel + 7) / 8 + 3) & ~u64(3);
	const u64 needed = rowBytes * u64(height);
	const u64 available = size - dataOffset;
	const u64 declared = dataSize ? (u64(dataSize) + 3) & ~u64(3) : available;
	if (needed > available || declared < needed || declared > available + 3)
		return "the BMP pixel data does not match its size";
	return nullptr;
}

const c8* CVindelGuardedImageLoader::checkTga(io::IReadFile* file)
{
	u8 header[TGA_HEADER_SIZE];
	if (!readAt(file, 0, header, TGA_HEADER_SIZE))
		return "the TGA is shorter than its header";
	const u8 idLength = header[0];
	const u8 colourMapType = header[1];
	const u8 imageType = header[2];
	const u16 colourMapLength = u16At(header + 5);
	const u8 colourMapEntryBits = header[7];
	const u16 width = u16At(header + 12);
	const u16 height = u16At(header + 14);
	const u8 pixelBits = header[16];
	if (imageType != 2 && imageType != 3 && imageType != 10)
		return "colour-mapped and other TGA kinds are not decoded";
	if (colourMapType > 1)
		return "the TGA colour map kind is unknown";
	if (!isSizeAccepted(width, height))
		return "the TGA size is empty or too large";
	const bool grey = imageType == 3;
	if (grey ? pixelBits != 8 : (pixelBits != 16 && pixelBits != 24 && pixelBits != 32))
		return "the TGA has an unknown number of bits per pixel";
	const u32 pixelBytes = pixelBits / 8u;
	const u64 mapBytes = colourMapType ? u64(colourMapLength) * ((colourMapEntryBits + 7u) / 8u) : 0;
	const u64 offset = TGA_HEADER_SIZE + u64(idLength) + mapBytes;
	const u64 pixels = u64(width) * height;
	if (offset > u64(file->getSize()))
		return "the TGA pixel data starts outside the file";
	if (imageType == 10)
		return isTgaRunLengthSound(file, long(offset), pixels, pixelBytes)
		           ? nullptr
		           : "the TGA run-length data does not match its size";
	return offset + pixels * pixelBytes <= u64(file->getSize())
	           ? nullptr
	           : "the TGA pixel data is shorter than its size";
}

video::IImageLoader* CVindelGuardedImageLoader::findEngineLoader(const c8* extension) const
{
	const io::path probe = core::stringc("probe.") + extension;
	for (u32 i = Driver->getImageLoaderCount(); i > 0; --i)
	{
		video::IImageLoader* loader = Driver->getImageLoader(i - 1);
		if (loader != this && !dynamic_cast<const CVindelGuardedImageLoader*>(loader) &&
		    loader->isALoadableFileExtension(probe))
			return loader;
	}
	return nullptr;
}

video::IImage* CVindelGuardedImageLoader::refuse(io::IReadFile* file, const c8* reason) const
{
	if (Logger)
	{
		core::stringc text = "Could not decode the image ";
		text += file->getFileName();
		text += ": ";
		text += reason;
		text += "; a grey pixel stands in for it";
		Logger->log(text.c_str(), ELL_WARNING);
	}
	video::IImage* image = Driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(1, 1));
	if (image)
		image->setPixel(0, 0, video::SColor(0xFF808080));
	return image;
}
