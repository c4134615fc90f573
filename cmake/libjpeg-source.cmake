# libjpeg-turbo for a cross-built program (Windows, the web page), built here from Debian's source
# package of the version scripts/libjpeg-turbo.pin pins (fetched and checked by
# scripts/libjpeg-source.sh): static, as JPEG::JPEG.
# LIBJPEG_OPTIONS: the target's own libjpeg-turbo options; LIBJPEG_MAKE: the make target that
# fetches the source.
include(ExternalProject)
set(LIBJPEG_SOURCE "" CACHE PATH "libjpeg-turbo's source tree (Debian's source package)")
if(NOT EXISTS "${LIBJPEG_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "LIBJPEG_SOURCE='${LIBJPEG_SOURCE}' holds no libjpeg-turbo source: run make ${LIBJPEG_MAKE}")
endif()
set(LIBJPEG_PREFIX ${CMAKE_BINARY_DIR}/libjpeg)
# Its version text carries a build date (by default today's): the day of SOURCE_DATE_EPOCH. Its
# sources lie in the build folder, whose path must not be written either.
string(TIMESTAMP LIBJPEG_BUILD_DAY "%Y%m%d" UTC)
string(JOIN " " LIBJPEG_C_FLAGS ${ZORVANKA_PREFIX_MAP} "-ffile-prefix-map=${LIBJPEG_SOURCE}=libjpeg-turbo")
ExternalProject_Add(libjpeg_turbo
  SOURCE_DIR ${LIBJPEG_SOURCE}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=${LIBJPEG_PREFIX} -DCMAKE_INSTALL_LIBDIR=${LIBJPEG_PREFIX}/lib
             -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF
             -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DBUILD=${LIBJPEG_BUILD_DAY} -DCMAKE_C_FLAGS=${LIBJPEG_C_FLAGS}
             ${LIBJPEG_OPTIONS}
  BUILD_BYPRODUCTS ${LIBJPEG_PREFIX}/lib/libjpeg.a
  INSTALL_COMMAND ${CMAKE_COMMAND} --build . --target install
  UPDATE_COMMAND "" PATCH_COMMAND "")
file(MAKE_DIRECTORY ${LIBJPEG_PREFIX}/include)
add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
set_target_properties(JPEG::JPEG PROPERTIES IMPORTED_LOCATION ${LIBJPEG_PREFIX}/lib/libjpeg.a
                      INTERFACE_INCLUDE_DIRECTORIES ${LIBJPEG_PREFIX}/include)
add_dependencies(JPEG::JPEG libjpeg_turbo)
