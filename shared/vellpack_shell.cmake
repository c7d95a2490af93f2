# VellPack's shell, folder, process and delay routines (the updater's share of the toolkit).
add_library(vellpack_shell STATIC ${CMAKE_CURRENT_LIST_DIR}/VellPackShell.cpp)
target_link_libraries(vellpack_shell PUBLIC hxplatform)
if(WIN32)
  target_link_libraries(vellpack_shell PUBLIC shell32)
endif()

hx_add_gtest(vellpack_shell_tests NATIVE WINDOWS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/vellpack_shell_test.cpp
  LIBS vellpack_shell)
