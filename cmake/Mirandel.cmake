# Common compile settings and the helpers that every folder uses.

add_library(mirandel_warnings INTERFACE)
target_compile_options(mirandel_warnings INTERFACE -Wall -Wextra)

add_library(mirandel_sanitize INTERFACE)
if(MIRANDEL_SANITIZE)
  target_compile_options(mirandel_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(mirandel_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# With Clang the sanitizer build also serves the fuzz targets: everything is
# compiled with the fuzzer's coverage hooks, and the sanitizer run time is
# the shared one, so that the solver library (which must link with no
# undefined symbol) and the programs that load it share one run time.
set(MIRANDEL_FUZZ OFF)
if(MIRANDEL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(MIRANDEL_FUZZ ON)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
    OUTPUT_VARIABLE mirandel_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(mirandel_sanitizer_dir ${mirandel_asan_runtime} DIRECTORY)
  target_compile_options(mirandel_sanitize INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(mirandel_sanitize INTERFACE -shared-libsan "LINKER:-rpath,${mirandel_sanitizer_dir}")
endif()

# mirandel_header_view(<target> <scope> [RECURSE])
# Layers the build enforces: a library's headers are reached through a
# folder of its own in the build tree that mirrors their place in the
# sources ("foundation/Units.h") and holds links to them alone (with
# RECURSE, those of the subfolders too). A library gets the views of the
# libraries it links and no more, so that an include of a layer it may not
# use is a missing file.
function(mirandel_header_view target scope)
  cmake_parse_arguments(ARG "RECURSE" "" "" ${ARGN})
  set(view ${PROJECT_BINARY_DIR}/header-views/${target})
  file(REMOVE_RECURSE ${view})
  if(ARG_RECURSE)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH place ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(folder ${view}/${place} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${header} ${view}/${place} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${view})
  target_include_directories(${target} ${scope} ${view})
endfunction()

# mirandel_library(<name> [UI] DEPENDS <targets...>)
# Builds the library of one subsystem folder from every .cpp in it. It sees
# its own headers and those of the libraries in DEPENDS (and theirs), never
# a layer above. Engine libraries never see a window header and build with
# warnings as errors in the test build; UI libraries (a folder's ui/) do see
# window headers.
function(mirandel_library name)
  cmake_parse_arguments(ARG "UI" "" "DEPENDS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  set_property(GLOBAL APPEND PROPERTY MIRANDEL_LIBRARIES ${name})
  mirandel_header_view(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} mirandel_sanitize PRIVATE mirandel_warnings)
  if(MIRANDEL_SANITIZE AND NOT ARG_UI)
    target_compile_options(${name} PRIVATE -Werror)
  endif()
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# mirandel_check_library_cycles()
# The libraries' header views say which way the layers run only while the
# libraries form no cycle: in a cycle each library sees the headers of all
# the others. Walks what each library links (the targets CMake knows) and
# stops the configuration with the first cycle found, named in link order.
function(mirandel_check_library_cycles)
  get_property(libraries GLOBAL PROPERTY MIRANDEL_LIBRARIES)
  set_property(GLOBAL PROPERTY MIRANDEL_LIBRARIES_CHECKED "")
  foreach(library IN LISTS libraries)
    _mirandel_visit_library(${library} "" "${libraries}")
  endforeach()
endfunction()

function(_mirandel_visit_library library path libraries)
  list(FIND path ${library} at)
  if(NOT at EQUAL -1)
    list(SUBLIST path ${at} -1 cycle)
    list(APPEND cycle ${library})
    list(JOIN cycle " -> " text)
    message(FATAL_ERROR "The program's libraries form a cycle: ${text}")
  endif()
  get_property(checked GLOBAL PROPERTY MIRANDEL_LIBRARIES_CHECKED)
  if(library IN_LIST checked)
    return()
  endif()
  list(APPEND path ${library})
  get_target_property(links ${library} LINK_LIBRARIES)
  if(links)
    foreach(link IN LISTS links)
      if(link IN_LIST libraries)
        _mirandel_visit_library(${link} "${path}" "${libraries}")
      endif()
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY MIRANDEL_LIBRARIES_CHECKED ${library})
endfunction()

# mirandel_test(<name> DEPENDS <targets...> [LABELS <labels>] [SOURCES ...])
# One GoogleTest executable for a test folder.
function(mirandel_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPENDS;LABELS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/SkippedTestsFailInCI.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main
    mirandel_sanitize mirandel_warnings)
  target_compile_definitions(${name} PRIVATE
    MIRANDEL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    MIRANDEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  set(labels engine)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  # One CTest test per executable: the cases run in one process, which is
  # much cheaper under the sanitizers than a process per case. A program
  # whose cases take long under the sanitizers runs as SHARDS tests, each a
  # share of its cases (Google Test's sharding), so that no one of them nears
  # the time limit and ctest can run them side by side.
  set(tests ${name})
  if(ARG_SHARDS)
    set(tests)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
      math(EXPR n "${i} + 1")
      set(test ${name}_${n}_of_${ARG_SHARDS})
      list(APPEND tests ${test})
      add_test(NAME ${test} COMMAND ${name} --gtest_brief=1)
      set_property(TEST ${test} PROPERTY ENVIRONMENT
        GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${i})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set(properties LABELS "${labels}")
  if("gui" IN_LIST labels)
    list(APPEND properties RESOURCE_LOCK ${MIRANDEL_DISPLAY_LOCK})
  endif()
  set_tests_properties(${tests} PROPERTIES ${properties})
  if("gui" IN_LIST labels)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT ${MIRANDEL_GUI_TEST_ENVIRONMENT})
  endif()
endfunction()

# Window tests: GTK, GLib and fontconfig keep caches for the life of the
# process, which LeakSanitizer would report; their leaks (and only theirs)
# are suppressed.
# Window tests share one display: one at a time, so that no test's windows
# cover the windows whose pictures another test reads from the screen.
set(MIRANDEL_DISPLAY_LOCK mirandel_display)
# GTK's file chooser stores its settings when it goes; through dconf, without
# a session's settings service, that write can block the test's event loop
# for good: settings stay in memory.
set(MIRANDEL_GUI_TEST_ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-gui.supp:print_suppressions=0"
  "GSETTINGS_BACKEND=memory")

# mirandel_ui_library(<name> DEPENDS <targets...>)
# The window library of a subsystem (its ui/ folder), on wxWidgets.
function(mirandel_ui_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  mirandel_library(${name} UI DEPENDS ${ARG_DEPENDS} mirandel_wx)
endfunction()

# mirandel_fuzz(<Name> DEPENDS <targets...> [SOURCES ...])
# A libFuzzer target for one reader of outside bytes: tests/fuzz/<Name>Fuzz.cpp
# (unless SOURCES says otherwise) with its seed corpus in
# tests/fuzz/corpus/<Name>/. Built only in the Clang sanitizer build, which
# compiles everything for the fuzzer already, so the targets link the very
# libraries the tests use. Each target is also a CTest test (label fuzz)
# that runs it for MIRANDEL_FUZZ_SECONDS on its corpus; new inputs go to a
# corpus in the build folder, never into the sources. scripts/fuzz runs
# them longer.
set(MIRANDEL_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs as a test")
function(mirandel_fuzz name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SOURCES" ${ARGN})
  if(NOT MIRANDEL_FUZZ)
    return()
  endif()
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}Fuzz.cpp)
  endif()
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCES})
  if(NOT TARGET mirandel_fuzz_targets)
    add_custom_target(mirandel_fuzz_targets)
  endif()
  add_dependencies(mirandel_fuzz_targets ${target})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} mirandel_sanitize mirandel_warnings)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set(found ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${found})
  add_test(NAME ${target}
    COMMAND ${target} -max_total_time=${MIRANDEL_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
      -print_final_stats=1 ${found} ${seeds})
  set_tests_properties(${target} PROPERTIES LABELS fuzz
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
