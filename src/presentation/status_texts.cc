/*
 * Composes the status sentence from catalogue pieces in two forms: a plain one with every format
 * as it came, and one for windows with each format isolated and the list cut at a byte limit. Both
 * go through statusText, so they differ only in the format list. The button titles are copied from
 * the same catalogue.
 */
#include "presentation/status_texts.h"

#include "platform/json/utf8.h"
#include "presentation/catalogue.h"

namespace {

constexpr std::string_view kFormatSeparator = ", ";
constexpr std::string_view kFirstStrongIsolate = "\u2068";
constexpr std::string_view kPopDirectionalIsolate = "\u2069";

// A pop closes the innermost isolate still open.
bool opensIsolate(char32_t cp) { return cp >= 0x2066 && cp <= 0x2068; }

// What ends a paragraph ends every isolate and embedding in it.
bool separatesParagraphs(char32_t cp) {
  return cp == '\n' || cp == '\r' || (cp >= 0x1C && cp <= 0x1E) || cp == 0x85 || cp == 0x2029;
}

std::string visibleSymbol(char32_t cp) {
  if (cp < 0x20) {
    // The control pictures start at U+2400 in the order of the control characters: line feed 0x0A
    // becomes U+240A, in UTF-8 E2 90 8A. The first two bytes are the same for every value below
    // 0x20.
    const char32_t picture = 0x2400 + cp;  // ␊, ␍, ␜ …
    return {static_cast<char>(0xE2), static_cast<char>(0x90),
            static_cast<char>(0x80 | (picture & 0x3F))};
  }
  return "\uFFFD";
}

void appendFormatList(std::string& out, const std::vector<std::string>& formats, bool shown,
                      const Catalogue& texts) {
  std::size_t listed = 0;
  std::size_t bytes = 0;
  for (; listed < formats.size(); ++listed) {
    if (shown) {
      bytes += formats[listed].size();
      // The size is added before the test, so a list of exactly 4096 bytes is still shown whole.
      // Separators and isolates are not counted.
      if (bytes > kShownFormatsBytes) break;
    }
    if (listed > 0) out += kFormatSeparator;
    if (shown) {
      out += bidiIsolated(formats[listed]);
    } else {
      out += formats[listed];
    }
  }
  if (listed < formats.size()) {
    // When even the first format is too long nothing precedes the count, and the list reads just
    // "1 more".
    if (listed > 0) out += kFormatSeparator;
    const std::string_view leftOut = texts.formatsLeftOut;
    // Both languages must keep the {} in this entry, since its position is used unchecked.
    const std::size_t at = leftOut.find("{}");
    out += leftOut.substr(0, at);
    out += std::to_string(formats.size() - listed);
    out += leftOut.substr(at + 2);
  }
}

// Room for the sentence with the whole list as it stands, so that a long list
// is copied once; the rest of the sentence takes a few hundred bytes.
std::size_t sentenceBytes(const std::vector<std::string>& formats) {
  std::size_t bytes = 512;
  for (const std::string& format : formats) bytes += format.size() + kFormatSeparator.size();
  return bytes;
}

std::string statusText(const Catalogue& texts, std::string_view applicationVersion,
                       bool healthPresent, const std::vector<std::string>& formats,
                       std::int64_t activeSessions, std::int64_t maxSessions, bool shown) {
  std::string body;
  // The shown form is bounded by the byte limit, so only the full one reserves room for the whole
  // list.
  if (!shown) body.reserve(sentenceBytes(formats));
  body += texts.versionPrefix;
  body += applicationVersion;
  if (healthPresent) {
    body += texts.readyAfterVersion;
    appendFormatList(body, formats, shown, texts);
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

std::string bidiIsolated(std::string_view utf8) {
  std::string out(kFirstStrongIsolate);
  out.reserve(utf8.size() + 2 * kFirstStrongIsolate.size());
  std::size_t open = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t cp = nextCodePoint(utf8, i);
    // Catching a pop with nothing open here also keeps the decrement below from going under zero.
    if (separatesParagraphs(cp) || (cp == 0x2069 && open == 0)) {
      out += visibleSymbol(cp);
      continue;
    }
    if (opensIsolate(cp)) ++open;
    if (cp == 0x2069) --open;
    // Copies the original bytes, not a re-encoded code point.
    out += utf8.substr(start, i - start);
  }
  // Two isolates left open give two pops here, and the one after the loop closes the outer
  // isolate.
  for (; open > 0; --open) out += kPopDirectionalIsolate;
  out += kPopDirectionalIsolate;
  return out;
}

// An exact match: "ru-RU" or "RU" would get English.
bool isRussianUI(std::string_view uiLocale) { return uiLocale == "ru"; }

StatusTexts statusTexts(bool russianUI, std::string_view applicationVersion, bool healthPresent,
                        const std::vector<std::string>& formats, std::int64_t activeSessions,
                        std::int64_t maxSessions) {
  const Catalogue& texts = catalogue(russianUI);
  return StatusTexts{statusText(texts, applicationVersion, healthPresent, formats, activeSessions,
                                maxSessions, false),
                     statusText(texts, applicationVersion, healthPresent, formats, activeSessions,
                                maxSessions, true),
                     std::string(texts.firstButton), std::string(texts.secondButton)};
}
