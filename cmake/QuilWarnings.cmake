# Warnings are errors in every build of ours (CMake 3.24+ knows this switch;
# `cmake --compile-no-warning-as-error` lifts it for one local experiment).
set(CMAKE_COMPILE_WARNING_AS_ERROR ON)

add_library(quil_warnings INTERFACE)
target_compile_options(quil_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
  -Wconversion -Wimplicit-fallthrough -Wformat=2 -Wmissing-declarations
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op -Wuseless-cast>
  # Clang's -Wconversion includes -Wsign-conversion; GCC's (in C++) does not.
  # Keep the two compilers to one rule.
  $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>
  # GCC 12's optimiser reports impossible overlaps in std::string appends
  # inlined from libstdc++ (-Wrestrict false positives, fixed in GCC 13); the
  # warning says nothing about our code there.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
