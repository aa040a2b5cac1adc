/*
 * Stands in front of the engine's image decoders and lets them see a file only after its header
 * has been checked against its size. The format is told from the content first and from the name
 * only when the content says nothing. Each check returns null for acceptance or the reason for
 * refusal. createImage passes that reason to its caller, while loadImage logs it and returns a
 * grey pixel. JPEGs take a path of their own, through a padded copy in memory.
 */
#include "engine/CVindelGuardedImageLoader.h"

#include <IVideoDriver.h>
#include <IReadFile.h>
#include <IImage.h>
#include <ILogger.h>

#include <cstring>

#include "engine/CVindelMemoryReadFile.h"

using namespace irr;

namespace
{
//! Larger images are refused: no texture of a document needs more, and a header may ask for any size.
const u32 MAX_SIDE = 16384;
// Limits the area as well as the sides: 16384 x 4096 is exactly 67108864 pixels and passes, 16384
// x 16384 is four times that and is refused.
const u64 MAX_PIXELS = 64u * 1024u * 1024u;
// The 14-byte file header and the 40-byte info header after it.
const u32 BMP_HEADER_SIZE = 54;
const u32 TGA_HEADER_SIZE = 18;
const u32 TGA_FOOTER_SIZE = 26;
//! Signature, then the IHDR chunk's length, type and fields.
const u32 PNG_HEADER_SIZE = 33;
//! Deflate turns one byte into at most 1032: rows a PNG of this size cannot hold are refused
//! before its decoder allocates them.
const u64 DEFLATE_MAX_RATIO = 1032;
//! The engine's JPEG decoder keeps the bytes of a row in 16 bits, at up to 4 bytes a pixel.
const u32 JPEG_MAX_ROW_BYTES = 0xFFFF;
// A width of 16383 makes 65532 bytes and passes; 16384 makes 65536 and is refused, although
// MAX_SIDE allows it.
const u32 JPEG_MAX_BYTES_PER_PIXEL = 4;
//! The engine's JPEG decoder tells libjpeg that more bytes follow when none do, and libjpeg then
//! reads past them. It gets a copy that ends in end markers: libjpeg stops at the first, and reads
//! a table at most 129 bytes beyond its segment.
const u32 JPEG_END_MARKER_BYTES = 1024;
const c8* const JPEG_UNREADABLE = "the JPEG could not be read";

// What the bytes alone reveal. CONTENT_UNKNOWN is the one result that makes detectFormat look at
// the file's name.
enum EContent
{
	CONTENT_UNKNOWN,
	CONTENT_BMP,
	CONTENT_TGA,
	CONTENT_UNCHECKED,
	CONTENT_PNG,
	CONTENT_JPEG
};

// Extensions of formats that are recognised only to be refused with a fitting reason.
const c8* const UNCHECKED_EXTENSIONS[] = {"pcx", "ppm",  "pgm", "pbm", "psd",  "wal", "lmp",
                                          "rgb", "rgba", "sgi", "int", "inta", "bw"};

// Builds the value byte by byte, so neither the host's byte order nor the alignment of the pointer
// matters.
u16 u16At(const u8* bytes)
{
	return u16(bytes[0] | (bytes[1] << 8));
}

// Each byte is widened before the shift; as a signed int, a byte of 0x80 or more shifted by 24
// would overflow.
u32 u32At(const u8* bytes)
{
	return u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24);
}

// PNG and JPEG store the high byte first: 00 00 01 00 is 256 here, but 65536 to u32At.
u32 u32BigEndianAt(const u8* bytes)
{
	return (u32(bytes[0]) << 24) | (u32(bytes[1]) << 16) | (u32(bytes[2]) << 8) | u32(bytes[3]);
}

u16 u16BigEndianAt(const u8* bytes)
{
	return u16((bytes[0] << 8) | bytes[1]);
}

// Reads exactly count bytes or fails. The range is tested before the seek, so a negative offset,
// as hasTgaFooter makes for a file under 26 bytes, is refused. It moves the file's position.
bool readAt(io::IReadFile* file, long offset, void* target, u32 count)
{
	return offset >= 0 && offset + long(count) <= file->getSize() && file->seek(offset) &&
	       file->read(target, count) == s32(count);
}

// The lower-case text after the last dot, so "Shot.TGA" gives "tga"; empty when there is no dot.
// subString cuts the length to what is left.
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

