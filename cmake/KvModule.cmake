# One folder under src/ is one module: its plain sources form the library kv_<name>,
# its Qt views (*_view.cpp) and platform adapters (qt_*.cpp) form kv_<name>_qt. A source named
# *_posix.cpp builds everywhere but on Windows, one named *_win32.cpp only there.
# The split keeps every window's logic buildable and testable without Qt.
function(kv_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;QT_DEPENDS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(plain_sources "")
  set(qt_sources "")
  foreach(src IN LISTS all_sources)
    get_filename_component(base ${src} NAME)
    # The calls of one operating system live in files named for it; only that system builds them.
    if(base MATCHES "_posix\\.cpp$" AND WIN32)
      continue()
    endif()
    if(base MATCHES "_win32\\.cpp$" AND NOT WIN32)
      continue()
    endif()
    if(base MATCHES "_view\\.cpp$" OR base MATCHES "^qt_")
      list(APPEND qt_sources ${src})
    else()
      list(APPEND plain_sources ${src})
    endif()
  endforeach()

  add_library(kv_${name} STATIC ${plain_sources})
  target_include_directories(kv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(kv_${name} PRIVATE ${KV_WARNINGS})
  target_link_libraries(kv_${name} PUBLIC ${ARG_DEPENDS})

  if(qt_sources AND KV_WITH_QT)
    file(GLOB qt_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_view.h
         ${CMAKE_CURRENT_SOURCE_DIR}/qt_*.h)
    add_library(kv_${name}_qt STATIC ${qt_sources} ${qt_headers})
    target_include_directories(kv_${name}_qt PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(kv_${name}_qt PRIVATE ${KV_WARNINGS})
    target_link_libraries(kv_${name}_qt PUBLIC kv_${name} ${ARG_QT_DEPENDS}
                          Qt6::Core Qt6::Gui Qt6::Widgets)
  endif()
endfunction()

# A test executable per folder under tests/: every *_test.cpp in it. Without Qt the files that
# drive windows or programs (*_view_test, qt_*_test, kvtool_*_test) stay out, and so do the ones
# labelled by their names as needing a pseudo-terminal (*_pty_test) or POSIX (*_posix_test) on
# Windows; nothing else is left out.
function(kv_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(libs ${ARG_LIBS})
  if(NOT KV_WITH_QT)
    list(FILTER sources EXCLUDE REGEX "/(qt_[^/]*|[^/]*_view_test|kvtool_[^/]*)\\.cpp$")
    list(FILTER libs EXCLUDE REGEX "^Qt6::|_qt$|^kv_kvtool$")
  endif()
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_(pty|posix)_test\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32_test\\.cpp$")
  endif()
  if(NOT sources)
    return()
  endif()
  set(ARG_LIBS ${libs})
  add_executable(kv_${name}_tests ${sources})
  target_compile_options(kv_${name}_tests PRIVATE ${KV_WARNINGS})
  target_link_libraries(kv_${name}_tests PRIVATE ${ARG_LIBS} kv_test_support GTest::gtest
                        GTest::gmock GTest::gtest_main)
  target_compile_definitions(kv_${name}_tests PRIVATE
      KV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      KV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(kv_${name}_tests
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 120)
endfunction()
