# Sound effects and the title tune. The synthesis lives in a library of its own so that the
# tests can build the sounds in process; only the registration is compiled into contentc.
add_library(brisko_audio_content STATIC)
target_sources(brisko_audio_content PRIVATE
    audio/audio_dsp.cpp
    audio/one_shot_sounds.cpp
    audio/loop_sounds.cpp
    audio/s3m_writer.cpp
    audio/tune_instruments.cpp
    audio/tune.cpp)
target_include_directories(brisko_audio_content PUBLIC ${PROJECT_SOURCE_DIR}/tools
                           ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(brisko_audio_content PUBLIC brisko_tools_common PRIVATE brisko_warnings)
list(APPEND CONTENT_LIBS brisko_audio_content)
list(APPEND CONTENT_SOURCES audio/audio_generator.cpp)
