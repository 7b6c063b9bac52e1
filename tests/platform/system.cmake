brisko_add_test(platform_system_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/system_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mixer_test.cpp
    LIBS brisko_system brisko_backend_headless)

add_test(NAME sdl_seam COMMAND ${PROJECT_SOURCE_DIR}/.ci/check_sdl_seam.sh ${PROJECT_SOURCE_DIR})
