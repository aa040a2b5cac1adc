/*
 * Copies the back buffer into a new image through OpenGL, or takes the driver's screenshot when
 * the driver is not OpenGL.
 */
#include "player/BackBufferCapture.h"

#include <irrlicht.h>
#include <GL/gl.h>

using namespace irr;

namespace
{
video::IImage* readOpenGLBackBuffer(video::IVideoDriver* driver)
{
	const core::dimension2du size = driver->getScreenSize();
	if (size.Width == 0 || size.Height == 0)
		return nullptr;
	video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, size);
	if (!image)
		return nullptr;
	const u32 pitch = image->getPitch();
	u8* pixels = static_cast<u8*>(image->lock());
	core::array<u8> row(pitch);
	row.set_used(pitch);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadBuffer(GL_BACK);
	// GL_BGRA bytes match A8R8G8B8 as a little-endian machine stores it, so no channels need
	// swapping.
	glReadPixels(0, 0, GLsizei(size.Width), GLsizei(size.Height), GL_BGRA, GL_UNSIGNED_BYTE, pixels);
	// OpenGL rows run bottom-up; images top-down.
	for (u32 y = 0; y < size.Height / 2; ++y)
	{
		// Rows swap in pairs through the spare row: with a height of 5, 0 and 4 then 1 and 3
		// change places, and 2 stays.
		u8* top = pixels + y * pitch;
		u8* bottom = pixels + (size.Height - 1 - y) * pitch;
		memcpy(row.pointer(), top, pitch);
		memcpy(top, bottom, pitch);
		memcpy(bottom, row.pointer(), pitch);
	}
	// Alpha is byte 3 of a pixel; what drawing left there would otherwise make the copy partly
	// transparent.
	for (u32 i = 0; i < size.Width * size.Height; ++i)
		pixels[i * 4 + 3] = 0xFF;
	image->unlock();
	return image;
}
} // namespace

video::IImage* createBackBufferImage(video::IVideoDriver* driver)
{
	if (!driver)
		return nullptr;
	if (driver->getDriverType() == video::EDT_OPENGL)
		return readOpenGLBackBuffer(driver);
	// The software renderers draw into a memory image, which is what their screenshot returns.
	return driver->createScreenShot();
}
