# melodeck_add_hosttest(<name> <sources...>): a GoogleTest executable that
# loads melodeck.so through testsupport::testhost, as the game does, and
# never links the plug-in's archive.  It links the real SDL 1.2 (kept even
# though nothing in the executable names it: melodeck.so needs it) and
# exports the SDL shims so that the plug-in binds to them.  Include this
# file from the CMakeLists.txt that uses it: tests/*/ are read in name
# order, so tests/support/ may come later.
include_guard(GLOBAL)

function(melodeck_add_hosttest name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${name} PRIVATE melodeck_testhost melodeck_scriptedpeer
    GTest::gtest_main ${GMOCK_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS}
    -Wl,--push-state,--no-as-needed ${SDL_LIBRARY} -Wl,--pop-state)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    MELODECK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    MELODECK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(${name} melodeck)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
