# Product identity and companion website, shared by the host build and the fuzz build.
set(ZWC_PRODUCT_NAME "Zephalo World Clock")
set(ZWC_APP_ID "app.zephalo.WorldClock")
set(ZWC_PACKAGE "zephalo-world-clock")
set(ZWC_VERSION "1.1.0")
set(ZWC_SITE_BASE_URL "https://www.zephalo.app" CACHE STRING "Companion website: scheme and host, no trailing slash")
set(ZWC_SITE_DOMAIN "zephalo.app" CACHE STRING "Companion website: bare domain")

# Hands the identity to the C++ sources of TARGET and of everything that links it.
function(zwc_identity_definitions target)
  target_compile_definitions(${target} PUBLIC
    ZWC_PRODUCT_NAME="${ZWC_PRODUCT_NAME}"
    ZWC_APP_ID="${ZWC_APP_ID}"
    ZWC_VERSION="${ZWC_VERSION}"
    ZWC_SITE_BASE_URL="${ZWC_SITE_BASE_URL}"
    ZWC_SITE_DOMAIN="${ZWC_SITE_DOMAIN}")
endfunction()
