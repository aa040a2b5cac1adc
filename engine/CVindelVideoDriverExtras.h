#ifndef C_VINDEL_VIDEO_DRIVER_EXTRAS_H_INCLUDED
#define C_VINDEL_VIDEO_DRIVER_EXTRAS_H_INCLUDED

#include <IImageLoader.h>

namespace irr
{
namespace video
{
class IVideoDriver;
}
} // namespace irr
class IVideoStreamControl;
class IVindelVideoStreamFactory;

//! What this system adds to a video driver: the 2D screen-scaling switch, the sky box switch, the
//! scene-wide fog switch and the video stream factory. One object per driver, reached by get().
//! The driver owns it: it is registered as one of the driver's image loaders (one that loads
//! nothing), so it goes with its driver and a later driver never sees its switches.
class CVindelVideoDriverExtras : public irr::video::IImageLoader
{
public:
	//! Borrowed; the driver's extras, made on first use. None for a null driver.
	static CVindelVideoDriverExtras* get(irr::video::IVideoDriver* driver);

	//! While on, text laid out in viewport coordinates is meant to land in screen coordinates; only a
	//! driver that scales 2D images by it acts on it, which the OpenGL and software drivers do not.
	//! Off at start.
	void setScale2DToScreen(bool on) { Scale2DToScreen = on; }
	bool getScale2DToScreen() const { return Scale2DToScreen; }

	//! While set, sky boxes draw nothing. Off at start.
	void setSkyBoxDisabled(bool disabled) { SkyBoxDisabled = disabled; }
	bool isSkyBoxDisabled() const { return SkyBoxDisabled; }

	//! The scene-wide fog switch. Off leaves fog out of every material drawn in the 3D passes; on lets
	//! each material's own fog flag decide. Applied through the driver's override material, so it
	//! takes effect at the next material set. On at start.
	void setSceneFogEnabled(bool enabled);
	bool isSceneFogEnabled() const { return SceneFogEnabled; }

	//! Grabbed while installed; none removes it.
	void setVideoStreamFactory(IVindelVideoStreamFactory* factory);
	//! A new stream for the file (the caller drops it), or none without a factory or when the
	//! factory cannot open it.
	IVideoStreamControl* createVideoStreamControl(const irr::c8* fileName);

	// The image loader side only carries the object; it recognises no file.
	bool isALoadableFileExtension(const irr::io::path& filename) const override { return false; }
	bool isALoadableFileFormat(irr::io::IReadFile* file) const override { return false; }
	irr::video::IImage* loadImage(irr::io::IReadFile* file) const override { return nullptr; }

private:
	explicit CVindelVideoDriverExtras(irr::video::IVideoDriver* driver);
	~CVindelVideoDriverExtras() override;

	//! Not grabbed: the driver owns this object.
	irr::video::IVideoDriver* Driver;
	bool Scale2DToScreen;
	bool SkyBoxDisabled;
	bool SceneFogEnabled;
	IVindelVideoStreamFactory* StreamFactory;
};

#endif
