/*
 * Carries out one status check: it reads the version, probes the service, derives formats and
 * counts from the reply, builds the report, shows the dialog and acts on the choice. Each step
 * uses values that earlier steps stored in the same RunState, so their order matters. Contact with
 * the system goes through the Platform passed in, which lets a test supply its own.
 */
#include "main/run_state.h"

#include <utility>

#include "brand/product_brand.h"
#include "diagnostics/diagnostics_report.h"
#include "health/health_summary.h"
#include "health/service_health.h"
#include "platform/json/io.h"
#include "presentation/status_dialog.h"
#include "presentation/status_texts.h"

RunState runStatusCheck(const Platform& platform) {
  RunState run;
  run.serviceURL = healthURL(ProductBrand::httpPort);
  run.russianUI = isRussianUI(ProductBrand::uiLocale);
  // Before the probe, so the program is already in front while it waits.
  platform.activate();
  // Only a missing version becomes "unknown"; an empty one is kept as it is, since value_or
  // replaces nothing but an absent value.
  run.applicationVersion = platform.bundleShortVersion().value_or("unknown");
  run.health = serviceHealth(run.serviceURL, platform.startRequest);
  run.formats = healthFormats(run.health);
  run.activeSessions = healthCount(run.health, "activeSessions");
  run.maxSessions = healthCount(run.health, "maxSessions");
  run.diagnostics = diagnosticsReport({.applicationVersion = run.applicationVersion,
                                       .health = run.health,
                                       .formats = run.formats,
                                       .activeSessions = run.activeSessions,
                                       .maxSessions = run.maxSessions});
  run.diagnosticsBytes = writeJson(run.diagnostics);
  // The writer only emits valid UTF-8, so the text is the bytes unchanged.
  run.diagnosticsText = run.diagnosticsBytes;
  run.alert =
      statusDialog(statusTexts(run.russianUI, run.applicationVersion, run.health.has_value(),
                               run.formats, run.activeSessions, run.maxSessions));
  run.choice = presentStatus(platform, run.alert, run.diagnosticsText);
  return run;
}
