// Fontconfig queries behind Font::FromFamily and the automatic fallback fonts.
#include "font_locator.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <string>

namespace engine {
namespace {

// Families that fontconfig resolves through its configuration rather than by name.
constexpr std::array<std::string_view, 10> GENERIC_FAMILIES{
    "sans-serif", "sans", "serif", "monospace", "mono",
    "system-ui",  "cursive", "fantasy", "emoji", "math"};

// FcInit runs on the first call alone and its result is kept, so after a failed start both lookups
// keep returning nullopt without trying again.
bool Initialised() {
  static const bool ok = FcInit() == FcTrue;
  return ok;
}

// Folds ASCII letters without consulting the locale; the bytes of multi-byte UTF-8 characters pass
// through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Family names compare without case and without blanks, as fontconfig itself does.
bool SameFamily(std::string_view a, std::string_view b) {
  // Two cursors advance independently, so blanks may sit at different places: "Micro Hei" equals
  // "microhei".
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    while (i < a.size() && a[i] == ' ') ++i;
    while (j < b.size() && b[j] == ' ') ++j;
    // Blanks were skipped just above, so trailing ones do not matter here. Both names must run out
    // together, otherwise "Arial" would match "Arial Black".
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (Lower(a[i]) != Lower(b[j])) return false;
    ++i;
    ++j;
  }
}

bool IsGeneric(std::string_view family) {
  for (std::string_view generic : GENERIC_FAMILIES) {
    if (SameFamily(family, generic)) return true;
  }
  return false;
}

// The view borrows fontconfig's memory, so it must be copied before the pattern that owns the text
// is destroyed. Null becomes an empty view.
std::string_view AsView(const FcChar8* text) {
  return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text))
                         : std::string_view();
}

// Every language of `requested` that `match` does not cover counts against it.
bool CoversLanguages(FcPattern* requested, FcPattern* match) {
  // `requested` is the pattern as parsed, before substitution adds defaults, so a language counts
  // here only if the caller wrote it. Without one there is nothing to cover.
  FcLangSet* wanted = nullptr;
  if (FcPatternGetLangSet(requested, FC_LANG, 0, &wanted) != FcResultMatch) return true;
  FcLangSet* offered = nullptr;
  if (FcPatternGetLangSet(match, FC_LANG, 0, &offered) != FcResultMatch) return false;
  FcStrSet* languages = FcLangSetGetLangs(wanted);
  if (languages == nullptr) return false;
  bool covered = true;
  FcStrList* list = FcStrListCreate(languages);
  if (list != nullptr) {
    while (const FcChar8* language = FcStrListNext(list)) {
      // A font that offers the language for a different territory still passes; only a different
      // language fails.
      if (FcLangSetHasLang(offered, language) == FcLangDifferentLang) covered = false;
    }
    FcStrListDone(list);
  }
  // FcLangSetGetLangs returned a new set that belongs to this function, unlike `wanted` and
  // `offered`, which stay owned by their patterns.
  FcStrSetDestroy(languages);
  return covered;
}

// The file is required, while a missing index or family leaves the defaults of 0 and empty.
// Strings are copied, so the result outlives `match`.
std::optional<FontLocation> LocationOf(FcPattern* match) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
    return std::nullopt;
  }
  FontLocation location;
  location.file = std::string(AsView(file));
  int index = 0;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) location.index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
    location.family = std::string(AsView(family));
  }
  return location;
}

// The pick for a pattern after the usual substitutions; the caller destroys it.
FcPattern* Pick(FcPattern* pattern) {
  // Substitution adds families and defaults to the pattern it is given. Working on a duplicate
  // keeps the caller's pattern as written, which LocateFontFamily needs for its checks.
  FcPattern* query = FcPatternDuplicate(pattern);
  if (query == nullptr) return nullptr;
  FcConfigSubstitute(nullptr, query, FcMatchPattern);
  FcDefaultSubstitute(query);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, query, &result);
  FcPatternDestroy(query);
  return match;
}

}  // namespace

std::optional<FontLocation> LocateFontFamily(std::string_view pattern, std::string* closest) {
  if (!Initialised() || pattern.empty()) return std::nullopt;
  // FcNameParse needs a terminated string, which a string_view does not promise.
  const std::string text(pattern);
  FcPattern* requested = FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str()));
  if (requested == nullptr) return std::nullopt;
  FcPattern* match = Pick(requested);
  std::optional<FontLocation> location;
  if (match != nullptr) {
    bool familyOk = false;
    bool anyFamily = true;  // a pattern such as ":lang=ko" names no family
    FcChar8* wanted = nullptr;
    // Walks the requested families until fontconfig reports no more; one that is generic or
    // matches the pick is enough.
    for (int i = 0; FcPatternGetString(requested, FC_FAMILY, i, &wanted) == FcResultMatch; ++i) {
      anyFamily = false;
      if (IsGeneric(AsView(wanted))) {
        familyOk = true;
        break;
      }
      FcChar8* offered = nullptr;
      // A font can carry several family names, for example in different languages, so the wanted
      // name is compared with each.
      for (int j = 0; FcPatternGetString(match, FC_FAMILY, j, &offered) == FcResultMatch; ++j) {
        if (SameFamily(AsView(wanted), AsView(offered))) familyOk = true;
      }
    }
    if ((familyOk || anyFamily) && CoversLanguages(requested, match)) {
      location = LocationOf(match);
    } else if (closest != nullptr) {
      FcChar8* family = nullptr;
      *closest = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
                     ? std::string(AsView(family))
                     : std::string();
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(requested);
  return location;
}

std::optional<FontLocation> LocateFontForCharacter(char32_t codepoint) {
  if (!Initialised()) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* charset = FcCharSetCreate();
  std::optional<FontLocation> location;
  if (pattern != nullptr && charset != nullptr &&
      FcCharSetAddChar(charset, static_cast<FcChar32>(codepoint)) == FcTrue) {
    // The pattern holds its own reference to the charset, so both are released separately at the
    // end.
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    // FontFace::Open refuses fonts that are not scalable, so the query asks for scalable ones.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (FcPattern* match = Pick(pattern)) {
      // The pick is only the closest font; it need not have the character.
      FcCharSet* offered = nullptr;
      if (FcPatternGetCharSet(match, FC_CHARSET, 0, &offered) == FcResultMatch &&
          FcCharSetHasChar(offered, static_cast<FcChar32>(codepoint)) == FcTrue) {
        location = LocationOf(match);
      }
      FcPatternDestroy(match);
    }
  }
  if (charset != nullptr) FcCharSetDestroy(charset);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  return location;
}

}  // namespace engine
