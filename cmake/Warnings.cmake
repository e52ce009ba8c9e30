# Warnings for the project's own targets; CI turns them into errors.
option(VANTREL_WERROR "Treat warnings as errors" OFF)

add_library(vantrel_warnings INTERFACE)
target_compile_options(vantrel_warnings INTERFACE -Wall -Wextra -Wshadow
  $<$<BOOL:${VANTREL_WERROR}>:-Werror>)

# Clang checks the lock annotations of src/storage/thread_annotations.h; other compilers see
# empty annotations.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(vantrel_warnings INTERFACE -Wthread-safety
    $<$<BOOL:${VANTREL_WERROR}>:-Werror=thread-safety>)
endif()
