# What `make install` (cmake --install) and `make package` (CPack) put where.
#
# Linux (PREFIX, default /usr/local):
#   bin/h33host                      the command
#   lib/h33/                         valtor.so, kesvan.so and the simulated
#                                    host's libufun.so and libugopenint.so
#   share/h33/                       kesvan.dlg, post/post_end.tcl, the sample
#                                    program and the dialog action files
#   share/doc/h33/                   README.md, LICENSE, CHANGELOG.md, docs/
# h33host finds the plug-ins beside itself (the build tree) or in
# ../lib/h33 from its own folder (H33_PLUGIN_DIR), and the host libraries
# through its RPATH $ORIGIN/../lib/h33, so an installed tree works from any
# PREFIX and under DESTDIR.
#
# Windows (the zip of the cross build), a folder h33-VERSION-windows-x64:
#   INSTALL.txt, LICENSE.txt         CR LF line ends
#   CHANGELOG.md
#   post/                            valtor.dll, kesvan.dll, kesvan.dlg,
#                                    post_end.tcl (CR LF): what goes to the
#                                    post folder
#   h33host/                         h33host.exe with the simulated host's
#                                    libufun.dll and libugopenint.dll, which
#                                    finds the plug-ins in ../post
#   examples/                        the sample program and dialog/, the
#                                    action files
#   docs/                            docs/*.md and the images they show, as
#                                    in the Linux tree
if(WIN32)
  set(H33_BIN_DIR h33host)
  set(H33_PLUGIN_INSTALL_DIR post)
  set(H33_HOST_LIB_DIR h33host)
  set(H33_DATA_DIR post)
else()
  set(H33_BIN_DIR bin)
  set(H33_PLUGIN_INSTALL_DIR lib/h33)
  set(H33_HOST_LIB_DIR lib/h33)
  set(H33_DATA_DIR share/h33)
  set(H33_DOC_DIR share/doc/h33)
endif()
file(RELATIVE_PATH H33_PLUGIN_DIR /${H33_BIN_DIR} /${H33_PLUGIN_INSTALL_DIR})
target_compile_definitions(h33host PRIVATE H33_PLUGIN_DIR="${H33_PLUGIN_DIR}")

set_target_properties(h33host PROPERTIES INSTALL_RPATH "$ORIGIN/${H33_PLUGIN_DIR}")
set_target_properties(valtor kesvan ufun ugopenint PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS h33host RUNTIME DESTINATION ${H33_BIN_DIR})
install(TARGETS ufun ugopenint LIBRARY DESTINATION ${H33_HOST_LIB_DIR} RUNTIME DESTINATION ${H33_HOST_LIB_DIR})
install(TARGETS valtor kesvan LIBRARY DESTINATION ${H33_PLUGIN_INSTALL_DIR}
                              RUNTIME DESTINATION ${H33_PLUGIN_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/kesvan.dlg DESTINATION ${H33_DATA_DIR})
if(WIN32)
  # The texts a user opens in Notepad, and the post's script, with CR LF
  # line ends: copies made when CMake configures (again when they change).
  set(H33_CRLF_DIR ${CMAKE_BINARY_DIR}/crlf)
  foreach(pair "packaging/windows-install.txt=INSTALL.txt" "LICENSE=LICENSE.txt"
               "examples/post/post_end.tcl=post_end.tcl")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 copy)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
    file(READ ${PROJECT_SOURCE_DIR}/${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${H33_CRLF_DIR}/${copy} "${text}")
  endforeach()
  install(FILES ${H33_CRLF_DIR}/post_end.tcl DESTINATION ${H33_DATA_DIR})
  install(FILES ${H33_CRLF_DIR}/INSTALL.txt ${H33_CRLF_DIR}/LICENSE.txt
                ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.ptp DESTINATION examples)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/dialog DESTINATION examples)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs FILES_MATCHING PATTERN "*.md"
          PATTERN "*.png")
else()
  install(FILES ${PROJECT_SOURCE_DIR}/examples/post/post_end.tcl DESTINATION ${H33_DATA_DIR}/post)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.ptp DESTINATION ${H33_DATA_DIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/dialog DESTINATION ${H33_DATA_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          DESTINATION ${H33_DOC_DIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${H33_DOC_DIR}/docs FILES_MATCHING PATTERN "*.md"
          PATTERN "*.png")
  # The installed README and docs name the installed examples: examples/ of
  # the checkout is PREFIX/share/h33/ of the tree, written so since a
  # package's tree may be unpacked under any prefix.
  install(CODE "
    file(GLOB h33_installed_docs \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${H33_DOC_DIR}/README.md\"
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${H33_DOC_DIR}/docs/*.md\")
    foreach(doc \${h33_installed_docs})
      file(READ \"\${doc}\" text)
      string(REPLACE \"examples/\" \"PREFIX/${H33_DATA_DIR}/\" text \"\${text}\")
      file(WRITE \"\${doc}\" \"\${text}\")
    endforeach()")
endif()

# CPack: a versioned .tar.gz of the Linux tree, a .zip of the Windows one,
# binaries stripped, written into the build folder.
set(CPACK_PACKAGE_NAME h33)
set(CPACK_PACKAGE_VENDOR "the H33 post-processing plug-ins authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Plug-ins that prepare NC milling programs for H33 controls")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME h33-${PROJECT_VERSION}-windows-x64)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME h33-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
