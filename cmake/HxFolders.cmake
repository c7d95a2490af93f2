# The source folders, what each needs, and the selection HX_ONLY makes of them.
#
# HX_SELECTED: the folders to configure, in dependency order. A folder named in HX_ONLY brings in
# every folder it needs, so a subsystem configured alone builds; a name that is not a folder here
# fails at configure time.

set(HX_FOLDERS
  platform toolkit contract
  plugins/moviqa/xml plugins/boxspill/archive
  plugins/cinetra plugins/moviqa plugins/mediora plugins/boxspill
  updater host tests)

set(HX_NEEDS_toolkit platform)
set(HX_NEEDS_contract toolkit)
set(HX_NEEDS_plugins/moviqa/xml platform)
set(HX_NEEDS_plugins/boxspill/archive platform)
set(HX_NEEDS_plugins/cinetra contract toolkit)
set(HX_NEEDS_plugins/moviqa contract toolkit plugins/moviqa/xml)
set(HX_NEEDS_plugins/mediora contract toolkit)
set(HX_NEEDS_plugins/boxspill contract toolkit plugins/boxspill/archive)
set(HX_NEEDS_updater toolkit)
set(HX_NEEDS_host platform)
# The end-to-end tests drive every deliverable through hxhost.
set(HX_NEEDS_tests plugins/cinetra plugins/moviqa plugins/mediora plugins/boxspill updater host)

# bench/ and fuzz/ subfolders, by the source folder each exercises.
set(HX_MIRROR_archive plugins/boxspill/archive)
set(HX_MIRROR_boxspill plugins/boxspill)
set(HX_MIRROR_cinetra plugins/cinetra)
set(HX_MIRROR_moviqa plugins/moviqa)
set(HX_MIRROR_mediora plugins/mediora)
set(HX_MIRROR_platform platform)
set(HX_MIRROR_toolkit toolkit)
set(HX_MIRROR_xml plugins/moviqa/xml)

if(HX_ONLY)
  set(wanted ${HX_ONLY})
else()
  set(wanted ${HX_FOLDERS})
endif()
set(closure "")
while(wanted)
  list(POP_FRONT wanted dir)
  if(NOT dir IN_LIST HX_FOLDERS)
    message(FATAL_ERROR "HX_ONLY names '${dir}', which is none of the folders: ${HX_FOLDERS}")
  endif()
  if(NOT dir IN_LIST closure)
    list(APPEND closure ${dir})
    list(APPEND wanted ${HX_NEEDS_${dir}})
  endif()
endwhile()

set(HX_SELECTED "")
foreach(dir ${HX_FOLDERS})
  if(dir IN_LIST closure AND EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    list(APPEND HX_SELECTED ${dir})
  endif()
endforeach()
if(HX_ONLY)
  message(STATUS "Folders selected by HX_ONLY with what they need: ${HX_SELECTED}")
endif()

# Adds each subfolder of ROOT (bench or fuzz) whose source folder is selected.
function(hx_add_mirror root)
  file(GLOB subdirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${root}/*)
  foreach(sub ${subdirs})
    if(NOT IS_DIRECTORY ${sub})
      continue()
    endif()
    get_filename_component(name ${sub} NAME)
    if(NOT DEFINED HX_MIRROR_${name})
      message(FATAL_ERROR "${root}/${name} mirrors no source folder: add HX_MIRROR_${name} to cmake/HxFolders.cmake")
    endif()
    if(HX_MIRROR_${name} IN_LIST HX_SELECTED)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()
