# content_pictures_test: runs the picture generators in-process and checks their members.
add_executable(content_pictures_test)
target_sources(content_pictures_test PRIVATE
    pictures_test.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/content_build.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/pictures/picture_style.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/pictures/font_pictures.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/pictures/hud_pictures.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/pictures/menu_pictures.cpp
    ${PROJECT_SOURCE_DIR}/tools/contentc/pictures/surface_pictures.cpp)
target_include_directories(content_pictures_test PRIVATE ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(content_pictures_test PRIVATE brisko_tools_common GTest::gtest_main brisko_warnings)
gtest_discover_tests(content_pictures_test)
