# libjpeg-turbo for the web page, built here from Debian's source package (fetched by
# scripts/build-web.sh with apt-get source): static, without SIMD (WebAssembly has none that it
# knows), as JPEG::JPEG. CMake's type-size checks come out wrong under this emscripten, so the
# two sizes libjpeg asks for are given.
include(ExternalProject)
set(LIBJPEG_SOURCE "" CACHE PATH "libjpeg-turbo's source tree (Debian's source package)")
if(NOT EXISTS "${LIBJPEG_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "LIBJPEG_SOURCE='${LIBJPEG_SOURCE}' holds no libjpeg-turbo source: run make web")
endif()
set(LIBJPEG_PREFIX ${CMAKE_BINARY_DIR}/libjpeg)
ExternalProject_Add(libjpeg_turbo
  SOURCE_DIR ${LIBJPEG_SOURCE}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=${LIBJPEG_PREFIX} -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
             -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
             -DSIZE_T=4 -DUNSIGNED_LONG=4 -DCMAKE_INSTALL_LIBDIR=${LIBJPEG_PREFIX}/lib
             "-DCMAKE_C_FLAGS=-ffile-prefix-map=${LIBJPEG_SOURCE}=libjpeg-turbo"
  BUILD_BYPRODUCTS ${LIBJPEG_PREFIX}/lib/libjpeg.a
  INSTALL_COMMAND ${CMAKE_COMMAND} --build . --target install
  UPDATE_COMMAND "" PATCH_COMMAND "")
file(MAKE_DIRECTORY ${LIBJPEG_PREFIX}/include)
add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
set_target_properties(JPEG::JPEG PROPERTIES IMPORTED_LOCATION ${LIBJPEG_PREFIX}/lib/libjpeg.a
                      INTERFACE_INCLUDE_DIRECTORIES ${LIBJPEG_PREFIX}/include)
add_dependencies(JPEG::JPEG libjpeg_turbo)
