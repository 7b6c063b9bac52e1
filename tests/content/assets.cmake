# Race asset loading, on the built game data of Data/ beside the test binary.
brisko_add_test(content_race_assets_test SOURCES race_assets_test.cpp
    LIBS brisko_content brisko_race_state brisko_model brisko_archive brisko_state brisko_gfx
         brisko_system brisko_backend_headless brisko_tools_cli
    LOCK game_data)
if(TARGET content)
    add_dependencies(content_race_assets_test content)
endif()
