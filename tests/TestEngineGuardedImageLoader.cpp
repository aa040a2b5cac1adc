#include <gtest/gtest.h>

#include <irrlicht.h>
#include <string>
#include <vector>

#include "engine/CVindelGuardedImageLoader.h"
#include "fuzz/CVindelSampleDocuments.h"

using namespace irr;

namespace
{
void putU32(std::vector<u8>& bytes, u32 offset, u32 value)
{
	for (u32 i = 0; i < 4; ++i)
		bytes[offset + i] = u8(value >> (8 * i));
}

std::vector<u8> tga(u8 imageType, u16 width, u16 height, u8 bits, const std::vector<u8>& pixels)
{
	std::vector<u8> bytes(18, 0);
	bytes[2] = imageType;
	bytes[12] = u8(width);
	bytes[13] = u8(width >> 8);
	bytes[14] = u8(height);
	bytes[15] = u8(height >> 8);
	bytes[16] = bits;
	bytes.insert(bytes.end(), pixels.begin(), pixels.end());
	return bytes;
}

//! Stands for the engine's decoders that take every name ending in "." and any content, behind the
//! guard as they are: it counts the files it is asked to decode.
class CDotNameDecoder : public video::IImageLoader
{
public:
	explicit CDotNameDecoder(video::IVideoDriver* driver) : Driver(driver) {}
	bool isALoadableFileExtension(const io::path& name) const override
	{
		return name.size() && name[name.size() - 1] == '.';
	}
	bool isALoadableFileFormat(io::IReadFile*) const override { return true; }
	video::IImage* loadImage(io::IReadFile*) const override
	{
		++Calls;
		return Driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(7, 7));
	}
	mutable u32 Calls = 0;

private:
	video::IVideoDriver* Driver;
};

class EngineGuardedImageLoader : public ::testing::Test, public IEventReceiver
{
protected:
	void SetUp() override
	{
		SIrrlichtCreationParameters parameters;
		parameters.DriverType = video::EDT_NULL;
		parameters.EventReceiver = this;
		Device = createDeviceEx(parameters);
		ASSERT_NE(Device, nullptr);
		Driver = Device->getVideoDriver();
		Behind = new CDotNameDecoder(Driver);
		Driver->addExternalImageLoader(Behind);
		Behind->drop();
		CVindelGuardedImageLoader::install(Driver, Device->getLogger());
		CVindelGuardedImageLoader::install(Driver, Device->getLogger());
	}
	void TearDown() override
	{
		// Whatever the guard decides, no decoder behind it is asked on its own.
		EXPECT_EQ(Behind->Calls, 0u);
		Device->drop();
	}

	bool OnEvent(const SEvent& event) override
	{
		if (event.EventType == EET_LOG_TEXT_EVENT && event.LogEvent.Level == ELL_WARNING)
			Warnings.push_back(event.LogEvent.Text);
		return event.EventType == EET_LOG_TEXT_EVENT;
	}

	//! The size of the image the driver decodes from the bytes under the name, or 0 x 0.
	core::dimension2du decode(const char* name, std::vector<u8> bytes)
	{
		io::IReadFile* file =
		    Device->getFileSystem()->createMemoryReadFile(bytes.data(), s32(bytes.size()), name);
		video::IImage* image = Driver->createImageFromFile(file);
		file->drop();
		if (!image)
			return core::dimension2du(0, 0);
		const core::dimension2du size = image->getDimension();
		image->drop();
		return size;
	}

	IrrlichtDevice* Device = nullptr;
	video::IVideoDriver* Driver = nullptr;
	CDotNameDecoder* Behind = nullptr;
	std::vector<std::string> Warnings;
};
} // namespace

TEST_F(EngineGuardedImageLoader, SoundFilesReachTheEnginesDecoders)
{
	EXPECT_EQ(decode("wall.bmp", CVindelSampleDocuments::createBmp(5, 3)), core::dimension2du(5, 3));
	// The name does not decide: a BMP without the extension is found by its content.
	EXPECT_EQ(decode("#embedded:wall", CVindelSampleDocuments::createBmp(4, 4)), core::dimension2du(4, 4));
	EXPECT_EQ(decode("rgb.tga", tga(2, 2, 2, 24, std::vector<u8>(12, 0x40))), core::dimension2du(2, 2));
	// Run-length: one run of three pixels and one raw pixel.
	EXPECT_EQ(decode("rle.tga", tga(10, 2, 2, 24, {0x82, 1, 2, 3, 0x00, 4, 5, 6})), core::dimension2du(2, 2));
	// A JPEG whose data ends early, with or without its end marker, is filled in by its decoder.
	std::vector<u8> jpeg = CVindelSampleDocuments::createJpegHeader(16, 8);
	EXPECT_EQ(decode("grey.jpg", jpeg), core::dimension2du(16, 8));
	jpeg.resize(jpeg.size() - 2);
	EXPECT_EQ(decode("cut.jpg", jpeg), core::dimension2du(16, 8));
	EXPECT_TRUE(Warnings.empty()) << Warnings.front();
}

