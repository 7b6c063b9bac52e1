brisko_add_test(content_tracks_test SOURCES
    track_data_test.cpp
    playfield_test.cpp
    track_geometry_test.cpp
    LIBS brisko_content brisko_tracks_content brisko_archive brisko_archive_writer
         brisko_gfx brisko_system brisko_backend_headless
)
