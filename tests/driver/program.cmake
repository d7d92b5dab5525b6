bramix_test(program_test SOURCES program_test.cpp FAMILIES SERIAL
            DEPENDS uninstall german_module hostile_module boxmark planted_riched32)

# A riched32.dll that marks its loading, for the program folder or the current directory.
add_library(planted_riched32 SHARED ${CMAKE_CURRENT_LIST_DIR}/planted_dll.c)
set_target_properties(planted_riched32 PROPERTIES PREFIX "" OUTPUT_NAME riched32
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/planted)
