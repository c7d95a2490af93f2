# The common exports, the descriptor export and the icon, compiled into each plug-in library.
if(WIN32)
  set(HX_CONTRACT_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

  # hx_add_descriptor_plugin(NAME SOURCES ... [LIBS ...]): NAME.hxp with the six descriptor
  # exports, the icon "MAIN_32" and the shared look-up toolkit.
  function(hx_add_descriptor_plugin name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    hx_add_plugin(${name}
      SOURCES ${T_SOURCES}
              ${HX_CONTRACT_DIR}/PluginExports.cpp
              ${HX_CONTRACT_DIR}/DescriptorExports.cpp
              ${HX_CONTRACT_DIR}/plugin_icon.rc
      LIBS ${T_LIBS} hxdescriptor hxtoolkit hxplatform)
  endfunction()
endif()
