#include "brand/product_brand.h"
#include "main/run_state.h"
#include "platform/backends.h"
#include "platform/process/setup.h"
#include "presentation/catalogue.h"
#include "presentation/status_texts.h"

int main() {
  prepareProcess();
  // The run's values live until the process ends.
  // The backend speaks the run's language from its first line on.
  const PlatformTexts& texts = catalogue(isRussianUI(ProductBrand::uiLocale)).platform;
  [[maybe_unused]] const RunState run = runStatusCheck(chooseBackend(texts));
  return 0;
}
