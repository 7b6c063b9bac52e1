brisko_add_test(race_sectors_test SOURCES sectors_test.cpp
    LIBS brisko_race_sectors brisko_content brisko_archive brisko_gfx brisko_system
         brisko_backend_headless)
