# Adds the fuzz targets to a clang build of the whole project without changing the top-level
# CMakeLists.txt (run from the repository's root):
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
#         -DPCR1_BUILD_TESTS=OFF -DCMAKE_PROJECT_pcr1_INCLUDE=$PWD/fuzz/attach.cmake
#   ninja -C build-fuzz fuzz_json_writer fuzz_log_reply
# Once every target exists, the folder's CMakeLists.txt runs as part of the top directory.
# (The arguments of a deferred call are read when it runs: hence the variable.)
set(PCR1_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${PCR1_FUZZ_DIR}/CMakeLists.txt)
