# Cars and track objects. The object-file and car-data formats are compiled in directly, so
# the compiler does not need the game's platform code.
list(APPEND CONTENT_SOURCES
    cars/mesh.cpp
    cars/car_models.cpp
    cars/car_tuning.cpp
    cars/object_models.cpp
    ../../src/content/object_format.cpp
    ../../src/content/car_file.cpp)
