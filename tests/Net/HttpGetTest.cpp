// HttpGet's redirect rules, error texts and log lines against a real server on loopback.

#include "Core/Runtime/HttpGet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Runtime/Log.h"
#include "Platform/Net/HttpClient.h"
#include "tests/Net/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"

namespace {

using Server = CLoopbackHttpServer;

// Filled by KeepHttpLines and cleared in SetUp. KeepHttpLines is a free function with no object to
// write into, so the lines are kept in this global.
std::vector<std::string> g_httpLog;

// The third argument is ignored. Lines of other categories are dropped, so assertions see only
// HTTP lines.
void KeepHttpLines(const char* category, const char* text, int) {
    if (std::string(category) == "HTTP") g_httpLog.push_back(text);
}

class HttpGetTest : public HomeTest {
  protected:
    void SetUp() override {
        CHttpClient::Install();
        g_httpLog.clear();
        SetLogEcho(KeepHttpLines);
    }
    // The echo is removed first, so nothing logged during teardown lands in the vector.
    void TearDown() override {
        SetLogEcho(nullptr);
        SetHttpFetcher(nullptr);
    }
    // Needs an exact whole-line match, not a substring.
    bool Logged(const std::string& line) const {
        for (const std::string& l : g_httpLog)
            if (l == line) return true;
        return false;
    }
    // Joins all captured lines, one per line, to show in failure messages.
    std::string LogText() const {
        std::string all;
        for (const std::string& l : g_httpLog) all += l + "\n";
        return all;
    }

