#pragma once

#include <cstddef>

#include "platform/platform.h"

// Bodies past this are no usable answer; the transfer stops there.
inline constexpr std::size_t kMaxResponseBody = 1024 * 1024;

// One GET on its own thread: plain http only, no redirects, no proxy whatever
// the environment says, no signals, the whole exchange within the timeout.
void startCurlRequest(HttpRequest request, HttpCompletion completion);
