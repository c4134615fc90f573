# The version, written once: debian/changelog's newest entry. Its upstream part (the version
# without the Debian revision) and its date are what every artefact shows; each takes them here,
# at configure time. Included before project(), which takes ZORVANKA_VERSION.
#   ZORVANKA_VERSION        1.0.0.1 (cached, for the scripts that package a build)
#   ZORVANKA_VERSION_WORDS  1,0,0,1: the four 16-bit words of a Windows version block
#   ZORVANKA_VERSION_DOTTED 1.0.0.1: the same four parts dotted (cached)
#   ZORVANKA_RELEASE_EPOCH  the entry's time, seconds since 1970; ZORVANKA_RELEASE_DATE 2026-12-24
set(changelog ${CMAKE_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} head LIMIT_COUNT 1)
if(NOT head MATCHES "^zorvanka \\(([0-9]+(\\.[0-9]+)*)-[^)]+\\) ")
  message(FATAL_ERROR "debian/changelog's first line names no version zorvanka (UPSTREAM-REVISION): ${head}")
endif()
set(ZORVANKA_VERSION ${CMAKE_MATCH_1} CACHE INTERNAL "debian/changelog's upstream version")
string(REPLACE "." ";" words "${ZORVANKA_VERSION}")
list(LENGTH words count)
if(count GREATER 4)
  message(FATAL_ERROR "debian/changelog's version ${ZORVANKA_VERSION} has more than the four parts Windows keeps")
endif()
while(count LESS 4)
  list(APPEND words 0)
  math(EXPR count "${count} + 1")
endwhile()
string(REPLACE ";" "," ZORVANKA_VERSION_WORDS "${words}")
# The four parts, as a manifest's version and an installer's version block (cached for the
# installer's script, scripts/windows-dist.sh): 1.1 is 1.1.0.0 there.
string(REPLACE ";" "." dotted "${words}")
set(ZORVANKA_VERSION_DOTTED ${dotted} CACHE INTERNAL "debian/changelog's upstream version in four parts")

# The entry's trailer: " -- NAME <ADDRESS>  DATE" (RFC 5322), as dpkg-parsechangelog reads it.
file(STRINGS ${changelog} trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" trailer "${trailer}")
execute_process(COMMAND date -u -d "${trailer}" +%s OUTPUT_VARIABLE ZORVANKA_RELEASE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d "@${ZORVANKA_RELEASE_EPOCH}" +%F OUTPUT_VARIABLE ZORVANKA_RELEASE_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

