#pragma once

#include <string_view>

#include "platform/platform.h"
#include "presentation/status_texts.h"

// Takes the texts over: a long list is not copied again.
DialogContents statusDialog(StatusTexts texts);

// Shows the dialog and, on the first button only, puts the report on the
// clipboard once the dialog has closed. Returns the user's choice.
DialogChoice presentStatus(const Platform& platform, const DialogContents& alert,
                           std::string_view diagnosticsText);
