# melodeck_add_hosttest(<name> <sources...>): a GoogleTest executable that
# loads melodeck.so through testsupport::testhost, as the game does, and
# never links the plug-in's archive.  It links the real SDL 1.2 (kept even
# though nothing in the executable names it: melodeck.so needs it) and
# exports the SDL shims so that the plug-in binds to them.  Include this
# file from the CMakeLists.txt that uses it: tests/*/ are read in name
# order, so tests/support/ may come later.  With WHOLE, the program is one
# test of CTest's, all its cases in one run: for cases that share a server
# that is slow to start.
include_guard(GLOBAL)

function(melodeck_add_hosttest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WHOLE" "" "")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${name} PRIVATE melodeck_testhost melodeck_scriptedpeer
    GTest::gtest_main ${GMOCK_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS}
    -Wl,--push-state,--no-as-needed ${SDL_LIBRARY} -Wl,--pop-state)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    MELODECK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    MELODECK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(${name} melodeck)
  if(arg_WHOLE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
