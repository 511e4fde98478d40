/*
 * Builds the report from values the caller has already worked out (version, formats, counts) and
 * from three members copied unchanged out of the health document, whatever their JSON type.
 * Without a health document, those three take their defaults.
 */
#include "diagnostics/diagnostics_report.h"

#include <string_view>

#include "brand/product_brand.h"

namespace {

// A member present with null is copied as null; only absence takes the default.
JsonValue copiedOr(const std::optional<JsonValue>& health, std::string_view name,
                   JsonValue fallback) {
  if (!health) return fallback;
  auto found = health->find(name);
  return found == health->end() ? fallback : *found;
}

}  // namespace

JsonValue diagnosticsReport(const DiagnosticsReportInput& input) {
  JsonValue report = JsonValue::object();
  report["application"] = ProductBrand::hostIdentifier;
  report["applicationVersion"] = input.applicationVersion;
  report["serviceReachable"] = input.health.has_value();
  report["serviceVersion"] = copiedOr(input.health, "version", nullptr);
  report["protocol"] = copiedOr(input.health, "protocol", nullptr);
  // Takes the filtered list, not the raw member, so this is an array even when the document's
  // "formats" is not.
  report["formats"] = input.formats;
  report["activeSessions"] = input.activeSessions;
  report["maxSessions"] = input.maxSessions;
  report["network"] = copiedOr(input.health, "network", "loopback-only");
  return report;
}
