#ifndef I_NETWORK_SUPPORT_H_INCLUDED
#define I_NETWORK_SUPPORT_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>

//! Told when an HTTP request finishes.
class INetworkRequestCallback
{
public:
	virtual ~INetworkRequestCallback() {}
	//! data may be none; length is its byte count.
	virtual void onRequestFinished(irr::s32 id, const irr::c8* data, irr::s32 length) = 0;
};

//! HTTP GET requests made for scripts, driven once per frame.
class INetworkSupport : public virtual irr::IReferenceCounted
{
public:
	//! Starts a request at the next update; returns its id (the first is 1).
	virtual irr::s32 doRequest(const irr::c8* url, INetworkRequestCallback* callback) = 0;
	virtual void cancelRequest(irr::s32 id) = 0;
	//! Advances the transfers and delivers the finished ones to their callbacks.
	virtual void update() = 0;
};

#endif
