# kv_library(NAME [DEPS ...]): the library of one folder under src/, made of every .cpp below it.
# Libraries are shared so that the functions and classes a file registers at load time are always there.
function(kv_library name)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} SHARED ${srcs})
    # Every library it is linked with stays needed, even one whose only use is what it registers.
    target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${KV_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${KV_DEPS})
  endif()
endfunction()

# kv_test(NAME DIR [DEPS ...]): one test program per folder under tests/, registered with ctest.
function(kv_test name)
  cmake_parse_arguments(KV "" "RESOURCE_LOCK" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/fuzz/")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${KV_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KV_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(KV_RESOURCE_LOCK)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 RESOURCE_LOCK ${KV_RESOURCE_LOCK})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  endif()
endfunction()
