list(APPEND ZEBTOOL_SOURCES sheet.cpp)
list(APPEND ZEBTOOL_LIBS brisko_tools_common)
