# Helpers that give every target of the project the same shape.
#
#   vexel_shared_library(NAME SOURCES ...)   a deliverable shared library (QRVNUtils, QRVNButton, ...)
#   vexel_engine_part(NAME SOURCES ...)      a static, position-independent piece of HZXKit (hzx_core, ...);
#                                            engine/CMakeLists.txt links every part into HZXKit whole
#   vexel_test(NAME SOURCES ... LIBS ... [GL] [WIDGETS] [CORE] [OWN_DISPLAY] [WEBENGINE] [TIMEOUT s]
#              [NOT_UNDER_ASAN reason] [NOT_UNDER_TSAN reason])
#                                            a GoogleTest executable run by CTest.
#                                            GL: needs a real X display (xcb) for core-profile OpenGL.
#                                            WIDGETS: Qt widgets on the offscreen platform.
#                                            CORE: the core libraries' tests (label `core`, target
#                                            vexel_core_tests), for a quick run by hand.
#                                            WEBENGINE: starts Qt WebEngine (see VEXEL_ASAN_OPTIONS_WEBENGINE).
#                                            NOT_UNDER_ASAN / NOT_UNDER_TSAN: the test cannot run under
#                                            that sanitizer, for the reason given; that build disables it
#                                            (ctest names it as not run) and lists it with the reason in
#                                            sanitizer-exclusions.txt, which `make test` prints.
#   vexel_benchmark(NAME SOURCES ... LIBS ...) a Google Benchmark executable; never run by CTest.
#   vexel_fuzzer(NAME SOURCES ... LIBS ... [CORPUS dir] [MAX_LEN bytes])
#                                            a libFuzzer target, built only with VEXEL_FUZZ (make fuzz);
#                                            CORPUS names a folder of seed inputs in the source tree;
#                                            MAX_LEN the largest input it grows (libFuzzer's default
#                                            otherwise: the largest seed, at least 4 KB).
#   vexel_write_fuzzer_list()                fuzz/fuzzers.list: every fuzzer configured, one a line, so that
#                                            tools/run-fuzzers.sh fails when one of them was not built.

function(vexel_shared_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  # Installed privately in lib/vexel (the program's run path is $ORIGIN/../lib/vexel), where no other
  # program's libraries are; each finds the others beside itself.
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${name} LIBRARY DESTINATION lib/vexel)
endfunction()

