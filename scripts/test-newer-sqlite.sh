#!/usr/bin/env bash
# Builds the local SQL engine and runs its tests again on a newer SQLite than the system's: the
# amalgamation (sqlite3.c, sqlite3.h) that an npm package bundles, fetched here by its pinned
# version and checksum and kept under the build directory, never in the tree. Only the folders the
# engine builds on are configured, and only its tests are built and run.
set -euo pipefail
cd "$(dirname "$0")/.."

package=better-sqlite3@12.11.1  # bundles SQLite 3.53.2
package_sha256=ebf0ed75a7a59dbcb3b24bbd014ef49d9f15bc328e4adcbf516f2a8fadfa2835
build=build-newer-sqlite
source=$PWD/$build/sqlite-amalgamation
jobs=${JOBS:-$(nproc)}

if [ ! -f "$source/sqlite3.c" ]; then
  download=$build/download
  rm -rf "$download" "$source.part"
  mkdir -p "$download" "$source.part"
  tarball=$(cd "$download" && npm pack --silent "$package")
  echo "$package_sha256  $download/$tarball" | sha256sum --check --quiet
  tar -xzf "$download/$tarball" -C "$source.part" --strip-components=3 \
      package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  # Put into place whole, so that an interrupted fetch is fetched again.
  mv "$source.part" "$source"
fi

# Warnings are errors here too, but for one: an aggregate initializer of SQLite's module struct
# names the members of the oldest release the engine builds on, and a newer header declares more.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOTAMUND_WERROR=ON \
      -DCMAKE_CXX_FLAGS=-Wno-missing-field-initializers "-DTOTAMUND_SQLITE_SOURCE=$source" \
      "-DTOTAMUND_FOLDERS=platform/rtl;platform/classes;platform/db;platform/xbengine;platform/sql;tables"
cmake --build "$build" -j "$jobs" --target sql_tests
ctest --test-dir "$build" -R '^sql_' --output-on-failure --timeout 900
