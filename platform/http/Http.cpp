#include "platform/http/Http.h"

#include "platform/text/CodePage.h"

#include <curl/curl.h>

#include <cstddef>
#include <memory>

namespace platform::http {
namespace {

// The whole request, connection included, has 60 s; no shorter limit applies to the connection.
constexpr long kTimeoutSeconds = 60;
constexpr long kMaxRedirects = 10;

bool GlobalInit() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

struct Body {
    std::string bytes;
    bool tooLong = false;
};

// Appends exactly the bytes that arrived; returning less than given aborts the transfer.
size_t Append(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    if (n > kMaxReplyBytes - body->bytes.size()) {
        body->tooLong = true;
        return 0;
    }
    body->bytes.append(data, n);
    return n;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// curl_easy_setopt is a variadic macro; this keeps each option's value type explicit.
template <typename T> bool Set(CURL* h, CURLoption option, T value) {
    return curl_easy_setopt(h, option, value) == CURLE_OK;
}

} // namespace

std::string FetchUrlText(std::string_view address) {
    if (!GlobalInit() || address.empty()) {
        return {};
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        return {};
    }
    CURL* h = easy.get();

    // Both headers: the reply always comes from the server, never from a cache on the way.
    curl_slist* list = nullptr;
    for (const char* header : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
        curl_slist* longer = curl_slist_append(list, header);
        if (longer == nullptr) {
            curl_slist_free_all(list);
            return {};
        }
        list = longer;
    }
    const std::unique_ptr<curl_slist, ListDeleter> headers(list);

    const std::string url(address);
    const std::string agent(RequestAgent);
    Body body;
    const bool configured =
        Set(h, CURLOPT_URL, url.c_str()) && Set(h, CURLOPT_PROTOCOLS_STR, "http,https") &&
        Set(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") && Set(h, CURLOPT_FOLLOWLOCATION, 1L) &&
        Set(h, CURLOPT_MAXREDIRS, kMaxRedirects) && Set(h, CURLOPT_USERAGENT, agent.c_str()) &&
        Set(h, CURLOPT_HTTPHEADER, headers.get()) && Set(h, CURLOPT_HTTPGET, 1L) &&
        Set(h, CURLOPT_TIMEOUT, kTimeoutSeconds) &&
        Set(h, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds) && Set(h, CURLOPT_NOSIGNAL, 1L) &&
        Set(h, CURLOPT_NOPROGRESS, 1L) && Set(h, CURLOPT_WRITEFUNCTION, &Append) &&
        Set(h, CURLOPT_WRITEDATA, &body);
    if (!configured) {
        return {};
    }
    if (curl_easy_perform(h) != CURLE_OK || body.tooLong) {
        return {};
    }
    return text::FromAnsi(body.bytes);
}

} // namespace platform::http
