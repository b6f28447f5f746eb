# src/core, src/platform and src/app stay layered, and only the app's widget
# folders draw: see layers.py for the order.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME Layers
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/layers.py
                 ${CMAKE_SOURCE_DIR}/src)
