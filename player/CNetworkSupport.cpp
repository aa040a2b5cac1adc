#include "player/CNetworkSupport.h"

#include <curl/curl.h>

#include "player/CCurlNetworkConnection.h"

namespace irr
{
namespace net
{

CNetworkSupport::CNetworkSupport() : CurlReady(curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK), LastId(0) {}

CNetworkSupport::~CNetworkSupport()
{
	for (u32 i = 0; i < Connections.size(); ++i)
		Connections[i]->drop();
	Connections.clear();
	if (CurlReady)
		curl_global_cleanup();
}

s32 CNetworkSupport::doRequest(const c8* url, INetworkRequestCallback* callback)
{
	++LastId;
	Connections.push_back(new CCurlNetworkConnection(LastId, url, callback));
	return LastId;
}

void CNetworkSupport::cancelRequest(s32 id)
{
	const s32 index = findConnection(id);
	if (index < 0)
		return;
	Connections[u32(index)]->drop();
	Connections.erase(u32(index));
}

void CNetworkSupport::update()
{
	// Callbacks run script, which may start or cancel requests: a finished connection leaves the
	// array before its callback runs, the walk resumes after its id, and requests started during
	// this pass wait for the next one.
	const s32 lastIdOfPass = LastId;
	u32 i = 0;
	while (i < Connections.size() && Connections[i]->getId() <= lastIdOfPass)
	{
		CCurlNetworkConnection* connection = Connections[i];
		connection->advance();
		if (!connection->isDone())
		{
			++i;
			continue;
		}
		Connections.erase(i);
		connection->notifyCallback();
		const s32 finishedId = connection->getId();
		connection->drop();
		i = findFirstConnectionAfter(finishedId);
	}
}

s32 CNetworkSupport::findConnection(s32 id) const
{
	for (u32 i = 0; i < Connections.size(); ++i)
		if (Connections[i]->getId() == id)
			return s32(i);
	return -1;
}

u32 CNetworkSupport::findFirstConnectionAfter(s32 id) const
{
	u32 i = 0;
	while (i < Connections.size() && Connections[i]->getId() <= id)
		++i;
	return i;
}

} // namespace net
} // namespace irr
