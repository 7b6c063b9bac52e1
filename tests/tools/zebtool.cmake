brisko_add_test(tools_zebtool_test SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/zebtool_test.cpp
    LIBS brisko_records brisko_archive brisko_archive_writer brisko_gfx brisko_system
         brisko_backend_headless
)
target_compile_definitions(tools_zebtool_test PRIVATE ZEBTOOL_PATH="$<TARGET_FILE:zebtool>")
add_dependencies(tools_zebtool_test zebtool)
