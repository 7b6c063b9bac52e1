# brisko_add_library(NAME SOURCES ... [LIBS ...]): a static library of game code. Floating
# point is never contracted into fused multiply-adds, so that the race physics, the scene and
# the rasterizer give the same results on every machine and compiler.
function(brisko_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC)
    target_sources(${name} PRIVATE ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE brisko_warnings)
    target_compile_options(${name} PRIVATE -ffp-contract=off)
endfunction()

# The environment of a test that runs the game itself: SDL's dummy drivers, so nothing waits
# for a display or a sound card. GoogleTest binaries link the headless backend instead.
set(BRISKO_GAME_TEST_ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
# The game in a real window under the X server an end-to-end test starts for itself.
set(BRISKO_E2E_TEST_ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=x11")

# brisko_add_test(NAME SOURCES ... [LIBS ...] [LOCK NAME]): a GoogleTest binary run by CTest,
# linked with the headless backend so it never needs a display. Tests sharing a LOCK never run
# at the same time. Tests that load the built Data do so from a scratch directory of their own
# (tools::scratch_dir_with_data), so they need no lock.
function(brisko_add_test name)
    cmake_parse_arguments(ARG "" "LOCK" "SOURCES;LIBS" ${ARGN})
    find_package(GTest REQUIRED)
    add_executable(${name})
    target_sources(${name} PRIVATE ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                          brisko_warnings)
    set(lock_properties)
    if(ARG_LOCK)
        set(lock_properties RESOURCE_LOCK ${ARG_LOCK})
    endif()
    # The list of properties reaches set_tests_properties flattened, so a property whose value
    # is a list (an environment of two variables) would misalign every pair after it.
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                         PROPERTIES ${lock_properties}
                         DISCOVERY_TIMEOUT 60)
endfunction()

# brisko_add_fuzzer(NAME SOURCES ... [LIBS ...]): a libFuzzer target (BRISKO_FUZZ=ON, clang),
# otherwise a plain program. Either way the seed corpus fuzz/corpus/NAME runs as a CTest test,
# under the sanitizers in the fuzz build.
function(brisko_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name})
    target_sources(${name} PRIVATE ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(BRISKO_FUZZ)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        # Each file once, nothing new generated.
        add_test(NAME fuzz_replay_${name}
                 COMMAND ${name} -runs=0 ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}
                 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    else()
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
        add_test(NAME fuzz_replay_${name}
                 COMMAND ${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}
                 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    endif()
endfunction()
