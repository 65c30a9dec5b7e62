#!/usr/bin/env bash
# `make run`: starts the main program from the dev build. Until the desk and
# the demo database exist, that is the quil command; with no arguments it
# prints its help.
set -euo pipefail
cd "$(dirname "$0")/../.."
quil=build/dev/bin/quil
if [ $# -eq 0 ]; then
  exec "$quil" --help
fi
exec "$quil" "$@"
