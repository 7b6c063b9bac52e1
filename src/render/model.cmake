# The model record, the model list and its load-time transforms.
list(APPEND MODEL_LIB_SOURCES model.cpp)
