# Common compile settings and the helpers that every folder uses.

add_library(mirandel_warnings INTERFACE)
target_compile_options(mirandel_warnings INTERFACE -Wall -Wextra)

add_library(mirandel_sanitize INTERFACE)
if(MIRANDEL_SANITIZE)
  target_compile_options(mirandel_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(mirandel_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# mirandel_library(<name> [UI] DEPENDS <targets...>)
# Builds the library of one subsystem folder from every .cpp in it. Engine
# libraries never see a window header; UI libraries (a folder's ui/) do.
function(mirandel_library name)
  cmake_parse_arguments(ARG "UI" "" "DEPENDS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} mirandel_sanitize PRIVATE mirandel_warnings)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# mirandel_test(<name> DEPENDS <targets...> [LABELS <labels>] [SOURCES ...])
# One GoogleTest executable for a test folder.
function(mirandel_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LABELS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${sources})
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
  # much cheaper under the sanitizers than a process per case.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set(properties LABELS "${labels}")
  if("gui" IN_LIST labels)
    list(APPEND properties ENVIRONMENT "${MIRANDEL_GUI_TEST_ENVIRONMENT}" RESOURCE_LOCK ${MIRANDEL_DISPLAY_LOCK})
  endif()
  set_tests_properties(${name} PROPERTIES ${properties})
endfunction()

# Window tests: GTK, GLib and fontconfig keep caches for the life of the
# process, which LeakSanitizer would report; their leaks (and only theirs)
# are suppressed.
# Window tests share one display: one at a time, so that no test's windows
# cover the windows whose pictures another test reads from the screen.
set(MIRANDEL_DISPLAY_LOCK mirandel_display)
set(MIRANDEL_GUI_TEST_ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-gui.supp:print_suppressions=0")

# mirandel_ui_library(<name> DEPENDS <targets...>)
# The window library of a subsystem (its ui/ folder), on wxWidgets.
function(mirandel_ui_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  mirandel_library(${name} DEPENDS ${ARG_DEPENDS} mirandel_wx)
endfunction()
