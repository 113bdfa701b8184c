# Precompiled headers: the standard library headers most files include, and for test binaries
# the test framework too. Each target compiles its own (targets differ in flags), once per
# clean build; every file of the target then starts from it. They are on for Debug builds only
# (NOCTAVO_PCH): optimised, g++ 12 inlines differently from a precompiled header and reports
# array bounds it cannot prove (-Warray-bounds) in code that is fine without one.

set(NOCTAVO_PCH_STD
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <functional> <limits>
    <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread>
    <utility> <vector>)

function(noctavo_precompile target)
    if(NOT NOCTAVO_PCH OR NOT TARGET ${target})
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        return()
    endif()
    target_precompile_headers(${target} PRIVATE ${NOCTAVO_PCH_STD} ${ARGN})
endfunction()

function(noctavo_precompile_tests target)
    noctavo_precompile(${target} <gtest/gtest.h> <gmock/gmock.h>)
endfunction()
