# Building the web page: WebAssembly with Debian's emscripten. Its JavaScript tools run on the
# machine's node and find Debian's acorn (node-acorn) only through NODE_PATH.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(ZORVANKA_NODE_PATH /usr/share/nodejs)
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER env NODE_PATH=${ZORVANKA_NODE_PATH})
  set(CMAKE_${lang}_LINKER_LAUNCHER env NODE_PATH=${ZORVANKA_NODE_PATH})
endforeach()
