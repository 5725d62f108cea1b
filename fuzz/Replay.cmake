# Every fuzz target as a plain executable, replay_<target>, that reruns the target's seed corpus
# and the inputs that once crashed it (fuzz/regressions/<target>, kept for good). Built by any
# compiler, so the normal and the sanitizer builds test every kept input.
function(pcr1_fuzz_target name)
  add_executable(replay_${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}.cpp
                                ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/replay_main.cpp)
  target_link_libraries(replay_${name} PRIVATE ${ARGN})
  pcr1_warnings(replay_${name})
  add_test(NAME replay_${name}
           COMMAND replay_${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/corpus/${name}
                   ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/regressions/${name})
  set_tests_properties(replay_${name} PROPERTIES LABELS fuzz-replay TIMEOUT 300
                                                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
