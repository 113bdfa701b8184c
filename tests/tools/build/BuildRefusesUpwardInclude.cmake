# Writes a tree whose platform file includes an engine header that exists and compiles, builds
# it with the repository's layer functions, and expects the build to stop at the include
# check. Run with -DSOURCE=<this folder> -DWORK=<scratch folder> -DGENERATOR=... -DCXX=...
# -DLAYER_CHECK=<the include check the repository's build made>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tree/platform/runtime" "${WORK}/tree/engine")
configure_file("${SOURCE}/CMakeLists.txt" "${WORK}/tree/CMakeLists.txt" COPYONLY)
file(WRITE "${WORK}/tree/engine/Display.hpp" "#pragma once\ninline int displays() { return 1; }\n")
file(WRITE "${WORK}/tree/engine/Display.cpp" "#include \"engine/Display.hpp\"\n")
file(WRITE "${WORK}/tree/platform/runtime/Clock.cpp"
     "#include \"engine/Display.hpp\"\nint clock() { return displays(); }\n")

execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${WORK}/tree" -B "${WORK}/build" -G "${GENERATOR}"
            "-DCMAKE_CXX_COMPILER=${CXX}" "-DNOCTAVO_CMAKE_DIR=${SOURCE}/../../../cmake"
            "-DLAYER_CHECK=${LAYER_CHECK}"
    RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the fixture did not configure:\n${out}")
endif()
execute_process(
    COMMAND "${CMAKE_COMMAND}" --build "${WORK}/build" -j 2
    RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(built EQUAL 0)
    message(FATAL_ERROR "the build took an engine include in platform:\n${out}")
endif()
string(FIND "${out}"
       "platform/runtime/Clock.cpp:1: error: platform/runtime may not include \"engine/Display.hpp\""
       refused)
if(refused EQUAL -1)
    message(FATAL_ERROR "the build failed, but not at the include check:\n${out}")
endif()
file(REMOVE_RECURSE "${WORK}")
