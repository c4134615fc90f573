# embed_files(TARGET NAMESPACE SYMBOL=FILE ...): compiles files into TARGET as
# `extern const std::span<const unsigned char> NAMESPACE::SYMBOL`, so nothing is read at run time.
set(EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_one.cmake)

function(embed_files target namespace)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 symbol)
    list(GET parts 1 file)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNS=${namespace} -DSYMBOL=${symbol} -P ${EMBED_SCRIPT}
      DEPENDS ${file} ${EMBED_SCRIPT}
      COMMENT "Embedding ${file}" VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()
