# Warnings are errors on our own code only; call on every target we own.
function(pcr1_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
                                           -Wno-missing-field-initializers)
endfunction()