// The footer begins with two 4-byte offsets, so the signature starts at byte 8. Its 17 characters
// include the final full stop.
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
	// Tested before the weaker signatures below, because a TGA begins with its id length and
	// colour map type: an id of 10 bytes would look like a PCX.
	if (hasTgaFooter(file))
		return CONTENT_TGA;
	const bool pcx = magic[0] == 0x0A && magic[1] <= 5;
	const bool ppm = magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '6';
	const bool psd = std::memcmp(magic, "8BPS", 4) == 0;
	const bool sgi = magic[0] == 0x01 && magic[1] == 0xDA;
	return (pcx || ppm || psd || sgi) ? CONTENT_UNCHECKED : CONTENT_UNKNOWN;
}

// The sides are tested before they are multiplied, and in 64 bits, so the product cannot wrap
// around to a small number.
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
		// The low seven bits hold the count minus one and the top bit marks a repeated pixel. With
		// 3-byte pixels, 0x83 is four pixels from 3 bytes, while 0x03 is four pixels from 12.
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

// The frame headers lie in C0 to CF, but C4 (Huffman tables), C8 (reserved) and CC (arithmetic
// coding conditions) in that range are not frames.
bool isJpegFrameMarker(u8 marker)
{
	return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// segment points at the length field: two bytes of length, one of precision, then height before
// width, then the component count. That makes 8 bytes the least it can be.
const c8* checkJpegFrame(const u8* segment, u32 length)
{
	if (length < 8)
		return "the JPEG frame header is cut short";
	const u32 height = u16BigEndianAt(segment + 3);
	const u32 width = u16BigEndianAt(segment + 5);
	if (!isSizeAccepted(width, height))
		return "the JPEG size is empty or too large";
	if (width * JPEG_MAX_BYTES_PER_PIXEL > JPEG_MAX_ROW_BYTES)
		return "the JPEG is wider than its decoder reads";
	return nullptr;
}

//! Walks the markers after the start marker as the decoder does: anything up to a marker (the
//! coded data of a scan included) and the fill bytes before it are skipped, and so are segments.
const c8* checkJpegMarkers(const u8* bytes, u32 size)
{
	bool frameSeen = false;
	// Skips the start marker FF D8, which detectContent has already seen in a file treated as a
	// JPEG.
	u32 offset = 2;
	while (offset < size)
	{
		if (bytes[offset++] != 0xFF)
			continue;
		while (offset < size && bytes[offset] == 0xFF)
			++offset;
		// The end marker, or running out of bytes, ends the walk without an error of its own;
		// frameSeen then decides.
		if (offset >= size || bytes[offset] == 0xD9)
			break;
		const u8 marker = bytes[offset++];
		// These have no length field: 00 follows an FF that is plain coded data, 01 and D0 to D8
		// are markers that stand alone.
		if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
			continue;
		if (size - offset < 2)
			return "the JPEG ends inside a segment";
		// The length counts its own two bytes. Hence the minimum of 2, and adding it to offset
		// lands just behind the segment.
		const u32 length = u16BigEndianAt(bytes + offset);
		// The engine's decoder skips segments without looking where its bytes end.
		if (length < 2 || length > size - offset)
			return "the JPEG has a segment that runs past its end";
		if (isJpegFrameMarker(marker))
		{
			// Repeated frame headers are checked too, since a small first one could be followed by
			// a larger one.
			if (const c8* reason = checkJpegFrame(bytes + offset, length))
				return reason;
			frameSeen = true;
		}
		else if (marker == 0xDA && !frameSeen)
			break;
		offset += length;
	}
	// A scan that starts before a frame header breaks out of the loop with frameSeen still false,
	// and is refused here.
	return frameSeen ? nullptr : "the JPEG has no frame header before its image data";
}
} // namespace

// Adds the loader to a driver once; a further call finds it in the list and does nothing. The
// driver grabs what it is given, so the reference from new is dropped.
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

// The driver is kept without a grab: it holds this loader, and a grab in return would keep both
// alive.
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
		return EF_PNG;
	case CONTENT_JPEG:
		return EF_JPEG;
	default:
		break;
	}
	// Old TGA files carry no signature at all; the name is all there is.
	const core::stringc extension = extensionOf(file->getFileName());
	// A wrong name gains nothing: a file called .bmp without the BMP signature still fails in
	// checkBmp, and a .png or .jpg name without matching content ends as EF_OTHER.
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
	const c8* reason = nullptr;
	video::IImage* image = createImage(Driver, file, reason);
	return image ? image : refuse(file, reason);
}

