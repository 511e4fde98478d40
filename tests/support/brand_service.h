#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "brand/product_brand.h"
#include "support/test_http_server.h"

// A service on the brand's fixed port, for runs of the built program; says
// plainly when something else holds the port.
inline std::unique_ptr<TestHttpServer> serviceOnBrandPort(TestHttpServer::Handler handler) {
  try {
    return std::make_unique<TestHttpServer>(std::move(handler),
                                            static_cast<std::uint16_t>(ProductBrand::httpPort));
  } catch (const std::exception& error) {
    ADD_FAILURE() << "the end-to-end tests need port " << ProductBrand::httpPort
                  << " free: " << error.what();
    return nullptr;
  }
}

inline constexpr const char* kProgramHealth =
    R"({"version":"3.1.0","protocol":3,"formats":["pdf","docx"],"activeSessions":1,)"
    R"("maxSessions":4})";
