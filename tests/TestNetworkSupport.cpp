// HTTP requests on libcurl against a server the test runs on 127.0.0.1: ids, per-update delivery
// in request order, bytes at full length, refused protocols, redirects, cancelling.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "player/CNetworkSupport.h"
#include "tests/PlayerTestSupport.h"
#include "tests/ScriptTestSupport.h"

using namespace irr;

namespace
{
// Keeps the number of the update with each reply, so tests can tell whether two requests ended in
// the same update or in different ones.
struct SDelivery
{
	s32 Id;
	std::string Data;
	s32 Update;
};

//! Notes each finished request with the update that delivered it.
class CRecordingCallback : public INetworkRequestCallback
{
public:
	// Copies by length, so zero bytes in a body survive. A null pointer is noted as a text of its
	// own, which keeps it apart from an empty reply. The delivery is stored before the hook runs,
	// so the hook may start or cancel requests with its own entry already in place.
	void onRequestFinished(s32 id, const c8* data, s32 length) override
	{
		Deliveries.push_back({id, data ? std::string(data, size_t(length)) : std::string("<null>"), Update});
		if (OnFinished)
			OnFinished(id);
	}
	std::vector<SDelivery> Deliveries;
	// Raised by the fixture just before each call to update.
	s32 Update = 0;
	std::function<void(s32)> OnFinished;
};

class NetworkSupport : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// If the server didn't start, the test ends here with Network still null, which is why
		// TearDown checks it.
		ASSERT_TRUE(Server.started());
		Network = new net::CNetworkSupport();
	}
	void TearDown() override
	{
		if (Network)
			Network->drop();
	}

	//! Updates once per few milliseconds, as frames would, until count deliveries arrived.
	bool updateUntil(size_t count, int timeoutMs = 5000)
	{
		// Transfers advance only while update is called, so waiting has to keep calling it. The
		// deadline turns a lost reply into a failure instead of a hang. More deliveries than asked
		// for also count as success, so tests that care check the exact number.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
		while (Callback.Deliveries.size() < count && std::chrono::steady_clock::now() < deadline)
		{
			++Callback.Update;
			Network->update();
			usleep(2000);
		}
		return Callback.Deliveries.size() >= count;
	}

	//! Updates for a while, for requests that must not be delivered.
	void updateFor(int milliseconds)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
		while (std::chrono::steady_clock::now() < deadline)
		{
			++Callback.Update;
			Network->update();
			usleep(2000);
		}
	}

	CLocalHttpServer Server;
	net::CNetworkSupport* Network = nullptr;
	// Requests hold its address. TearDown drops Network before the members are destroyed, so the
	// callback outlives the requests.
	CRecordingCallback Callback;
};
} // namespace

TEST_F(NetworkSupport, RequestsGetIdsFromOneAndDeliverTheirBodiesInRequestOrder)
{
	Server.serveBody("/a", "first body");
	Server.serveBody("/b", "second");
	EXPECT_EQ(Network->doRequest(Server.url("/a").c_str(), &Callback), 1);
	EXPECT_EQ(Network->doRequest(Server.url("/b").c_str(), &Callback), 2);
	// Nothing moves before the first update.
	EXPECT_TRUE(Server.requestedPaths().empty());
	ASSERT_TRUE(updateUntil(2));
	ASSERT_EQ(Callback.Deliveries.size(), 2u);
	// The two replies may end in different updates and so in either order; bodies are therefore
	// matched by id. Request order is checked below only when both ended in one update.
	for (const SDelivery& delivery : Callback.Deliveries)
		EXPECT_EQ(delivery.Data, delivery.Id == 1 ? "first body" : "second");
	if (Callback.Deliveries[0].Update == Callback.Deliveries[1].Update)
		EXPECT_EQ(Callback.Deliveries[0].Id, 1)
		    << "requests finished in the same update are delivered in request order";
	EXPECT_EQ(Network->getOpenRequestCount(), 0u);
	// Ids go on counting after earlier requests are done and are not reused.
	EXPECT_EQ(Network->doRequest(Server.url("/a").c_str(), &Callback), 3);
}

TEST_F(NetworkSupport, BodiesArriveAtFullLengthWhateverTheStatus)
{
	// The length is given because a plain C string would stop at the first zero byte, after four
	// characters. The eleven bytes are 4 + 1 + 1 + 4 + 1.
	const std::string binary("head\0\xFFtail\0", 11);
	Server.serveBody("/zero", binary);
	Network->doRequest(Server.url("/zero").c_str(), &Callback);
	Network->doRequest(Server.url("/missing").c_str(), &Callback);
	ASSERT_TRUE(updateUntil(2));
	for (const SDelivery& delivery : Callback.Deliveries)
		EXPECT_EQ(delivery.Data, delivery.Id == 1 ? binary : std::string("not found"));
}

