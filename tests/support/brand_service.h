#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "brand/product_brand.h"
#include "support/test_http_server.h"

// Takes the brand's fixed port with a server or a refusing socket, for runs
// of the built program; says plainly when something else holds the port.
template <typename Holder, typename... Arguments>
std::unique_ptr<Holder> holdBrandPort(Arguments&&... arguments) {
  try {
    return std::make_unique<Holder>(std::forward<Arguments>(arguments)...,
                                    static_cast<std::uint16_t>(ProductBrand::httpPort));
  } catch (const std::exception& error) {
    ADD_FAILURE() << "the end-to-end tests need port " << ProductBrand::httpPort
                  << " free: " << error.what();
    return nullptr;
  }
}

// A service on the brand's port.
inline std::unique_ptr<TestHttpServer> serviceOnBrandPort(TestHttpServer::Handler handler) {
  return holdBrandPort<TestHttpServer>(std::move(handler));
}

// Nothing answering on the brand's port, whatever else the machine runs: a
// service-down case meets a refused connection.
inline std::unique_ptr<RefusingPort> nothingOnBrandPort() { return holdBrandPort<RefusingPort>(); }

inline constexpr const char* kProgramHealth =
    R"({"version":"3.1.0","protocol":3,"formats":["pdf","docx"],"activeSessions":1,)"
    R"("maxSessions":4})";
