#ifndef I_VINDEL_ACTIVE_CAMERA_SUPPORT_H_INCLUDED
#define I_VINDEL_ACTIVE_CAMERA_SUPPORT_H_INCLUDED

//! Camera nodes of documents implement this: the flag marks the camera a scene starts with.
class IVindelActiveCameraSupport
{
public:
	virtual ~IVindelActiveCameraSupport() {}
	virtual bool isActive() const = 0;
};

#endif
