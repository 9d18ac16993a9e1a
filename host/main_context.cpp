#include "host/main_context.h"

#include <glib.h>

namespace zellivant::host {
namespace {

struct Delivery {
  std::shared_ptr<std::atomic<bool>> open;
  std::function<void()> task;
};

}  // namespace

MainContextMailbox::MainContextMailbox() : open_(std::make_shared<std::atomic<bool>>(true)) {}

MainContextMailbox::~MainContextMailbox() { close(); }

void MainContextMailbox::post(std::function<void()> task) const {
  // Attached even when closed: a task that holds a reply for WebKit must not be destroyed here on a worker
  // thread either; a source that never runs keeps it until the process ends.
  //
  // An idle source, not g_main_context_invoke: invoke runs the task at once on the calling thread when no
  // loop owns the context, which after shutdown would hand WebKit a reply from a worker thread.
  g_autoptr(GSource) source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_HIGH);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto& delivery = *static_cast<Delivery*>(data);
        if (delivery.open->load()) delivery.task();
        return G_SOURCE_REMOVE;
      },
      new Delivery{open_, std::move(task)}, [](gpointer data) { delete static_cast<Delivery*>(data); });
  g_source_attach(source, g_main_context_default());
}

void MainContextMailbox::close() { open_->store(false); }

}  // namespace zellivant::host
