# The build names the bundle after the brand record, read from its header so
# that the constants have a single home.
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/src/brand/product_brand.h" _brand)
foreach(_constant displayName hostIdentifier applicationName)
  if(NOT _brand MATCHES "${_constant} = \"([^\"]*)\"")
    message(FATAL_ERROR "ProductBrand::${_constant} not found")
  endif()
  string(TOUPPER "${_constant}" _upper)
  set(BRAND_${_upper} "${CMAKE_MATCH_1}")
endforeach()
set(BRAND_DISPLAY_NAME "${BRAND_DISPLAYNAME}")
set(BRAND_HOST_IDENTIFIER "${BRAND_HOSTIDENTIFIER}")
set(BRAND_APPLICATION_NAME "${BRAND_APPLICATIONNAME}")
string(REGEX REPLACE "\\.app$" "" BRAND_BUNDLE_NAME "${BRAND_APPLICATION_NAME}")

# A build in another of the brand's languages (STATUS_CHECK_UI_LOCALE=ru)
# compiles a copy of the brand record with that uiLocale, found before the
# source tree's, so the record stays the one place the constants are written.
set(STATUS_CHECK_UI_LOCALE "" CACHE STRING "uiLocale of the brand record for this build (empty: the record's own)")
if(STATUS_CHECK_UI_LOCALE)
  string(REGEX REPLACE "uiLocale = \"[^\"]*\"" "uiLocale = \"${STATUS_CHECK_UI_LOCALE}\""
         _localized "${_brand}")
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/brand/brand/product_brand.h" CONTENT "${_localized}"
       @ONLY)
  include_directories(BEFORE "${CMAKE_BINARY_DIR}/brand")
endif()
