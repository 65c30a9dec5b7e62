#!/usr/bin/env bash
# `make run`: starts the main program from the dev build. Until the desk
# exists, that is the quil command: with no arguments it opens the quil shell
# on the demo database in demo/, made on first use; with arguments it runs
# quil with them (make run ARGS="tables demo/srvca11.SC").
set -euo pipefail
cd "$(dirname "$0")/../.."
quil=build/dev/bin/quil
if [ $# -eq 0 ]; then
  if [ ! -e demo/srvca11.SC ]; then
    "$quil" demo demo
  fi
  exec "$quil" shell demo/srvca11.SC
fi
exec "$quil" "$@"
