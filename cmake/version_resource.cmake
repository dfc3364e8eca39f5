# Windows: every image carries a version resource with the project's
# version (Explorer's Details tab, GetFileVersionInfo), made from
# cmake/version.rc.in.

# h33_version_resource(TARGET DESCRIPTION): the resource of TARGET, a DLL or
# an executable, with DESCRIPTION as its FileDescription.
function(h33_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(H33_IMAGE_TYPE VFT_APP)
    set(suffix .exe)
  else()
    set(H33_IMAGE_TYPE VFT_DLL)
    set(suffix .dll)
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  get_target_property(prefix ${target} PREFIX)
  if(prefix STREQUAL "prefix-NOTFOUND")
    set(prefix ${CMAKE_SHARED_LIBRARY_PREFIX})
    if(type STREQUAL "EXECUTABLE")
      set(prefix "")
    endif()
  endif()
  set(H33_IMAGE_NAME ${output_name})
  set(H33_IMAGE_FILE ${prefix}${output_name}${suffix})
  set(H33_IMAGE_DESCRIPTION "${description}")
  set(resource ${CMAKE_BINARY_DIR}/version/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()

h33_version_resource(valtor "H33 program converter plug-in")
h33_version_resource(kesvan "H33 options dialog plug-in")
h33_version_resource(ufun "H33 simulated host, core library")
h33_version_resource(ugopenint "H33 simulated host, user-interface library")
h33_version_resource(h33host "H33 test host")
