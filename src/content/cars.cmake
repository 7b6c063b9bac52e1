# Car data and object files: readers, writers and the loaders of cars and track objects.
list(APPEND CONTENT_LIB_SOURCES car_data.cpp model_file.cpp)
