# Track sectors (sectors_build) and the race state and cameras that the scene renderer and
# the asset loader read: kept in small libraries below brisko_render and brisko_content.
set(RACE_STATE_LIB_SOURCES race_state.cpp camera.cpp)
set(RACE_SECTORS_LIB_SOURCES sectors.cpp)
