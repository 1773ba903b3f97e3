// Time pages fetched from a real server on loopback: the scanners, fetching again, waiting for
// the next second, the failures, and the date page of SetNowURL.

#include "Core/DateTime/InternetTime.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Ini.h"
#include "Core/Text/Txt.h"
#include "Platform/Net/HttpClient.h"
#include "tests/Net/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"

namespace {

using Server = CLoopbackHttpServer;

// Puts the time in bold on one line and the date on the next. The default date gives the 20050312
// that the tests expect.
std::string TimePage(const std::string& time,
                     const std::string& date = "Saturday, March 12, 2005") {
    return "<HTML><BODY>\n<H2>Universal time</H2>\n<B>" + time + "</B><BR>\n" + date +
           "<BR>\n</BODY></HTML>\n";
}
// Has no time line, so a scanner reports nothing found and the page is fetched again.
const std::string kNoTimePage = "<HTML><BODY>\nBusy, try again later\n</BODY></HTML>\n";

// nth is the request count for the path. It lets /late and /tick change their page from one fetch
// to the next.
std::string Answer(const Server::Request& r, int nth) {
    const std::string& p = r.path;
    if (p == "/utc") return Server::Response(200, TimePage("14:30:05"));
    if (p == "/eastern") return Server::Response(200, TimePage("09:30:05"));
    if (p == "/navy")
        return Server::Response(200,
                                "<PRE>\n<BR>SAT MAR 12 2005 19:30:05 UNIVERSAL TIME\n</PRE>\n");
    if (p == "/navy-bad")
        return Server::Response(200, "<PRE>\n<BR>SAT XYZ 12 2005 19:30:05 UNIVERSAL TIME\n");
    // A bad date under the first time; the scan goes on to the second.
    if (p == "/utc-second")
        return Server::Response(200,
                                "<B>14:30:05</B>\nSATURDAY, FOO 99, 2005\n<B>14:30:06</B>\n"
                                "Saturday, March 12, 2005\n");
    // The time line lies past the 10,000 bytes read.
    if (p == "/utc-far")
        return Server::Response(200, std::string(10050, ' ') + TimePage("14:30:05"));
    // Fetches 1 and 2 have no time and fetch 3 has one, so three fetches are needed.
    if (p == "/late") return Server::Response(200, nth < 3 ? kNoTimePage : TimePage("14:30:05"));
    if (p == "/never") return Server::Response(200, kNoTimePage);
    // Shows 14:30:05 for fetches 1 to 3 and 14:30:06 from fetch 4 on.
    if (p == "/tick") return Server::Response(200, TimePage(nth <= 3 ? "14:30:05" : "14:30:06"));
    // A valid time page behind a 404 is expected to give an open error after a single fetch, so
    // the status is checked before the body.
    if (p == "/missing") return Server::Response(404, TimePage("14:30:05"));
    // Promises 5000 bytes but sends six, so reading fails after a good status.
    if (p == "/cut")
        return "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n<HTML>";
    // The first line has no date. 2005/3/12 is the first date found, giving 20050312; the later
    // 2006/01/01 is ignored.
    if (p == "/dates")
        return Server::Response(200, "<html>\nNo dates here\n2005/3/12 is the day\n2006/01/01\n");
    return Server::Response(200, kNoTimePage);
}

// kEST goes with kInternetUtcPage and SetNowTimeEST, kGov with kInternetEasternPage and
// SetNowTimeGov, and kNavy with kInternetUniversalPage and SetNowNavy.
enum Op { kEST, kGov, kNavy };

class InternetTimeTest : public HomeTest {
  protected:
    void SetUp() override { CHttpClient::Install(); }
    void TearDown() override { SetHttpFetcher(nullptr); }

