# The shared toolkit: hxtoolkit is portable (VellPack text functions, the search title, the result
# list, keywords, character references, picture names) and builds everywhere; hxdescriptor holds
# what calls Hoardex, the network or dialogs, and is linked by the descriptor plug-ins.
add_library(hxtoolkit STATIC
  ${CMAKE_CURRENT_LIST_DIR}/VellPack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CleanTitle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchResults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchText.cpp
)
target_link_libraries(hxtoolkit PUBLIC hxplatform)

hx_add_gtest(toolkit_tests NATIVE WINDOWS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/vellpack_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/clean_title_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/search_text_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/search_results_test.cpp
  LIBS hxtoolkit)

if(WIN32)
  add_library(hxdescriptor STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SearchHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SearchInfo.cpp
  )
  target_link_libraries(hxdescriptor PUBLIC hxtoolkit hxplatform)

  hx_add_gtest(descriptor_tests WINDOWS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/descriptor_test.cpp
    LIBS hxdescriptor ws2_32)
endif()
