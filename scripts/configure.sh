#!/usr/bin/env bash
# Configures one build folder with Ninja: configure.sh <build folder> [cmake options...]
# First asks CMake's file API for the code model, which the build checks read; CMake answers only
# queries present when it starts.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
mkdir -p "$build/.cmake/api/v1/query"
touch "$build/.cmake/api/v1/query/codemodel-v2"
cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
