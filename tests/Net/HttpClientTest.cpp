// The libcurl client against a real server on loopback.

#include "Platform/Net/HttpClient.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Net/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"

namespace {

using Server = CLoopbackHttpServer;

// Answers by path alone and ignores the request count. Each canned answer from Server::Response
// carries Content-Length and Connection: close, so the client can tell where the body ends. Any
// other path gets 500, so a wrong request shows up as an unexpected status.
std::string Answer(const Server::Request& r, int) {
    if (r.path == "/page") return Server::Response(200, "<p>page</p>", "X-Test: yes\r\n");
    if (r.path == "/missing") return Server::Response(404, "no such page");
    // The Location is relative, so following it needs the client to resolve it against the
    // server's address; the following case expects the /page body back.
    if (r.path == "/moved") return Server::Response(302, "moved", "Location: /page\r\n");
    // Promises 100 bytes, sends 10 and closes.
    if (r.path == "/cut")
        return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789";
    // The body must reach the receiver in at least two pieces, because ReceiverCanStopTheTransfer
    // stops on the second one.
    if (r.path == "/big") return Server::Response(200, std::string(200000, 'x'));
    return Server::Response(500, "?");
}

// Each test gets a fresh server, the no_proxy setting and an installed client. Members are built
// in declaration order, so no_proxy is set before the server starts listening.
class HttpClientTest : public HomeTest {
  protected:
    void SetUp() override { CHttpClient::Install(); }
    // Clears the global fetcher so an installed client does not carry over into later tests.
    void TearDown() override { SetHttpFetcher(nullptr); }

    // Every piece is appended to body, and the receiver returns true to keep receiving. With
    // maxRedirects left at 0, a 3xx comes back as the answer itself.
    int Get(const std::string& url, CHttpResponse& response, std::string& body,
            int maxRedirects = 0) {
        CHttpRequest request;
        request.url = url;
        request.agent = "TestAgent";
        request.headers = {"Accept: text/*"};
        request.maxRedirects = maxRedirects;
        // Counts how often the client reports a connection, so a test can check that one request
        // made exactly one.
        request.onConnected = [this] { ++connects; };
        return HttpFetch(request, response, [&](const char* p, size_t n) {
            body.append(p, n);
            return true;
        });
    }

    CScopedEnv noProxy{"no_proxy", "127.0.0.1"};  // a proxy of the machine must not step in
    Server server{Answer};
    int connects = 0;
};

TEST_F(HttpClientTest, SendsNoCacheRequestAndReturnsStatusHeadersAndBody) {
    CHttpResponse response;
    std::string body;
    ASSERT_EQ(Get(server.Url("/page"), response, body), HTTP_FETCH_OK);
    EXPECT_EQ(response.status, 200);
    EXPECT_NE(response.headers.find("X-Test: yes\r\n"), std::string::npos);
    EXPECT_EQ(body, "<p>page</p>");
    EXPECT_EQ(connects, 1);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& head = requests[0].head;
    // rfind with position 0 only matches at the start, so the head must begin with this request
    // line.
    EXPECT_EQ(head.rfind("GET /page HTTP/1.1\r\n", 0), 0u) << head;
    // Each line is searched with CR LF on both sides, so it has to be a whole header line. The two
    // no-cache lines are expected even though the request never listed them.
    for (const char* line :
         {"User-Agent: TestAgent", "Accept: text/*", "Cache-Control: no-cache", "Pragma: no-cache"})
        EXPECT_NE(head.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
}

TEST_F(HttpClientTest, ErrorStatusAndRedirectAreAnswers) {
    CHttpResponse response;
    std::string body;
    ASSERT_EQ(Get(server.Url("/missing"), response, body), HTTP_FETCH_OK);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(body, "no such page");

    body.clear();
    ASSERT_EQ(Get(server.Url("/moved"), response, body), HTTP_FETCH_OK);
    EXPECT_EQ(response.status, 302);
    EXPECT_NE(response.headers.find("Location: /page\r\n"), std::string::npos);
    // No request for /page reached the server, so the redirect was not followed.
    EXPECT_EQ(server.Count("/page"), 0);

    // Allowed to follow: only the last answer's headers are kept.
    body.clear();
    ASSERT_EQ(Get(server.Url("/moved"), response, body, 3), HTTP_FETCH_OK);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(body, "<p>page</p>");
    // After following, the headers start at the final 200 status line and hold nothing from the
    // 302.
    EXPECT_EQ(response.headers.find("Location:"), std::string::npos);
    EXPECT_EQ(response.headers.rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(HttpClientTest, FailuresTellOpeningFromReading) {
    CHttpResponse response;
    std::string body;
    // Nobody listening: no answer at all.
    std::string refused = "http://127.0.0.1:" + std::to_string(Server::UnusedPort()) + "/";
    EXPECT_EQ(Get(refused, response, body), HTTP_FETCH_OPEN);
    EXPECT_EQ(response.error, 7);  // could not connect
    EXPECT_FALSE(response.errorText.empty());

    // Only http and https may be asked for.
    EXPECT_EQ(Get("file:///etc/hostname", response, body), HTTP_FETCH_OPEN);
    EXPECT_EQ(response.error, 1);  // unsupported protocol
    // The body stays empty because neither rejected attempt delivered any data.
    EXPECT_TRUE(body.empty());

    // The answer breaks off inside its body.
    EXPECT_EQ(Get(server.Url("/cut"), response, body), HTTP_FETCH_READ);
    EXPECT_EQ(response.status, 200);
    EXPECT_NE(response.error, 0);
    EXPECT_EQ(body, "0123456789");
}

TEST_F(HttpClientTest, ReceiverCanStopTheTransfer) {
    CHttpRequest request;
    request.url = server.Url("/big");
    CHttpResponse response;
    size_t got = 0;
    int pieces = 0;
    // ++pieces gives 1 < 2 (continue) on the first piece and 2 < 2 (stop) on the second. A stop
    // asked for by the receiver is expected to count as success with error 0.
    EXPECT_EQ(HttpFetch(request, response,
                        [&](const char*, size_t n) {
                            got += n;
                            return ++pieces < 2;
                        }),
              HTTP_FETCH_OK);
    EXPECT_EQ(pieces, 2);
    // Less than the full body arrived, so the transfer really ended early.
    EXPECT_LT(got, 200000u);
    EXPECT_EQ(response.error, 0);
}

TEST_F(HttpClientTest, WithoutClientNothingIsFetched) {
    // Removes the client that SetUp installed.
    SetHttpFetcher(nullptr);
    CHttpResponse response;
    std::string body;
    EXPECT_EQ(Get(server.Url("/page"), response, body), HTTP_FETCH_NO_CLIENT);
    EXPECT_EQ(response.errorText, "No HTTP client installed");
    EXPECT_EQ(server.Count("/page"), 0);
}

}  // namespace
