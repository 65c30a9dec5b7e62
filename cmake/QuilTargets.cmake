# quil_module(NAME <name> SOURCES <files...> [DEPENDS <modules...>] [LIBS <targets...>]
#             [INCLUDE_ROOT <dir>])
#
# One engine folder = one static library quil_<name>. Its public header is
# <name>/<name>.h, found through the parent folder, so every include reads
# "storage/storage.h"; tools/dev/check_includes.py keeps modules to each
# other's public header.
function(quil_module)
  cmake_parse_arguments(ARG "" "NAME;INCLUDE_ROOT" "SOURCES;DEPENDS;LIBS" ${ARGN})
  add_library(quil_${ARG_NAME} STATIC ${ARG_SOURCES})
  if(NOT ARG_INCLUDE_ROOT)
    set(ARG_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/..)
  endif()
  target_include_directories(quil_${ARG_NAME} PUBLIC ${ARG_INCLUDE_ROOT})
  list(TRANSFORM ARG_DEPENDS PREPEND quil_)
  target_link_libraries(quil_${ARG_NAME} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS} PRIVATE quil_warnings)
endfunction()

# The engine's layers: a program that links one of them runs library start
# itself (engine/library.h), as libquilbase.so does when it is loaded.
set(QUIL_ENGINE_LAYERS quil_frame quil_storage quil_schema quil_query quil_catalog quil_report
  quil_window quil_library)

# quil_test(<name> SOURCES <files...> LINK <targets...> [LABELS slow|gui|...])
#
# One test program per source folder. Every test case becomes its own CTest
# test, so `ctest -R` picks one and a failure names it. Tests without a label
# are "fast": `make check-fast` runs only those. A program that links an
# engine layer gets the engine's test main (tests/support/engine_test_main.cc),
# which runs library start before the tests.
function(quil_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(main GTest::gtest_main)
  foreach(item IN LISTS ARG_LINK)
    if(item IN_LIST QUIL_ENGINE_LAYERS)
      set(main quil_engine_test_main)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock ${main}
                                        quil_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT ARG_LABELS)
    set(ARG_LABELS fast)
  endif()
  # gtest_discover_tests passes its properties through a generated script
  # that splits every list, so a test gets one label that way; the others go
  # on the folder, whose tests all carry them.
  list(POP_FRONT ARG_LABELS first_label)
  if(ARG_LABELS)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${first_label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# Whether a LINK list names an engine layer (or the benchmarks' workload,
# which stands on all of them): such a program runs library start itself.
function(quil_links_engine out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(item IN LISTS ARGN)
    if(item IN_LIST QUIL_ENGINE_LAYERS OR item STREQUAL "quil_bench_workload")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# quil_bench(<name> SOURCES <files...> LINK <targets...>)
#
# A benchmark of the engine gets bench/engine_main.cc, which runs library
# start before the benchmarks, and the benchmarks' support (bench/support.h).
function(quil_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  quil_links_engine(engine ${ARG_LINK})
  if(engine)
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/engine_main.cc)
    target_link_libraries(${name} PRIVATE ${ARG_LINK} quil_library quil_bench_support
                                          benchmark::benchmark quil_warnings)
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name}
      PRIVATE ${ARG_LINK} benchmark::benchmark benchmark::benchmark_main quil_warnings)
  endif()
endfunction()

# quil_fuzz(<name> SOURCES <files...> LINK <targets...>)
#
# With -DQUIL_FUZZ=ON (preset "fuzz", clang): the libFuzzer target <name>.
# In every build with tests: <name>_replay, the same target on
# fuzz/replay_main.cc, and the test fuzz_replay.<name> that runs it over
# fuzz/corpus/<name>/, so every input the corpus holds is tried by `make test`
# and, under the sanitizers, by `make asan`.
#
# A target of the engine gets fuzz/engine_start.cc, which runs library start
# when libFuzzer (or the replay) initialises.
function(quil_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  quil_links_engine(engine ${ARG_LINK})
  set(sources ${ARG_SOURCES})
  set(links ${ARG_LINK})
  if(engine)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/fuzz/engine_start.cc)
    list(APPEND links quil_library)
  endif()
  if(QUIL_FUZZ)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${links})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
  if(QUIL_BUILD_TESTS)
    add_executable(${name}_replay ${sources} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cc)
    target_link_libraries(${name}_replay PRIVATE ${links} quil_warnings)
    add_test(NAME fuzz_replay.${name}
             COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS "fast;fuzz"
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
