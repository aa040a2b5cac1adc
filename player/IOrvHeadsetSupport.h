#ifndef I_ORV_HEADSET_SUPPORT_H_INCLUDED
#define I_ORV_HEADSET_SUPPORT_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>

namespace irr
{
class IrrlichtDevice;
struct SIrrlichtCreationParameters;
namespace scene { class ISceneManager; }
}

//! The head-mounted display mode: detection, device parameters, per-eye rendering.
class IOrvHeadsetSupport : public virtual irr::IReferenceCounted
{
public:
	//! Looks for a headset; may ask the user. True when one was found.
	virtual bool detect() = 0;
	//! Whether the user chose to end start-up during detection.
	virtual bool isQuitRequested() const = 0;
	virtual void adjustDeviceParameters(irr::SIrrlichtCreationParameters& params) = 0;
	//! Sets up rendering on the device; false when the hardware cannot do it.
	virtual bool initRendering(irr::IrrlichtDevice* device) = 0;
	//! Draws the scene once per eye and presents it through the distortion.
	virtual void render(irr::scene::ISceneManager* sceneManager) = 0;
	virtual void toggleDistortion() = 0;
	virtual void setPlayerHeight(irr::f32 scale) = 0;
};

#endif
