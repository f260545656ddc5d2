# Product identity and companion website, shared by the host build and the fuzz build.
set(ZWC_PRODUCT_NAME "Zephalo World Clock")
set(ZWC_APP_ID "app.zephalo.WorldClock")
set(ZWC_PACKAGE "zephalo-world-clock")
set(ZWC_VERSION "1.1.0")
set(ZWC_SITE_BASE_URL "https://www.zephalo.app" CACHE STRING "Companion website: scheme and host, no trailing slash")
set(ZWC_SITE_DOMAIN "zephalo.app" CACHE STRING "Companion website: bare domain")

# The shipped languages: po/LINGUAS's gettext codes as the face's tags (pt_BR -> pt-BR).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../po/LINGUAS)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../po/LINGUAS ZWC_LINGUAS REGEX "^[A-Za-z_@]+")
list(TRANSFORM ZWC_LINGUAS STRIP)
list(TRANSFORM ZWC_LINGUAS REPLACE "_" "-" OUTPUT_VARIABLE ZWC_LANGUAGE_TAGS)
list(JOIN ZWC_LANGUAGE_TAGS " " ZWC_LANGUAGE_TAGS_TEXT)

# Hands the identity to the C++ sources of TARGET and of everything that links it.
function(zwc_identity_definitions target)
  target_compile_definitions(${target} PUBLIC
    ZWC_PRODUCT_NAME="${ZWC_PRODUCT_NAME}"
    ZWC_APP_ID="${ZWC_APP_ID}"
    ZWC_VERSION="${ZWC_VERSION}"
    ZWC_SITE_BASE_URL="${ZWC_SITE_BASE_URL}"
    ZWC_SITE_DOMAIN="${ZWC_SITE_DOMAIN}"
    ZWC_LANGUAGE_TAGS="${ZWC_LANGUAGE_TAGS_TEXT}")
endfunction()
