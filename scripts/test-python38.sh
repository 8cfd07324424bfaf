#!/usr/bin/env bash
# The host embeds Python 3.8: when pyenv has one, builds the plug-in modules and
# the stand-in RLPy for it and drives the plug-in folder from that interpreter
# against the simulator of the dev build (scripts/test.sh builds it first).
set -euo pipefail
cd "$(dirname "$0")/.."

pyenv_root=""
if command -v pyenv >/dev/null 2>&1; then pyenv_root=$(pyenv root); fi
python38=""
if [ -n "$pyenv_root" ]; then
  for candidate in "$pyenv_root"/versions/3.8*/bin/python3.8; do
    [ -x "$candidate" ] && python38=$candidate
  done
fi
if [ -z "$python38" ]; then
  echo "python 3.8: none found through pyenv, not tested"
  exit 0
fi

cmake --preset py38 -DPython_EXECUTABLE="$python38"
cmake --build --preset py38
# plugin_session.py keeps the plug-in's set-up in a folder of its own.
QT_QPA_PLATFORM=offscreen "$python38" tests/python/plugin_session.py \
  --plugin-dir build-py38/plugin/OrvintaMoCap --standin-dir build-py38/standin/python \
  --simulator build-dev/bin/orvinta-capture-sim
