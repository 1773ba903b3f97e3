/*
 * Keeps the installed client in one atomic pointer; HttpFetch clears the response and hands the
 * request to that client, or reports HTTP_FETCH_NO_CLIENT.
 */
#include "Core/Runtime/HttpFetch.h"

#include <atomic>

namespace {
std::atomic<CHttpFetcher*> g_fetcher{nullptr};
}  // namespace

void SetHttpFetcher(CHttpFetcher* fetcher) {
    g_fetcher = fetcher;
}

CHttpFetcher* GetHttpFetcher() {
    return g_fetcher.load();
}

int HttpFetch(const CHttpRequest& request, CHttpResponse& response, const HttpBodyFn& body) {
    // Cleared first, so no field of an earlier answer survives into this one.
    response = CHttpResponse();
    CHttpFetcher* fetcher = g_fetcher.load();
    if (!fetcher) {
        response.error = HTTP_FETCH_NO_CLIENT;
        response.errorText = "No HTTP client installed";
        return HTTP_FETCH_NO_CLIENT;
    }
    return fetcher->Fetch(request, response, body);
}
