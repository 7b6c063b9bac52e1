brisko_add_test(tools_trackmap_test SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/trackmap_test.cpp
    LIBS brisko_tracks_content brisko_archive_writer brisko_tools_common
)
target_compile_definitions(tools_trackmap_test PRIVATE TRACKMAP_PATH="$<TARGET_FILE:trackmap>")
add_dependencies(tools_trackmap_test trackmap)
