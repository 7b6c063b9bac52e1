# Car data, object files and the compiler's cars and track objects, loaded by the game's own
# loaders.
brisko_add_test(content_cars_test SOURCES
    cars_test.cpp
    model_file_test.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/content_build.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/cars/mesh.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/cars/car_models.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/cars/car_tuning.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/cars/object_models.cpp
    LIBS brisko_content brisko_model brisko_archive brisko_tools_common
         brisko_gfx brisko_system brisko_backend_headless
)
target_include_directories(content_cars_test PRIVATE ${PROJECT_SOURCE_DIR}/tools)