TEST_F(NetworkSupport, OnlyHttpIsFetchedAndRedirectsAreNotFollowed)
{
	CTemporaryDirectory directory;
	const std::string secret = directory.path("secret.txt");
	// The file really exists and has content, so the empty reply shows that the protocol was
	// refused, not that the file was missing.
	ASSERT_TRUE(writeFileBytes(secret, {'s', 'e', 'c', 'r', 'e', 't'}));
	// Written out raw to have both a Location header and a body. The reply must be this body, and
	// the list of requested paths shows that the target was never asked for.
	Server.serveRaw(
	    "/moved",
	    "HTTP/1.1 302 Found\r\nLocation: /target\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved");
	Server.serveBody("/target", "target");

	Network->doRequest(("file://" + secret).c_str(), &Callback);
	Network->doRequest(Server.url("/moved").c_str(), &Callback);
	Network->doRequest("gopher://127.0.0.1/", &Callback);
	ASSERT_TRUE(updateUntil(3));
	for (const SDelivery& delivery : Callback.Deliveries)
		EXPECT_EQ(delivery.Data, delivery.Id == 2 ? "moved" : "") << delivery.Id;
	EXPECT_EQ(Server.requestedPaths(), std::vector<std::string>{"/moved"});
}

TEST_F(NetworkSupport, FailedTransfersDeliverTheEmptyReply)
{
	// A port that was just free answers nobody.
	std::string closedUrl;
	{
		// Takes a port and gives it back at the end of the scope, so the address is well formed
		// but nobody listens there.
		CLocalHttpServer gone;
		closedUrl = gone.url("/nothing");
	}
	Network->doRequest(closedUrl.c_str(), &Callback);
	// An address without a host also fails through a delivery, so callers get one reply per
	// request either way.
	Network->doRequest("http://", &Callback);
	ASSERT_TRUE(updateUntil(2));
	EXPECT_EQ(Callback.Deliveries[0].Data, "");
	EXPECT_EQ(Callback.Deliveries[1].Data, "");
}

TEST_F(NetworkSupport, CancelledRequestsAreNeverDelivered)
{
	Server.hold("/slow");
	Server.serveBody("/quick", "quick");
	const s32 slow = Network->doRequest(Server.url("/slow").c_str(), &Callback);
	const s32 quick = Network->doRequest(Server.url("/quick").c_str(), &Callback);
	// The quick reply arrives although the slow request was made first: an unfinished request
	// doesn't hold up later ones.
	ASSERT_TRUE(updateUntil(1));
	EXPECT_EQ(Callback.Deliveries[0].Id, quick);
	Network->cancelRequest(slow);
	// Ids of delivered or unknown requests change nothing.
	Network->cancelRequest(quick);
	Network->cancelRequest(99);
	EXPECT_EQ(Network->getOpenRequestCount(), 0u);
	// Gives a cancelled request time to show up wrongly before the count is checked.
	updateFor(100);
	EXPECT_EQ(Callback.Deliveries.size(), 1u);
}

TEST_F(NetworkSupport, CallbacksMayStartAndCancelRequests)
{
	Server.serveBody("/one", "one");
	Server.serveBody("/two", "two");
	Server.hold("/held");
	s32 started = 0;
	const s32 held = Network->doRequest(Server.url("/held").c_str(), &Callback);
	Network->doRequest(Server.url("/one").c_str(), &Callback);
	// The started id doubles as a flag: ids begin at 1, so once it is set the second delivery
	// returns early and no endless chain begins. Both calls change the set of requests while
	// update is still delivering.
	Callback.OnFinished = [&](s32 id)
	{
		if (started)
			return;
		Network->cancelRequest(held);
		started = Network->doRequest(Server.url("/two").c_str(), &Callback);
	};
	ASSERT_TRUE(updateUntil(2));
	ASSERT_EQ(Callback.Deliveries.size(), 2u);
	EXPECT_EQ(Callback.Deliveries[1].Id, started);
	EXPECT_EQ(Callback.Deliveries[1].Data, "two");
	// A request started by a callback waits for the next update.
	EXPECT_GT(Callback.Deliveries[1].Update, Callback.Deliveries[0].Update);
	updateFor(50);
	EXPECT_EQ(Callback.Deliveries.size(), 2u);
}

TEST_F(NetworkSupport, RequestsStillRunningAtTheEndAreDroppedSilently)
{
	Server.hold("/forever");
	Network->doRequest(Server.url("/forever").c_str(), &Callback);
	updateFor(50);
	// Drops the object with a transfer still open. The pointer is cleared so that TearDown doesn't
	// drop it a second time.
	Network->drop();
	Network = nullptr;
	EXPECT_TRUE(Callback.Deliveries.empty());
}
