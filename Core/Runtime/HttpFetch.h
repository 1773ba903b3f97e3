#pragma once
// The HTTP client seam: Core asks for web pages through this interface only, so it stays free of
// any network library. Programs (and tests) install a client at start (Platform/Net's CHttpClient);
// without one every fetch fails with HTTP_FETCH_NO_CLIENT.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct CHttpRequest {
    std::string url;
    std::string agent;                 // User-Agent
    std::vector<std::string> headers;  // extra header lines "Name: value"
    bool noCache = true;               // ask every cache on the way for a fresh copy
    int maxRedirects = 0;              // 0: a 3xx answer is returned as it is
    int timeoutSec = 30;               // whole transfer
    // Called once the connection to the server is made (or an open one reused), before the
    // request is sent.
    std::function<void()> onConnected;
};

struct CHttpResponse {
    long status = 0;        // HTTP status of the (last) answer; 0 when none came
    std::string headers;    // raw header lines of that answer, CR LF kept
    long error = 0;         // the client's error code, 0 when the transfer completed
    std::string errorText;  // its message
};

// Receives the body in pieces as they arrive; false stops the transfer (not an error).
using HttpBodyFn = std::function<bool(const char* data, size_t length)>;

enum {
    HTTP_FETCH_OK = 0,          // an answer came (whatever its status)
    HTTP_FETCH_NO_CLIENT = -1,  // no client installed
    HTTP_FETCH_OPEN = -2,       // no answer: bad URL, refused protocol, no connection, timeout
    HTTP_FETCH_READ = -3,       // the answer broke off while it was read
};

class CHttpFetcher {
  public:
    virtual ~CHttpFetcher() = default;
    // One GET request; fills response and returns one of HTTP_FETCH_*.
    virtual int Fetch(const CHttpRequest& request, CHttpResponse& response,
                      const HttpBodyFn& body) = 0;
};

// Installs the process-wide client (not owned); null removes it.
void SetHttpFetcher(CHttpFetcher* fetcher);
CHttpFetcher* GetHttpFetcher();

// Fetches through the installed client; HTTP_FETCH_NO_CLIENT (error text set) without one.
int HttpFetch(const CHttpRequest& request, CHttpResponse& response, const HttpBodyFn& body);
