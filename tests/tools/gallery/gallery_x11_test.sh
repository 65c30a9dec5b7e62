#!/bin/sh
# End to end on a real X server: the gallery under Xvfb, typed into and
# clicked by xdotool as a person would, and the result read from what the
# gallery writes. Exit code 77 (skipped) only when Xvfb or xdotool is not
# installed or the server cannot start; tools/dev/setup.sh installs both.
# Usage: gallery_x11_test.sh <gallery program>
set -u
gallery="$1"
for tool in xvfb-run Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (tools/dev/setup.sh installs it)"
    exit 77
  fi
done
# In the sanitizer build, outside libraries' caches are not the gallery's
# leaks. The last suppressions file named wins, so ours (a superset of the
# test preset's) goes last.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan_suppressions.txt"
export LSAN_OPTIONS
out=$(mktemp)
log=$(mktemp)
trap 'rm -f "$out" "$log"' EXIT

# Inside the server: start the gallery, wait for its window, click into the
# name field (client 188,60), type, press Submit (385,20); press Message...
# (557,20) and answer its box with Enter (its default button, No); then Exit
# (592,312), and the gallery ends itself.
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  gallery="$1"; out="$2"
  env -u QUIL_HEADLESS QT_QPA_PLATFORM=xcb timeout 60 "$gallery" >"$out" 2>&1 &
  pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^Quil Gallery\$" | head -n 1)
  if [ -z "$wid" ]; then kill "$pid" 2>/dev/null; echo "no gallery window"; exit 3; fi
  xdotool mousemove --window "$wid" 188 60 click 1
  xdotool type --delay 30 "hello"
  xdotool mousemove --window "$wid" 385 20 click 1
  xdotool mousemove --window "$wid" 557 20 click 1
  box=$(timeout 30 xdotool search --sync --onlyvisible --name "^Quil Gallery: Question\$" | head -n 1)
  if [ -z "$box" ]; then kill "$pid" 2>/dev/null; echo "no message box"; exit 4; fi
  xdotool windowfocus --sync "$box" key Return
  xdotool mousemove --window "$wid" 592 312 click 1
  wait "$pid"
' sh "$gallery" "$out" >"$log" 2>&1
status=$?
if grep -q "Xvfb failed to start\|cannot open display" "$log"; then
  echo "SKIPPED: the X server could not start:"
  cat "$log"
  exit 77
fi
echo "--- the gallery wrote:"
cat "$out"
echo "--- (exit status $status)"
cat "$log"
[ "$status" -eq 0 ] || { echo "FAILED: the session ended with status $status"; exit 1; }
grep -q "^READY$" "$out" || { echo "FAILED: the gallery never painted"; exit 1; }
grep -q "^SUBMIT name=hello " "$out" || { echo "FAILED: no \"SUBMIT name=hello\""; exit 1; }
grep -q "^MESSAGEBOX returned 7$" "$out" || { echo "FAILED: the box did not answer No"; exit 1; }
grep -q "^EXIT$" "$out" || { echo "FAILED: the Exit click did not end the gallery"; exit 1; }
echo "PASSED"
