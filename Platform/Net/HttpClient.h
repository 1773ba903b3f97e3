#pragma once
// CHttpClient: the libcurl implementation of Core's HTTP client seam. One GET per call on a
// reused curl handle (open connections are kept between calls), http and https only, no
// redirects unless the request allows them, the body handed on piece by piece.

#include <mutex>

#include "Core/Runtime/HttpFetch.h"

class CHttpClient : public CHttpFetcher {
  public:
    CHttpClient();
    ~CHttpClient() override;
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Calls are serialised: the handle and its connections serve one transfer at a time.
    int Fetch(const CHttpRequest& request, CHttpResponse& response,
              const HttpBodyFn& body) override;

    // Installs one process-wide client as Core's HTTP fetcher (again and again the same one).
    static CHttpClient& Install();

  private:
    std::mutex m_lock;
    void* m_curl = nullptr;  // CURL*
};
