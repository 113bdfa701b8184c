# One static library per layer, built from every source file under its folder, and one test
# binary per layer built from tests/<layer>. Globbing keeps new files out of CMakeLists edits;
# CONFIGURE_DEPENDS makes the build notice them.
#
# Before a layer compiles, the include check reads its files against the layer table
# (cmake/LayerTable.txt): an include of a folder the layer may not see fails the build.

# The table and the checker's sources are found beside this file, so that a test can build a
# small tree of its own with these same rules.
get_filename_component(NOCTAVO_REPOSITORY "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(NOCTAVO_LAYER_TABLE "${NOCTAVO_REPOSITORY}/cmake/LayerTable.txt")

# The include check and its library, built first.
function(noctavo_layer_check_tool)
    set(tool "${NOCTAVO_REPOSITORY}/tools/layer-check")
    add_library(layer_check_lib STATIC "${tool}/LayerTable.cpp" "${tool}/IncludeCheck.cpp")
    target_include_directories(layer_check_lib PUBLIC "${NOCTAVO_REPOSITORY}")
    add_executable(layer-check "${tool}/main.cpp")
    target_link_libraries(layer-check PRIVATE layer_check_lib)
endfunction()

# Makes `target` wait for the include check of `folder`. The check runs again whenever a file
# of the folder or the table changes.
function(noctavo_check_includes target folder)
    string(MAKE_C_IDENTIFIER "${folder}" id)
    if(TARGET ${id}_includes)
        add_dependencies(${target} ${id}_includes)
        return()
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.hpp")
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/include-check/${id}.stamp")
    add_custom_command(
        OUTPUT "${stamp}"
        COMMAND layer-check --table "${NOCTAVO_LAYER_TABLE}" --root "${PROJECT_SOURCE_DIR}"
                --stamp "${stamp}" "${folder}"
        DEPENDS layer-check "${NOCTAVO_LAYER_TABLE}" ${files}
        COMMENT "Checking the includes of ${folder}"
        VERBATIM)
    add_custom_target(${id}_includes DEPENDS "${stamp}")
    add_dependencies(${target} ${id}_includes)
endfunction()

# A folder's main.cpp is its program, not part of its library.
function(noctavo_layer name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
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
    noctavo_check_includes(${name} ${folder})
endfunction()

# The longest one test may run: a minute, times the slowdown of the build's sanitizer (the
# tests that run the program itself take their time from it, several times over under each).
if(NOCTAVO_TSAN)
    set(NOCTAVO_TEST_TIMEOUT 300)
elseif(NOCTAVO_SANITIZE)
    set(NOCTAVO_TEST_TIMEOUT 180)
else()
    set(NOCTAVO_TEST_TIMEOUT 60)
endif()

function(noctavo_layer_tests name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE ${ARGN} test_support GTest::gtest GTest::gmock
                          GTest::gtest_main)
    noctavo_check_includes(${name}_tests tests/${folder})
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT ${NOCTAVO_TEST_TIMEOUT})
endfunction()

# Linked as objects so that the registrations of the test environment and of the check for
# what a test leaves behind are never dropped.
function(noctavo_test_support)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.cpp")
    add_library(test_support OBJECT ${sources})
    target_link_libraries(test_support PUBLIC platform GTest::gtest GTest::gmock)
    noctavo_check_includes(test_support tests/support)
endfunction()
