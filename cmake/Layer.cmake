# One static library per layer, built from every source file under its folder, and one test
# binary per layer built from tests/<layer>. Globbing keeps new files out of CMakeLists edits;
# CONFIGURE_DEPENDS makes the build notice them.

function(noctavo_layer name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    # A folder's main.cpp is its program, not part of its library.
    list(REMOVE_ITEM sources "${PROJECT_SOURCE_DIR}/${folder}/main.cpp")
    if(sources)
        add_library(${name} STATIC ${sources})
        set(scope PUBLIC)
    else()
        add_library(${name} INTERFACE) # a layer of headers only, so far
        set(scope INTERFACE)
    endif()
    target_include_directories(${name} ${scope} "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} ${scope} ${ARGN})
endfunction()

function(noctavo_layer_tests name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE ${ARGN} test_support GTest::gtest GTest::gmock
                          GTest::gtest_main)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 60)
endfunction()

# Linked as objects so that the test environment's registration is never dropped.
function(noctavo_test_support)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.cpp")
    add_library(test_support OBJECT ${sources})
    target_link_libraries(test_support PUBLIC platform GTest::gtest GTest::gmock)
endfunction()
