brisko_add_test(platform_gfx_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/gfx_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/picture_test.cpp
    LIBS brisko_gfx brisko_system brisko_backend_headless)