video::IImage* CVindelGuardedImageLoader::createImage(video::IVideoDriver* driver, io::IReadFile* file,
                                                      const c8*& reason)
{
	const EFormat format = detectFormat(file);
	// A JPEG is checked in the copy its decoder reads, so that its bytes are read once.
	io::IReadFile* source = format == EF_JPEG ? createCheckedJpeg(file, reason) : file;
	// For a JPEG the reason is already set by createCheckedJpeg and must not be overwritten.
	if (format != EF_JPEG)
		reason = checkImage(file, format);
	// Nothing to drop here: with a reason set, source is either the caller's file or null.
	if (reason)
		return nullptr;
	video::IImageLoader* loader = findEngineLoader(driver, format);
	if (!loader)
	{
		if (source != file)
			source->drop();
		reason = "no decoder for its format";
		return nullptr;
	}
	// The checks leave the position behind their last read, while the decoder starts reading where
	// the file stands.
	source->seek(0);
	video::IImage* image = loader->loadImage(source);
	if (source != file)
		source->drop();
	if (!image)
		reason = "its decoder could not read it";
	return image;
}

// Returns a new file that the caller drops, or null with the reason set.
io::IReadFile* CVindelGuardedImageLoader::createCheckedJpeg(io::IReadFile* file, const c8*& reason)
{
	core::array<u8> bytes;
	const u32 size = u32(file->getSize());
	bytes.set_used(size + JPEG_END_MARKER_BYTES);
	// Only the first size bytes are checked; the tail is not filled yet.
	reason = readAt(file, 0, bytes.pointer(), size) ? checkJpegMarkers(bytes.const_pointer(), size)
	                                                : JPEG_UNREADABLE;
	if (reason)
		return nullptr;
	// Fills the tail with FF D9 pairs. Its length is even, so 512 whole markers fit whether size
	// is odd or even.
	for (u32 i = size; i + 1 < bytes.size(); i += 2)
	{
		bytes[i] = 0xFF;
		bytes[i + 1] = 0xD9;
	}
	return new CVindelMemoryReadFile(bytes, file->getFileName());
}

// A format without a case is refused. createImage does not come here with a JPEG, because it
// checks the copy instead.
const c8* CVindelGuardedImageLoader::checkImage(io::IReadFile* file, EFormat format)
{
	switch (format)
	{
	case EF_BMP:
		return checkBmp(file);
	case EF_TGA:
		return checkTga(file);
	case EF_PNG:
		return checkPng(file);
	case EF_JPEG:
		return checkJpeg(file);
	case EF_UNCHECKED:
		return "its format is decoded without checks and not accepted";
	default:
		return "its content is no image format the player decodes";
	}
}

const c8* CVindelGuardedImageLoader::checkBmp(io::IReadFile* file)
{
	u8 header[BMP_HEADER_SIZE];
	if (!readAt(file, 0, header, BMP_HEADER_SIZE))
		return "the BMP is shorter than its header";
	const u32 dataOffset = u32At(header + 10);
	// Read as signed, because a negative height marks a top-down image. Both sides are tested for
	// that before the cast to u64, which would turn a negative value into a huge one.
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
	// Both bounds guard unsigned subtractions further down, which would wrap. For the palette, 8
	// bits per pixel need 256 entries of 4 bytes, so the pixels cannot start before byte 54 + 1024
	// = 1078.
	if (dataOffset < BMP_HEADER_SIZE || dataOffset > size)
		return "the BMP pixel data starts outside the file";
	// The decoder reads the palette from the bytes between the header and the pixels.
	if (bitsPerPixel <= 8 && (dataOffset - BMP_HEADER_SIZE) / 4 < (1u << bitsPerPixel))
		return "the BMP palette has fewer colours than its pixels can name";
	// Rows are rounded up to whole bytes, then to a multiple of four: 5 pixels of 24 bits are 15
	// bytes and take 16.
	const u64 rowBytes = ((u64(width) * bitsPerPixel + 7) / 8 + 3) & ~u64(3);
	const u64 needed = rowBytes * u64(height);
	const u64 available = size - dataOffset;
	// A stored size of 0 means everything up to the end of the file. Any other is rounded up to a
	// multiple of four, which may pass the end by up to 3 bytes: 10 stored and 10 available gives
	// 12, within 13.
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
	// The accepted kinds are 2 (true colour), 3 (grey) and 10 (run-length true colour).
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
	// A colour map may be present even when the pixels do not use it, and has to be skipped.
	// Entries take whole bytes: 256 entries of 15 bits are 512 bytes.
	const u64 mapBytes = colourMapType ? u64(colourMapLength) * ((colourMapEntryBits + 7u) / 8u) : 0;
	const u64 offset = TGA_HEADER_SIZE + u64(idLength) + mapBytes;
	const u64 pixels = u64(width) * height;
	if (offset > u64(file->getSize()))
		return "the TGA pixel data starts outside the file";
	// The length of packed data does not follow from the image size, so the packets have to be
	// walked.
	if (imageType == 10)
		return isTgaRunLengthSound(file, long(offset), pixels, pixelBytes)
		           ? nullptr
		           : "the TGA run-length data does not match its size";
	return offset + pixels * pixelBytes <= u64(file->getSize())
	           ? nullptr
	           : "the TGA pixel data is shorter than its size";
}

