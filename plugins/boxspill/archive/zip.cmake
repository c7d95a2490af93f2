# ZIP reading: the directory, split volumes, traditional decryption, entry extraction and the
# older methods.
target_sources(bxarchive PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BxCrypt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BxOlderMethods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BxSpanStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BxZipExtract.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BxZipTyp.cpp
)

if(HX_TESTS)
  # Fixtures are written at test time by Python, Info-ZIP zip, 7zz and our own encoders.
  set(zipfixtures ${CMAKE_CURRENT_BINARY_DIR}/zipfixtures)
  add_test(NAME archive_zip_fixtures
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/tests/zipfixtures/make_zip_fixtures.py ${zipfixtures} --corpus)
  set_tests_properties(archive_zip_fixtures PROPERTIES FIXTURES_SETUP archive_zip_fixtures)

  hx_add_gtest(archive_zip_tests NATIVE WINDOWS
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/zip_crypt_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/zip_directory_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/zip_extract_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/zip_older_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/zip_volume_test.cpp
    LIBS bxarchive)
  if(TARGET archive_zip_tests)
    set_tests_properties(archive_zip_tests PROPERTIES FIXTURES_REQUIRED archive_zip_fixtures)
  endif()
endif()

if(HX_TESTS AND HX_NATIVE)
  # Side by side with 7zz (and, for methods 7zz cannot read, the generator's own trees).
  add_executable(bxzipextract ${CMAKE_CURRENT_LIST_DIR}/tests/zip_extract_tool.cpp)
  target_link_libraries(bxzipextract PRIVATE bxarchive)
  add_test(NAME archive_zip_side_by_side
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/tests/zipfixtures/compare_zip_extract.py
                   $<TARGET_FILE:bxzipextract> ${zipfixtures}/corpus ${CMAKE_CURRENT_BINARY_DIR}/zip-side-by-side)
  set_tests_properties(archive_zip_side_by_side PROPERTIES FIXTURES_REQUIRED archive_zip_fixtures)
endif()
