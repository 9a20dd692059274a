# The default layout databases "db" and "db-en", built from the reviewable SQL in resources/ with
# the sqlite3 program. Included by the top-level CMakeLists.txt.
find_program(SQLITE3_PROGRAM sqlite3 REQUIRED)

foreach(database db db-en)
  set(sql ${CMAKE_SOURCE_DIR}/resources/${database}.sql)
  set(output ${TILEBLOOM_RESOURCE_DIR}/${database})
  # Built under a temporary name and renamed, so an interrupted build never leaves half a
  # database that looks finished.
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TILEBLOOM_RESOURCE_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${output}.tmp
    COMMAND ${SQLITE3_PROGRAM} -bail -batch ${output}.tmp < ${sql}
    COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp ${output}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/resources
    DEPENDS ${sql} ${CMAKE_SOURCE_DIR}/resources/db-en.sql
    COMMENT "Building the default layout database ${database}")
  list(APPEND TILEBLOOM_GENERATED_RESOURCES ${output})
endforeach()
