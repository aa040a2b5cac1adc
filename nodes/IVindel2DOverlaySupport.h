#ifndef I_VINDEL_2D_OVERLAY_SUPPORT_H_INCLUDED
#define I_VINDEL_2D_OVERLAY_SUPPORT_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace video
{
class ITexture;
}
} // namespace irr

//! What actions change on the 2D nodes ("v2do", "v2dm") without knowing their classes.
class IVindel2DOverlaySupport
{
public:
	virtual ~IVindel2DOverlaySupport() {}
	//! Replaces the text; a null text is ignored. Shown from the next drawing on.
	virtual void setText(const irr::c8* text) = 0;
	//! Grabs the new picture and drops the old one; none removes it.
	virtual void setImage(irr::video::ITexture* texture) = 0;
};

#endif