function(vexel_engine_part name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  set_property(GLOBAL APPEND PROPERTY VEXEL_HZXKIT_PARTS ${name})
endfunction()

set(VEXEL_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${VEXEL_TEST_RUNTIME_DIR})
file(CHMOD ${VEXEL_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

if(NOT TARGET vexel_core_tests)
  add_custom_target(vexel_core_tests)
endif()

# The sanitizers' options, for every test and the programs a test starts (they inherit them). Chromium inside
# Qt WebEngine frees objects through a base of another size (new-delete-type-mismatch in
# libQt6WebEngineCore); AddressSanitizer cannot suppress that check by library, so whatever starts WebEngine
# runs with it off and every other check on.
set(VEXEL_ASAN_OPTIONS "detect_leaks=1")
set(VEXEL_ASAN_OPTIONS_WEBENGINE "detect_leaks=1:new_delete_type_mismatch=0")
# ThreadSanitizer's: accesses made inside libraries that are not instrumented (Qt, Mesa, GStreamer, PipeWire,
# glib) are not checked: TSan sees only half of each such race and reports noise; the locks those libraries
# take through pthreads still order our code.
set(VEXEL_TSAN_OPTIONS
    "suppressions=${CMAKE_SOURCE_DIR}/tools/tsan.supp second_deadlock_stack=1 history_size=7 ignore_noninstrumented_modules=1 allocator_may_return_null=1")
set(VEXEL_SANITIZER_OPTIONS
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1;TSAN_OPTIONS=${VEXEL_TSAN_OPTIONS}")
set(VEXEL_SANITIZER_EXCLUSIONS ${CMAKE_BINARY_DIR}/sanitizer-exclusions.txt)
file(REMOVE ${VEXEL_SANITIZER_EXCLUSIONS})

# What an executable that runs under a sanitizer links in that build only (tests/support): under
# AddressSanitizer a dlclose that keeps libraries loaded, under ThreadSanitizer a clone that starts
# programs through fork() (see each file for why). The executable exports the stand-in, so that it is the
# one every library calls.
function(vexel_sanitizer_support name)
  if(VEXEL_SANITIZE)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/LibrariesStayLoaded.cpp)
    target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
  elseif(VEXEL_TSAN)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/VforkCloneAsFork.cpp)
    target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=clone)
  endif()
endfunction()

function(vexel_test name)
  cmake_parse_arguments(ARG "GL;WIDGETS;CORE;OWN_DISPLAY;WEBENGINE" "TIMEOUT;NOT_UNDER_ASAN;NOT_UNDER_TSAN" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  vexel_sanitizer_support(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_OWN_DISPLAY)
    # Tests that need the keyboard focus get an X server of their own.
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tools/own-display $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set(platform offscreen)
  set(labels "")
  if(ARG_GL)
    set(platform xcb)
    list(APPEND labels gl)
  endif()
  if(ARG_WIDGETS)
    list(APPEND labels widgets)
  endif()
  if(ARG_CORE)
    list(APPEND labels core)
    add_dependencies(vexel_core_tests ${name})
  endif()
  # Under the sanitizers, offscreen tests make no GLX context: the GL driver that Qt WebEngine's start-up
  # loads for it is not instrumented and keeps allocations of its own past exit, which the leak check
  # would report against every test that starts a Qt application.
  set(asan_options ${VEXEL_ASAN_OPTIONS})
  if(ARG_WEBENGINE)
    set(asan_options ${VEXEL_ASAN_OPTIONS_WEBENGINE})
  endif()
  set(sanitizer_env "")
  if(VEXEL_SANITIZE OR VEXEL_TSAN)
    set(sanitizer_env ";QT_QPA_OFFSCREEN_NO_GLX=1")
  endif()
  # No session bus unless a test starts its own: without an address, the first ask for the session bus
  # (the sleep preventer, Qt's own) makes libdbus fork a dbus-launch from Qt's D-Bus thread, and a fork
  # among running threads can hang the child in the sanitizers' allocator before it execs (seen under ASan).
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${labels}"
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};XDG_RUNTIME_DIR=${VEXEL_TEST_RUNTIME_DIR};DBUS_SESSION_BUS_ADDRESS=unix:path=${VEXEL_TEST_RUNTIME_DIR}/no-session-bus;VEXEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};VEXEL_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;LIBGL_ALWAYS_SOFTWARE=1;GALLIUM_DRIVER=llvmpipe;ASAN_OPTIONS=${asan_options};${VEXEL_SANITIZER_OPTIONS}${sanitizer_env}")
  set(excluded_because "")
  if(VEXEL_SANITIZE AND ARG_NOT_UNDER_ASAN)
    set(excluded_because "not run under AddressSanitizer: ${ARG_NOT_UNDER_ASAN}")
  elseif(VEXEL_TSAN AND ARG_NOT_UNDER_TSAN)
    set(excluded_because "not run under ThreadSanitizer: ${ARG_NOT_UNDER_TSAN}")
  endif()
  if(excluded_because)
    set_tests_properties(${name} PROPERTIES DISABLED TRUE)
    file(APPEND ${VEXEL_SANITIZER_EXCLUSIONS} "${name}: ${excluded_because}\n")
  endif()
endfunction()

function(vexel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# Adds every CMakeLists.txt found below `root` (but not root's own) as a leaf folder, in sorted order.
# Leaf folders never add_subdirectory themselves.
function(vexel_add_leaf_folders root)
  file(GLOB_RECURSE lists RELATIVE ${root} ${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${root}/${dir} ${CMAKE_CURRENT_BINARY_DIR}/${dir})
  endforeach()
endfunction()

if(NOT TARGET vexel_fuzzers)
  add_custom_target(vexel_fuzzers)
endif()

function(vexel_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT VEXEL_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(vexel_fuzzers ${name})
  set_property(GLOBAL APPEND PROPERTY VEXEL_FUZZERS ${name})
  if(ARG_CORPUS)
    get_filename_component(corpus ${ARG_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus "${corpus}")
  endif()
  if(ARG_MAX_LEN)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.max_len "${ARG_MAX_LEN}")
  else()
    file(REMOVE ${CMAKE_BINARY_DIR}/fuzz/${name}.max_len)
  endif()
endfunction()

function(vexel_write_fuzzer_list)
  if(NOT VEXEL_FUZZ)
    return()
  endif()
  get_property(fuzzers GLOBAL PROPERTY VEXEL_FUZZERS)
  list(SORT fuzzers)
  list(JOIN fuzzers "\n" listed)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/fuzzers.list "${listed}\n")
endfunction()
