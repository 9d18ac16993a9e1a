// The application assembled once: its services and the table of commands the page may call. The window
// (host/app_window.h) adds the commands that need GTK on top of this half; the stdio harness serves this
// half alone, so both answer from the same table.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "host/backups.h"
#include "host/chosen_files.h"
#include "host/command_table.h"
#include "host/dispatcher.h"
#include "host/worker_pool.h"
#include "store/sql_bridge.h"

namespace zellivant::host {

class CoreApplication {
 public:
  // Registers the opener, the SQL bridge (with the built-in migrations for the application's database),
  // the application queries and the printer commands. Databases live in `config_dir`; replies reach the
  // caller through `post_to_main`.
  CoreApplication(const std::filesystem::path& config_dir, Dispatcher::PostToMain post_to_main);
  // Lets queued statements and print jobs finish, then closes the databases.
  ~CoreApplication();
  CoreApplication(const CoreApplication&) = delete;
  CoreApplication& operator=(const CoreApplication&) = delete;

  // The folder of the user's configuration that holds the application's databases.
  static std::filesystem::path default_config_dir();

  CommandTable& commands() { return commands_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  store::SqlBridge& sql() { return sql_; }
  BackupService& backups() { return backups_; }
  // The files the user chose in the window's dialogs, for the commands that write or read them.
  ChosenFiles& chosen_files() { return chosen_files_; }

  // Runs `task` off the main thread after every printer and opener command already asked for.
  void run_serially(std::function<void()> task) { serial_->submit(std::move(task)); }

 private:
  store::SqlBridge sql_;
  BackupService backups_;
  ChosenFiles chosen_files_;
  CommandTable commands_;
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<WorkerPool> serial_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace zellivant::host
