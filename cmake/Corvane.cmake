# One library per folder (static, or shared with CORVANE_SHARED_LIBS): every
# .cpp below the folder belongs to it.
# Widget code lives in files ending in Frm.cpp, Dlg.cpp, Dialog.cpp, Form.cpp or
# under a "ui" or "viewer" folder; models never include widget headers.
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  if(CORVANE_SHARED_LIBS)
    add_library(${name} SHARED ${srcs} ${hdrs})
    # Every symbol is visible by default: no export macro is needed, and the
    # objects compile as they do for the static build.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  else()
    add_library(${name} STATIC ${srcs} ${hdrs})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test executable per folder under tests/, labelled with the folder's name.
function(corvane_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1200)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/common/test_main.cpp)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Qt6::Test)
  target_compile_definitions(test_${name} PRIVATE
      CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      CORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}"
      CORVANE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(test_${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${name}
                 # One variable only: a list here would be split into further
                 # properties. The test entry point sets the rest itself.
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 TIMEOUT ${ARG_TIMEOUT})
endfunction()

# A library's sources may include only the headers of the folders given (its
# layer and the ones below it); configuring stops at the first other one.
function(corvane_check_includes name)
  cmake_parse_arguments(ARG "" "" "ALLOWED;FORBIDDEN" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(f ${files})
    file(STRINGS ${f} includes REGEX "^#include [\"<]")
    foreach(line ${includes})
      if(line MATCHES "^#include \"([a-z]+)/")
        list(FIND ARG_ALLOWED "${CMAKE_MATCH_1}" found)
        if(found EQUAL -1)
          message(FATAL_ERROR "${f}: ${name} may not include ${line}")
        endif()
      endif()
      foreach(bad ${ARG_FORBIDDEN})
        if(line MATCHES "[<\"/]${bad}[>\".]")
          message(FATAL_ERROR "${f}: ${name} may not include ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  # Nothing above the allowed folders is linked either.
  get_target_property(libs ${name} LINK_LIBRARIES)
  foreach(lib ${libs})
    if(NOT lib MATCHES "^Qt6::" AND NOT lib IN_LIST ARG_ALLOWED)
      message(FATAL_ERROR "${name} may not link ${lib}")
    endif()
  endforeach()
endfunction()
