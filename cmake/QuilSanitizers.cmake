# One switch for the sanitizer build: -DQUIL_SANITIZE=ON (preset "asan").
if(QUIL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing (preset "fuzz", clang): every object gets coverage instrumentation;
# only the fuzz targets link libFuzzer's main.
option(QUIL_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)
if(QUIL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUIL_FUZZ needs clang: use the fuzz preset")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
