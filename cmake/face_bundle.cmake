# The face bundle and the icons.
#
# Everything that is derived from a committed source is produced here at build time: the logo
# PNGs (page mark, tray image, hicolor icons) from assets/logo.svg, the web fonts (Latin, Latin
# Extended and Vietnamese subsets) from the npm packages, the tables of holidays and local names,
# and the Brotli-compressed table of face files that the host embeds.

find_package(PkgConfig REQUIRED)
pkg_check_modules(ZWC_BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(ZWC_BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
find_program(ZWC_RSVG_CONVERT rsvg-convert REQUIRED)

set(ZWC_GEN_DIR ${CMAKE_BINARY_DIR}/gen)
set(ZWC_FACE_DIR ${CMAKE_SOURCE_DIR}/face)
set(ZWC_LOGO_SVG ${CMAKE_SOURCE_DIR}/assets/logo.svg)
set(ZWC_ICON_SIZES 16 24 32 48 64 128 256)
# Every page, style sheet and module under face/ is served at its path there; a new module or
# folder needs no list edited. What the build makes for the page is served under /generated/
# (face/generated/README.md names the script behind each), which the source tree never holds.
file(GLOB_RECURSE ZWC_FACE_FILES RELATIVE ${ZWC_FACE_DIR} CONFIGURE_DEPENDS
     ${ZWC_FACE_DIR}/*.html ${ZWC_FACE_DIR}/*.css ${ZWC_FACE_DIR}/*.js)
list(FILTER ZWC_FACE_FILES EXCLUDE REGEX "^generated/")
list(SORT ZWC_FACE_FILES)
set(ZWC_FONT_FILES
    dm-sans:dm-sans-latin-400-normal.woff2
    dm-sans:dm-sans-latin-ext-400-normal.woff2
    dm-sans:dm-sans-latin-500-normal.woff2
    dm-sans:dm-sans-latin-ext-500-normal.woff2
    dm-sans:dm-sans-latin-600-normal.woff2
    dm-sans:dm-sans-latin-ext-600-normal.woff2
    playfair-display:playfair-display-latin-500-normal.woff2
    playfair-display:playfair-display-latin-ext-500-normal.woff2
    playfair-display:playfair-display-vietnamese-500-normal.woff2
    playfair-display:playfair-display-latin-500-italic.woff2
    playfair-display:playfair-display-latin-ext-500-italic.woff2
    playfair-display:playfair-display-vietnamese-500-italic.woff2
    playfair-display:playfair-display-latin-600-normal.woff2
    playfair-display:playfair-display-latin-ext-600-normal.woff2
    playfair-display:playfair-display-vietnamese-600-normal.woff2)

# Renders the logo at SIZE × SIZE pixels into OUTPUT (RGBA PNG).
function(zwc_render_logo output size)
  get_filename_component(dir ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${ZWC_RSVG_CONVERT} --width=${size} --height=${size} --format=png
            --output=${output} ${ZWC_LOGO_SVG}
    DEPENDS ${ZWC_LOGO_SVG}
    COMMENT "Rendering logo ${size}px"
    VERBATIM)
endfunction()

# Logo images: the page's mark, the tray image and the desktop icons.
set(ZWC_MARK_PNG ${ZWC_GEN_DIR}/img/mark.png)
set(ZWC_TRAY_PNG ${ZWC_GEN_DIR}/tray-32.png)
zwc_render_logo(${ZWC_MARK_PNG} 1024)
zwc_render_logo(${ZWC_TRAY_PNG} 32)
set(ZWC_ICON_PNGS)
foreach(size IN LISTS ZWC_ICON_SIZES)
  set(icon ${ZWC_GEN_DIR}/icons/hicolor/${size}x${size}/apps/${ZWC_APP_ID}.png)
  zwc_render_logo(${icon} ${size})
  list(APPEND ZWC_ICON_PNGS ${icon})
endforeach()
add_custom_target(zwc_icons ALL DEPENDS ${ZWC_ICON_PNGS} ${ZWC_TRAY_PNG} ${ZWC_MARK_PNG})

# Fonts, copied from the npm packages installed by `npm ci`.
set(ZWC_FONT_OUTPUTS)
foreach(entry IN LISTS ZWC_FONT_FILES)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 family)
  list(GET parts 1 file)
  set(src ${CMAKE_SOURCE_DIR}/node_modules/@fontsource/${family}/files/${file})
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "Font ${file} not found in node_modules/@fontsource/${family}: "
                        "run `npm ci` in ${CMAKE_SOURCE_DIR} first.")
  endif()
  set(out ${ZWC_GEN_DIR}/fonts/${file})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZWC_GEN_DIR}/fonts
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${out}
    DEPENDS ${src}
    VERBATIM)
  list(APPEND ZWC_FONT_OUTPUTS ${out})
endforeach()

# Face files.
set(ZWC_PACK_ARGS)
set(ZWC_PACK_INPUTS)
foreach(file IN LISTS ZWC_FACE_FILES)
  list(APPEND ZWC_PACK_ARGS /${file}=${ZWC_FACE_DIR}/${file})
  list(APPEND ZWC_PACK_INPUTS ${ZWC_FACE_DIR}/${file})
endforeach()
list(APPEND ZWC_PACK_ARGS /img/mark.png=${ZWC_MARK_PNG})
list(APPEND ZWC_PACK_INPUTS ${ZWC_MARK_PNG})
foreach(out IN LISTS ZWC_FONT_OUTPUTS)
  get_filename_component(file ${out} NAME)
  list(APPEND ZWC_PACK_ARGS /fonts/${file}=${out})
  list(APPEND ZWC_PACK_INPUTS ${out})
endforeach()

# Public holiday table, generated from the date-holidays npm package (installed by `npm ci`) and
# served as /generated/holidays.js. It covers the build year - 1 to + 6; the year is taken at configure time
# (CMake honours SOURCE_DATE_EPOCH here), so a new year's build regenerates it.
find_program(ZWC_NODE node REQUIRED)
set(ZWC_HOLIDAY_PACKAGE ${CMAKE_SOURCE_DIR}/node_modules/date-holidays/package.json)
if(NOT EXISTS ${ZWC_HOLIDAY_PACKAGE})
  message(FATAL_ERROR "date-holidays not found in node_modules: "
                      "run `npm ci` in ${CMAKE_SOURCE_DIR} first.")
endif()
string(TIMESTAMP ZWC_BUILD_YEAR "%Y" UTC)
set(ZWC_HOLIDAYS_JS ${ZWC_GEN_DIR}/generated/holidays.js)
add_custom_command(
  OUTPUT ${ZWC_HOLIDAYS_JS}
  COMMAND ${ZWC_NODE} ${CMAKE_SOURCE_DIR}/tools/gen-holidays.mjs ${ZWC_HOLIDAYS_JS} --year ${ZWC_BUILD_YEAR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen-holidays.mjs ${CMAKE_SOURCE_DIR}/tools/holiday-countries.mjs
          ${ZWC_FACE_DIR}/model/countries.js ${ZWC_HOLIDAY_PACKAGE}
  COMMENT "Generating the public holiday table for ${ZWC_BUILD_YEAR}"
  VERBATIM)
list(APPEND ZWC_PACK_ARGS /generated/holidays.js=${ZWC_HOLIDAYS_JS})
list(APPEND ZWC_PACK_INPUTS ${ZWC_HOLIDAYS_JS})

# The face's identity module (/generated/identity.js): the companion website's address from
# identity.cmake, so the page opens the same site as the host.
set(ZWC_IDENTITY_JS ${ZWC_GEN_DIR}/generated/identity.js)
add_custom_command(
  OUTPUT ${ZWC_IDENTITY_JS}
  COMMAND ${ZWC_NODE} ${CMAKE_SOURCE_DIR}/tools/gen-identity.mjs ${ZWC_IDENTITY_JS} ${ZWC_SITE_BASE_URL}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen-identity.mjs ${CMAKE_SOURCE_DIR}/cmake/identity.cmake
          ${CMAKE_SOURCE_DIR}/tools/gen-holidays.mjs
  COMMENT "Generating the face's identity module"
  VERBATIM)
list(APPEND ZWC_PACK_ARGS /generated/identity.js=${ZWC_IDENTITY_JS})
list(APPEND ZWC_PACK_INPUTS ${ZWC_IDENTITY_JS})

# Translations: each catalogue po/<code>.po named in po/LINGUAS is checked (`msgfmt --check`: a
# catalogue that does not compile fails the build) and compiled into /generated/i18n/<tag>.js, the table the
# page imports when that language is in use and the host reads for the tray. <tag> is the BCP 47
# form of the gettext code (pt_BR -> pt-BR). A code whose .po is not there yet is left out.
find_program(ZWC_MSGFMT msgfmt REQUIRED)
set(ZWC_PO_DIR ${CMAKE_SOURCE_DIR}/po)
set(ZWC_GETTEXT_PARSER ${CMAKE_SOURCE_DIR}/node_modules/gettext-parser/package.json)
if(NOT EXISTS ${ZWC_GETTEXT_PARSER})
  message(FATAL_ERROR "gettext-parser not found in node_modules: run `npm ci` in ${CMAKE_SOURCE_DIR} first.")
endif()
set(ZWC_PO_FILES)
foreach(code IN LISTS ZWC_LINGUAS)
  set(po ${ZWC_PO_DIR}/${code}.po)
  if(NOT EXISTS ${po})
    message(WARNING "po/${code}.po is missing: ${code} is not built")
    continue()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${po})
  list(APPEND ZWC_PO_FILES ${po})
  string(REPLACE "_" "-" tag ${code})
  set(out ${ZWC_GEN_DIR}/generated/i18n/${tag}.js)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${ZWC_MSGFMT} --check -o /dev/null ${po}
    COMMAND ${ZWC_NODE} ${CMAKE_SOURCE_DIR}/tools/gen-catalogue.mjs ${po} ${out} ${tag}
    DEPENDS ${po} ${CMAKE_SOURCE_DIR}/tools/gen-catalogue.mjs ${ZWC_FACE_DIR}/language/plural-forms.js
            ${ZWC_GETTEXT_PARSER}
    COMMENT "Compiling the ${code} catalogue"
    VERBATIM)
  list(APPEND ZWC_PACK_ARGS /generated/i18n/${tag}.js=${out})
  list(APPEND ZWC_PACK_INPUTS ${out})
endforeach()

# Names of catalogue cities (Unicode CLDR's exemplar cities, from the cldr-dates-full npm package)
# and of the public holidays in each shipped language, one module per language served as
# /generated/names-<tag>.js; the face loads only the chosen language's.
set(ZWC_NAME_LANGUAGES ${ZWC_LANGUAGE_TAGS})
set(ZWC_CLDR_PACKAGE ${CMAKE_SOURCE_DIR}/node_modules/cldr-dates-full/package.json)
if(NOT EXISTS ${ZWC_CLDR_PACKAGE})
  message(FATAL_ERROR "cldr-dates-full not found in node_modules: "
                      "run `npm ci` in ${CMAKE_SOURCE_DIR} first.")
endif()
set(ZWC_NAMES_JS)
foreach(lang IN LISTS ZWC_NAME_LANGUAGES)
  list(APPEND ZWC_NAMES_JS ${ZWC_GEN_DIR}/generated/names-${lang}.js)
endforeach()
add_custom_command(
  OUTPUT ${ZWC_NAMES_JS}
  COMMAND ${ZWC_NODE} ${CMAKE_SOURCE_DIR}/tools/gen-local-names.mjs ${ZWC_GEN_DIR}/generated --year ${ZWC_BUILD_YEAR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen-local-names.mjs ${CMAKE_SOURCE_DIR}/tools/gen-holidays.mjs
          ${CMAKE_SOURCE_DIR}/tools/linguas.mjs ${ZWC_PO_DIR}/LINGUAS
          ${CMAKE_SOURCE_DIR}/tools/holiday-countries.mjs ${ZWC_FACE_DIR}/model/countries.js
          ${ZWC_FACE_DIR}/model/catalogue.js ${ZWC_HOLIDAY_PACKAGE} ${ZWC_CLDR_PACKAGE}
  COMMENT "Generating the local names of cities and holidays"
  VERBATIM)
foreach(out IN LISTS ZWC_NAMES_JS)
  get_filename_component(file ${out} NAME)
  list(APPEND ZWC_PACK_ARGS /generated/${file}=${out})
  list(APPEND ZWC_PACK_INPUTS ${out})
endforeach()

# The packing tool and the embedded table.
add_executable(zwc_pack_face ${CMAKE_SOURCE_DIR}/tools/pack_face.cpp)
target_link_libraries(zwc_pack_face PRIVATE PkgConfig::ZWC_BROTLIENC)

set(ZWC_PACKED_TABLE ${ZWC_GEN_DIR}/bundle_table.cpp)
add_custom_command(
  OUTPUT ${ZWC_PACKED_TABLE}
  COMMAND zwc_pack_face ${ZWC_PACKED_TABLE} ${ZWC_PACK_ARGS}
  DEPENDS zwc_pack_face ${ZWC_PACK_INPUTS}
  COMMENT "Packing face files"
  VERBATIM)

add_library(zwc_face_bundle STATIC
  ${CMAKE_SOURCE_DIR}/host/bundle/face_bundle.cpp
  ${ZWC_PACKED_TABLE})
target_include_directories(zwc_face_bundle PUBLIC ${CMAKE_SOURCE_DIR}/host)
target_link_libraries(zwc_face_bundle PRIVATE PkgConfig::ZWC_BROTLIDEC)

# Desktop icons; the desktop entry and metainfo that name them are installed from data/.
include(GNUInstallDirs)
install(DIRECTORY ${ZWC_GEN_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${ZWC_LOGO_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${ZWC_APP_ID}.svg)
