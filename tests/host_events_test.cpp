/*
 * Checks that events reach the handlers that listen for them, whether the host or the page emits
 * them. The hub registers its commands in a table, and the tests call those handlers directly,
 * without a dispatcher. Deliveries go to a callback that records them in order, so each test can
 * compare them at once.
 */
#include "host/events.h"

#include <vector>

#include <gtest/gtest.h>

namespace zellivant::host {
namespace {

using nlohmann::json;

struct Delivery {
  int64_t handler;
  json event;
};

class EventsTest : public ::testing::Test {
 protected:
  EventsTest() { hub_.register_commands(table_); }

  // The name must be a registered command, since the result of find is used without a check.
  Outcome call(const char* name, const json& args) { return table_.find(name)->handler(args); }

  std::vector<Delivery> delivered_;
  EventHub hub_{[this](int64_t handler, const json& event) { delivered_.push_back({handler, event}); }};
  CommandTable table_;
};

TEST_F(EventsTest, ListenersReceiveHostAndPageEmits) {
  // The reply repeats the handler number, which unlisten later takes as eventId.
  ASSERT_EQ(call("plugin:event|listen", {{"event", kResizeEvent}, {"handler", 3}}).json(), "3");
  ASSERT_TRUE(call("plugin:event|listen", {{"event", "other"}, {"handler", 4}}).ok());

  hub_.emit(kResizeEvent, {{"width", 800}, {"height", 600}});
  ASSERT_TRUE(call("plugin:event|emit_to", {{"target", "main"}, {"event", "other"}, {"payload", 1}}).ok());
  ASSERT_TRUE(call("plugin:event|emit", {{"event", "nobody-listens"}}).ok());

  // Three emits give two deliveries: an event nobody listens for still succeeds but delivers
  // nothing.
  ASSERT_EQ(delivered_.size(), 2u);
  EXPECT_EQ(delivered_[0].handler, 3);
  EXPECT_EQ(delivered_[0].event,
            (json{{"event", kResizeEvent}, {"payload", {{"width", 800}, {"height", 600}}}}));
  EXPECT_EQ(delivered_[1].handler, 4);

  ASSERT_TRUE(call("plugin:event|unlisten", {{"event", kResizeEvent}, {"eventId", 3}}).ok());
  hub_.emit(kResizeEvent, json::object());
  // The count stays at 2 because the removed listener gets nothing from the second resize.
  EXPECT_EQ(delivered_.size(), 2u);
  EXPECT_FALSE(hub_.has_listeners(kResizeEvent));
}

TEST_F(EventsTest, ANewPageStartsWithoutTheOldPagesListeners) {
  ASSERT_TRUE(call("plugin:event|listen", {{"event", kResizeEvent}, {"handler", 1}}).ok());
  hub_.clear();
  hub_.emit(kResizeEvent, json::object());
  EXPECT_TRUE(delivered_.empty());
}

TEST_F(EventsTest, BadArgumentsAreRefused) {
  // These cover a missing handler, an empty name, a name with a space, an eventId given as text, a
  // missing event and a target other than "main".
  const std::pair<const char*, json> cases[] = {
      {"plugin:event|listen", {{"event", "x"}}},
      {"plugin:event|listen", {{"event", ""}, {"handler", 1}}},
      {"plugin:event|listen", {{"event", "a b"}, {"handler", 1}}},
      {"plugin:event|unlisten", {{"event", "x"}, {"eventId", "1"}}},
      {"plugin:event|emit", {{"payload", 1}}},
      {"plugin:event|emit_to", {{"target", "settings"}, {"event", "x"}}},
  };
  for (const auto& [name, args] : cases) EXPECT_FALSE(call(name, args).ok()) << name << " " << args;
  // The target may also be an object carrying the label.
  EXPECT_TRUE(call("plugin:event|emit_to", {{"target", {{"label", "main"}}}, {"event", "x"}}).ok());
}

}  // namespace
}  // namespace zellivant::host
