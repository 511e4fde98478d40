#!/bin/sh
# What a user would write instead of the program: curl, jq and zenity.
body=$(curl -s -m 2 http://127.0.0.1:17867/health)
if text=$(printf '%s' "$body" | jq -er '"Version 1.0.0 is ready. Formats: \(.formats | join(", ")). Sessions in use: \(.activeSessions) of \(.maxSessions). Documents stay on this computer."' 2>/dev/null); then :; else
  text="Version 1.0.0 is installed, but the local service is not responding. Run the installer again to repair it. Documents are not sent anywhere."
fi
exec zenity --question --title "Velmarine Local" --text "$text" --ok-label "Copy diagnostics" --cancel-label Close