const c8* CVindelGuardedImageLoader::checkPng(io::IReadFile* file)
{
	u8 header[PNG_HEADER_SIZE];
	if (!readAt(file, 0, header, PNG_HEADER_SIZE))
		return "the PNG is shorter than its header";
	// The chunk length, 13 with its high byte first, followed by the type. The hex escape ends
	// before the I, which is no hex digit.
	if (std::memcmp(header + 8, "\0\0\0\x0dIHDR", 8) != 0)
		return "the PNG does not begin with its header chunk";
	const u32 width = u32BigEndianAt(header + 16);
	const u32 height = u32BigEndianAt(header + 20);
	const u8 bitDepth = header[24];
	const u8 colourType = header[25];
	// Samples per pixel; a palette image (3) stores a single index, like grey (0).
	u32 channels = 0;
	switch (colourType)
	{
	case 0:
	case 3:
		channels = 1;
		break;
	case 2:
		channels = 3;
		break;
	case 4:
		channels = 2;
		break;
	case 6:
		channels = 4;
		break;
	default:
		return "the PNG colour type is unknown";
	}
	if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)
		return "the PNG has an unknown bit depth";
	if (!isSizeAccepted(width, height))
		return "the PNG size is empty or too large";
	// Each row is one filter byte and its pixels, packed.
	const u64 rowBytes = 1 + (u64(width) * channels * bitDepth + 7) / 8;
	// 1000 x 1000 pixels of 8-bit RGBA unpack to 4001 x 1000 = 4001000 bytes, so a file under 3876
	// bytes is refused.
	if (rowBytes * height > DEFLATE_MAX_RATIO * (u64(file->getSize()) + 1))
		return "the PNG is too short for its size";
	return nullptr;
}

// Needs no end markers behind the bytes, because checkJpegMarkers stops at the size it is given.
const c8* CVindelGuardedImageLoader::checkJpeg(io::IReadFile* file)
{
	core::array<u8> bytes;
	bytes.set_used(u32(file->getSize()));
	if (!readAt(file, 0, bytes.pointer(), bytes.size()))
		return JPEG_UNREADABLE;
	return checkJpegMarkers(bytes.const_pointer(), bytes.size());
}

video::IImageLoader* CVindelGuardedImageLoader::findEngineLoader(video::IVideoDriver* driver, EFormat format)
{
	// Indexed by the value of EFormat, so the order here must follow that enum. A null entry is a
	// format that gets no decoder.
	const c8* const probes[] = {nullptr, "probe.bmp", "probe.tga", nullptr, "probe.png", "probe.jpg"};
	const c8* probe = u32(format) < sizeof(probes) / sizeof(probes[0]) ? probes[format] : nullptr;
	if (!probe)
		return nullptr;
	// Goes from the newest loader to the oldest and passes over this class, which would otherwise
	// call itself without end.
	for (u32 i = driver->getImageLoaderCount(); i > 0; --i)
	{
		video::IImageLoader* loader = driver->getImageLoader(i - 1);
		if (!dynamic_cast<const CVindelGuardedImageLoader*>(loader) &&
		    loader->isALoadableFileExtension(probe))
			return loader;
	}
	return nullptr;
}

// Gives the driver an image even on refusal: after a null it would go on to offer the same file to
// its other loaders, which do none of these checks.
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
	// One opaque mid-grey pixel. If even this cannot be created, the result is null.
	video::IImage* image = Driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(1, 1));
	if (image)
		image->setPixel(0, 0, video::SColor(0xFF808080));
	return image;
}