TEST_F(EngineGuardedImageLoader, HeadersThatPromiseMoreThanTheFileGetAGreyPixel)
{
	std::vector<u8> shortData = CVindelSampleDocuments::createBmp(64, 64);
	shortData.resize(200);
	std::vector<u8> noPalette = CVindelSampleDocuments::createBmp(4, 4);
	noPalette[28] = 8;
	std::vector<u8> hugeDeclared = CVindelSampleDocuments::createBmp(4, 4);
	putU32(hugeDeclared, 34, 0xFFFFFFF0u);
	std::vector<u8> topDown = CVindelSampleDocuments::createBmp(4, 4);
	putU32(topDown, 22, u32(-4));
	// The engine's JPEG decoder reads on past the end of its bytes: after a frame header that
	// nothing follows, and after skipping a segment longer than the file.
	std::vector<u8> frameOnly = CVindelSampleDocuments::createJpegHeader(16, 8);
	frameOnly.resize(84);
	std::vector<u8> longComment = CVindelSampleDocuments::createJpegHeader(16, 8);
	longComment.insert(longComment.begin() + 2, {0xFF, 0xFE, 0xFE, 0xFE});
	const struct
	{
		const char* name;
		std::vector<u8> bytes;
	} cases[] = {{"short.bmp", shortData},
	             {"palette.bmp", noPalette},
	             {"declared.bmp", hugeDeclared},
	             {"topdown.bmp", topDown},
	             {"short.tga", tga(2, 64, 64, 32, std::vector<u8>(10, 0))},
	             {"overrun.tga", tga(10, 2, 2, 24, {0xFF, 1, 2, 3})},
	             {"mapped.tga", tga(1, 2, 2, 8, std::vector<u8>(4, 0))},
	             {"header.tga", std::vector<u8>(10, 0)},
	             {"picture.pcx", {0x0A, 5, 1, 8, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
	             {"photo.psd", {'8', 'B', 'P', 'S', 0, 1}},
	             // The engine lets every one of its decoders take a name that ends in a dot.
	             {"#embedded:wal.", std::vector<u8>(102, 0x41)},
	             // A PNG its decoder fails on goes to no other decoder.
	             {"#embedded:png.", CVindelSampleDocuments::createPngHeader(2, 2, 8, 6, 60)},
	             // Sizes are refused before a decoder allocates for them.
	             {"wide.png", CVindelSampleDocuments::createPngHeader(100000, 100000, 8, 6, 60)},
	             {"many.png", CVindelSampleDocuments::createPngHeader(16384, 16384, 1, 0, 60)},
	             {"deflated.png", CVindelSampleDocuments::createPngHeader(4000, 4000, 8, 6, 60)},
	             {"depth.png", CVindelSampleDocuments::createPngHeader(2, 2, 7, 6, 60)},
	             {"kind.png", CVindelSampleDocuments::createPngHeader(2, 2, 8, 5, 60)},
	             {"wide.jpg", CVindelSampleDocuments::createJpegHeader(65535, 65535)},
	             // Its decoder counts the bytes of a row in 16 bits.
	             {"row.jpg", CVindelSampleDocuments::createJpegHeader(30000, 8)},
	             {"empty.jpg", CVindelSampleDocuments::createJpegHeader(64, 0)},
	             {"frameless.jpg", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 1, 2, 3}},
	             {"frame-only.jpg", frameOnly},
	             {"comment.jpg", longComment},
	             {"notes.png", {'n', 'o', 't', 'e', 's'}}};
	for (const auto& c : cases)
	{
		Warnings.clear();
		EXPECT_EQ(decode(c.name, c.bytes), core::dimension2du(1, 1)) << c.name;
		ASSERT_EQ(Warnings.size(), 1u) << c.name;
		EXPECT_NE(Warnings[0].find(c.name), std::string::npos) << Warnings[0];
	}
}

TEST_F(EngineGuardedImageLoader, PngAndJpegFilesAreDecodedByTheirFormatsDecoderWhateverTheirName)
{
	video::IImage* image = Driver->createImage(video::ECF_R8G8B8, core::dimension2du(3, 2));
	image->fill(video::SColor(0xFF102030));
	for (const c8* format : {"x.png", "x.jpg"})
	{
		SCOPED_TRACE(format);
		std::vector<u8> buffer(8192);
		io::IWriteFile* out =
		    Device->getFileSystem()->createMemoryWriteFile(buffer.data(), s32(buffer.size()), format);
		ASSERT_TRUE(Driver->writeImageToFile(image, out));
		buffer.resize(size_t(out->getPos()));
		out->drop();
		for (const c8* name : {"texture.tga", "texture.bmp", "#embedded:texture."})
			EXPECT_EQ(decode(name, buffer), core::dimension2du(3, 2)) << name;
	}
	image->drop();
	EXPECT_TRUE(Warnings.empty()) << Warnings.front();
}
