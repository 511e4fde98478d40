/*
 * Pins the brand constants to literal values and checks two things derived from them: the health
 * URL built from the port and the choice of interface language. The literals are repeated on
 * purpose, so changing a constant means changing its expectation here too.
 */
#include "brand/product_brand.h"

#include <gtest/gtest.h>

#include "health/service_health.h"
#include "presentation/status_texts.h"

TEST(ProductBrand, ConstantsHaveTheProductValues) {
  EXPECT_EQ(ProductBrand::displayName, "Velmarine Local");
  EXPECT_EQ(ProductBrand::hostIdentifier, "com.velmarine.local");
  EXPECT_EQ(ProductBrand::httpServiceLabel, "com.velmarine.local.http");
  EXPECT_EQ(ProductBrand::httpPort, 17867);
  EXPECT_EQ(ProductBrand::uiLocale, "en");
  EXPECT_FALSE(ProductBrand::migrateLegacyWorldInstallation);
  EXPECT_EQ(ProductBrand::supportDirectory, "Velmarine/LocalHost");
  EXPECT_EQ(ProductBrand::applicationName, "Velmarine Local Host.app");
  EXPECT_EQ(ProductBrand::launcherExecutable, "velmarine-local-host");
  EXPECT_EQ(ProductBrand::thunderbirdExtensionID, "{3c5e9a21-6d47-4f08-9b2e-d41a7c80e5f3}");
  // 36 characters of hyphenated identifier plus the two braces, which are part of the value.
  EXPECT_EQ(ProductBrand::thunderbirdExtensionID.size(), 38u);
  EXPECT_EQ(ProductBrand::installerIdentifier, "com.velmarine.local.installer");
}

TEST(ProductBrand, HealthURLComesFromThePort) {
  EXPECT_EQ(healthURL(ProductBrand::httpPort), "http://127.0.0.1:17867/health");
  // Another port changes the port and nothing else.
  EXPECT_EQ(healthURL(8080), "http://127.0.0.1:8080/health");
  EXPECT_EQ(healthURL(1), "http://127.0.0.1:1/health");
}

TEST(ProductBrand, OnlyExactlyRuSelectsRussian) {
  // The match is exact: case, region suffixes and leading spaces are not normalised, so "RU" and
  // "ru_RU" both give false.
  const struct {
    const char* locale;
    bool russian;
  } cases[] = {{"ru", true},     {"en", false},  {"RU", false}, {"ru_RU", false},
               {"ru-RU", false}, {" ru", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(isRussianUI(c.locale), c.russian) << "locale " << c.locale;
  EXPECT_FALSE(isRussianUI(ProductBrand::uiLocale));
}
