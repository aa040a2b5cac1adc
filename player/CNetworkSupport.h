#ifndef C_NETWORK_SUPPORT_H_INCLUDED
#define C_NETWORK_SUPPORT_H_INCLUDED

#include <irrArray.h>

#include "player/INetworkSupport.h"

namespace irr
{
namespace net
{

class CCurlNetworkConnection;

//! The HTTP requests of scripts on libcurl's multi interface, advanced once per frame on the
//! main thread without waiting. Finished requests are delivered in the order they were made.
class CNetworkSupport : public INetworkSupport
{
public:
	//! Starts libcurl's global state.
	CNetworkSupport();
	//! Releases every connection without telling its callback, then ends libcurl's global state.
	~CNetworkSupport() override;

	s32 doRequest(const c8* url, INetworkRequestCallback* callback) override;
	//! Unknown ids, also of requests already delivered, do nothing.
	void cancelRequest(s32 id) override;
	void update() override;

	//! Number of requests not yet delivered or cancelled.
	u32 getOpenRequestCount() const { return Connections.size(); }

private:
	s32 findConnection(s32 id) const;
	u32 findFirstConnectionAfter(s32 id) const;

	bool CurlReady;
	s32 LastId;
	//! In the order the requests were made, so ids increase along the array.
	core::array<CCurlNetworkConnection*> Connections;
};

} // namespace net
} // namespace irr

#endif
