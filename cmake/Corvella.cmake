# Helpers shared by every folder's CMakeLists.txt. A folder's sources are globbed, so adding a
# file needs no edit here: `name.cpp` goes into the library, `name_test.cpp` into the folder's
# test program, `name_fuzz.cpp` (under fuzz/) becomes a harness, `name_bench.cpp` a benchmark.

include(GoogleTest)

# Adds the library sources of DIR (not tests, harnesses, benchmarks or program entries) to TARGET.
function(corvella_sources target dir)
    file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER _src EXCLUDE REGEX "_(test|fuzz|bench|main)\\.cpp$")
    if(_src)
        target_sources(${target} PRIVATE ${_src})
    endif()
endfunction()

# Builds the tests of DIR into one program NAME linked with the given libraries. Tests that start
# threads sit in NAME_thread_test.cpp files; the tsan build takes those alone (a folder may have none).
function(corvella_tests name dir)
    if(NOT CORVELLA_TESTS)
        return()
    endif()
    if(CORVELLA_TSAN)
        file(GLOB _t CONFIGURE_DEPENDS ${dir}/*_thread_test.cpp)
    else()
        file(GLOB _t CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    endif()
    if(NOT _t)
        return()
    endif()
    add_executable(${name} ${_t})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest GTest::gtest_main)
    # Tests that share one fixture on disk name it in CORVELLA_TEST_LOCK, so ctest runs them one at a time.
    set(_props ENVIRONMENT "CORVELLA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(CORVELLA_TEST_LOCK)
        list(APPEND _props RESOURCE_LOCK ${CORVELLA_TEST_LOCK})
    endif()
    # The WriteFuzzSeeds tests rewrite fuzz/corpus/ in the source folder: `make seeds` runs them.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-*.WriteFuzzSeeds"
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ${_props})
endfunction()

# A libFuzzer harness. Under the fuzz preset it is a real fuzzer; elsewhere it is linked with a
# small driver that replays its corpus (fuzz/corpus/NAME) as an ordinary test.
function(corvella_fuzzer name source)
    if(CORVELLA_FUZZ)
        add_executable(${name}_fuzzer ${source})
        target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
        target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    else()
        add_executable(${name}_fuzzer ${source} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
        add_test(NAME fuzz_replay.${name}
                 COMMAND ${name}_fuzzer ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    endif()
    target_link_libraries(${name}_fuzzer PRIVATE ${ARGN})
endfunction()

# A static library made of the library sources of the given folders. It always has one (empty)
# generated source, so a folder may still be empty while its first files are being written.
function(corvella_library name)
    set(_empty ${CMAKE_BINARY_DIR}/corvella_empty.cpp)
    if(NOT EXISTS ${_empty})
        file(WRITE ${_empty} "// generated: keeps a library with no sources yet buildable\n")
    endif()
    add_library(${name} STATIC ${_empty})
    add_dependencies(${name} corvella_include_check)
    foreach(_dir ${ARGN})
        corvella_sources(${name} ${_dir})
    endforeach()
endfunction()

# The build step that checks every include of the product folders against the layers' arrows; a
# forbidden include fails the build.
function(corvella_include_check)
    set(_globs)
    foreach(_top app engine picturekit host)
        list(APPEND _globs ${PROJECT_SOURCE_DIR}/${_top}/*.cpp ${PROJECT_SOURCE_DIR}/${_top}/*.h)
    endforeach()
    file(GLOB_RECURSE _checked CONFIGURE_DEPENDS ${_globs})
    set(_stamp ${CMAKE_BINARY_DIR}/include_check.stamp)
    add_custom_command(OUTPUT ${_stamp}
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAMP=${_stamp}
                -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
        DEPENDS ${_checked} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
        COMMENT "Checking includes against the layers" VERBATIM)
    add_custom_target(corvella_include_check ALL DEPENDS ${_stamp})
endfunction()
