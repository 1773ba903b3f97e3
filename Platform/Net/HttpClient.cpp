/*
 * Performs HTTP GET requests through one libcurl easy handle per client, and Install registers a
 * single process-wide client as the program's fetcher. Fetch takes a mutex, so calls from several
 * threads run one at a time. Each call resets the handle's options but keeps its open connections.
 * The three callbacks share one Transfer record: OnHeader keeps the last answer's headers and
 * notes that the server answered, OnBody hands the data to the caller's receiver, which may stop
 * the transfer, and OnPrerequest reports the open connection. The result separates success,
 * failure after an answer, and failure before any answer.
 */
#include "Platform/Net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace {

// curl_global_init is not thread-safe, so call_once runs it once per process, before the first
// handle is created.
std::once_flag g_globalInit;

// What the callbacks of one transfer share.
struct Transfer {
    const CHttpRequest* request;
    CHttpResponse* response;
    const HttpBodyFn* body;
    bool answered = false;  // a status line came
    bool stopped = false;   // the body receiver asked to stop
};

// libcurl calls this once per header line, including the status line and the blank line that ends
// each block, so answered is set by any line the server sends.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t length = size * count;
    // Each answer (an interim 100, each hop of a followed redirect) starts with its status
    // line; keep only the headers of the last one.
    if (length >= 5 && strncmp(data, "HTTP/", 5) == 0) t->response->headers.clear();
    t->answered = true;
    t->response->headers.append(data, length);
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t length = size * count;
    // An empty receiver still accepts every chunk, so the body is read and discarded.
    if (*t->body && !(*t->body)(data, length)) {
        t->stopped = true;
        return 0;  // anything but length ends the transfer
    }
    return length;
}

// libcurl calls this after the connection is made and before the request is sent. The address and
// port arguments are ignored.
int OnPrerequest(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request->onConnected) t->request->onConnected();
    return CURL_PREREQFUNC_OK;
}

}  // namespace

// m_curl stays null if curl_easy_init fails, and Fetch then returns HTTP_FETCH_OPEN without
// trying.
CHttpClient::CHttpClient() {
    std::call_once(g_globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
}

CHttpClient::~CHttpClient() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

// The function-local static is built on the first call and lives until exit. Each call registers
// the same object again.
CHttpClient& CHttpClient::Install() {
    static CHttpClient client;
    SetHttpFetcher(&client);
    return client;
}

int CHttpClient::Fetch(const CHttpRequest& request, CHttpResponse& response,
                       const HttpBodyFn& body) {
    response = CHttpResponse();
    // The lock makes the calls take turns on the one shared handle and its connection cache.
    std::lock_guard<std::mutex> hold(m_lock);
    CURL* curl = static_cast<CURL*>(m_curl);
    if (!curl) {
        response.error = CURLE_FAILED_INIT;
        response.errorText = curl_easy_strerror(CURLE_FAILED_INIT);
        return HTTP_FETCH_OPEN;
    }
    curl_easy_reset(curl);  // options go, open connections stay

    // The callbacks get the address of this stack record, which lives only through
    // curl_easy_perform.
    Transfer t{&request, &response, &body};
    char errorBuffer[CURL_ERROR_SIZE] = "";
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    if (request.noCache) {
        headers = curl_slist_append(headers, "Cache-Control: no-cache");
        headers = curl_slist_append(headers, "Pragma: no-cache");
    }
    // A timeout of 0 or less means 30 s in total. Connecting may take at most 10 s or the total,
    // whichever is less: 5 gives 5 and 5, 0 gives 10 and 30.
    int timeout = request.timeoutSec > 0 ? request.timeoutSec : 30;

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // A page address comes from the settings: never let it reach a file or another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With maxRedirects 0, a redirect answer is returned as it is and not followed.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    if (!request.agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Without this, libcurl may use signals for its timeouts, which a multi-threaded process
    // cannot have.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::min(timeout, 10)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnPrerequest);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &t);

    CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);  // the buffer dies with this call

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    // When the receiver stops the transfer, libcurl reports CURLE_WRITE_ERROR; stopped marks it as
    // wanted, so it counts as success.
    if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && t.stopped)) return HTTP_FETCH_OK;
    response.error = rc;
    response.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    // A failure after any header line counts as a read failure; one before any counts as an open
    // failure.
    return t.answered ? HTTP_FETCH_READ : HTTP_FETCH_OPEN;
}
