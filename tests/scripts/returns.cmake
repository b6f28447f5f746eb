# A coroutine co_returns no lvalue it does not own (a member, a cache entry, a
# capture, a global): QCoro moves it out. See returns.py.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME ReturnedLvalues
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/returns.py
                 ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/bench
                 ${CMAKE_SOURCE_DIR}/fuzz)
