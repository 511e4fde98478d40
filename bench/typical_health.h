#pragma once

inline constexpr const char* kTypicalHealth =
    R"({"version":"3.1.0","protocol":3,"formats":["pdf","docx","odt","rtf"],)"
    R"("activeSessions":1,"maxSessions":4,"network":"loopback-only"})";
