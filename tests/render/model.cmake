# The model record and its load-time operations.
brisko_add_test(render_model_test SOURCES model_test.cpp
    LIBS brisko_model brisko_system brisko_backend_headless)
