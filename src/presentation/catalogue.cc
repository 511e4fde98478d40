/*
 * Keeps the user-visible texts as two constant tables, one per language, and hands out one of them
 * by a flag. The status sentence is stored in pieces, and statusText joins them around the
 * version, the format list and the two counts, so each piece carries its own spaces and
 * punctuation. Entries with {} are templates whose values are filled in later. The tables are
 * constants that live for the whole run, so a reference to one and the views in it stay valid
 * until the program ends.
 */
#include "presentation/catalogue.h"

namespace {

// The pieces join in this order: "Version " + "2.4" + " is ready. Formats: " + "pdf, docx" + ".
// Sessions in use: " + "1" + " of " + "4" + ". Documents stay on this computer." Without a healthy
// service only versionPrefix, the version and notRespondingAfterVersion are used. A designated
// initializer that is left out compiles and gives an empty text, and the names must stay in the
// order in which the struct declares them.
constexpr Catalogue english{
    .versionPrefix = "Version ",
    .readyAfterVersion = " is ready. Formats: ",
    .formatsLeftOut = "{} more",
    .readyBeforeSessions = ". Sessions in use: ",
    .readyBetweenCounts = " of ",
    .readyClosing = ". Documents stay on this computer.",
    .notRespondingAfterVersion =
        " is installed, but the local service is not responding. Run the installer again to "
        "repair it. Documents are not sent anywhere.",
    .firstButton = "Copy diagnostics",
    .secondButton = "Close",
    .platform =
        {
            .firstKey = "[Enter/1] ",
            .secondKey = "[Esc/2] ",
            .handedToTerminal = "The diagnostics report was handed to the terminal's clipboard "
                                "(the terminal must allow programs to set it).",
            .noTerminalForClipboard = "the diagnostics report could not be left on the "
                                      "clipboard (no terminal to hand it to)",
            .clipboardLost = "the diagnostics report could not be left on the clipboard ({}, "
                             "and no clipboard manager keeps it after this program ends)",
            .desktopNotLoaded = "the desktop dialog cannot be loaded ({}); showing it here "
                                "instead",
            .displaysUnusable = "{}; showing the dialog here instead",
            .reasonSeparator = "; ",
            .xCannotOpen = "the X display \"{}\" cannot be opened",
            .waylandNoRuntimeDirectory =
                "the Wayland display \"{}\" has no XDG_RUNTIME_DIR to be found in",
            .waylandRefused = "the Wayland display \"{}\" refused the connection",
            .waylandToolkitPluginMissing =
                "the Wayland display \"{}\" needs the Qt Wayland plugin (qt6-wayland)",
            .displayClosed = "the display closed before the dialog was answered",
            .tooFewDescriptors = "fewer than {} files can be opened, too few for the desktop "
                                 "dialog; showing it here instead",
            .helperNotFound = "{}: not found on PATH",
            .helperFailed = "{}: it failed with status {}",
            .helperKilled = "{}: it was killed",
            .helperUnwaitable = "{}: it could not be waited for",
            .helperNoAnswer = "{}: it did not answer in time",
            .helperTookPart = "{}: it did not take the whole text",
            .helperSystemError = "{}: {}",
        },
};

// The pieces keep the English order of values, so the grammar has to fit around it: "заняты" comes
// after the second count and therefore opens readyClosing. The count in formatsLeftOut stands last
// here and first in English, which is why the code that fills it looks for {} and assumes no
// position. An entry needs as many {} as its English twin, with the values in the same order,
// because a bare {} does not say which value it takes.
constexpr Catalogue russian{
    .versionPrefix = "Версия ",
    .readyAfterVersion = " готова. Форматы: ",
    .formatsLeftOut = "ещё {}",
    .readyBeforeSessions = ". Кабинки: ",
    .readyBetweenCounts = " из ",
    .readyClosing = " заняты. Документы остаются на этом компьютере.",
    .notRespondingAfterVersion =
        " установлена, но местная служба сейчас не отвечает. Запустите установщик ещё раз для "
        "восстановления. Документы никуда не отправляются.",
    .firstButton = "Скопировать диагностику",
    .secondButton = "Закрыть",
    .platform =
        {
            // The keys keep the names printed on them.
            .firstKey = "[Enter/1] ",
            .secondKey = "[Esc/2] ",
            .handedToTerminal = "Отчёт диагностики передан в буфер обмена терминала (для этого "
                                "терминал должен разрешать программам записывать в него).",
            .noTerminalForClipboard = "отчёт диагностики не удалось оставить в буфере обмена "
                                      "(нет терминала, которому его можно передать)",
            .clipboardLost = "отчёт диагностики не удалось оставить в буфере обмена ({}, а "
                             "менеджера буфера обмена, который сохранил бы его после выхода "
                             "программы, нет)",
            .desktopNotLoaded = "не удаётся загрузить окно для рабочего стола ({}); диалог "
                                "показан здесь",
            .displaysUnusable = "{}; диалог показан здесь",
            .reasonSeparator = "; ",
            .xCannotOpen = "не удаётся открыть X-дисплей «{}»",
            .waylandNoRuntimeDirectory =
                "дисплей Wayland «{}» не найти: не задана переменная XDG_RUNTIME_DIR",
            .waylandRefused = "дисплей Wayland «{}» отказал в подключении",
            .waylandToolkitPluginMissing =
                "для дисплея Wayland «{}» нужен модуль Qt Wayland (qt6-wayland)",
            .displayClosed = "дисплей закрылся раньше, чем на диалог ответили",
            .tooFewDescriptors = "можно открыть меньше {} файлов, для окна рабочего стола этого "
                                 "мало; диалог показан здесь",
            .helperNotFound = "{}: программа не найдена в PATH",
            .helperFailed = "{}: программа завершилась с кодом {}",
            .helperKilled = "{}: программа была прервана",
            .helperUnwaitable = "{}: не удалось дождаться завершения программы",
            .helperNoAnswer = "{}: программа не ответила вовремя",
            .helperTookPart = "{}: программа приняла текст не полностью",
            .helperSystemError = "{}: {}",
        },
};

}  // namespace

// Returns the table itself, not a copy. There is no third case: whatever is not Russian gets
// English.
const Catalogue& catalogue(bool russianUI) { return russianUI ? russian : english; }
