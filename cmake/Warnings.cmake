# Project-wide compile settings for our own targets (not for third-party code built alongside).
add_library(vornel_warnings INTERFACE)
target_compile_options(vornel_warnings INTERFACE -Wall -Wextra -Werror)

# Sample and frame maths rely on IEEE behaviour: never let fast-math in.
target_compile_options(vornel_warnings INTERFACE -fno-fast-math)
