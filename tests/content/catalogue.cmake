brisko_add_test(content_catalogue_test SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp
    LIBS brisko_content brisko_archive_writer brisko_gfx brisko_system brisko_backend_headless
)
