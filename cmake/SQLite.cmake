# The SQLite that the local SQL engine runs on and its benchmark compares with: the target
# totamund_sqlite. By default the system's shared library; TOTAMUND_SQLITE_SOURCE may name a
# directory holding a release's amalgamation (sqlite3.c and sqlite3.h), which is then built here.
# Whichever it is, each connection checks that it answers right (platform/sql/collationguard.h).
#
# The engine's virtual table reads IN lists, bounds' values, DISTINCT and LIMIT/OFFSET through
# interfaces SQLite has had since 3.38.0 (sqlite3_vtab_in, sqlite3_vtab_rhs_value,
# sqlite3_vtab_distinct, SQLITE_INDEX_CONSTRAINT_LIMIT), and JSON is built in from that release.
set(totamund_sqlite_minimum 3.38.0)
set(TOTAMUND_SQLITE_SOURCE "" CACHE PATH
    "A directory with SQLite's amalgamation to build the SQL engine on; empty: the system's SQLite")

function(totamund_require_sqlite version where)
  if(version VERSION_LESS totamund_sqlite_minimum)
    message(FATAL_ERROR "SQLite ${version} (${where}) is too old for the local SQL engine, which needs "
                        "SQLite ${totamund_sqlite_minimum} or later")
  endif()
endfunction()

add_library(totamund_sqlite INTERFACE)
if(TOTAMUND_SQLITE_SOURCE)
  file(STRINGS ${TOTAMUND_SQLITE_SOURCE}/sqlite3.h version_line REGEX "^#define SQLITE_VERSION +\"")
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version "${version_line}")
  totamund_require_sqlite("${version}" ${TOTAMUND_SQLITE_SOURCE})
  message(STATUS "SQLite ${version} built from ${TOTAMUND_SQLITE_SOURCE}")
  add_library(sqlite3_amalgamation STATIC ${TOTAMUND_SQLITE_SOURCE}/sqlite3.c)
  # The functions a statement may call in the distribution's SQLite (its math functions), and no
  # loading of extensions, which the engine never asks for.
  target_compile_definitions(sqlite3_amalgamation PRIVATE
      SQLITE_ENABLE_MATH_FUNCTIONS SQLITE_ENABLE_COLUMN_METADATA SQLITE_OMIT_LOAD_EXTENSION)
  # SQLite's own source, not the project's: its warnings are not ours to keep out.
  target_compile_options(sqlite3_amalgamation PRIVATE -w)
  target_include_directories(sqlite3_amalgamation SYSTEM PUBLIC ${TOTAMUND_SQLITE_SOURCE})
  find_package(Threads REQUIRED)
  target_link_libraries(sqlite3_amalgamation PUBLIC Threads::Threads m)
  target_link_libraries(totamund_sqlite INTERFACE sqlite3_amalgamation)
else()
  find_package(SQLite3 REQUIRED)
  totamund_require_sqlite("${SQLite3_VERSION}" "${SQLite3_LIBRARIES}")
  target_link_libraries(totamund_sqlite INTERFACE SQLite::SQLite3)
endif()
