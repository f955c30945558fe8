#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb) with a window manager (openbox) on it,
# as the program meets a desktop, and stops both at the end. Exits with the command's
# status. Usage: with-window-manager.sh COMMAND [ARG...]
set -u

work=$(mktemp -d)
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server names the display it took once it listens.
mkfifo "$work/display" "$work/ready"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
server=$!
read -r number <"$work/display" || exit 1
export DISPLAY=":$number"

# The window manager with its own settings only, telling when it manages the screen.
mkdir -p "$work/config" "$work/cache"
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  openbox --sm-disable --startup "sh -c 'echo up >\"$work/ready\"'" 2>/dev/null &
wm=$!
read -r _ <"$work/ready" || exit 1

QT_QPA_PLATFORM=xcb "$@"
