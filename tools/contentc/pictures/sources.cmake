list(APPEND CONTENT_SOURCES
    pictures/picture_style.cpp
    pictures/font_pictures.cpp)
