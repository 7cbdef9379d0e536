# Reliability checks kept in the suite: the monkey, the store's crash consistency, the bad-inputs table, and
# (in a clang build of their own, scripts/fuzz) the fuzz targets.
if(BUILD_TESTING)
  # Four fixed seeds of 6000 random events each, in parallel.
  foreach(seed 1 2 3 4)
    add_test(NAME monkey.seed${seed}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/monkey/monkey.py $<TARGET_FILE:pelumara>
              --seed ${seed} --events 6000 --out-dir ${CMAKE_BINARY_DIR}/monkey-out)
  endforeach()

  # 240 kills with SIGKILL while the favourites are written, 8 at a time.
  add_test(NAME store.kill_during_writes
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/crash/store_kill.py $<TARGET_FILE:pelumara>
            --kills 240 --jobs 8)

  # The table of bad inputs (tests/bad_inputs/cases.txt), each with what the user must see.
  add_test(NAME bad_inputs
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/bad_inputs/run.py $<TARGET_FILE:pelumara> --jobs 8)

  # The fuzz targets, where clang is found: built once into build-fuzz/, then each run for 25 s in parallel.
  find_program(PELUMARA_CLANG NAMES clang++-14 clang++)
  if(PELUMARA_CLANG)
    add_test(NAME fuzz.build COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz build)
    set_tests_properties(fuzz.build PROPERTIES FIXTURES_SETUP fuzz_targets TIMEOUT 1200)
    foreach(target translations store scenario)
      add_test(NAME fuzz.${target} COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz run 25 ${target})
      set_tests_properties(fuzz.${target} PROPERTIES FIXTURES_REQUIRED fuzz_targets ENVIRONMENT SKIP_BUILD=1
                           SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endif()

# Fuzz targets, in a clang build of their own (scripts/fuzz sets the instrumenting flags for every target).
option(PELUMARA_FUZZ "Build the libFuzzer targets (clang, with -fsanitize=fuzzer-no-link in the flags)" OFF)
if(PELUMARA_FUZZ)
  foreach(target translations store scenario)
    add_executable(fuzz_${target} tests/fuzz/fuzz_${target}.cpp)
    with_verses(fuzz_${target})
    target_link_libraries(fuzz_${target} PRIVATE shell)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(fuzz_${target} PRIVATE PELUMARA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endforeach()
endif()
