# Track files, profiles and their scenery pictures. The builders live in a library of their
# own so that tests and the fuzz corpus can make tracks too.
add_library(brisko_tracks_content STATIC)
target_sources(brisko_tracks_content PRIVATE
    tracks/track_writer.cpp
    tracks/track_builder.cpp
    tracks/track_pictures.cpp
    tracks/tracks_content.cpp)
target_include_directories(brisko_tracks_content PUBLIC ${PROJECT_SOURCE_DIR}/tools
                           ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(brisko_tracks_content PUBLIC brisko_tools_common PRIVATE brisko_warnings)
list(APPEND CONTENT_LIBS brisko_tracks_content)
list(APPEND CONTENT_SOURCES tracks/tracks_generator.cpp)
