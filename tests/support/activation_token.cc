// Asks the Wayland compositor for an activation token, as a launcher does
// before it starts a program, and prints it: activation_token APP_ID
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "xdg-activation-v1-client-protocol.h"

namespace {

// Set by announce during the first round trip. It stays null if the compositor does not offer the
// interface.
xdg_activation_v1* activation = nullptr;

// Called once for each global the compositor offers; only the activation interface is bound, at
// version 1.
void announce(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
    activation = static_cast<xdg_activation_v1*>(
        wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
  }
}
void forget(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{announce, forget};

// Copies the token, because the pointer is valid only during the callback.
void done(void* data, xdg_activation_token_v1*, const char* token) {
  *static_cast<std::string*>(data) = token;
}
const xdg_activation_token_v1_listener tokenListener{done};

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return 1;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, nullptr);
  // The globals arrive as events, so activation can be tested only after this round trip has
  // delivered them.
  wl_display_roundtrip(display);
  if (!activation) return 2;
  std::string token;
  xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation);
  xdg_activation_token_v1_add_listener(request, &tokenListener, &token);
  // Must come before the commit, which sends the request with what has been set so far.
  if (argc > 1) xdg_activation_token_v1_set_app_id(request, argv[1]);
  xdg_activation_token_v1_commit(request);
  // Ends with a token or with a broken connection, and the latter leaves the token empty and gives
  // exit code 3.
  while (token.empty() && wl_display_dispatch(display) != -1) {
  }
  xdg_activation_token_v1_destroy(request);
  xdg_activation_v1_destroy(activation);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (token.empty()) return 3;
  std::printf("%s\n", token.c_str());
  return 0;
}
