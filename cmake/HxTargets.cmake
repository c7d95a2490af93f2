# Target helpers shared by every folder.
#
#   hx_add_test(NAME COMMAND PROGRAM [ARGS...] [WORKING_DIRECTORY dir])
#     A CTest entry with a temporary folder of its own, build/PRESET/test-temp/NAME, emptied
#     before each run (cmake/own-temp: TMP, TEMP and TMPDIR name it, natively and under wine).
#     Every test is added this way, so that tests running side by side never meet each other's
#     temporary files. A PROGRAM that is an executable target of the Windows build runs under wine.
#   hx_add_gtest(NAME SOURCES ... [LIBS ...] [NATIVE] [WINDOWS] [ALONE TEST_PATTERN ...])
#     A GoogleTest program, built natively (NATIVE, the default) and/or for win64 (WINDOWS, run
#     under wine64). One CTest entry per program; the tests named by each ALONE pattern get an
#     entry of their own (NAME.PATTERN), reported as skipped when they skip, e.g. for want of
#     the test data outside the repository.
#   hx_add_fuzzer(NAME SOURCES ... [LIBS ...] [CORPUS dir] [DICT file] [RUNS n])
#     A libFuzzer target (fuzz preset). CTest runs it on its corpus, with its dictionary, for n
#     inputs from the seed HX_FUZZ_SEED: a count rather than a time, so that every run tries the
#     same inputs however busy the machine. Give each target about 20 s worth on a developer
#     machine (default 10000); HX_FUZZ_RUNS_PERCENT scales every n.
#   hx_add_bench(NAME SOURCES ... [LIBS ...])
#     A benchmark program (bench preset). Run alone it measures at full size; CTest runs it once
#     with --quick on a small input, so that a benchmark cannot rot unseen.
#   hx_add_plugin(NAME SOURCES ... [LIBS ...] [DEF file] [NO_ICON])
#     A plug-in library NAME.hxp (Windows builds) with plain stdcall export names, the common
#     exports and the icon "MAIN_32" of the contract (left out with NO_ICON).
#   hx_add_descriptor_plugin(NAME SOURCES ... [LIBS ...] [NO_ICON])
#     A descriptor plug-in: hx_add_plugin with the descriptor export, its .def and the look-up
#     toolkit.

set(HX_FUZZ_RUNS_PERCENT 100 CACHE STRING "Inputs each fuzz target tries in the test suite, in percent of its RUNS")
set(HX_FUZZ_SEED 1 CACHE STRING "Seed of the fuzz targets' runs in the test suite")
# Test data kept outside the repository (the legacy ZIP archives); tests that need it skip when
# it is absent.
get_filename_component(hx_testdata_default ${CMAKE_SOURCE_DIR}/../shared/testdata ABSOLUTE)
set(HX_TESTDATA_DIR ${hx_testdata_default} CACHE PATH "Folder of the test data outside the repository")

if(HX_NATIVE OR HX_WIN64)
  set(HX_TESTS ON)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endif()
endif()

function(hx_add_test name)
  cmake_parse_arguments(T "" "WORKING_DIRECTORY" "COMMAND" ${ARGN})
  list(POP_FRONT T_COMMAND program)
  if(TARGET ${program})
    set(program ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}>)
  endif()
  set(where "")
  if(T_WORKING_DIRECTORY)
    set(where WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/cmake/own-temp ${CMAKE_BINARY_DIR}/test-temp/${name} ${program} ${T_COMMAND}
           ${where})
endfunction()

function(hx_add_gtest name)
  cmake_parse_arguments(T "NATIVE;WINDOWS" "" "SOURCES;LIBS;ALONE" ${ARGN})
  if(NOT T_NATIVE AND NOT T_WINDOWS)
    set(T_NATIVE ON)
  endif()
  if(NOT ((HX_NATIVE AND T_NATIVE) OR (HX_WIN64 AND T_WINDOWS)))
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  set(env "HX_SOURCE_DIR=${CMAKE_SOURCE_DIR};HX_BINARY_DIR=${CMAKE_BINARY_DIR};HX_TESTDATA_DIR=${HX_TESTDATA_DIR}")
  set(filter "")
  if(T_ALONE)
    list(JOIN T_ALONE ":" alone)
    set(filter "--gtest_filter=-${alone}")
  endif()
  hx_add_test(${name} COMMAND ${name} --gtest_brief=1 ${filter})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  foreach(pattern ${T_ALONE})
    hx_add_test(${name}.${pattern} COMMAND ${name} --gtest_brief=1 --gtest_filter=${pattern})
    set_tests_properties(${name}.${pattern} PROPERTIES ENVIRONMENT "${env}"
                         SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endforeach()
endfunction()

function(hx_add_fuzzer name)
  cmake_parse_arguments(T "" "CORPUS;DICT;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT HX_FUZZ)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  set(seed "")
  if(T_CORPUS)
    set(seed ${T_CORPUS})
  endif()
  set(options "")
  if(T_DICT)
    set(options -dict=${T_DICT})
  endif()
  if(NOT T_RUNS)
    set(T_RUNS 10000)
  endif()
  math(EXPR runs "${T_RUNS} * ${HX_FUZZ_RUNS_PERCENT} / 100")
  hx_add_test(${name}
              COMMAND ${CMAKE_SOURCE_DIR}/cmake/fuzz-smoke $<TARGET_FILE:${name}> ${work} ${runs} ${HX_FUZZ_SEED}
                      ${seed} ${options})
endfunction()

function(hx_add_bench name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT HX_BENCH)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  hx_add_test(${name} COMMAND ${name} --quick)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "HX_SOURCE_DIR=${CMAKE_SOURCE_DIR};HX_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

function(hx_add_plugin name)
  cmake_parse_arguments(T "NO_ICON" "DEF" "SOURCES;LIBS" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  add_library(${name} SHARED ${T_SOURCES} ${T_DEF})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".hxp")
  target_link_libraries(${name} PRIVATE ${T_LIBS} hx::contract)
  if(NOT T_NO_ICON)
    target_link_libraries(${name} PRIVATE hx::contract_icon)
  endif()
  # The .def names the exports plainly; the fix-up binds them to the decorated stdcall symbols.
  target_link_options(${name} PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
endfunction()

function(hx_add_descriptor_plugin name)
  cmake_parse_arguments(T "NO_ICON" "" "SOURCES;LIBS" ${ARGN})
  set(icon "")
  if(T_NO_ICON)
    set(icon NO_ICON)
  endif()
  hx_add_plugin(${name} ${icon}
    SOURCES ${T_SOURCES}
    LIBS ${T_LIBS} hx::contract_descriptor hx::descriptor hx::toolkit hx::platform
    DEF ${CMAKE_SOURCE_DIR}/contract/descriptor_exports.def)
endfunction()
