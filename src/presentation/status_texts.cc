#include "presentation/status_texts.h"

#include <span>

#include "platform/json/utf8.h"
#include "presentation/catalogue.h"

namespace {

constexpr std::string_view kFormatSeparator = ", ";
constexpr std::string_view kFirstStrongIsolate = "\u2068";
constexpr std::string_view kPopDirectionalIsolate = "\u2069";
constexpr std::string_view kReplacement = "\uFFFD";

// A pop closes the innermost isolate still open.
bool opensIsolate(char32_t cp) { return cp >= 0x2066 && cp <= 0x2068; }

bool isBidiControl(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// What ends a paragraph ends every isolate and embedding in it; these and
// the other characters that start a new line (or jump, as a tab does) would
// break the program's sentence.
bool breaksTheLine(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x1E) || cp == 0x85 || cp == 0x2028 ||
         cp == 0x2029;
}

// Whether the character can change the order of the text around it in a
// left-to-right sentence: a right-to-left letter or a bidirectional
// control. Whole right-to-left blocks are taken, their digits, marks and
// unassigned places too (which default to right-to-left), as isolating one
// format too many is harmless.
bool canReorder(char32_t cp) {
  return (cp >= 0x0590 && cp <= 0x08FF) || cp == 0x200F || isBidiControl(cp) ||
         (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
         (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF);
}

// C0 controls and DEL as their control pictures (␊, ␍, ␡ …), the rest as
// U+FFFD.
std::string visibleSymbol(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) {
    const char32_t picture = cp == 0x7F ? 0x2421 : 0x2400 + cp;
    return {static_cast<char>(0xE2), static_cast<char>(0x90),
            static_cast<char>(0x80 | (picture & 0x3F))};
  }
  return std::string(kReplacement);
}

// What the terminal shows as a symbol, and the separators a window does.
bool unreadable(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || isBidiControl(cp) || cp == 0x2028 ||
         cp == 0x2029;
}

struct WindowLists {
  std::string shown;
  std::string accessible;
};

void appendLeftOut(std::string& out, std::size_t listed, std::size_t count,
                   const Catalogue& texts) {
  if (listed > 0) out += kFormatSeparator;
  const std::string_view leftOut = texts.formatsLeftOut;
  const std::size_t at = leftOut.find("{}");
  out += leftOut.substr(0, at);
  out += std::to_string(count - listed);
  out += leftOut.substr(at + 2);
}

// The list as a window shows it and as its screen readers get it, cut at
// the same format once the shown list would pass kShownFormatsBytes or
// kShownFormatsCount: it is bounded by what the window lays out, so that
// names too short to count (empty ones, each still adding a separator) are
// cut as any long list is.
WindowLists windowLists(std::span<const std::string_view> formats, const Catalogue& texts) {
  WindowLists lists;
  std::size_t listed = 0;
  for (; listed < formats.size() && listed < kShownFormatsCount; ++listed) {
    const std::size_t separator = listed > 0 ? kFormatSeparator.size() : 0;
    // A format is never shown shorter than it was sent: one too long as it
    // stands is not looked through.
    if (lists.shown.size() + separator + formats[listed].size() > kShownFormatsBytes) break;
    const std::string shown = shownFormat(formats[listed]);
    if (lists.shown.size() + separator + shown.size() > kShownFormatsBytes) break;
    if (listed > 0) {
      lists.shown += kFormatSeparator;
      lists.accessible += kFormatSeparator;
    }
    lists.shown += shown;
    lists.accessible += accessibleFormat(formats[listed]);
  }
  if (listed < formats.size()) {
    appendLeftOut(lists.shown, listed, formats.size(), texts);
    appendLeftOut(lists.accessible, listed, formats.size(), texts);
  }
  return lists;
}

// Bytes the whole list takes as the service sent it, so that the sentence
// holding it is allocated once; the rest of the sentence takes a few hundred.
std::size_t listBytes(std::span<const std::string_view> formats) {
  std::size_t bytes = 0;
  for (const std::string_view format : formats) bytes += format.size() + kFormatSeparator.size();
  return bytes;
}

void appendWholeList(std::string& out, std::span<const std::string_view> formats) {
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (i > 0) out += kFormatSeparator;
    out += formats[i];
  }
}

template <typename AppendList>
std::string statusText(const Catalogue& texts, std::string_view applicationVersion,
                       bool healthPresent, std::size_t bytes, const AppendList& appendList,
                       std::int64_t activeSessions, std::int64_t maxSessions) {
  std::string body;
  body.reserve(bytes + 512);
  body += texts.versionPrefix;
  body += applicationVersion;
  if (healthPresent) {
    body += texts.readyAfterVersion;
    appendList(body);
    body += texts.readyBeforeSessions;
    body += std::to_string(activeSessions);
    body += texts.readyBetweenCounts;
    body += std::to_string(maxSessions);
    body += texts.readyClosing;
  } else {
    body += texts.notRespondingAfterVersion;
  }
  return body;
}

}  // namespace

std::string shownFormat(std::string_view utf8) {
  bool isolated = false;
  for (std::size_t i = 0; i < utf8.size() && !isolated;) {
    isolated = canReorder(nextCodePoint(utf8, i));
  }
  std::string out;
  out.reserve(utf8.size() + (isolated ? 2 * kFirstStrongIsolate.size() : 0));
  if (isolated) out += kFirstStrongIsolate;
  std::size_t open = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t cp = nextCodePoint(utf8, i);
    if (breaksTheLine(cp) || (cp == 0x2069 && open == 0)) {
      out += visibleSymbol(cp);
      continue;
    }
    if (opensIsolate(cp)) ++open;
    if (cp == 0x2069) --open;
    out += utf8.substr(start, i - start);
  }
  if (!isolated) return out;
  for (; open > 0; --open) out += kPopDirectionalIsolate;
  out += kPopDirectionalIsolate;
  return out;
}

std::string accessibleFormat(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t cp = nextCodePoint(utf8, i);
    if (unreadable(cp)) {
      out += visibleSymbol(cp);
    } else {
      out += utf8.substr(start, i - start);
    }
  }
  return out;
}

// An exact match: "ru-RU" or "RU" would get English.
bool isRussianUI(std::string_view uiLocale) { return uiLocale == "ru"; }

StatusTexts statusTexts(bool russianUI, std::string_view applicationVersion, bool healthPresent,
                        const std::vector<std::string_view>& formats, std::int64_t activeSessions,
                        std::int64_t maxSessions) {
  const Catalogue& texts = catalogue(russianUI);
  const WindowLists window = healthPresent ? windowLists(formats, texts) : WindowLists{};
  const auto sentence = [&](std::string_view list) {
    return statusText(
        texts, applicationVersion, healthPresent, list.size(),
        [list](std::string& out) { out += list; }, activeSessions, maxSessions);
  };
  return StatusTexts{
      statusText(
          texts, applicationVersion, healthPresent, healthPresent ? listBytes(formats) : 0,
          [&formats](std::string& out) { appendWholeList(out, formats); }, activeSessions,
          maxSessions),
      sentence(window.shown), sentence(window.accessible), std::string(texts.firstButton),
      std::string(texts.secondButton)};
}
