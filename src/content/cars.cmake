# Car data and object files: formats (readers and writers) and the game's loaders.
list(APPEND CONTENT_LIB_SOURCES car_file.cpp car_data.cpp object_format.cpp model_file.cpp)
