list(APPEND CONTENT_LIB_SOURCES catalogue.cpp)
