/*
 * Builds the dialog's contents from the composed texts, then runs the dialog and acts on the
 * button chosen.
 */
#include "presentation/status_dialog.h"

#include <utility>

#include "brand/product_brand.h"

// The fields are filled by position: the accessible text goes last, after both button titles, and
// a swap would still compile.
DialogContents statusDialog(StatusTexts texts) {
  return DialogContents{std::string(ProductBrand::displayName),
                        std::move(texts.informativeText),
                        std::move(texts.shownText),
                        std::move(texts.copyTitle),
                        std::move(texts.closeTitle),
                        std::move(texts.accessibleText)};
}

DialogChoice presentStatus(const Platform& platform, const DialogContents& alert,
                           std::string_view diagnosticsText) {
  const DialogChoice choice = platform.runDialog(alert);
  if (choice == DialogChoice::firstButton) platform.writeClipboard(diagnosticsText);
  return choice;
}
