#pragma once

#include <cstdint>
#include <string_view>

// Every product-specific constant lives here; the build reads some of them
// too (bundle name, identifier), so each stays a one-line string literal.
namespace ProductBrand {

inline constexpr std::string_view displayName = "Velmarine Local";
inline constexpr std::string_view hostIdentifier = "com.velmarine.local";
inline constexpr std::string_view httpServiceLabel = "com.velmarine.local.http";
inline constexpr std::int64_t httpPort = 17867;
inline constexpr std::string_view uiLocale = "en";
inline constexpr bool migrateLegacyWorldInstallation = false;
inline constexpr std::string_view supportDirectory = "Velmarine/LocalHost";
inline constexpr std::string_view applicationName = "Velmarine Local Host.app";
inline constexpr std::string_view launcherExecutable = "velmarine-local-host";
inline constexpr std::string_view thunderbirdExtensionID = "{3c5e9a21-6d47-4f08-9b2e-d41a7c80e5f3}";
inline constexpr std::string_view installerIdentifier = "com.velmarine.local.installer";

static_assert(httpPort >= 1 && httpPort <= 65535, "httpPort must be a TCP port");
static_assert(httpServiceLabel.starts_with(hostIdentifier));
static_assert(installerIdentifier.starts_with(hostIdentifier));

}  // namespace ProductBrand
