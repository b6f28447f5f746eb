# Texts the desktop shows about itself say "this computer": see words.py for
# the texts that keep "Mac" and why.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME DesktopWords
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/words.py
                 ${CMAKE_SOURCE_DIR}/src)