    // Points the operation's setting at path (empty: no address) and runs it.
    int Run(Op op, const std::string& path, CHLXDateTime& v, std::string& text, int wait = 0) {
        const char* key = op == kEST   ? kInternetUtcPage
                          : op == kGov ? kInternetEasternPage
                                       : kInternetUniversalPage;
        // The setting is written before each run because the methods read the page address from
        // it. An empty path stores an empty address instead of a server URL.
        IniWriteTxt(kInternetSection, key, path.empty() ? "" : server.Url(path).c_str());
        int rc;
        // SetNowNavy writes its message into a CString and the other two into a CTxt, so the text
        // is copied out differently.
        if (op == kNavy) {
            CString t;
            rc = v.SetNowNavy(t, wait);
            text = t.str();
        } else {
            CTxt t;
            rc = op == kEST ? v.SetNowTimeEST(t, wait) : v.SetNowTimeGov(t, wait);
            text = static_cast<const char*>(t);
        }
        return rc;
    }
    // Sets how many fetches one operation may make.
    static void SetBound(int n) {
        IniWriteTxt(kInternetSection, kInternetFetchMax, std::to_string(n).c_str());
    }

    CScopedEnv noProxy{"no_proxy", "127.0.0.1"};  // a proxy of the machine must not step in
    Server server{Answer};
};

TEST_F(InternetTimeTest, ScannersReadTheirPageLayouts) {
    // A bound of 1 limits each case to a single fetch, so every path is counted once.
    SetBound(1);
    struct Case {
        Op op;
        const char* path;
        int result;
        const char* text;
        unsigned date, time;  // the value afterwards (unchanged: 20000101 000000)
    } cases[] = {
        {kEST, "/utc", 0, "20050312 14:30:05", 20050312, 143005},
        {kGov, "/eastern", 0, "20050312 09:30:05", 20050312, 93005},
        {kEST, "/utc-second", 0, "20050312 14:30:06", 20050312, 143006},
        {kNavy, "/navy", 0, "20050312 19:30:05", 20050312, 193005},
        {kNavy, "/navy-bad", INET_TIME_BAD_VALUE,
         "Invalid date/time in <BR>SAT XYZ 12 2005 19:30:05 UNIVERSAL TIME (2, 193005)", 20000101,
         0},
        {kEST, "/utc-far", INET_TIME_NOT_FOUND, "SetGMT:  Clould not find Universal time", 20000101,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CHLXDateTime v;
        // Preset so that failure cases can show the value was left as it was.
        v.SetDT(20000101u, 0u);
        std::string text;
        EXPECT_EQ(Run(c.op, c.path, v, text), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(static_cast<unsigned>(v.GetDate()), c.date);
        EXPECT_EQ(static_cast<unsigned>(v.GetTime()), c.time);
        EXPECT_EQ(server.Count(c.path), 1);
    }
    // Each request names its operation and refuses cached copies.
    auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // The cases fetch in table order, once each: index 0 is /utc, 1 is /eastern, 2 is /utc-second
    // and 3 is /navy.
    EXPECT_NE(requests[0].head.find("\r\nUser-Agent: SetNowTimeEST\r\n"), std::string::npos);
    EXPECT_NE(requests[1].head.find("\r\nUser-Agent: SetNowTimeGov\r\n"), std::string::npos);
    EXPECT_NE(requests[3].head.find("\r\nUser-Agent: SetNowNavy\r\n"), std::string::npos);
    for (const auto& r : requests)
        EXPECT_NE(r.head.find("\r\nCache-Control: no-cache\r\n"), std::string::npos);
}

TEST_F(InternetTimeTest, PageWithoutTimeIsFetchedAgainUpToTheBound) {
    CHLXDateTime v;
    std::string text;
    // With the bound as the fixture leaves it, the third fetch is reached and its time taken.
    EXPECT_EQ(Run(kEST, "/late", v, text), 0);
    EXPECT_EQ(server.Count("/late"), 3);
    EXPECT_EQ(text, "20050312 14:30:05");

    SetBound(4);
    v.SetDT(20000101u, 0u);
    // Each of the four allowed fetches lacks a time, so the result is not found and the value is
    // left as it was.
    EXPECT_EQ(Run(kGov, "/never", v, text), INET_TIME_NOT_FOUND);
    EXPECT_EQ(server.Count("/never"), 4);
    EXPECT_EQ(text, "SetGMT:  Clould not find Universal time");
    EXPECT_EQ(v.GetDate(), 20000101);
}

TEST_F(InternetTimeTest, WaitFetchesUntilThePageTimeChanges) {
    CHLXDateTime v;
    std::string text;
    // With wait, the first time read is only a baseline. Fetching goes on until a different time
    // appears, here on the fourth fetch.
    EXPECT_EQ(Run(kEST, "/tick", v, text, 1), 0);
    EXPECT_EQ(server.Count("/tick"), 4);  // 14:30:05 three times, then 14:30:06
    EXPECT_EQ(text, "20050312 14:30:06");
    EXPECT_EQ(v.GetTime(), 143006);

    // A clock that never moves: the bound ends the polling.
    SetBound(5);
    // Every fetch shows the same time, so after the fifth the bound gives INET_TIME_NO_TICK,
    // reported with the not-found message.
    EXPECT_EQ(Run(kEST, "/utc", v, text, 1), INET_TIME_NO_TICK);
    EXPECT_EQ(server.Count("/utc"), 5);
    EXPECT_EQ(text, "SetGMT:  Clould not find Universal time");

    // Without wait the first time read is taken.
    EXPECT_EQ(Run(kNavy, "/navy", v, text, 0), 0);
    EXPECT_EQ(server.Count("/navy"), 1);
}

TEST_F(InternetTimeTest, FailuresGiveTheirCodeAndMessage) {
    const std::string refused = "/refused";
    struct Case {
        const char* path;  // "" no address, "/refused" nobody listens
        bool client;
        int result;
        const char* text;
    } cases[] = {
        {"/utc", false, INET_TIME_NO_CLIENT, "SyncTime: Internet open error!"},
        {"", true, INET_TIME_URL_OPEN, "SyncTime: no page address in setting INTERNET/TimeUTCPage"},
        {"/refused", true, INET_TIME_URL_OPEN, "SyncTime: URL open error!"},
        {"/missing", true, INET_TIME_URL_OPEN, "SyncTime: URL open error!"},
        {"/cut", true, INET_TIME_URL_READ, "SyncTime: URL reading error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Install returns the client, and its address becomes the fetcher. The first case runs
        // with none at all.
        SetHttpFetcher(c.client ? &CHttpClient::Install() : nullptr);
        CHLXDateTime v;
        v.SetDT(20000101u, 0u);
        std::string text;
        // Run would point the setting at the live server, so this case writes an address on an
        // unused port directly.
        if (c.path == refused) {
            std::string url = "http://127.0.0.1:" + std::to_string(Server::UnusedPort()) + "/";
            IniWriteTxt(kInternetSection, kInternetUtcPage, url.c_str());
            CTxt t;
            EXPECT_EQ(v.SetNowTimeEST(t, 0), c.result);
            text = static_cast<const char*>(t);
        } else {
            EXPECT_EQ(Run(kEST, c.path, v, text), c.result);
        }
        EXPECT_EQ(text, c.text);
        // No failure changes the preset value.
        EXPECT_EQ(v.GetDate(), 20000101);
    }
    // Without a client, no request was made at all.
    EXPECT_EQ(server.Count("/utc"), 0);
    EXPECT_EQ(server.Count("/missing"), 1);  // an error page is not fetched again
}

TEST_F(InternetTimeTest, SetNowURLTakesTheFirstDateOfTheDatePage) {
    // The fixed clock supplies the local time used when no date page can be read.
    CFixedClock clock(LocalTime(2010, 6, 1, 8, 15, 0));
    CHLXDateTime v;
    IniWriteTxt(kInternetSection, kInternetDatePage, server.Url("/dates").c_str());
    // The first date of the page is taken with a time of midnight.
    EXPECT_EQ(v.SetNowURL(), 0);
    EXPECT_EQ(v.GetDate(), 20050312);
    EXPECT_EQ(v.GetTime(), 0);

    IniWriteTxt(kInternetSection, kInternetDatePage, server.Url("/utc").c_str());
    // The time page writes its date only in words, not in the year/month/day form, and the result
    // is -2.
    EXPECT_EQ(v.SetNowURL(), -2);

    // No page: the local time now.
    for (std::string url :
         {std::string(), "http://127.0.0.1:" + std::to_string(Server::UnusedPort()) + "/"}) {
        IniWriteTxt(kInternetSection, kInternetDatePage, url.c_str());
        v.SetDT(20000101u, 0u);
        EXPECT_EQ(v.SetNowURL(), -1);
        EXPECT_EQ(v.GetDate(), 20100601);
        EXPECT_EQ(v.GetTime(), 81500);
    }
}

}  // namespace
