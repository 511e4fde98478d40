#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

// The X server's atom for name; XCB_ATOM_NONE when it cannot answer or, with
// onlyIfExists, when no client has made that atom yet (a check that only
// looks leaves the server as it found it).
inline xcb_atom_t xAtom(xcb_connection_t* connection, std::string_view name,
                        bool onlyIfExists = false) {
  auto* reply =
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, onlyIfExists,
                                            static_cast<std::uint16_t>(name.size()), name.data()),
                            nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}
