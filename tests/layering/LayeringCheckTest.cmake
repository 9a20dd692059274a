# Feeds the layer check a source tree and tables that break the dependency table, and checks
# that it fails and names each file and include, or the table's fault. The tree is checked
# against the real table, so it shows what that table forbids.
#   cmake -DCHECK=<CheckCoreIncludes.cmake> -DFIXTURES=<tests/fixtures/layering>
#         -DTABLE=<docs/ARCHITECTURE.md> -P LayeringCheckTest.cmake
cmake_minimum_required(VERSION 3.25)

set(problems "")

# Runs the check and leaves its output in `output`; a check that passes is a problem.
macro(run_check name source_dir table)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source_dir} -DTABLE=${table} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    string(APPEND problems "${name}: the check passed\n")
  endif()
endmacro()

macro(expect name text)
  string(FIND "${output}" "${text}" at)
  if(at EQUAL -1)
    string(APPEND problems "${name}: no \"${text}\" in\n${output}\n")
  endif()
endmacro()

# A tree with one fault per file below, and with allowed includes in the same files (ui and
# imaging, the programs, X11 in the backends, config in input, a header beside the source) that
# must not be reported. Two faults are written relative to the source's folder.
set(tree_faults
  [=[src/app/Session.cpp includes <QtGui/QImage>: app is core]=]
  [=[src/extras/Thing.cpp: extras has no row in the dependency table]=]
  [=[src/input/Wiring.cpp includes "../app/Commands.h": input may include base, platform, config]=]
  [=[src/launcher/Grid.cpp includes "arranging/Drag.h": launcher may include ]=]
  [=[src/model/Store.h includes <QWidget>: model is core]=]
  [=[src/platform/Relative.cpp includes "linux/Evdev.h": platform may include base]=]
  [=[src/platform/Touch.h includes "platform/linux/Evdev.h": platform may include base]=]
  [=[src/platform/linux/Workspace.cpp includes "launcher/Names.h": platform/linux may include base, platform]=]
)
run_check(tree ${FIXTURES}/tree ${TABLE})
foreach(fault IN LISTS tree_faults)
  expect(tree "${fault}")
endforeach()
string(REGEX MATCHALL "\n[ \t]+(src|tools)/[^\n]*" reported "${output}")
list(LENGTH reported reported_count)
list(LENGTH tree_faults expected_count)
if(NOT reported_count EQUAL expected_count)
  string(APPEND problems "tree: ${reported_count} faults reported, ${expected_count} expected:\n${output}\n")
endif()

# Tables that are wrong themselves.
run_check(cycle ${FIXTURES}/tree ${FIXTURES}/cycle.md)
expect(cycle "it has a cycle: model -> launcher -> arranging -> model")
run_check(unknown-folder ${FIXTURES}/tree ${FIXTURES}/unknown-folder.md)
expect(unknown-folder "the row for model names storage, which has no row")

if(problems)
  message(FATAL_ERROR "the layer check misjudged:\n${problems}")
endif()
message(STATUS "the layer check names every fault in the fixtures")
