# What `cmake --install` puts where, and the players' build
# (MELODECK_BUNDLE, made by scripts/package): an object that loads on a
# machine with nothing but the C library, packed with CPack into
# melodeck-VERSION-linux-ARCH.tar.gz.
#
# The game's plug-in folder is shared with other plug-ins: ours is one
# object, melodeck.so, and one folder, melodeck/, beside it for everything
# else (the README, the licences, the bundled libmpdclient), so that no
# file of ours lands among theirs or is overwritten by one of the same name.

set(MELODECK_PLUGIN_DIR . CACHE STRING
  "where melodeck.so and its folder melodeck/ go, under the install prefix")
set(MELODECK_OWN_DIR ${MELODECK_PLUGIN_DIR}/melodeck)

# The game is 32-bit x86 and players run 64-bit desktops: the archive says
# which of the two it is for.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86_64|AMD64|amd64)$")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(MELODECK_ARCH i386)
  else()
    set(MELODECK_ARCH x86_64)
  endif()
else()
  set(MELODECK_ARCH ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(MELODECK_ARCHIVE_NAME melodeck-${PROJECT_VERSION}-linux-${MELODECK_ARCH})

install(TARGETS melodeck LIBRARY DESTINATION ${MELODECK_PLUGIN_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${MELODECK_OWN_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${MELODECK_OWN_DIR}/licences
  RENAME melodeck.txt)

if(NOT MELODECK_BUNDLE)
  return()
endif()

# A player's machine has the C library and whatever the game brought, not
# necessarily our libstdc++ or libgcc_s: link both in.  The version script
# keeps their symbols local, so they cannot interpose on the game's own.
target_link_options(melodeck PRIVATE -static-libstdc++ -static-libgcc)

# libmpdclient travels in our folder beside the object and is found there
# first.  RUNPATH rather than RPATH, so that LD_LIBRARY_PATH still wins for
# whoever needs another build of it.  The object in the build folder is the
# installed one, byte for byte.
target_link_options(melodeck PRIVATE -Wl,--enable-new-dtags)
set_target_properties(melodeck PROPERTIES
  INSTALL_RPATH "\$ORIGIN/melodeck"
  BUILD_WITH_INSTALL_RPATH ON)
get_filename_component(MELODECK_MPDCLIENT_FILE ${MPDCLIENT_LIBRARY} REALPATH)
install(FILES ${MELODECK_MPDCLIENT_FILE} DESTINATION ${MELODECK_OWN_DIR}
  RENAME libmpdclient.so.2)

# Debian ships the licence of the library in its package's copyright file
# (libmpdclient2, or a renamed package of the same library).
file(GLOB mpdclientlicences /usr/share/doc/libmpdclient2*/copyright)
list(SORT mpdclientlicences)
list(APPEND mpdclientlicences "")
list(GET mpdclientlicences 0 mpdclientlicence)
set(MELODECK_MPDCLIENT_LICENSE "${mpdclientlicence}" CACHE FILEPATH
  "licence text of the bundled libmpdclient")
if(NOT EXISTS "${MELODECK_MPDCLIENT_LICENSE}")
  message(FATAL_ERROR "MELODECK_BUNDLE: no licence text of libmpdclient; set MELODECK_MPDCLIENT_LICENSE")
endif()
install(FILES ${MELODECK_MPDCLIENT_LICENSE} DESTINATION ${MELODECK_OWN_DIR}/licences
  RENAME libmpdclient.txt)

# Stripped for the player; the debug information stays in the build folder
# as melodeck.so.debug, which gdb finds through the debug link.
target_compile_options(melodeck_core PRIVATE -g)
target_compile_options(melodeck PRIVATE -g)
add_custom_command(TARGET melodeck POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:melodeck> $<TARGET_FILE:melodeck>.debug
  COMMAND ${CMAKE_OBJCOPY} --strip-unneeded $<TARGET_FILE:melodeck>
  COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE:melodeck>.debug $<TARGET_FILE:melodeck>
  BYPRODUCTS ${CMAKE_BINARY_DIR}/melodeck.so.debug
  VERBATIM)

# melodeck.so and melodeck/ at the top of the archive, so that it unpacks
# straight into the game's plug-in folder.
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME melodeck)
set(CPACK_PACKAGE_FILE_NAME ${MELODECK_ARCHIVE_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
