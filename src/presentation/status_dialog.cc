#include "presentation/status_dialog.h"

#include "brand/product_brand.h"

DialogContents statusDialog(const StatusTexts& texts) {
  return DialogContents{std::string(ProductBrand::displayName), texts.informativeText,
                        texts.shownText, texts.copyTitle, texts.closeTitle};
}

DialogChoice presentStatus(const Platform& platform, const DialogContents& alert,
                           std::string_view diagnosticsText) {
  const DialogChoice choice = platform.runDialog(alert);
  if (choice == DialogChoice::firstButton) platform.writeClipboard(diagnosticsText);
  return choice;
}
