# Fails unless the newest entry of the Debian changelog and the newest release of the AppStream
# metainfo both name VERSION, the version being built, and both agree on its date.
# cmake -DVERSION=1.1.0 -DCHANGELOG=data/changelog -DMETAINFO=data/<id>.metainfo.xml -P <this>

file(STRINGS ${CHANGELOG} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG}: first line is not a changelog entry: ${changelog_head}")
endif()
set(changelog_version ${CMAKE_MATCH_1})

file(STRINGS ${CHANGELOG} trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${CHANGELOG}: no dated trailer line in the first entry: ${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
foreach(part day month)
  string(LENGTH "${${part}}" length)
  if(length EQUAL 1)
    set(${part} "0${${part}}")
  endif()
endforeach()
set(changelog_date "${year}-${month}-${day}")

file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\" date=\"([^\"]+)\"")
  message(FATAL_ERROR "${METAINFO}: no release entry")
endif()
set(metainfo_version ${CMAKE_MATCH_1})
set(metainfo_date ${CMAKE_MATCH_2})

if(NOT changelog_version STREQUAL VERSION OR NOT metainfo_version STREQUAL VERSION)
  message(FATAL_ERROR "version ${VERSION} is built, but the changelog's newest entry is "
                      "${changelog_version} and the metainfo's newest release ${metainfo_version}")
endif()
if(NOT changelog_date STREQUAL metainfo_date)
  message(FATAL_ERROR "release ${VERSION} is dated ${changelog_date} in the changelog and "
                      "${metainfo_date} in the metainfo")
endif()
message(STATUS "release ${VERSION} of ${metainfo_date} in changelog and metainfo")
