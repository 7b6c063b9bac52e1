list(APPEND CONTENT_SOURCES
    pictures/picture_style.cpp
    pictures/font_pictures.cpp
    pictures/hud_pictures.cpp
    pictures/menu_pictures.cpp
    pictures/surface_pictures.cpp)
