# Warning flags shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                    -Wcast-align -Wunused -Woverloaded-virtual -Wimplicit-fallthrough)
if(KAVO_WERROR)
  add_compile_options(-Werror)
endif()
