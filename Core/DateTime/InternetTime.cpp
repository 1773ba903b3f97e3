// CHLXDateTime from public time pages: fetch a page (at most 10,000 bytes, never a cached copy),
// scan its lines for the time and date, fetch again while nothing is found or, with wait, until
// the page's second changes; both within the bound of the settings.

#include "Core/DateTime/InternetTime.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/HttpFetch.h"
#include "Core/Runtime/HttpGet.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/LineReader.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"

namespace {

enum { kPageMax = 10000, kLineSize = 1000 };
const char* const kNotFound = "SetGMT:  Clould not find Universal time";

// One read of a page into page. 0 or a negative result with its message in text.
int FetchPage(const char* agent, const std::string& url, std::string& page, CTxt& text) {
    CHttpRequest request;
    request.url = url;
    request.agent = agent;
    request.noCache = true;
    request.maxRedirects = 5;  // a service that moved its page still answers
    CHttpResponse response;
    page.clear();
    int rc = HttpFetch(request, response, [&](const char* p, size_t n) {
        page.append(p, std::min(n, kPageMax - page.size()));
        return page.size() < kPageMax;
    });
    int result = 0;
    if (rc == HTTP_FETCH_NO_CLIENT) {
        result = INET_TIME_NO_CLIENT;
        text = "SyncTime: Internet open error!";
    } else if (rc == HTTP_FETCH_OPEN || (rc == HTTP_FETCH_OK && response.status >= 300)) {
        // An error page is no time page.
        result = INET_TIME_URL_OPEN;
        text = "SyncTime: URL open error!";
    } else if (rc != HTTP_FETCH_OK) {
        result = INET_TIME_URL_READ;
        text = "SyncTime: URL reading error!";
    }
    if (result < 0)
        LOGTRACE("DateTime", 1, "%s: %s (%ld %s, status %ld)", agent,
                 static_cast<const char*>(text), response.error, response.errorText.c_str(),
                 response.status);
    return result;
}

// Reads the page's lines (at most kLineSize - 1 characters each) in upper case.
class CPageLines {
  public:
    explicit CPageLines(const std::string& page) {
        if (!page.empty()) m_reader.SetBuffer(page.data(), static_cast<long long>(page.size()));
    }
    bool Next(char* line) {
        if (!m_reader.IsOpen() || m_reader.GetLine(line, kLineSize) < 0) return false;
        for (char* p = line; *p; ++p)
            *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
        return true;
    }

