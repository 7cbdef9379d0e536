# Reliability checks kept in the suite: the monkey, the store's crash consistency, the bad-inputs table, and
# (in a clang build of their own, scripts/fuzz) the fuzz targets.
if(BUILD_TESTING)
  # Four fixed seeds of 6000 random events each, in parallel.
  foreach(seed 1 2 3 4)
    add_test(NAME monkey.seed${seed}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/monkey/monkey.py $<TARGET_FILE:pelumara>
              --seed ${seed} --events 6000 --out-dir ${CMAKE_BINARY_DIR}/monkey-out)
  endforeach()
endif()
