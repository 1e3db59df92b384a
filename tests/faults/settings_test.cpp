// Settings files edited by hand.
#include "platform/settings.h"

#include <gtest/gtest.h>

namespace ilvea {
namespace {

TEST(SettingsTest, KeyWrittenTwiceTakesTheNewValue) {
  const char* const files[] = {
      "[bot]\naccess_code = old1\naccess_code = old2\n",
      "[bot]\naccess_code = old1\n[irc]\nlink = fifo\n[bot]\naccess_code = old2\n",
  };
  for (const char* text : files) {
    Settings settings = Settings::parse(text);
    settings.set("bot.access_code", "new");
    EXPECT_EQ(settings.get("bot.access_code"), "new") << text;
    EXPECT_EQ(Settings::parse(settings.text()).get("bot.access_code"), "new") << text;
    EXPECT_EQ(settings.get("irc.link"), Settings::parse(text).get("irc.link")) << text;
  }
}

}  // namespace
}  // namespace ilvea
