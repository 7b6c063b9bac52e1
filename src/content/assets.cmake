# Race asset loading: pictures, sounds, track textures, objects and the car.
list(APPEND CONTENT_LIB_SOURCES race_assets.cpp)