  private:
    CLineReader m_reader;
};

// Finds an 'hh:mm:ss<' in line; time gets GetTimeAlpha of it (negative when unreadable).
bool FindTime(const char* line, int& time) {
    size_t n = strlen(line);
    for (size_t i = 0; i + 6 < n; ++i) {
        if (line[i] != ':' || line[i + 3] != ':' || line[i + 6] != '<') continue;
        size_t from = i >= 2 ? i - 2 : 0;
        time = CHLXDateTime::GetTimeAlpha(std::string(line + from, i + 6 - from).c_str());
        return true;
    }
    return false;
}

// Sets v from date and time, or writes the message. True when set.
bool Take(CHLXDateTime& v, int date, int time, const char* line, CTxt& text) {
    CHLXDateTime t;
    if (date > 0 && time >= 0 &&
        t.SetDT(static_cast<unsigned>(date), static_cast<unsigned>(time)) == 0 && t.IsValid()) {
        v = t;
        v.GetTxt(text, DTF_YMD_TIME);
        return true;
    }
    text.Format("Invalid date/time in %s (%d, %d)", line, date, time);
    LOGTRACE("DateTime", 1, "%s", static_cast<const char*>(text));
    return false;
}

// Pages with an 'hh:mm:ss<' line followed by a 'WEEKDAY, MONTH DAY, YEAR' line.
// 0 set, 1 nothing found.
int ScanTimeAndDateLines(CHLXDateTime& v, const std::string& page, CTxt& text) {
    CPageLines lines(page);
    char line[kLineSize], next[kLineSize];
    if (!lines.Next(line)) return 1;
    for (;;) {
        int time = 0;
        bool found = FindTime(line, time);
        bool haveNext = lines.Next(next);
        if (!haveNext) break;
        if (found) {
            char dateText[kLineSize] = "";
            strfld(next, ',', 2, 3, dateText, sizeof dateText);
            TrimBlanks(dateText);
            int date = CHLXDateTime::GetDateAlpha(dateText, 3, 1, 2, ' ');
            if (Take(v, date, time, line, text)) return 0;
        }
        memcpy(line, next, sizeof line);
    }
    return 1;
}

// Pages whose first line with "UNIVERSAL" reads '... MONTH DAY YEAR hh:mm:ss ...'.
// 0 set, 1 nothing found, INET_TIME_BAD_VALUE.
int ScanUniversalLine(CHLXDateTime& v, const std::string& page, CTxt& text) {
    CPageLines lines(page);
    char line[kLineSize];
    while (lines.Next(line)) {
        if (!strstr(line, "UNIVERSAL")) continue;
        int date = CHLXDateTime::GetDateAlpha(line, 4, 2, 3, ' ');
        char timeText[kLineSize] = "";
        strfld(line, ' ', 5, 5, timeText, sizeof timeText);
        int time = CHLXDateTime::GetTimeAlpha(timeText);
        return Take(v, date, time, line, text) ? 0 : INET_TIME_BAD_VALUE;
    }
    return 1;
}

using Scanner = int (*)(CHLXDateTime& v, const std::string& page, CTxt& text);

int SetFromTimePage(CHLXDateTime& v, const char* agent, const char* key, Scanner scan, CTxt& text,
                    int wait) {
    if (!GetHttpFetcher()) {
        text = "SyncTime: Internet open error!";
        return INET_TIME_NO_CLIENT;
    }
    CString url;
    IniReadTxt(kInternetSection, key, "", url);
    if (url.IsEmpty()) {
        text.Format("SyncTime: no page address in setting %s/%s", kInternetSection, key);
        LOGTRACE("DateTime", 1, "%s: %s", agent, static_cast<const char*>(text));
        return INET_TIME_URL_OPEN;
    }
    int bound =
        std::max(1, IniReadInt(kInternetSection, kInternetFetchMax, INTERNET_FETCH_MAX_DEFAULT));
    bool haveFirst = false;
    CHLXDateTime first;
    for (int n = 0; n < bound; ++n) {
        std::string page;
        int rc = FetchPage(agent, url.str(), page, text);
        if (rc < 0) return rc;
        text = kNotFound;
        rc = scan(v, page, text);
        if (rc < 0) return rc;
        if (rc > 0) continue;  // no time on the page: ask again
        if (!wait) return 0;
        if (haveFirst && v.Compare(&first) != 0) return 0;
        if (!haveFirst) first = v;
        haveFirst = true;
    }
    text = kNotFound;
    LOGTRACE("DateTime", 1, "%s: %s after %d fetches", agent, kNotFound, bound);
    return haveFirst ? INET_TIME_NO_TICK : INET_TIME_NOT_FOUND;
}

}  // namespace

int CHLXDateTime::SetNowTimeEST(CTxt& text, int wait) {
    return SetFromTimePage(*this, "SetNowTimeEST", kInternetUtcPage, ScanTimeAndDateLines, text,
                           wait);
}

int CHLXDateTime::SetNowTimeGov(CTxt& text, int wait) {
    return SetFromTimePage(*this, "SetNowTimeGov", kInternetEasternPage, ScanTimeAndDateLines, text,
                           wait);
}

int CHLXDateTime::SetNowNavy(CString& text, int wait) {
    CTxt status;
    int rc = SetFromTimePage(*this, "SetNowNavy", kInternetUniversalPage, ScanUniversalLine, status,
                             wait);
    text = static_cast<const char*>(status);
    return rc;
}

int CHLXDateTime::SetNowURL() {
    CString url, page;
    IniReadTxt(kInternetSection, kInternetDatePage, "", url);
    if (url.IsEmpty()) {
        LOGTRACE("DateTime", 1, "SetNowURL: no page address in setting %s/%s", kInternetSection,
                 kInternetDatePage);
        SetNow();
        return -1;
    }
    if (HttpGet(url, page, 0) != 0) {
        SetNow();
        return -1;
    }
    CLineReader reader;
    if (page.IsEmpty() || reader.SetBuffer(page.GetString(), page.GetLength()) != 0) return -2;
    char line[kLineSize];
    while (reader.GetLine(line, sizeof line) >= 0) {
        int date = GetDateAlpha(line, 1, 2, 3, '/');
        CHLXDateTime t;
        if (IsDate(static_cast<unsigned>(date)) && t.SetDT(static_cast<unsigned>(date), 0u) == 0 &&
            t.IsValid()) {
            *this = t;
            return 0;
        }
    }
    return -2;
}
