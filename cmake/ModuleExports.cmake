# Writes the dynamic list (ld --dynamic-list) of every symbol that a module
# names, defined or not: the program that loads the module exports its own
# definition of each, and the module binds to it.
#   cmake -DNM=nm -DMODULE=module.so -DOUTPUT=exports.list -P ModuleExports.cmake
execute_process(COMMAND ${NM} -D --format=posix ${MODULE}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not list the symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(list "{\n")
foreach(line IN LISTS lines)
  # "name type [value size]"; versioned names (memcpy@GLIBC_2.14) are the
  # system's, which the program does not define.
  string(REGEX MATCH "^[^ @]+ " name "${line}")
  string(STRIP "${name}" name)
  if(name AND NOT line MATCHES "^[^ ]*@")
    string(APPEND list "  \"${name}\";\n")
  endif()
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUTPUT}.new "${list}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
