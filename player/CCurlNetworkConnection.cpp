/*
 * Runs one transfer in steps on the caller's thread. The constructor sets up both handles,
 * advance() lets libcurl move what it can and pass bytes to receiveData(), and finish() records
 * the result and frees the handles. A null Multi marks a transfer that is over, while the received
 * bytes stay for notifyCallback().
 */
#include "player/CCurlNetworkConnection.h"

#include <curl/curl.h>

#include "player/INetworkSupport.h"

namespace irr
{
namespace net
{

namespace
{
//! Scripts may fetch web resources, never local files or other protocols.
const c8* const ALLOWED_PROTOCOLS = "http,https";
} // namespace

CCurlNetworkConnection::CCurlNetworkConnection(s32 id, const c8* url, INetworkRequestCallback* callback)
    : Id(id), Done(false), Result(CURLE_OK), Easy(nullptr), Multi(nullptr), Callback(callback)
{
	CURL* easy = curl_easy_init();
	CURLM* multi = easy ? curl_multi_init() : nullptr;
	Easy = easy;
	Multi = multi;
	// The chain stops at the first failure, a missing handle included, and the request is then
	// done before its first step.
	const bool configured =
	    multi && curl_easy_setopt(easy, CURLOPT_URL, url ? url : "") == CURLE_OK &&
	    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS) == CURLE_OK &&
	    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CCurlNetworkConnection::receiveData) == CURLE_OK &&
	    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK &&
	    curl_multi_add_handle(multi, easy) == CURLM_OK;
	if (!configured)
		finish(CURLE_FAILED_INIT);
}

CCurlNetworkConnection::~CCurlNetworkConnection()
{
	releaseHandles();
}

size_t CCurlNetworkConnection::receiveData(char* data, size_t size, size_t count, void* connection)
{
	// A body can arrive in several pieces, so each is appended; returning a smaller count would
	// make libcurl abort the transfer.
	static_cast<CCurlNetworkConnection*>(connection)->Data.append(data, size * count);
	return size * count;
}

void CCurlNetworkConnection::advance()
{
	if (!Multi)
		return;
	long timeout = 0;
	curl_multi_timeout(Multi, &timeout);
	int running = 0;
	CURLMcode code;
	do
		code = curl_multi_perform(Multi, &running);
	while (code == CURLM_CALL_MULTI_PERFORM);
	if (code == CURLM_OK && running > 0)
		return;
	s32 result = code == CURLM_OK ? CURLE_OK : CURLE_FAILED_INIT;
	int left = 0;
	// The message belongs to the multi handle, so its result is copied out before finish() frees
	// that handle.
	while (CURLMsg* message = curl_multi_info_read(Multi, &left))
		if (message->msg == CURLMSG_DONE)
			result = message->data.result;
	finish(result);
}

void CCurlNetworkConnection::finish(s32 result)
{
	Result = result;
	Done = true;
	releaseHandles();
}

void CCurlNetworkConnection::releaseHandles()
{
	// libcurl wants the easy handle detached before either handle is cleaned up.
	if (Multi && Easy)
		curl_multi_remove_handle(Multi, Easy);
	if (Easy)
		curl_easy_cleanup(Easy);
	if (Multi)
		curl_multi_cleanup(Multi);
	Easy = nullptr;
	Multi = nullptr;
}

void CCurlNetworkConnection::notifyCallback()
{
	if (Callback)
		Callback->onRequestFinished(Id, Data.c_str(), s32(Data.size()));
}

} // namespace net
} // namespace irr
