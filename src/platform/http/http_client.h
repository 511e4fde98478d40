#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// Bodies past this are no usable answer; reading stops there.
inline constexpr std::size_t kMaxResponseBody = 1024 * 1024;
// Status line and header lines together, counted from the first byte; also
// each chunk line, and the last chunk with its trailer section.
inline constexpr std::size_t kMaxResponseHeader = 64 * 1024;

struct HttpTarget {
  std::string host;  // a loopback address literal
  std::uint16_t port;
  std::string path;
};

// Only http://ADDRESS[:PORT]/PATH with a loopback address literal: no other
// scheme, no name to resolve, no user information.
std::optional<HttpTarget> loopbackHttpTarget(std::string_view url);

// One GET, blocking, the whole exchange within the request's timeout. No
// proxy (nothing is read from the environment) and no redirect followed.
std::optional<HttpResponse> performHttpRequest(const HttpRequest& request);

// performHttpRequest on a thread of its own; the completion is called exactly
// once, on that thread.
void startHttpRequest(HttpRequest request, HttpCompletion completion);
