#ifndef C_CURL_NETWORK_CONNECTION_H_INCLUDED
#define C_CURL_NETWORK_CONNECTION_H_INCLUDED

#include <string>
#include <IReferenceCounted.h>
#include <irrTypes.h>

class INetworkRequestCallback;

namespace irr
{
namespace net
{

//! One HTTP GET request on libcurl, with an easy handle and a multi handle of its own while it
//! runs. Only http and https URLs are fetched, and redirects are not followed.
class CCurlNetworkConnection : public virtual IReferenceCounted
{
public:
	//! The callback is not grabbed and may be none.
	CCurlNetworkConnection(s32 id, const c8* url, INetworkRequestCallback* callback);
	//! Frees the handles of a transfer still running; its callback is never told.
	~CCurlNetworkConnection() override;

	s32 getId() const { return Id; }
	//! Set once the transfer is over, whether it succeeded or failed.
	bool isDone() const { return Done; }
	//! libcurl's result code of the finished transfer.
	s32 getResult() const { return Result; }
	//! The bytes received so far, always followed by a zero; zeros inside are kept.
	const std::string& getData() const { return Data; }

	//! Gives the transfer one step without waiting; frees the handles once it has ended.
	void advance();
	//! Tells the callback, if any, the request's id and the bytes received.
	void notifyCallback();

private:
	static size_t receiveData(char* data, size_t size, size_t count, void* connection);
	void finish(s32 result);
	void releaseHandles();

	s32 Id;
	bool Done;
	s32 Result;
	void* Easy;
	void* Multi;
	std::string Data;
	INetworkRequestCallback* Callback;
};

} // namespace net
} // namespace irr

#endif
