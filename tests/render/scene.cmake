# View transform, model drawing, the scene renderer and the per-track image tests, which
# load the built game data of Data/ beside the test binary.
brisko_add_test(render_scene_test SOURCES view_test.cpp scene_test.cpp scene_image_test.cpp
    minimap_test.cpp model_draw_test.cpp
    LIBS brisko_track_scene brisko_render brisko_content brisko_race_state brisko_race_sectors
         brisko_model brisko_archive brisko_gfx brisko_system brisko_backend_headless
    LOCK game_data)
target_compile_definitions(render_scene_test PRIVATE
    BRISKO_REFERENCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/reference")
if(TARGET content)
    add_dependencies(render_scene_test content)
endif()
