list(APPEND CONTENT_LIB_SOURCES track_data.cpp playfield.cpp)
