#View transform and projection, model drawing, the race scene, minimap and screenshots,
#and the horizon panorama.
list(APPEND RENDER_LIB_SOURCES view.cpp model_draw.cpp scene.cpp minimap.cpp panorama_draw.cpp)
