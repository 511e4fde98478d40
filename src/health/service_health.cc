#include "health/service_health.h"

#include <memory>
#include <mutex>
#include <utility>

#include "platform/json/io.h"
#include "platform/process/semaphore.h"

namespace {

// Shared by the caller and the completion. The completion owns a reference,
// so one that arrives after the caller has given up still writes into live
// memory, and the mutex keeps that late write from racing the caller's read.
struct ResultSlot {
  Semaphore done;
  std::mutex mutex;
  std::optional<JsonValue> value;
  bool taken = false;
};

std::optional<JsonValue> healthDocument(const std::optional<HttpResponse>& response) {
  if (!response || response->statusCode != 200) return std::nullopt;
  return readJsonObject(response->body);
}

}  // namespace

std::string healthURL(std::int64_t httpPort) {
  return "http://127.0.0.1:" + std::to_string(httpPort) + "/health";
}

std::optional<JsonValue> serviceHealth(const std::string& serviceURL,
                                       const StartRequest& startRequest) {
  auto slot = std::make_shared<ResultSlot>();
  startRequest(HttpRequest{serviceURL, kRequestTimeout},
               [slot](std::optional<HttpResponse> response) {
                 // Parse outside the lock: a large body must not delay the caller.
                 auto document = healthDocument(response);
                 {
                   std::lock_guard lock(slot->mutex);
                   if (!slot->taken) slot->value = std::move(document);
                 }
                 slot->done.signal();
               });
  slot->done.waitUntil(std::chrono::steady_clock::now() + kHealthWaitBudget);
  std::lock_guard lock(slot->mutex);
  slot->taken = true;
  return std::move(slot->value);
}
