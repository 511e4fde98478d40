#!/usr/bin/env bash
# The dialog beside the desktop's own alert in each GTK desktop's session,
# in the desktop's default theme and in its dark one; every session runs,
# and any that fails fails the whole.
# Usage: themes.sh TEST_BINARY
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
status=0
for desktop in cinnamon mate budgie; do
  for theme in "" --dark; do
    "$here/with_$desktop.sh" $theme "$1" --gtest_filter=GtkDesktopTheme.* --gtest_brief=1 ||
      { echo "failed: $desktop ${theme:-(default theme)}" >&2; status=1; }
  done
done
for theme in Greybird Greybird-dark; do
  XFCE_THEME=$theme "$here/with_xfce.sh" "$1" --gtest_filter=GtkDesktopTheme.* --gtest_brief=1 ||
    { echo "failed: xfce $theme" >&2; status=1; }
done
exit "$status"
