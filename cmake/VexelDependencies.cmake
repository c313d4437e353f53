# Packages every part of the build may use. All come from Debian 12; tools/install-deps.sh installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets Svg DBus Network Multimedia WebEngineWidgets WebChannel)
find_package(SQLite3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(benchmark REQUIRED)

# The tests belong to every build: without Qt Test or GoogleTest configuring stops here, rather than the
# build going on with some or all of the tests left out.
find_package(Qt6 QUIET COMPONENTS Test)
if(NOT TARGET Qt6::Test)
  message(FATAL_ERROR "Qt Test (Qt6::Test) was not found; the widget tests are built with it. "
                      "Install qt6-base-dev (tools/install-deps.sh installs every package the build needs).")
endif()
find_package(GTest QUIET)
if(NOT TARGET GTest::gtest OR NOT TARGET GTest::gtest_main OR NOT TARGET GTest::gmock)
  message(FATAL_ERROR "GoogleTest (GTest::gtest, GTest::gmock) was not found; every test is built with it. "
                      "Install libgtest-dev and libgmock-dev (tools/install-deps.sh installs every package the "
                      "build needs).")
endif()
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
# Patch archives are unpacked with minizip (zlib's own zip reader).
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# The X connection the tests that start the program look for its windows through.
pkg_check_modules(VEXEL_XCB REQUIRED IMPORTED_TARGET xcb)
# The journeys drive the program as a user does: Xlib for its windows, XTest for the pointer and keys.
pkg_check_modules(VEXEL_X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(VEXEL_XTST REQUIRED IMPORTED_TARGET xtst)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)

# concurrentqueue ships headers only, without a CMake or pkg-config file.
if(NOT TARGET concurrentqueue::concurrentqueue)
  add_library(concurrentqueue::concurrentqueue INTERFACE IMPORTED)
  set_target_properties(concurrentqueue::concurrentqueue PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES /usr/include/concurrentqueue)
endif()

# Qt's moc output is built as our code too; keep its includes tidy.
set(CMAKE_AUTOMOC OFF)
