// The page client: one GET, its own redirect rules, the "*ERR" texts and the "HTTP" log lines.

#include "Core/Runtime/HttpGet.h"

#include <strings.h>

#include <cctype>
#include <string>

#include "Core/Runtime/HttpFetch.h"
#include "Core/Runtime/Log.h"

namespace {

// Category of every log line this file writes.
const char* const kLog = "HTTP";

// Ends HttpGet with its code; never leaves this file.
struct CHttpGetException {
    // The value HttpGet returns, 1 or 2.
    int code;
};

// scheme://host[:port][/object]: the parts a request needs. False for anything else.
bool ParseUrl(const std::string& url, std::string& scheme) {
    size_t sep = url.find("://");
    if (sep == std::string::npos || sep == 0) return false;
    for (size_t i = 0; i < sep; ++i)
        if (!isalpha(static_cast<unsigned char>(url[i]))) return false;
    // A space, control character or DEL anywhere in the URL rejects it.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F) return false;
    size_t hostStart = sep + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(
        hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    // Anything up to the last '@' is user information and is dropped.
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    size_t colon = authority.rfind(':');
    // A ':' with no ']' after it starts a port: "h:8080" leaves "h", and "[::1]:80" leaves
    // "[::1]", while the colons inside "[::1]" alone are not ports.
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        std::string port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (!isdigit(static_cast<unsigned char>(c))) return false;
        // stol cannot fail here: the text is one to five digits.
        long n = std::stol(port);
        if (n < 1 || n > 65535) return false;
        authority.erase(colon);
    }
    if (authority.empty()) return false;
    scheme = url.substr(0, sep);
    return true;
}

// parsed tells the caller whether the URL failed to parse or just has another scheme, which picks
// the redirect error message.
bool IsHttpUrl(const std::string& url, bool& parsed) {
    std::string scheme;
    parsed = ParseUrl(url, scheme);
    return parsed && strcasecmp(scheme.c_str(), "http") == 0;
}

// The value of the first "Location:" header line, up to the end of that line.
std::string FindLocation(const std::string& headers) {
    size_t pos = 0;
    while (pos < headers.size()) {
        size_t end = headers.find('\n', pos);
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(pos, end - pos);
        // Longer than 9, so "Location:" alone, with nothing after it, is not taken.
        if (line.size() > 9 && strncasecmp(line.c_str(), "Location:", 9) == 0) {
            size_t a = line.find_first_not_of(" \t", 9);
            size_t b = line.find_last_not_of(" \t\r");
            if (a != std::string::npos && b >= a) return line.substr(a, b - a + 1);
        }
        pos = end + 1;
    }
    return std::string();
}

// Drops the text between '<' and '>'; the state carries from one piece to the next.
struct TagStripper {
    // inTag carries over between pieces: "<b" then ">hi" yields "hi".
    bool inTag = false;
    void Feed(const char* p, size_t n, std::string& out) {
        for (size_t i = 0; i < n; ++i) {
            if (inTag) {
                if (p[i] == '>') inTag = false;
            } else if (p[i] == '<') {
                inTag = true;
            } else {
                out += p[i];
            }
        }
    }
};

struct Answer {
    int rc = HTTP_FETCH_OK;
    CHttpResponse response;
    std::string body;
};

Answer Request(const std::string& url, int verbose, int strip) {
    CHttpRequest request;
    request.url = url;
    request.agent = "HTTP_GET";
    request.headers = {"Accept: text/*"};
    request.noCache = true;
    // No redirects in the client: every 3xx comes back here so Get applies its own one-hop rule.
    request.maxRedirects = 0;
    if (verbose)
        request.onConnected = [] { LOGTRACE(kLog, 1, "Internet connection sucessfull..."); };
    Answer a;
    TagStripper stripper;
    // The callback always returns true, so the whole body is read.
    a.rc = HttpFetch(request, a.response, [&](const char* p, size_t n) {
        if (strip)
            stripper.Feed(p, n, a.body);
        else
            a.body.append(p, n);
        return true;
    });
    return a;
}

// The platform's error: its code and text into out, result 2.
int NetworkError(const Answer& a, CString& out) {
    char head[64];
    // out is replaced, not appended to, by the error text.
    snprintf(head, sizeof head, "*ERR:%ld:", a.response.error);
    out = (std::string(head) + a.response.errorText + "\r\n").c_str();
    LOGTRACE(kLog, 0, "Error: (%d) %s", static_cast<int>(a.response.error),
             a.response.errorText.c_str());
    return 2;
}

// Sets out to the status text, logs it and ends HttpGet with code 2.
[[noreturn]] void StatusError(long status, CString& out) {
    char text[64];
    snprintf(text, sizeof text, "*ERR:HTTPSTATUS:%ld\r\n", status);
    out = text;
    LOGTRACE(kLog, 0, "Error: Got status code %d", static_cast<int>(status));
    throw CHttpGetException{2};
}

int Get(const char* url, CString& out, int verbose, int strip) {
    bool parsed = false;
    // Only the scheme "http" (any case) passes; "https" and unparsable URLs end with code 1.
    if (!url || !IsHttpUrl(url, parsed)) {
        LOGTRACE(kLog, 0, "Error: can only use URLs beginning with http://");
        throw CHttpGetException{1};
    }
    // Some progress lines need verbose exactly 1; others take any non-zero value.
    if (verbose == 1) LOGTRACE(kLog, 1, "Accessing Internet...");

    Answer a = Request(url, verbose, strip);
    // A network failure returns 2 directly, without the exception's exit log line.
    if (a.rc != HTTP_FETCH_OK) return NetworkError(a, out);
    long status = a.response.status;

    if (status == 401) {
        LOGTRACE(kLog, 0, "Access denied: Invalid password");
        throw CHttpGetException{1};
    }
    // One hop only: the redirected request must answer 200, so a second redirect ends as a status
    // error.
    if (status == 301 || status == 302 || status == 303) {
        std::string location = FindLocation(a.response.headers);
        if (location.empty()) {
            LOGTRACE(kLog, 0, "Error: Site redirects with no new location");
            throw CHttpGetException{2};
        }
        if (verbose) LOGTRACE(kLog, 1, "Caution: redirected to %s", location.c_str());
        if (!IsHttpUrl(location, parsed)) {
            LOGTRACE(kLog, 0, "%s",
                     parsed ? "Error: the redirected URL does not reference a HTTP resource."
                            : "Error: the redirected URL could not be parsed.");
            throw CHttpGetException{2};
        }
        a = Request(location, verbose, strip);
        if (a.rc != HTTP_FETCH_OK) return NetworkError(a, out);
        if (a.response.status != 200) StatusError(a.response.status, out);
    } else {
        if (verbose == 1) LOGTRACE(kLog, 1, "Status Code is %d", static_cast<int>(status));
        // An error page is not the page asked for.
        if (status >= 300) StatusError(status, out);
    }
    // The body is appended, so out keeps what it held before the call.
    out.str() += a.body;
    return 0;
}

}  // namespace

int HttpGet(const char* url, CString& out, int verbose, int strip) {
    try {
        return Get(url, out, verbose, strip);
    } catch (const CHttpGetException& e) {
        // Every code raised through the exception is logged once here before it is returned.
        LOGTRACE(kLog, 0, "Error: Exiting with CHttpGetException(%d)", e.code);
        return e.code;
    }
}
