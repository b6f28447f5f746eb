# No closure is made in a statement that awaits, and no await is a branch of a
# conditional expression: GCC 12 destroys those objects twice. See awaits.py.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME AwaitedClosures
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/awaits.py
                 ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/bench
                 ${CMAKE_SOURCE_DIR}/fuzz)
