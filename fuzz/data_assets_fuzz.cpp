// The JSON data assets (GameSettings, UIv2/UIGeneratorSettings, Corvantis/AdjustEvents): every
// input is fed to each reader. Text that is not JSON is refused without an exception; a document
// is read or refused without one. GameSettings keeps what it reads: its own output reads back to
// the same settings.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/adjust_events.h"
#include "fuzz_check.h"
#include "game/game_settings.h"
#include "ui/ui_generator_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The assets are read as the resource cache reads them: nlohmann's parser, no exceptions.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return 0;

  const auto settings = Tessellon::Common::GameSettings::FromJson(document);
  const nlohmann::json written = settings.ToJson();
  const auto reread = Tessellon::Common::GameSettings::FromJson(written);
  FUZZ_CHECK(reread.ToJson() == written, "GameSettings read from its own output are the same");
  FUZZ_CHECK(nlohmann::json::parse(written.dump()) == written,
             "GameSettings output survives its text form");

  std::string error;
  const auto generator = Corvantis::UIv2::UIGeneratorSettings::FromJson(document, error);
  FUZZ_CHECK((generator == nullptr) != error.empty(), "UIGeneratorSettings: a refusal says why");
  if (generator) {
    for (const std::string& ignored : generator->IgnoreTokenList()) {
      static_cast<void>(generator->FindToken(ignored));
    }
  }

  error.clear();
  const auto events = Corvantis::Core::AdjustEvents::FromJson(document, error);
  FUZZ_CHECK((events == nullptr) != error.empty(), "AdjustEvents: a refusal says why");
  if (events) {
    for (const auto& field : Corvantis::Core::AdjustEvents::Fields()) {
      const auto member = document.find(field.name);
      if (member != document.end() && member->is_string()) {
        FUZZ_CHECK((*events).*(field.member) == member->get<std::string>(),
                   "AdjustEvents keeps every event token it reads");
      }
    }
  }
  return 0;
}
