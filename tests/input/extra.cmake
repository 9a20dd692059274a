# The fake multitouch framework: one shared library per variant, loaded by the tests with
# dlopen. Their paths reach the tests as compile definitions.
set(fake_variants full:FAKE_FULL norefcon:FAKE_NO_REFCON nocore:FAKE_NO_CORE noregister:FAKE_NO_REGISTER
    nillist:FAKE_NIL_LIST nodevices:FAKE_NO_DEVICES)
foreach(entry IN LISTS fake_variants)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 variant)
  list(GET parts 1 definition)
  set(lib fake_multitouch_${variant})
  add_library(${lib} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/input/fake_framework/fake_multitouch.c)
  target_compile_definitions(${lib} PRIVATE ${definition})
  target_link_libraries(${lib} PRIVATE Threads::Threads)
  set_target_properties(${lib} PROPERTIES C_VISIBILITY_PRESET hidden)
  add_dependencies(${target} ${lib})
  string(TOUPPER ${variant} upper)
  target_compile_definitions(${target} PRIVATE TILEBLOOM_FAKE_MULTITOUCH_${upper}="$<TARGET_FILE:${lib}>")
endforeach()
