#include "platform/curl_http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

struct Transfer {
  std::string body;
  bool overCap = false;
};

std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (length > kMaxResponseBody - transfer.body.size()) {
    transfer.overCap = true;
    return 0;  // aborts the transfer
  }
  transfer.body.append(data, length);
  return length;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

std::optional<HttpResponse> perform(const HttpRequest& request) {
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  CURL* h = curl.get();
  Transfer transfer;
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // An empty proxy and a match-all exclusion: the proxy variables of the
  // environment can never send the probe anywhere but the service.
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxResponseBody));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  if (curl_easy_perform(h) != CURLE_OK || transfer.overCap) return std::nullopt;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return HttpResponse{status, std::move(transfer.body)};
}

}  // namespace

void startCurlRequest(HttpRequest request, HttpCompletion completion) {
  // Global set-up is not thread-safe in every libcurl build: do it here, once,
  // on the caller's thread.
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::thread([request = std::move(request), completion = std::move(completion)] {
    completion(perform(request));
  }).detach();
}