    CScopedEnv noProxy{"no_proxy", "127.0.0.1"};  // a proxy of the machine must not step in
    // The handler calls server.Url to build absolute Location addresses. This works because it
    // only runs once a request arrives, after the constructor has set the port.
    Server server{[this](const Server::Request& r, int) {
        std::string p = r.path;
        if (p == "/page") return Server::Response(200, "<html><b>Hello</b></html>");
        if (p == "/missing") return Server::Response(404, "<p>not here</p>");
        if (p == "/secret")
            return Server::Response(401, "no", "WWW-Authenticate: Basic realm=\"x\"\r\n");
        if (p == "/moved")
            return Server::Response(302, "m", "Location: " + server.Url("/page") + "\r\n");
        if (p == "/moved-303")
            return Server::Response(303, "m", "location:  " + server.Url("/page") + " \r\n");
        if (p == "/moved-nowhere") return Server::Response(302, "m");
        if (p == "/moved-ftp") return Server::Response(301, "m", "Location: ftp://127.0.0.1/x\r\n");
        // HttpGet is expected to reject this relative address as unparsable.
        if (p == "/moved-relative") return Server::Response(302, "m", "Location: /page\r\n");
        if (p == "/moved-missing")
            return Server::Response(302, "m", "Location: " + server.Url("/missing") + "\r\n");
        // The target redirects again. Only one redirect is followed, so the second 302 becomes the
        // failing status.
        if (p == "/moved-twice")
            return Server::Response(302, "m", "Location: " + server.Url("/moved") + "\r\n");
        return Server::Response(500, "?");
    }};
};

TEST_F(HttpGetTest, FetchesPagesAndFollowsOneRedirect) {
    struct Case {
        const char* path;
        const char* logged;  // a progress line of verbose = 1
    } cases[] = {
        {"/page", "Status Code is 200"},
        {"/moved", nullptr},      // 302
        {"/moved-303", nullptr},  // lower-case header, blanks around the address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        g_httpLog.clear();
        // out starts non-empty and the expected value still begins with "before:", so a successful
        // fetch appends to out.
        CString out("before:");
        // Verbose level 1 turns on the progress lines checked below.
        EXPECT_EQ(HttpGet(server.Url(c.path).c_str(), out, 1), 0) << LogText();
        EXPECT_EQ(out.str(), "before:<html><b>Hello</b></html>");
        EXPECT_TRUE(Logged("Accessing Internet...")) << LogText();
        EXPECT_TRUE(Logged("Internet connection sucessfull...")) << LogText();
        // Redirected cases expect the caution line naming the absolute target instead of a status
        // line.
        std::string line =
            c.logged ? std::string(c.logged) : "Caution: redirected to " + server.Url("/page");
        EXPECT_TRUE(Logged(line)) << LogText();
    }
    // Every request asks for text, names the client and refuses cached copies.
    for (const auto& r : server.Requests()) {
        EXPECT_NE(r.head.find("\r\nAccept: text/*\r\n"), std::string::npos);
        EXPECT_NE(r.head.find("\r\nUser-Agent: HTTP_GET\r\n"), std::string::npos);
        EXPECT_NE(r.head.find("\r\nCache-Control: no-cache\r\n"), std::string::npos);
    }
    // Quiet unless asked.
    g_httpLog.clear();
    CString out;
    // Verbose 0 logs no HTTP line at all, even across a redirect.
    EXPECT_EQ(HttpGet(server.Url("/moved").c_str(), out, 0), 0);
    EXPECT_TRUE(g_httpLog.empty()) << LogText();
}

// Code 1 covers the refused addresses and the 401; code 2 covers failed redirects and bad
// statuses. Every case also expects the exit line carrying the same code.
TEST_F(HttpGetTest, RefusalsAndFailuresGiveTheirCodeTextsAndLogLines) {
    std::string refused = "http://127.0.0.1:" + std::to_string(Server::UnusedPort()) + "/";
    struct Case {
        std::string url;
        int code;
        const char* out;     // null: out keeps what it had
        const char* logged;  // the error line
    } cases[] = {
        {"ftp://127.0.0.1/file", 1, nullptr, "Error: can only use URLs beginning with http://"},
        {"http://", 1, nullptr, "Error: can only use URLs beginning with http://"},
        {server.Url("/secret"), 1, nullptr, "Access denied: Invalid password"},
        {server.Url("/moved-nowhere"), 2, nullptr, "Error: Site redirects with no new location"},
        {server.Url("/moved-ftp"), 2, nullptr,
         "Error: the redirected URL does not reference a HTTP resource."},
        {server.Url("/moved-relative"), 2, nullptr,
         "Error: the redirected URL could not be parsed."},
        {server.Url("/moved-missing"), 2, "*ERR:HTTPSTATUS:404\r\n", "Error: Got status code 404"},
        {server.Url("/moved-twice"), 2, "*ERR:HTTPSTATUS:302\r\n", "Error: Got status code 302"},
        {server.Url("/missing"), 2, "*ERR:HTTPSTATUS:404\r\n", "Error: Got status code 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        g_httpLog.clear();
        CString out("kept");
        // A status failure replaces out entirely, since the expected text has no "kept" before it;
        // other failures leave out as it was.
        EXPECT_EQ(HttpGet(c.url.c_str(), out, 0), c.code);
        EXPECT_EQ(out.str(), c.out ? c.out : "kept");
        EXPECT_TRUE(Logged(c.logged)) << LogText();
        EXPECT_TRUE(Logged("Error: Exiting with CHttpGetException(" + std::to_string(c.code) + ")"))
            << LogText();
    }
    // Nothing was asked for the ftp URL, and no credentials ever left.
    for (const auto& r : server.Requests()) {
        // The ftp case targeted /file, so its absence shows that nothing was sent over HTTP for
        // it.
        EXPECT_EQ(r.path.find("file"), std::string::npos);
        EXPECT_EQ(r.head.find("Authorization"), std::string::npos);
    }
    // The 401 was neither retried nor answered with credentials.
    EXPECT_EQ(server.Count("/secret"), 1);

    // A network failure is the client's code and text.
    g_httpLog.clear();
    CString out("kept");
    // The unused port refuses the connection. The code 7 and its text come from the client, end in
    // CR LF, and give exactly one log line.
    EXPECT_EQ(HttpGet(refused.c_str(), out, 0), 2);
    EXPECT_EQ(out.str().rfind("*ERR:7:", 0), 0u) << out.str();
    EXPECT_EQ(out.str().substr(out.str().size() - 2), "\r\n");
    ASSERT_EQ(g_httpLog.size(), 1u) << LogText();
    EXPECT_EQ(g_httpLog[0].rfind("Error: (7) ", 0), 0u);

    // With no client, the code is -1 and the text is the fetcher's own message.
    SetHttpFetcher(nullptr);
    EXPECT_EQ(HttpGet(server.Url("/page").c_str(), out, 0), 2);
    EXPECT_EQ(out.str(), "*ERR:-1:No HTTP client installed\r\n");
}

TEST_F(HttpGetTest, StripDropsTagsAcrossThePiecesOfALargePage) {
    // About 180 KB: arrives in many pieces, and tags are cut at their edges.
    std::string page, text;
    // For example, i = 12 gives <td class="c12">2</td> and adds "2" to the expected text.
    for (int i = 0; i < 20000; ++i) {
        page += "<td class=\"c" + std::to_string(i) + "\">" + std::to_string(i % 10) + "</td>";
        text += std::to_string(i % 10);
    }
    Server big([&](const Server::Request&, int) { return Server::Response(200, page); });
    CString out;
    // The fourth argument asks for tags to be dropped. The result must equal the bare digits even
    // where a tag was split between two received pieces.
    ASSERT_EQ(HttpGet(big.Url("/").c_str(), out, 0, 1), 0);
    EXPECT_EQ(out.str(), text);
    CString raw;
    // Without that argument the page is kept byte for byte.
    ASSERT_EQ(HttpGet(big.Url("/").c_str(), raw, 0), 0);
    EXPECT_EQ(raw.str(), page);
}

}  // namespace
