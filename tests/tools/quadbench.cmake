brisko_add_test(tools_quadscene_test SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/quadscene_test.cpp
    LIBS brisko_quadscene
)
