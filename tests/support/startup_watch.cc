// Prints each startup-notification message sent on the X display, one a
// line with the time it arrived, until the time limit (in ms) passes:
//   startup_watch 5000
// Messages arrive in 20-byte pieces of _NET_STARTUP_INFO_BEGIN and
// _NET_STARTUP_INFO client messages, ended by a NUL byte.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include "platform/desktop/x_atom.h"

// Subscribes to events on the root window, then polls until the limit, joining message pieces per
// window and printing each finished text. MapNotify events are printed on the same clock, so the
// output shows how a message and a window's mapping lie in time. The status is 1 when the display
// cannot be reached or is lost, otherwise 0.
int main(int argc, char** argv) {
  const int limit = argc > 1 ? std::atoi(argv[1]) : 5000;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t begin = xAtom(c, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = xAtom(c, "_NET_STARTUP_INFO");
  xcb_flush(c);
  // Both xAtom calls wait for replies and the server takes a connection's requests in order, so
  // the event mask is already in force when a reader sees this line.
  std::printf("watching\n");
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  std::map<xcb_window_t, std::string> pending;  // by sending window
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(limit)) {
    // Polling with a 2 ms sleep, rather than blocking for an event, lets the loop end on time on a
    // silent display.
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    if (!event) {
      if (xcb_connection_has_error(c)) return 1;
      struct timespec pause {
        0, 2'000'000
      };
      nanosleep(&pause, nullptr);
      continue;
    }
    // The mask drops the top bit, which the server sets on events sent by a client, as these
    // messages are.
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
      auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      if (message->type == begin || message->type == more) {
        std::string& text = pending[message->window];
        if (message->type == begin) text.clear();
        const char* bytes = reinterpret_cast<const char*>(message->data.data8);
        // A full piece has no NUL, so 45 bytes come as 20, 20 and 5. A text of exactly 40 needs a
        // third, empty piece to end it.
        const std::size_t length = strnlen(bytes, 20);
        text.append(bytes, length);
        if (length < 20) {
          const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
          std::printf("%lld %s\n", static_cast<long long>(ms), text.c_str());
          std::fflush(stdout);
          pending.erase(message->window);
        }
      }
    } else if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
      std::printf("%lld mapped\n", static_cast<long long>(ms));
      std::fflush(stdout);
    }
    std::free(event);
  }
  xcb_disconnect(c);
  return 0;
}
