# The synthesised sounds and the title tune, checked in process; the tune is played through
# libopenmpt as a module player would.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
brisko_add_test(content_audio_test SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sounds_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tune_test.cpp
    LIBS brisko_audio_content brisko_system PkgConfig::OPENMPT
)
